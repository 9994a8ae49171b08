#pragma once

#include <QImage>
#include <QString>

// Pictures whose size comes from files or from the user are checked before
// they are made: a size that the machine cannot hold ends in a message, not
// in a crash or in the system swapping to a halt.

// Bytes of a picture of the size and depth, rows padded to 32 bits; -1 for
// a negative size or one whose bytes overflow.
qint64 PictureBytes(qint64 nWidth, qint64 nHeight, int nBitsPerPixel);
// Whether that many bytes of pictures may be allocated at once: no more than
// half the machine's physical memory.
bool CanAllocatePictureBytes(qint64 nBytes);
// The picture, or a null one when its size is empty, refused above or the
// allocation fails.
QImage CreatePicture(int nWidth, int nHeight, QImage::Format format);
// The message for a picture size that cannot be allocated.
QString PictureTooLargeText(qint64 nWidth, qint64 nHeight);
