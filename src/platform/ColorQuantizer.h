#pragma once

#include <QImage>
#include <QList>

#include <array>
#include <vector>

// A palette made for one picture and the mapping of its pixels onto it. A
// picture with no more colours than the palette may hold keeps them exactly;
// otherwise median cut over an 18-bit histogram picks the colours and a
// lookup table maps each histogram cell to its palette entry. Alpha is
// ignored: the palettes this serves have none.
class CColorQuantizer {
public:
    // Reads the picture once, row by row. nMaxColors lies in 2..256.
    CColorQuantizer(const QImage& image, int nMaxColors);

    // The palette, at most nMaxColors entries (opaque colours).
    const QList<QRgb>& GetPalette() const { return m_palette; }
    // Whether the palette holds every colour of the picture exactly.
    bool IsExact() const { return m_bExact; }

    // The palette index of each of nWidth pixels of a row of the picture.
    void MapRow(const QRgb* pRow, int nWidth, uchar* pIndices) const;

private:
    static constexpr int kCells = 1 << 18;
    static constexpr int kExactSlots = 1024; // a power of two, well above 256

    int ExactSlot(quint32 nRgb) const;
    bool AddExact(quint32 nRgb, int nMaxColors);
    void MedianCut(const std::vector<quint32>& histogram, int nMaxColors);

    QList<QRgb> m_palette;
    bool m_bExact = true;
    std::array<quint32, kExactSlots> m_exactKeys {};
    std::array<uchar, kExactSlots> m_exactIndex {};
    std::vector<uchar> m_lookup; // histogram cell -> palette index, when not exact
};
