#include "support/ImageBlob.h"

#include "platform/Archive.h"
#include "platform/JpegEncoder.h"

#include <QImage>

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

bool ReadImageBlob(CArchive& ar, QImage& image)
{
    quint32 nLength = 0;
    ar >> nLength;
    if (nLength == 0)
        return true;
    const QByteArray bytes = ar.ReadBlock(nLength);
    image = QImage::fromData(bytes);
    return !image.isNull();
}
