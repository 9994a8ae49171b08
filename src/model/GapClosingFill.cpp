#include "model/GapClosingFill.h"

#include "platform/Rgn.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Rows of the closing are 64-bit words with the leftmost pixel in the highest
// bit, as CMaskFloodFill reads the mask: a shift right moves pixels right.

namespace {

using Run = CMaskFloodFill::Run;

constexpr quint64 kAll = ~quint64(0);

bool IsWhitePixel(const QImage& image, int x, int y)
{
    return (image.constScanLine(y)[x >> 3] >> (7 - (x & 7)) & 1) != 0;
}

// Grows the set bits of each row of nWords words by nReach pixels to both
// sides, bits off the row set. Steps of 1, 3, 9 ... pixels: a step no longer
// than what is grown already plus one leaves no hole.
void GrowRows(std::vector<quint64>& bits, int nWords, int nRows, int nReach)
{
    std::vector<quint64> row(static_cast<size_t>(nWords));
    for (int nGrown = 0; nGrown < nReach;) {
        const int nStep = std::min(2 * nGrown + 1, nReach - nGrown);
        for (int y = 0; y < nRows; ++y) {
            quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
            std::copy(p, p + nWords, row.begin());
            for (int k = 0; k < nWords; ++k) {
                const quint64 nLeft = k > 0 ? row[static_cast<size_t>(k - 1)] : kAll;
                const quint64 nRight = k + 1 < nWords ? row[static_cast<size_t>(k + 1)] : kAll;
                const quint64 nWord = row[static_cast<size_t>(k)];
                p[k] = nWord | nWord >> nStep | nLeft << (64 - nStep) | nWord << nStep | nRight >> (64 - nStep);
            }
        }
        nGrown += nStep;
    }
}

// Likewise up and down, rows off the mask set.
void GrowColumns(std::vector<quint64>& bits, int nWords, int nRows, int nReach)
{
    std::vector<quint64> source;
    const auto rowAt = [&source, nWords](int y) {
        return source.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
    };
    for (int nGrown = 0; nGrown < nReach;) {
        const int nStep = std::min(2 * nGrown + 1, nReach - nGrown);
        source = bits;
        for (int y = 0; y < nRows; ++y) {
            quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
            if (y - nStep < 0 || y + nStep >= nRows) {
                std::fill(p, p + nWords, kAll);
                continue;
            }
            const quint64* pUp = rowAt(y - nStep);
            const quint64* pDown = rowAt(y + nStep);
            for (int k = 0; k < nWords; ++k)
                p[k] |= pUp[k] | pDown[k];
        }
        nGrown += nStep;
    }
}

} // namespace

QList<Run> CGapClosingFill::FillRows(const CMonoBitmap& mask, int x, int y, int nGap)
{
    if (nGap <= 0 || mask.IsNull())
        return m_fill.FillRows(mask, x, y);
    const QImage& image = mask.GetImage();
    // The pixels a plain fill starts from.
    QList<QPoint> starts;
    for (const QPoint& p : { QPoint(x - 1, y), QPoint(x, y - 1), QPoint(x + 1, y), QPoint(x, y + 1) }) {
        if (image.rect().contains(p) && IsWhitePixel(image, p.x(), p.y()))
            starts.append(p);
    }
    if (starts.isEmpty() || !image.rect().contains(x, y))
        return {};
    for (int nRadius = (std::min(nGap, kMaxGap) + 1) / 2; nRadius > 0; --nRadius) {
        const QList<Run> cells = ClosedCells(Closed(mask, nRadius), starts, nRadius);
        if (!cells.isEmpty())
            return GrowBack(cells, nRadius);
    }
    return m_fill.FillRows(mask, x, y);
}

bool CGapClosingFill::FillRegion(const CMonoBitmap& mask, int x, int y, int nGap, CRgn& rgn)
{
    if (nGap <= 0)
        return m_fill.FillRegion(mask, x, y, rgn);
    return m_fill.RegionFromRuns(FillRows(mask, x, y, nGap), rgn);
}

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
    const quint64 nLastMask = kAll << (nWords * 64 - nWidth);
    for (int y = 0; y < nHeight; ++y) {
        const uchar* pRow = image.constScanLine(y);
        quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
        for (int k = 0; k < nWords; ++k) {
            uchar bytes[8] = {};
            std::memcpy(bytes, pRow + k * 8, static_cast<size_t>(std::min<qsizetype>(8, nRowBytes - k * 8)));
            quint64 nWhite = qFromBigEndian<quint64>(bytes);
            if (k == nWords - 1)
                nWhite &= nLastMask;
            p[k] = ~nWhite;
        }
    }
    GrowRows(bits, nWords, nHeight, nRadius);
    GrowColumns(bits, nWords, nHeight, nRadius);

    closed.Create(nWidth, nHeight);
    QImage& out = closed.GetImage();
    for (int y = 0; y < nHeight; ++y) {
        uchar* pRow = out.scanLine(y);
        const quint64* p = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords);
        for (int k = 0; k < nWords; ++k) {
            uchar bytes[8];
            qToBigEndian<quint64>(~p[k] & (k == nWords - 1 ? nLastMask : kAll), bytes);
            std::memcpy(pRow + k * 8, bytes, static_cast<size_t>(std::min<qsizetype>(8, nRowBytes - k * 8)));
        }
    }
    return closed;
}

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
            const QList<Run> cell = m_fill.FillRows(closed, x, y);
            if (cell.isEmpty())
                continue;
            const bool bSorted = cells.isEmpty();
            cells.append(cell);
            if (!bSorted)
                std::sort(cells.begin(), cells.end(), byRow);
            --x; // the pixel again, now in a cell
        }
    }
    return cells;
}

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
        const bool bLike =
            nBands > 0 && p - pRow == pAboveEnd - pAbove && std::equal(pRow, p, pAbove, [](const Run& a, const Run& b) {
                return a.nFirstX == b.nFirstX && a.nLastX == b.nLastX;
            });
        if (!bLike) {
            std::vector<Run>& spans = levels[0];
            const size_t nBandStart = spans.size();
            starts[0].push_back(static_cast<qsizetype>(nBandStart));
            for (const Run* pRun = pRow; pRun != p; ++pRun) {
                if (spans.size() > nBandStart && pRun->nFirstX - nRadius <= spans.back().nLastX + 1)
                    spans.back().nLastX = pRun->nLastX + nRadius;
                else
                    spans.push_back(Run { 0, pRun->nFirstX - nRadius, pRun->nLastX + nRadius });
            }
            ++nBands;
        }
        pAbove = pRow;
        pAboveEnd = p;
        rowBands[static_cast<size_t>(y - nFirstY)] = nBands - 1;
    }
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
            const bool bFromA = b.first == b.second || (a.first != a.second && a.first->nFirstX <= b.first->nFirstX);
            const Run& span = bFromA ? *a.first++ : *b.first++;
            if (!out.empty() && span.nFirstX <= out.back().nLastX + 1)
                out.back().nLastX = std::max(out.back().nLastX, span.nLastX);
            else
                out.push_back(span);
        }
    };
    const int nWindow = 2 * nRadius + 1;
    for (int nLength = 2; nLength <= std::min(nWindow, nBands); nLength *= 2) {
        const size_t nBelow = levels.size() - 1;
        std::vector<Run> level;
        std::vector<qsizetype> levelStarts;
        std::vector<Run> joined;
        for (int b = 0; b + nLength <= nBands; ++b) {
            levelStarts.push_back(static_cast<qsizetype>(level.size()));
            joined.clear();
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
        const int nLow = rowBands[static_cast<size_t>(std::max(nFirstY, y - nRadius) - nFirstY)];
        const int nHigh = rowBands[static_cast<size_t>(std::min(nLastY, y + nRadius) - nFirstY)];
        if (nLow != nLowBand || nHigh != nHighBand) {
            nLowBand = nLow;
            nHighBand = nHigh;
            size_t nLevel = 0;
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
