#include "model/GapClosingFill.h"

#include "platform/Rgn.h"

#include <QtEndian>

#include <algorithm>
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
    const auto rowAt = [&source, nWords](int y) { return source.data() + static_cast<size_t>(y) * static_cast<size_t>(nWords); };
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

// Joins sorted spans that overlap or touch into maximal ones, in place.
void JoinSpans(std::vector<Run>& spans)
{
    std::sort(spans.begin(), spans.end(), [](const Run& a, const Run& b) { return a.nFirstX < b.nFirstX; });
    size_t nOut = 0;
    for (const Run& span : spans) {
        if (nOut > 0 && span.nFirstX <= spans[nOut - 1].nLastX + 1)
            spans[nOut - 1].nLastX = std::max(spans[nOut - 1].nLastX, span.nLastX);
        else
            spans[nOut++] = span;
    }
    spans.resize(nOut);
}

bool Holds(const QList<Run>& runs, int x, int y)
{
    const auto it = std::lower_bound(runs.begin(), runs.end(), std::pair(y, x), [](const Run& run, const std::pair<int, int>& p) {
        return run.nY < p.first || (run.nY == p.first && run.nLastX < p.second);
    });
    return it != runs.end() && it->nY == y && it->nFirstX <= x;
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
    QList<Run> cells;
    bool bSorted = true;
    for (const QPoint& start : starts) {
        const int nTop = std::max(0, start.y() - nRadius);
        const int nBottom = std::min(image.height() - 1, start.y() + nRadius);
        const int nLeft = std::max(0, start.x() - nRadius);
        const int nRight = std::min(image.width() - 1, start.x() + nRadius);
        for (int y = nTop; y <= nBottom; ++y) {
            for (int x = nLeft; x <= nRight; ++x) {
                if (!IsWhitePixel(image, x, y))
                    continue;
                if (!bSorted) {
                    std::sort(cells.begin(), cells.end(), [](const Run& a, const Run& b) {
                        return a.nY < b.nY || (a.nY == b.nY && a.nFirstX < b.nFirstX);
                    });
                    bSorted = true;
                }
                if (Holds(cells, x, y))
                    continue;
                const QList<Run> cell = m_fill.FillRows(closed, x, y);
                if (cell.isEmpty())
                    continue;
                bSorted = cells.isEmpty();
                cells.append(cell);
            }
        }
    }
    if (!bSorted) {
        std::sort(cells.begin(), cells.end(), [](const Run& a, const Run& b) {
            return a.nY < b.nY || (a.nY == b.nY && a.nFirstX < b.nFirstX);
        });
    }
    return cells;
}

QList<Run> CGapClosingFill::GrowBack(const QList<Run>& cells, int nRadius)
{
    const int nFirstY = cells.constFirst().nY;
    const int nLastY = cells.constLast().nY;
    // Each row of the cells, and bands of rows alike: the grown row is the
    // same as the one before while the rows that enter and leave its window
    // are like their neighbours inside it.
    std::vector<qsizetype> rowStarts(static_cast<size_t>(nLastY - nFirstY + 2), cells.size());
    for (qsizetype i = cells.size() - 1; i >= 0; --i)
        rowStarts[static_cast<size_t>(cells.at(i).nY - nFirstY)] = i;
    for (size_t nRow = rowStarts.size() - 1; nRow-- > 0;)
        rowStarts[nRow] = std::min(rowStarts[nRow], rowStarts[nRow + 1]);
    const auto rowBegin = [&](int y) { return cells.constData() + rowStarts[static_cast<size_t>(y - nFirstY)]; };
    const auto rowEnd = [&](int y) { return cells.constData() + rowStarts[static_cast<size_t>(y - nFirstY + 1)]; };
    std::vector<int> bands(static_cast<size_t>(nLastY - nFirstY + 1), 0);
    for (int y = nFirstY + 1; y <= nLastY; ++y) {
        const bool bLike = rowEnd(y) - rowBegin(y) == rowEnd(y - 1) - rowBegin(y - 1)
            && std::equal(rowBegin(y), rowEnd(y), rowBegin(y - 1),
                          [](const Run& a, const Run& b) { return a.nFirstX == b.nFirstX && a.nLastX == b.nLastX; });
        bands[static_cast<size_t>(y - nFirstY)] = bands[static_cast<size_t>(y - nFirstY - 1)] + (bLike ? 0 : 1);
    }
    // Rows off the cells' rows count as a band before the first and one after the last.
    const auto bandOf = [&](int y) { return y < nFirstY ? -1 : y > nLastY ? bands.back() + 1 : bands[static_cast<size_t>(y - nFirstY)]; };

    QList<Run> grown;
    std::vector<Run> spans;
    for (int y = nFirstY - nRadius; y <= nLastY + nRadius; ++y) {
        if (y == nFirstY - nRadius || bandOf(y - nRadius) != bandOf(y - 1 - nRadius) || bandOf(y + nRadius) != bandOf(y - 1 + nRadius)) {
            spans.clear();
            for (int nY = std::max(nFirstY, y - nRadius); nY <= std::min(nLastY, y + nRadius); ++nY) {
                for (const Run* p = rowBegin(nY); p != rowEnd(nY); ++p)
                    spans.push_back(Run { 0, p->nFirstX - nRadius, p->nLastX + nRadius });
            }
            JoinSpans(spans);
        }
        for (const Run& span : spans)
            grown.append(Run { y, span.nFirstX, span.nLastX });
    }
    return grown;
}
