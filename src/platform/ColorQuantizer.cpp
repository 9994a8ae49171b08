/*
 * Builds a palette of at most nMaxColors opaque colours for one picture and maps its pixels to
 * palette indices. The constructor makes one pass over the rows. It fills an 18-bit histogram, six
 * high bits per channel, and, until one colour too many appears, an open-addressing table of exact
 * colours. Once the exact set overflows, MedianCut splits boxes of histogram cells and fills a
 * lookup from cell to index. MapRow then uses whichever mapping the constructor settled on.
 */
#include "platform/ColorQuantizer.h"

#include "platform/PictureRows.h"

#include <algorithm>

namespace {

constexpr quint32 kEmptySlot = 0xFFFFFFFFu; // no colour has a set top byte once alpha is cleared

int Cell(quint32 nRgb)
{
    // Keeps the top six bits of each channel. Example: 0xFF8040 gives red 63, green 32 and blue
    // 16, so the cell is 63 << 12 | 32 << 6 | 16 = 260112.
    return static_cast<int>(((nRgb >> 6) & 0x3F000) | ((nRgb >> 4) & 0xFC0) | ((nRgb >> 2) & 0x3F));
}

int CellChannel(int nCell, int nChannel)
{
    return (nCell >> (12 - 6 * nChannel)) & 0x3F;
}

// A box of histogram cells, bounds inclusive per channel (red, green, blue).
struct CellBox {
    std::array<int, 3> lo;
    std::array<int, 3> hi;
    quint64 nCount = 0;

    bool CanSplit() const { return lo[0] < hi[0] || lo[1] < hi[1] || lo[2] < hi[2]; }
};

template <typename F>
void ForEachCell(const CellBox& box, F f)
{
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b)
                f((r << 12) | (g << 6) | b);
}

// Shrinks the box to the cells that hold pixels and counts them.
void Shrink(CellBox& box, const std::vector<quint32>& histogram)
{
    // The bounds start inverted so that the first occupied cell sets both of them.
    CellBox tight { { 63, 63, 63 }, { 0, 0, 0 }, 0 };
    ForEachCell(box, [&](int nCell) {
        if (histogram[nCell] == 0)
            return;
        tight.nCount += histogram[nCell];
        for (int c = 0; c < 3; ++c) {
            tight.lo[c] = std::min(tight.lo[c], CellChannel(nCell, c));
            tight.hi[c] = std::max(tight.hi[c], CellChannel(nCell, c));
        }
    });
    box = tight;
}

} // namespace

CColorQuantizer::CColorQuantizer(const QImage& image, int nMaxColors)
{
    // The clamp keeps every palette index within a uchar.
    nMaxColors = std::clamp(nMaxColors, 2, 256);
    m_exactKeys.fill(kEmptySlot);
    std::vector<quint32> histogram(kCells, 0);
    CPictureRows rows(image);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* pRow = rows.GetRow(y);
        quint32 nLast = kEmptySlot;
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked off, so colours that differ only in transparency share one entry.
            const quint32 nRgb = pRow[x] & 0xFFFFFFu;
            ++histogram[Cell(nRgb)];
            // Runs of one colour are common in rendered pictures: test each run once.
            if (m_bExact && nRgb != nLast) {
                nLast = nRgb;
                // Exact tracking stops for good once the palette would overflow, but the histogram
                // still counts every pixel.
                m_bExact = AddExact(nRgb, nMaxColors);
            }
        }
    }
    if (m_bExact) {
        // An empty picture leaves the exact palette empty, so it gets one black entry.
        if (m_palette.isEmpty())
            m_palette.append(qRgb(0, 0, 0));
        return;
    }
    // The exact colours gathered so far are dropped, and median cut builds the palette from
    // scratch.
    m_palette.clear();
    MedianCut(histogram, nMaxColors);
}

int CColorQuantizer::ExactSlot(quint32 nRgb) const
{
    // A multiplicative hash gives 10 bits, then linear probing follows. At most 256 keys sit in
    // 1024 slots, so an empty slot is always reached, and no masked colour equals kEmptySlot.
    int nSlot = static_cast<int>((nRgb * 2654435761u) >> 22) & (kExactSlots - 1);
    while (m_exactKeys[nSlot] != kEmptySlot && m_exactKeys[nSlot] != nRgb)
        nSlot = (nSlot + 1) & (kExactSlots - 1);
    return nSlot;
}

bool CColorQuantizer::AddExact(quint32 nRgb, int nMaxColors)
{
    const int nSlot = ExactSlot(nRgb);
    if (m_exactKeys[nSlot] == nRgb)
        return true;
    // A new colour that meets a full palette reports failure without being stored.
    if (m_palette.size() == nMaxColors)
        return false;
    m_exactKeys[nSlot] = nRgb;
    m_exactIndex[nSlot] = static_cast<uchar>(m_palette.size());
    m_palette.append(0xFF000000u | nRgb);
    return true;
}

void CColorQuantizer::MedianCut(const std::vector<quint32>& histogram, int nMaxColors)
{
    std::vector<CellBox> boxes;
    CellBox all { { 0, 0, 0 }, { 63, 63, 63 }, 0 };
    Shrink(all, histogram);
    boxes.push_back(all);
    while (static_cast<int>(boxes.size()) < nMaxColors) {
        // Split the most populated box that still has room to split.
        auto it = std::max_element(boxes.begin(), boxes.end(), [](const CellBox& a, const CellBox& b) {
            // Boxes that cannot split compare as empty, so if the chosen box cannot split, none
            // can, and the loop ends with fewer colours.
            return (a.CanSplit() ? a.nCount : 0) < (b.CanSplit() ? b.nCount : 0);
        });
        if (!it->CanSplit())
            break;
        CellBox& box = *it;
        // The cut goes across the channel with the widest span, and ties go to the lower channel.
        int nAxis = 0;
        for (int c = 1; c < 3; ++c)
            if (box.hi[c] - box.lo[c] > box.hi[nAxis] - box.lo[nAxis])
                nAxis = c;
        // Counts per plane along the axis, then the plane where half the pixels lie.
        std::array<quint64, 64> planes {};
        ForEachCell(box, [&](int nCell) { planes[CellChannel(nCell, nAxis)] += histogram[nCell]; });
        quint64 nBelow = 0;
        int nCut = box.lo[nAxis];
        // Stops at the first plane where the pixels up to and including it reach half, but never
        // past hi - 1, so both halves keep a plane. Example: planes of 10, 30 and 60 over 0..2 cut
        // at 1, which gives 40 and 60 pixels.
        while (nCut < box.hi[nAxis] - 1 && (nBelow + planes[nCut]) * 2 < box.nCount)
            nBelow += planes[nCut++];
        CellBox upper = box;
        box.hi[nAxis] = nCut;
        upper.lo[nAxis] = nCut + 1;
        // The lo and hi planes of a shrunk box hold pixels, so both halves keep a nonzero count
        // and the averaging below never divides by zero.
        Shrink(box, histogram);
        Shrink(upper, histogram);
        boxes.push_back(upper);
    }
    m_lookup.assign(kCells, 0);
    for (const CellBox& box : boxes) {
        const auto nIndex = static_cast<uchar>(m_palette.size());
        quint64 nSum[3] = { 0, 0, 0 };
        ForEachCell(box, [&](int nCell) {
            m_lookup[nCell] = nIndex;
            for (int c = 0; c < 3; ++c)
                nSum[c] += histogram[nCell] * quint64(CellChannel(nCell, c) * 4 + 2);
        });
        m_palette.append(qRgb(int(nSum[0] / box.nCount), int(nSum[1] / box.nCount), int(nSum[2] / box.nCount)));
    }
}

void CColorQuantizer::MapRow(const QRgb* pRow, int nWidth, uchar* pIndices) const
{
    // The median-cut mapping is one table lookup per pixel; the exact mapping looks up each run of
    // one colour once.
    if (!m_bExact) {
        for (int x = 0; x < nWidth; ++x)
            pIndices[x] = m_lookup[Cell(pRow[x] & 0xFFFFFFu)];
        return;
    }
    quint32 nLast = kEmptySlot;
    uchar nIndex = 0;
    for (int x = 0; x < nWidth; ++x) {
        const quint32 nRgb = pRow[x] & 0xFFFFFFu;
        if (nRgb != nLast) {
            nLast = nRgb;
            nIndex = m_exactIndex[ExactSlot(nRgb)];
        }
        pIndices[x] = nIndex;
    }
}
