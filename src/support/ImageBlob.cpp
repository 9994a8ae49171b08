/*
 * Stores images in an archive as a length-prefixed JPEG block and reads them back, checking the
 * size the header gives against memory before any pixels are allocated.
 */
#include "support/ImageBlob.h"

#include "platform/Archive.h"
#include "platform/JpegEncoder.h"
#include "support/PictureMemory.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

bool WriteImageBlob(CArchive& ar, const QImage& image, int nQuality)
{
    if (image.isNull()) {
        ar << quint32(0);
        return true;
    }
    const QByteArray jpeg = EncodeJpeg(image, nQuality);
    ar << static_cast<quint32>(jpeg.size());
    ar.Write(jpeg);
    return !jpeg.isEmpty();
}

bool ReadImageBlob(CArchive& ar, QImage& image, qint64 nHeldBytes)
{
    quint32 nLength = 0;
    ar >> nLength;
    if (nLength == 0)
        return true;
    QByteArray bytes = ar.ReadBlock(nLength);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size before anything is allocated for the pixels.
    const QSize size = reader.size();
    // The size is estimated at 32 bits per pixel, so 1000 x 500 gives 4000-byte rows and 2,000,000
    // bytes; a header without a valid size counts as 0 bytes.
    const qint64 nBytes = size.isValid() ? PictureBytes(size.width(), size.height(), 32) : 0;
    // A negative count of held bytes is refused outright.
    if (nHeldBytes < 0 || !CanAllocatePictureBytes(nHeldBytes + nBytes)) {
        image = QImage();
        return false;
    }
    image = reader.read();
    return !image.isNull();
}
