/*
 * Keeps a 1-bit QImage and converts its rows to and from the 16-bit-padded layout of Windows
 * bitmap files, counts its white pixels, and holds a 32-bit copy for drawing that is refreshed
 * only when needed. The copy is tied to the QImage cache key; SetWhite keeps the key in step and
 * GetColourImage checks it before handing the copy out.
 */
#include "platform/MonoBitmap.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

void CMonoBitmap::Create(int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0) {
        m_image = QImage();
        return;
    }
    m_image = QImage(nWidth, nHeight, QImage::Format_Mono);
    if (m_image.isNull())
        return;
    // Index 0 is black and index 1 white, the meaning that IsWhite and CountWhite rely on.
    m_image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    // QImage::fill leaves the row padding alone; files carry it, so clear it all.
    std::memset(m_image.bits(), 0, static_cast<size_t>(m_image.sizeInBytes()));
}

QByteArray CMonoBitmap::GetFileHeader() const
{
    QByteArray header(kHeaderSize, '\0');
    if (IsNull())
        return header;
    uchar* p = reinterpret_cast<uchar*>(header.data());
    // Bytes 0 to 3 stay zero as the type; after width, height and row bytes come one plane and one
    // bit per pixel, and the last four bytes stay zero.
    qToLittleEndian<qint32>(GetWidth(), p + 4);
    qToLittleEndian<qint32>(GetHeight(), p + 8);
    qToLittleEndian<qint32>(GetFileBytesPerRow(), p + 12);
    qToLittleEndian<quint16>(1, p + 16);
    qToLittleEndian<quint16>(1, p + 18);
    return header;
}

QByteArray CMonoBitmap::GetFileBits() const
{
    if (IsNull())
        return {};
    const qsizetype nRow = GetFileBytesPerRow();
    QByteArray bits(nRow * GetHeight(), '\0');
    // File rows are never wider than the QImage's 32-bit padded rows; width 10, for example, gives
    // 2 file bytes against 4 in memory.
    const qsizetype nCopy = std::min<qsizetype>(nRow, m_image.bytesPerLine());
    for (int y = 0; y < GetHeight(); ++y)
        std::memcpy(bits.data() + y * nRow, m_image.constScanLine(y), static_cast<size_t>(nCopy));
    return bits;
}

void CMonoBitmap::SetFileBits(const QByteArray& bits)
{
    if (IsNull())
        return;
    const qsizetype nRow = GetFileBytesPerRow();
    // Only whole rows are copied: with width 10 (2 bytes a row) and 5 bytes given, rows 0 and 1
    // are set and the rest are kept.
    for (int y = 0; y < GetHeight() && (y + 1) * nRow <= bits.size(); ++y)
        std::memcpy(m_image.scanLine(y), bits.constData() + y * nRow, static_cast<size_t>(nRow));
}

qint64 CMonoBitmap::CountWhite() const
{
    qint64 nWhite = 0;
    const int nWidth = GetWidth();
    const int nFullBytes = nWidth / 8;
    const int nRestBits = nWidth % 8;
    for (int y = 0; y < GetHeight(); ++y) {
        const uchar* pRow = m_image.constScanLine(y);
        for (int i = 0; i < nFullBytes; ++i)
            nWhite += std::popcount(static_cast<unsigned>(pRow[i]));
        if (nRestBits > 0)
            nWhite += std::popcount(static_cast<unsigned>(pRow[nFullBytes] >> (8 - nRestBits)));
    }
    return nWhite;
}

void CMonoBitmap::SetWhite(int x, int y, bool bWhite)
{
    // Whether the copy was current must be read before setPixel, because setPixel changes the
    // cache key.
    const bool bColourCurrent = !m_colourImage.isNull() && m_nColourKey == m_image.cacheKey();
    m_image.setPixel(x, y, bWhite ? 1 : 0);
    if (bColourCurrent) {
        m_colourImage.setPixel(x, y, m_image.pixel(x, y));
        m_nColourKey = m_image.cacheKey();
    }
}

const QImage& CMonoBitmap::GetColourImage() const
{
    // The cache key changes whenever the bits do, whoever changed them.
    if (m_colourImage.isNull() != m_image.isNull() || m_nColourKey != m_image.cacheKey()) {
        // This is reached when only one of the two images is null or the key has moved; two null
        // images, each with key 0, skip the conversion.
        m_colourImage = m_image.convertToFormat(QImage::Format_RGB32);
        m_nColourKey = m_image.cacheKey();
    }
    return m_colourImage;
}
