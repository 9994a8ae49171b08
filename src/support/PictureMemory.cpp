/*
 * Estimates picture sizes in bytes and refuses any allocation above half of physical memory, which
 * is read once from sysconf or else assumed to be 4 GiB. CreatePicture runs the estimate and the
 * check before QImage allocates.
 */
#include "support/PictureMemory.h"

#include <limits>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

qint64 AskPhysicalMemoryBytes()
{
#if defined(Q_OS_UNIX) && defined(_SC_PHYS_PAGES)
    const long nPages = sysconf(_SC_PHYS_PAGES);
    const long nPageSize = sysconf(_SC_PAGE_SIZE);
    // The division guard keeps the page count times the page size from overflowing qint64.
    if (nPages > 0 && nPageSize > 0 && nPages <= std::numeric_limits<qint64>::max() / nPageSize)
        return static_cast<qint64>(nPages) * nPageSize;
#endif
    // Unknown: assume a modest machine rather than none.
    return qint64(4) << 30;
}

// Asked once: every picture made asks, and the question is a system call.
qint64 PhysicalMemoryBytes()
{
    static const qint64 nBytes = AskPhysicalMemoryBytes();
    return nBytes;
}

} // namespace

qint64 PictureBytes(qint64 nWidth, qint64 nHeight, int nBitsPerPixel)
{
    if (nWidth < 0 || nHeight < 0 || nBitsPerPixel <= 0)
        return -1;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // Guards width times bits plus the 31 padding bits against overflow before the multiplication.
    if (nWidth > (kMax - 31) / nBitsPerPixel)
        return -1;
    // Rounds each row up to whole 32-bit words: a width of 3 at 24 bits is 72 bits, padded to 96,
    // so 12 bytes.
    const qint64 nBytesPerRow = (nWidth * nBitsPerPixel + 31) / 32 * 4;
    if (nHeight != 0 && nBytesPerRow > kMax / nHeight)
        return -1;
    return nBytesPerRow * nHeight;
}

bool CanAllocatePictureBytes(qint64 nBytes)
{
    return nBytes >= 0 && nBytes <= PhysicalMemoryBytes() / 2;
}

QImage CreatePicture(int nWidth, int nHeight, QImage::Format format)
{
    if (nWidth <= 0 || nHeight <= 0)
        return {};
    const int nDepth = QImage::toPixelFormat(format).bitsPerPixel();
    if (!CanAllocatePictureBytes(PictureBytes(nWidth, nHeight, nDepth)))
        return {};
    // QImage gives a null image when its allocation fails.
    return QImage(nWidth, nHeight, format);
}

QString PictureTooLargeText(qint64 nWidth, qint64 nHeight)
{
    return QStringLiteral("A picture of %1 x %2 pixels is too large: there is not enough memory for it.")
        .arg(nWidth)
        .arg(nHeight);
}
