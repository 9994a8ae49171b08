/*
 * Flood-fills a 1-bit mask as though gaps in its black lines up to a given width were closed. The
 * lines are thickened by a radius, the cells of that thickened mask beside the click are found,
 * and they are grown back by the same radius. Pixels of that growth that lie nearer another cell
 * are then cut away, so the fill stops at the bridged gaps. The widest radius the gap allows is
 * tried first, shrinking until a cell is found. With no gap or no cell, the plain fill of m_fill
 * answers. Thickened masks are cached per radius.
 */
#include "model/GapClosingFill.h"

#include "platform/Rgn.h"

#include <QRegion>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

// Rows of the closing are 64-bit words with the leftmost pixel in the highest
// bit, as CMaskFloodFill reads the mask: a shift right moves pixels right.

namespace {

using Run = CMaskFloodFill::Run;

constexpr quint64 kAll = ~quint64(0);

// A set bit is a white pixel, and byte x / 8 holds eight pixels with the leftmost in bit 7. For
// example, x = 10 reads bit 5 of byte 1.
bool IsWhitePixel(const QImage& image, int x, int y)
{
    return (image.constScanLine(y)[x >> 3] >> (7 - (x & 7)) & 1) != 0;
}

// Grows the set bits of each row of nWords words by nReach pixels to both
// sides, bits off the row set when bOutsideSet. Steps of 1, 3, 9 ... pixels:
// a step no longer than what is grown already plus one leaves no hole.
void GrowRows(std::vector<quint64>& bits, int nWords, int nRows, int nReach, bool bOutsideSet = true)
{
    const quint64 nOutside = bOutsideSet ? kAll : 0;
    std::vector<quint64> row(static_cast<size_t>(nWords));
    for (int nGrown = 0; nGrown < nReach;) {
        // For example, with nReach 5 the steps are 1, 3 and 1, so the growth reaches 1, 4 and then
        // 5 pixels; the last step is cut down to what is left.
        const int nStep = std::min(2 * nGrown + 1, nReach - nGrown);
        for (int y = 0; y < nRows; ++y) {
            quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
            std::copy(p, p + nWords, row.begin());
            for (int k = 0; k < nWords; ++k) {
                const quint64 nLeft = k > 0 ? row[static_cast<size_t>(k - 1)] : nOutside;
                const quint64 nRight = k + 1 < nWords ? row[static_cast<size_t>(k + 1)] : nOutside;
                const quint64 nWord = row[static_cast<size_t>(k)];
                // Each bit is ORed with the bits nStep to its left and right. Bits shifted out of
                // one word come in from the adjacent word, or from nOutside at the row's ends.
                p[k] = nWord | nWord >> nStep | nLeft << (64 - nStep) | nWord << nStep | nRight >> (64 - nStep);
            }
        }
        nGrown += nStep;
    }
}

// Likewise up and down, rows off the mask set when bOutsideSet.
void GrowColumns(std::vector<quint64>& bits, int nWords, int nRows, int nReach, std::vector<quint64>& source,
                 bool bOutsideSet = true)
{
    const auto rowAt = [&source, nWords](int y) {
        return source.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
    };
    for (int nGrown = 0; nGrown < nReach;) {
        const int nStep = std::min(2 * nGrown + 1, nReach - nGrown);
        // Each step reads an unchanged copy, so rows set earlier in the same step do not spread
        // further within it.
        source = bits;
        for (int y = 0; y < nRows; ++y) {
            quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
            // With the outside set, a row within nStep of the top or bottom is covered by the rows
            // beyond the mask, so the whole row becomes set.
            if (bOutsideSet && (y - nStep < 0 || y + nStep >= nRows)) {
                std::fill(p, p + nWords, kAll);
                continue;
            }
            if (y - nStep >= 0) {
                const quint64* pUp = rowAt(y - nStep);
                for (int k = 0; k < nWords; ++k)
                    p[k] |= pUp[k];
            }
            if (y + nStep < nRows) {
                const quint64* pDown = rowAt(y + nStep);
                for (int k = 0; k < nWords; ++k)
                    p[k] |= pDown[k];
            }
        }
        nGrown += nStep;
    }
}

} // namespace

// Returns -1 when the click lies off the image or none of its four neighbours is white. Returns 0
// when no radius finds a cell. Otherwise returns the radius whose closed mask gave the non-empty
// cells. For example, nGap 5, where kMaxGap allows it, starts at radius 3.
int CGapClosingFill::ClosedCellsAt(const CMonoBitmap& mask, int x, int y, int nGap, QList<Run>& cells)
{
    const QImage& image = mask.GetImage();
    // The pixels a plain fill starts from.
    QList<QPoint> starts;
    // The click's own pixel is not a start; only its white 4-neighbours are.
    for (const QPoint& p : { QPoint(x - 1, y), QPoint(x, y - 1), QPoint(x + 1, y), QPoint(x, y + 1) }) {
        if (image.rect().contains(p) && IsWhitePixel(image, p.x(), p.y()))
            starts.append(p);
    }
    if (starts.isEmpty() || !image.rect().contains(x, y))
        return -1;
    // The widest radius is tried first, and the first one that leaves a cell near a start wins.
    // Smaller radii are tried only when the thickening swallowed every cell.
    for (int nRadius = (std::min(nGap, kMaxGap) + 1) / 2; nRadius > 0; --nRadius) {
        cells = ClosedCells(Closed(mask, nRadius), starts, nRadius);
        if (!cells.isEmpty())
            return nRadius;
    }
    return 0;
}

// Without a gap or a mask, or when no radius finds a cell, the plain fill answers. A click off the
// image or without a white neighbour gets no runs.
QList<Run> CGapClosingFill::FillRows(const CMonoBitmap& mask, int x, int y, int nGap)
{
    if (nGap <= 0 || mask.IsNull())
        return m_fill.FillRows(mask, x, y);
    QList<Run> cells;
    const int nRadius = ClosedCellsAt(mask, x, y, nGap, cells);
    if (nRadius < 0)
        return {};
    if (nRadius == 0)
        return m_fill.FillRows(mask, x, y);
    // The cells shrank by nRadius when the lines grew. Growing them back by the same radius
    // restores their extent, and KeepNearest then cuts away what grew into other cells.
    return KeepNearest(GrowBack(cells, nRadius), cells, Closed(mask, nRadius), nRadius);
}

// False without a gap, a mask or a cell at the click. Otherwise true when rgn holds a white pixel
// of the closed mask outside the cells the click reaches.
bool CGapClosingFill::ReachesPastGaps(const CMonoBitmap& mask, int x, int y, int nGap, const CRgn& rgn)
{
    if (nGap <= 0 || mask.IsNull())
        return false;
    QList<Run> cells;
    const int nRadius = ClosedCellsAt(mask, x, y, nGap, cells);
    if (nRadius <= 0)
        return false;
    QList<QRect> rects;
    rects.reserve(cells.size());
    for (const Run& run : cells)
        rects.append(QRect(QPoint(run.nFirstX, run.nY), QPoint(run.nLastX, run.nY)));
    QRegion taken;
    taken.setRects(rects.constData(), static_cast<int>(rects.size()));
    // What the region holds beyond the cells is lines and the growth into
    // them, unless gaps let it into cells of its own.
    const QImage& closed = Closed(mask, nRadius).GetImage();
    // Clipped to the closed mask's rectangle, so the pixel reads below stay inside the image.
    const QRegion beyond = (rgn.GetRegion() - taken) & closed.rect();
    for (const QRect& rect : beyond) {
        for (int py = rect.top(); py <= rect.bottom(); ++py)
            for (int px = rect.left(); px <= rect.right(); ++px)
                if (IsWhitePixel(closed, px, py))
                    return true;
    }
    return false;
}

bool CGapClosingFill::FillRegion(const CMonoBitmap& mask, int x, int y, int nGap, CRgn& rgn)
{
    if (nGap <= 0)
        return m_fill.FillRegion(mask, x, y, rgn);
    // The gap-closing runs are turned into the region by m_fill, the same object that builds the
    // plain fill's region.
    return m_fill.RegionFromRuns(FillRows(mask, x, y, nGap), rgn);
}

// Returns a mask of the same size whose black lines are grown by nRadius along rows and then
// columns, which is a square of side 2 * nRadius + 1. The image border counts as black, so cells
// that touch it shrink as well.
CMonoBitmap CGapClosingFill::CloseLines(const CMonoBitmap& mask, int nRadius)
{
    CMonoBitmap closed;
    if (mask.IsNull())
        return closed;
    const QImage& image = mask.GetImage();
    const int nWidth = image.width();
    const int nHeight = image.height();
    const int nWords = (nWidth + 63) / 64;
    const qsizetype nRowBytes = image.bytesPerLine();
    // Black as set bits; the bits past the width are black too.
    std::vector<quint64> bits(static_cast<size_t>(nWords) * static_cast<size_t>(nHeight));
    // Keeps only the last word's bits that fall within the width. For a width of 100 there are two
    // words, and the low 28 bits of the second are cleared.
    const quint64 nLastMask = kAll << (nWords * 64 - nWidth);
    for (int y = 0; y < nHeight; ++y) {
        const uchar* pRow = image.constScanLine(y);
        quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
        for (int k = 0; k < nWords; ++k) {
            uchar bytes[8] = {};
            // The last word may run past the row's bytes; only the bytes that exist are read, and
            // the rest stay zero.
            std::memcpy(bytes, pRow + k * 8, static_cast<size_t>(std::min<qsizetype>(8, nRowBytes - k * 8)));
            quint64 nWhite = qFromBigEndian<quint64>(bytes);
            if (k == nWords - 1)
                nWhite &= nLastMask;
            // Inverted so black is set; the cleared padding becomes black.
            p[k] = ~nWhite;
        }
    }
    GrowRows(bits, nWords, nHeight, nRadius);
    std::vector<quint64> source;
    GrowColumns(bits, nWords, nHeight, nRadius, source);

    closed.Create(nWidth, nHeight);
    QImage& out = closed.GetImage();
    for (int y = 0; y < nHeight; ++y) {
        uchar* pRow = out.scanLine(y);
        const quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
        for (int k = 0; k < nWords; ++k) {
            uchar bytes[8];
            // Inverted back so white is set, with the bits past the width written as zero.
            qToBigEndian<quint64>(~p[k] & (k == nWords - 1 ? nLastMask : kAll), bytes);
            std::memcpy(pRow + k * 8, bytes, static_cast<size_t>(std::min<qsizetype>(8, nRowBytes - k * 8)));
        }
    }
    return closed;
}

// One closed mask is kept per radius. It is rebuilt only when its slot is empty or the mask's
// cache key has changed.
const CMonoBitmap& CGapClosingFill::Closed(const CMonoBitmap& mask, int nRadius)
{
    // The key changes whenever the mask's bits are written or the mask is replaced.
    ClosedMask& slot = m_closed[static_cast<size_t>(nRadius)];
    const qint64 nKey = mask.GetImage().cacheKey();
    if (slot.mask.IsNull() || slot.nKey != nKey) {
        slot.mask = CloseLines(mask, nRadius);
        slot.nKey = nKey;
    }
    return slot.mask;
}

// Gathers the cells of the closed mask that have a white pixel within nRadius of a start in both x
// and y, since the grown lines may cover the starts themselves. The cells are kept sorted by row
// and then by first x.
QList<Run> CGapClosingFill::ClosedCells(const CMonoBitmap& closed, const QList<QPoint>& starts, int nRadius)
{
    const QImage& image = closed.GetImage();
    QRect window;
    for (const QPoint& start : starts)
        window |= QRect(start - QPoint(nRadius, nRadius), start + QPoint(nRadius, nRadius));
    window &= image.rect();
    const auto nearStart = [&starts, nRadius](int x, int y) {
        return std::any_of(starts.begin(), starts.end(), [=](const QPoint& s) {
            return std::abs(x - s.x()) <= nRadius && std::abs(y - s.y()) <= nRadius;
        });
    };
    const auto byRow = [](const Run& a, const Run& b) {
        return a.nY < b.nY || (a.nY == b.nY && a.nFirstX < b.nFirstX);
    };
    QList<Run> cells;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        const uchar* pRow = image.constScanLine(y);
        for (int x = window.left(); x <= window.right(); ++x) {
            if ((pRow[x >> 3] >> (7 - (x & 7)) & 1) == 0 || !nearStart(x, y))
                continue;
            // Past the cells' pixels of the row at once.
            const auto it =
                std::lower_bound(cells.cbegin(), cells.cend(), Run { y, x, x }, [](const Run& run, const Run& p) {
                    return run.nY < p.nY || (run.nY == p.nY && run.nLastX < p.nFirstX);
                });
            if (it != cells.cend() && it->nY == y && it->nFirstX <= x) {
                x = it->nLastX;
                continue;
            }
            // A white pixel not yet in a cell starts a plain fill of the closed mask, which yields
            // its whole cell.
            const QList<Run> cell = m_fill.FillRows(closed, x, y);
            if (cell.isEmpty())
                continue;
            // The first cell is kept as the fill returns it. Adding another sorts all runs by row
            // and first x, the order the search above relies on.
            const bool bSorted = cells.isEmpty();
            cells.append(cell);
            if (!bSorted)
                std::sort(cells.begin(), cells.end(), byRow);
            --x; // the pixel again, now in a cell
        }
    }
    return cells;
}

// Grows the non-empty, sorted cells by nRadius in every direction, a square of side 2 * nRadius +
// 1. The result is returned as runs for each row from nFirstY - nRadius to nLastY + nRadius.
QList<Run> CGapClosingFill::GrowBack(const QList<Run>& cells, int nRadius)
{
    const int nFirstY = cells.constFirst().nY;
    const int nLastY = cells.constLast().nY;
    // Bands of rows alike, each with its spans grown by nRadius to both
    // sides. Level k holds for each band b the spans of bands b to
    // b + 2^k - 1 joined, so any stretch of bands is the join of two entries
    // of one level.
    std::vector<int> rowBands(static_cast<size_t>(nLastY - nFirstY + 1));
    std::vector<std::vector<Run>> levels(1);
    std::vector<std::vector<qsizetype>> starts(1);
    int nBands = 0;
    const Run* pAbove = nullptr; // the runs of the row above
    const Run* pAboveEnd = nullptr;
    const Run* p = cells.constData();
    const Run* pCellsEnd = p + cells.size();
    for (int y = nFirstY; y <= nLastY; ++y) {
        const Run* pRow = p;
        while (p != pCellsEnd && p->nY == y)
            ++p;
        // A row whose runs equal those of the row above joins that row's band, so a long stretch
        // of identical rows costs a single band.
        const bool bLike =
            nBands > 0 && p - pRow == pAboveEnd - pAbove && std::equal(pRow, p, pAbove, [](const Run& a, const Run& b) {
                return a.nFirstX == b.nFirstX && a.nLastX == b.nLastX;
            });
        if (!bLike) {
            std::vector<Run>& spans = levels[0];
            const size_t nBandStart = spans.size();
            starts[0].push_back(static_cast<qsizetype>(nBandStart));
            for (const Run* pRun = pRow; pRun != p; ++pRun) {
                // Runs whose widened spans touch or overlap are merged. For example, with radius
                // 2, runs 0..3 and 8..9 widen to -2..5 and 6..11, which touch and become -2..11.
                if (spans.size() > nBandStart && pRun->nFirstX - nRadius <= spans.back().nLastX + 1)
                    spans.back().nLastX = pRun->nLastX + nRadius;
                else
                    spans.push_back(Run { 0, pRun->nFirstX - nRadius, pRun->nLastX + nRadius });
            }
            ++nBands;
        }
        pAbove = pRow;
        pAboveEnd = p;
        // Every row, whether it opened a new band or not, maps to the index of its band.
        rowBands[static_cast<size_t>(y - nFirstY)] = nBands - 1;
    }
    // A final start entry lets each band's spans be read as the slice between two consecutive
    // starts.
    starts[0].push_back(static_cast<qsizetype>(levels[0].size()));
    const auto spansOf = [&](size_t nLevel, int nBand) {
        const std::vector<Run>& level = levels[nLevel];
        const std::vector<qsizetype>& levelStarts = starts[nLevel];
        return std::pair(level.data() + levelStarts[static_cast<size_t>(nBand)],
                         level.data() + levelStarts[static_cast<size_t>(nBand) + 1]);
    };
    // Joins two lists of spans, each sorted and apart, into out.
    const auto join = [](std::pair<const Run*, const Run*> a, std::pair<const Run*, const Run*> b,
                         std::vector<Run>& out) {
        while (a.first != a.second || b.first != b.second) {
            // Takes whichever span starts first. A span that touches or overlaps the last span
            // written extends it instead of being added.
            const bool bFromA = b.first == b.second || (a.first != a.second && a.first->nFirstX <= b.first->nFirstX);
            const Run& span = bFromA ? *a.first++ : *b.first++;
            if (!out.empty() && span.nFirstX <= out.back().nLastX + 1)
                out.back().nLastX = std::max(out.back().nLastX, span.nLastX);
            else
                out.push_back(span);
        }
    };
    const int nWindow = 2 * nRadius + 1;
    // The levels go only as far as any row needs: the rows within nRadius of a row span at most 2
    // * nRadius + 1 bands, and never more bands than exist.
    for (int nLength = 2; nLength <= std::min(nWindow, nBands); nLength *= 2) {
        const size_t nBelow = levels.size() - 1;
        std::vector<Run> level;
        std::vector<qsizetype> levelStarts;
        std::vector<Run> joined;
        for (int b = 0; b + nLength <= nBands; ++b) {
            levelStarts.push_back(static_cast<qsizetype>(level.size()));
            joined.clear();
            // Level k for band b joins level k - 1 at band b with level k - 1 at band b + 2^(k-1).
            join(spansOf(nBelow, b), spansOf(nBelow, b + nLength / 2), joined);
            level.insert(level.end(), joined.begin(), joined.end());
        }
        levelStarts.push_back(static_cast<qsizetype>(level.size()));
        levels.push_back(std::move(level));
        starts.push_back(std::move(levelStarts));
    }

    QList<Run> grown;
    std::vector<Run> spans;
    int nLowBand = -1;
    int nHighBand = -1;
    for (int y = nFirstY - nRadius; y <= nLastY + nRadius; ++y) {
        // The rows within nRadius of y, clamped to the cells' rows, cover bands nLow through
        // nHigh.
        const int nLow = rowBands[static_cast<size_t>(std::max(nFirstY, y - nRadius) - nFirstY)];
        const int nHigh = rowBands[static_cast<size_t>(std::min(nLastY, y + nRadius) - nFirstY)];
        // Neighbouring rows often cover the same bands, and then the spans already joined are
        // reused.
        if (nLow != nLowBand || nHigh != nHighBand) {
            nLowBand = nLow;
            nHighBand = nHigh;
            size_t nLevel = 0;
            // nLevel becomes the largest level with 2^nLevel no more than the band count. For
            // example, 3 bands use level 1 and join the pairs starting at nLow and at nHigh - 1,
            // which overlap in the middle band.
            while ((2 << nLevel) <= nHigh - nLow + 1)
                ++nLevel;
            spans.clear();
            join(spansOf(nLevel, nLow), spansOf(nLevel, nHigh - (1 << nLevel) + 1), spans);
        }
        for (const Run& span : spans)
            grown.append(Run { y, span.nFirstX, span.nLastX });
    }
    return grown;
}

// Removes from the grown runs each pixel that lies within nRadius of another cell and is not
// strictly nearer the cells than that cell. Distance is the larger of the x and y distances.
// Pixels of the cells themselves are always kept.
QList<Run> CGapClosingFill::KeepNearest(const QList<Run>& grown, const QList<Run>& cells, const CMonoBitmap& closed,
                                        int nRadius)
{
    // Only another cell of the closed mask can be as near to a grown pixel
    // as the cells are, and only within nRadius of it.
    const QImage& image = closed.GetImage();
    int nLeft = grown.constFirst().nFirstX;
    int nRight = grown.constFirst().nLastX;
    for (const Run& run : grown) {
        nLeft = std::min(nLeft, run.nFirstX);
        nRight = std::max(nRight, run.nLastX);
    }
    // The box spans the grown runs plus nRadius + 1 on every side, clipped to the image. Every
    // white pixel within nRadius of a grown pixel falls inside it, with one pixel more for the
    // neighbour test.
    const QRect box = QRect(QPoint(nLeft, grown.constFirst().nY), QPoint(nRight, grown.constLast().nY))
                          .adjusted(-nRadius - 1, -nRadius - 1, nRadius + 1, nRadius + 1)
                      & image.rect();
    // Each plane holds one bit per box pixel, in rows of nWords words, with the leftmost pixel
    // first as in the closed mask.
    const int nWords = (box.width() + 63) / 64;
    const auto word = [nWords, &box](std::vector<quint64>& plane, int x, int y) -> quint64& {
        return plane[static_cast<size_t>(y - box.top()) * static_cast<size_t>(nWords)
                     + static_cast<size_t>((x - box.left()) / 64)];
    };
    const auto bit = [&box](int x) { return quint64(1) << (63 - (x - box.left()) % 64); };
    const auto isSet = [&](std::vector<quint64>& plane, int x, int y) {
        return box.contains(x, y) && (word(plane, x, y) & bit(x)) != 0;
    };

    const size_t nBoxWords = static_cast<size_t>(nWords) * static_cast<size_t>(box.height());
    // The planes stay for the next click: fresh pages for a large box would
    // cost more than the work on them.
    thread_local std::vector<quint64> inCells;
    thread_local std::vector<quint64> white;
    thread_local std::vector<quint64> others;
    thread_local std::vector<quint64> contested;
    thread_local std::vector<quint64> scratch;
    // 64 pixels of the closed mask's row from x, read from the nine bytes that hold them.
    const qsizetype nRowBytes = image.bytesPerLine();
    const quint64 nLastMask = kAll << (nWords * 64 - box.width());
    const auto whiteWord = [&](const uchar* pImageRow, int k) {
        const int x = box.left() + k * 64;
        uchar bytes[16] = {};
        const qsizetype nByte = x / 8;
        std::memcpy(bytes, pImageRow + nByte, static_cast<size_t>(std::min<qsizetype>(9, nRowBytes - nByte)));
        // An x off a byte boundary takes its low bits from the ninth byte. For example, x = 13
        // starts at byte 1 and is shifted left by 5.
        const int nShift = x % 8;
        quint64 nWhite = qFromBigEndian<quint64>(bytes);
        if (nShift != 0)
            nWhite = nWhite << nShift | bytes[8] >> (8 - nShift);
        // Bits past the box's right edge are cleared, so they never count as white.
        return k == nWords - 1 ? nWhite & nLastMask : nWhite;
    };
    // Nothing to do where the box holds no white pixel but the cells'.
    qint64 nCellPixels = 0;
    for (const Run& run : cells)
        nCellPixels += run.nLastX - run.nFirstX + 1;
    qint64 nWhitePixels = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* pImageRow = image.constScanLine(y);
        for (int k = 0; k < nWords; ++k)
            nWhitePixels += std::popcount(whiteWord(pImageRow, k));
    }
    // All the cells' runs lie inside the box, so equal counts mean the box holds no white pixel
    // except the cells'.
    if (nWhitePixels == nCellPixels)
        return grown;

    inCells.assign(nBoxWords, 0);
    for (const Run& run : cells) {
        quint64* pRow = &word(inCells, box.left(), run.nY);
        const int nFirst = run.nFirstX - box.left();
        const int nLast = run.nLastX - box.left();
        for (int k = nFirst / 64; k <= nLast / 64; ++k) {
            const int nFrom = std::max(nFirst - k * 64, 0);
            const int nTo = std::min(nLast - k * 64, 63);
            // Sets bits nFrom to nTo, counted from the left. For example, 2 to 5 gives bits 61
            // down to 58.
            pRow[k] |= (kAll >> nFrom) & (kAll << (63 - nTo));
        }
    }
    white.assign(nBoxWords, 0);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* pImageRow = image.constScanLine(y);
        quint64* pWhite = &word(white, box.left(), y);
        for (int k = 0; k < nWords; ++k)
            pWhite[k] = whiteWord(pImageRow, k);
    }
    // The other cells: white pixels with a white 4-neighbour, not the
    // cells'. A lone white pixel is no cell, as no click can make it one.
    others.assign(nBoxWords, 0);
    bool bAnyOther = false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const quint64* pRow = &word(white, box.left(), y);
        const quint64* pUp = y > box.top() ? pRow - nWords : nullptr;
        const quint64* pDown = y < box.bottom() ? pRow + nWords : nullptr;
        const quint64* pCells = &word(inCells, box.left(), y);
        quint64* pOthers = &word(others, box.left(), y);
        for (int k = 0; k < nWords; ++k) {
            // Shifting right lines up each pixel with its left neighbour, and the word's top bit
            // takes the last pixel of the previous word.
            const quint64 nLeftNeighbours = pRow[k] >> 1 | (k > 0 ? pRow[k - 1] << 63 : 0);
            const quint64 nRightNeighbours = pRow[k] << 1 | (k + 1 < nWords ? pRow[k + 1] >> 63 : 0);
            const quint64 nNeighbours =
                nLeftNeighbours | nRightNeighbours | (pUp != nullptr ? pUp[k] : 0) | (pDown != nullptr ? pDown[k] : 0);
            pOthers[k] = pRow[k] & nNeighbours & ~pCells[k];
            bAnyOther = bAnyOther || pOthers[k] != 0;
        }
    }
    // With no other cell nearby, no grown pixel can be nearer one, so nothing is removed.
    if (!bAnyOther)
        return grown;
    contested = others;
    // Contested pixels are those within nRadius of another cell; the area outside the box counts
    // as empty.
    GrowRows(contested, nWords, box.height(), nRadius, false);
    GrowColumns(contested, nWords, box.height(), nRadius, scratch, false);

    // The distance of the nearest set pixel of a plane, beyond nRadius when none.
    const auto nearest = [&](std::vector<quint64>& plane, int x, int y) {
        // Searches square rings of growing k, so the first hit gives the larger-of-axes distance.
        for (int k = 0; k <= nRadius; ++k) {
            for (int d = -k; d <= k; ++d) {
                if (isSet(plane, x + d, y - k) || isSet(plane, x + d, y + k) || isSet(plane, x - k, y + d)
                    || isSet(plane, x + k, y + d))
                    return k;
            }
        }
        return nRadius + 1;
    };
    QList<Run> kept;
    kept.reserve(grown.size());
    for (const Run& run : grown) {
        // Most runs hold no contested pixel: tested by the word.
        const quint64* pContested = &word(contested, box.left(), run.nY);
        const int nFirstBit = run.nFirstX - box.left();
        const int nLastBit = run.nLastX - box.left();
        bool bContested = false;
        // Each word of the run is tested with the bits outside the run masked off.
        for (int k = nFirstBit / 64; k <= nLastBit / 64 && !bContested; ++k) {
            const int nFrom = std::max(nFirstBit - k * 64, 0);
            const int nTo = std::min(nLastBit - k * 64, 63);
            bContested = (pContested[k] & (kAll >> nFrom) & (kAll << (63 - nTo))) != 0;
        }
        if (!bContested) {
            kept.append(run);
            continue;
        }
        int nFirst = run.nFirstX;
        for (int x = run.nFirstX; x <= run.nLastX; ++x) {
            // Past a word of uncontested pixels at once.
            if ((x - box.left()) % 64 == 0 && word(contested, x, run.nY) == 0) {
                x += 63;
                continue;
            }
            // A pixel is kept when it is not contested, lies in a cell, or is strictly nearer the
            // cells than another cell; ties go to the other cell.
            const bool bKeep = !isSet(contested, x, run.nY) || isSet(inCells, x, run.nY)
                               || nearest(inCells, x, run.nY) < nearest(others, x, run.nY);
            if (bKeep)
                continue;
            // A dropped pixel ends the piece before it, and the next piece starts just after it.
            if (x > nFirst)
                kept.append(Run { run.nY, nFirst, x - 1 });
            nFirst = x + 1;
        }
        if (nFirst <= run.nLastX)
            kept.append(Run { run.nY, nFirst, run.nLastX });
    }
    return kept;
}
