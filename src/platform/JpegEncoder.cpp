/*
 * Checks whether a size fits JPEG, and encodes a QImage into an in-memory JPEG byte array through
 * Qt's writer, first laying any alpha onto white.
 */
#include "platform/JpegEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

bool CanEncodeJpeg(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxJpegSide && size.height() <= kMaxJpegSide;
}

QByteArray EncodeJpeg(const QImage& image, int nQuality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArrayLiteral("jpeg"));
    // Out-of-range qualities are clamped, so -5 becomes 0 and 150 becomes 100.
    writer.setQuality(std::clamp(nQuality, 0, 100));
    // JPEG has no alpha channel; a transparent image is laid on white, as on paper.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    // On failure the partly filled buffer is dropped and an empty array is returned.
    if (!writer.write(opaque))
        return {};
    return bytes;
}
