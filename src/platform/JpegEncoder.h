#pragma once

#include <QByteArray>

class QImage;
class QSize;

// JPEG holds at most this many pixels on a side.
inline constexpr int kMaxJpegSide = 65535;
bool CanEncodeJpeg(const QSize& size);

// Encodes an image as a baseline JPEG stream with the given quality (0..100).
// Returns an empty array when the image cannot be encoded.
QByteArray EncodeJpeg(const QImage& image, int nQuality);
