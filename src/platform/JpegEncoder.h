#pragma once

#include <QByteArray>

class QImage;

// Encodes an image as a baseline JPEG stream with the given quality (0..100).
// Returns an empty array when the image cannot be encoded.
QByteArray EncodeJpeg(const QImage& image, int nQuality);
