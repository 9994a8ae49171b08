#pragma once

#include <QtGlobal>

class CArchive;
class QImage;

// Image block: a DWORD length, then that many bytes of a JPEG stream;
// length 0 means no image.

// Writes the image (a null image means none) as a JPEG of the given quality.
// When the image cannot be encoded, writes an empty block, so the archive
// stays in step, and returns false.
bool WriteImageBlob(CArchive& ar, const QImage& image, int nQuality);

// Reads a block. True when none was stored (image untouched) or the bytes
// decoded; false, with a null image, when they did not, or when the picture
// they describe would not fit in memory beside the bytes that other pictures
// already hold (its size comes from the file). Either way the archive is past
// the block.
bool ReadImageBlob(CArchive& ar, QImage& image, qint64 nHeldBytes = 0);
