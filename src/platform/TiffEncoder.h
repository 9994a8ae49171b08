#pragma once

#include <QString>

class QImage;
class QIODevice;

// Writes the picture as a TIFF image. nCompression is a TIFF compression tag
// value (1 none, 2 CCITT RLE, 3 CCITT group 3, 4 CCITT group 4, 5 LZW) and
// nBitsPerPixel one of 1, 4, 8 (palette made for the picture), 24 (RGB) or
// 32 (RGB with unassociated alpha); the CCITT compressions exist only for
// one-bit pictures, so they write one bit whatever the depth. False with
// strError set to one line (libtiff's text or the device's) on failure.
bool WriteTiff(const QImage& image, QIODevice& device, int nCompression, int nBitsPerPixel, QString& strError);
