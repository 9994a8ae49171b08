#include "model/MaskFloodFill.h"

#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"
#include "support/MessagePump.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// Bit addressing in a 64-bit word: the mask's bytes read big-endian, so pixel
// 64 k + i is bit 63 - i of word k and the leftmost pixel the highest bit.
// "~0 >> i" then selects the pixels from i on, and countl_zero finds the
// leftmost set pixel.

namespace {

constexpr quint64 kAll = ~quint64(0);
constexpr quint64 kTop = quint64(1) << 63;
constexpr quint32 kRectanglesType = 1;

// Word nWord of a row in memory order, for checks that do not depend on the
// bit order (all white or not).
quint64 RawWord(const uchar* pRow, int nWord)
{
    quint64 nWord64;
    std::memcpy(&nWord64, pRow + static_cast<qsizetype>(nWord) * 8, 8);
    return nWord64;
}

void PutInt(uchar*& p, qint32 n)
{
    qToLittleEndian(n, p);
    p += 4;
}

} // namespace

QList<QPoint> CMaskFloodFill::Fill(const CMonoBitmap& mask, int x, int y)
{
    const QList<Run> runs = FillRows(mask, x, y);
    qsizetype nPixels = 0;
    for (const Run& run : runs)
        nPixels += run.nLastX - run.nFirstX + 1;
    QList<QPoint> points;
    points.reserve(nPixels);
    for (const Run& run : runs)
        for (int nX = run.nFirstX; nX <= run.nLastX; ++nX)
            points.append(QPoint(nX, run.nY));
    return points;
}

QList<CMaskFloodFill::Run> CMaskFloodFill::FillRows(const CMonoBitmap& mask, int x, int y)
{
    PumpWaitingMessages();
    Prepare(mask);
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(m_nWidth)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(m_nHeight))
        return {};

    // Start from the white neighbours: a white click pixel is reached back
    // through them, a black one joins the cells around it.
    const QPoint neighbours[] = { { x - 1, y }, { x, y - 1 }, { x + 1, y }, { x, y + 1 } };
    for (const QPoint& p : neighbours) {
        if (!IsWhite(p.x(), p.y()))
            continue;
        const int nFirstX = RunStart(MaskRow(p.y()), p.x());
        if (!IsReached(p.y(), nFirstX))
            Reach(p.y(), nFirstX, Run { -1, 0, 0 });
    }

    while (!m_pending.empty()) {
        const PendingRun pending = m_pending.front();
        m_pending.pop_front();
        const Run& run = pending.run;
        const Run& from = pending.from;
        for (const int nY : { run.nY - 1, run.nY + 1 }) {
            if (static_cast<unsigned>(nY) >= static_cast<unsigned>(m_nHeight))
                continue;
            if (nY != from.nY) {
                SearchRow(nY, run.nFirstX, run.nLastX, run);
                continue;
            }
            // In the row of the run this one was reached from, only what
            // overhangs that run can lead anywhere new (round a bend).
            if (run.nFirstX < from.nFirstX)
                SearchRow(nY, run.nFirstX, from.nFirstX - 1, run);
            if (run.nLastX > from.nLastX)
                SearchRow(nY, from.nLastX + 1, run.nLastX, run);
        }
    }
    return CollectRuns();
}

quint8 CMaskFloodFill::NeighbourMask(int x, int y, const CMonoBitmap& plane)
{
    const QImage& image = plane.GetImage();
    const int nWidth = image.width();
    const int nHeight = image.height();
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(nWidth)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(nHeight))
        return 0;
    const auto isSet = [&image](int nX, int nY) { return (image.constScanLine(nY)[nX >> 3] >> (7 - (nX & 7)) & 1) != 0; };
    quint8 nMask = 0;
    if (isSet(x, y))
        nMask |= kSelf;
    if (x > 0 && isSet(x - 1, y))
        nMask |= kLeft;
    if (x < nWidth - 1 && isSet(x + 1, y))
        nMask |= kRight;
    if (y > 0 && isSet(x, y - 1))
        nMask |= kUp;
    if (y < nHeight - 1 && isSet(x, y + 1))
        nMask |= kDown;
    return nMask;
}

QByteArray CMaskFloodFill::RegionData(const QList<Run>& runs)
{
    const qsizetype nCount = runs.size();
    QByteArray data(CRgn::kHeaderSize + nCount * CRgn::kRectSize, Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(data.data()) + CRgn::kHeaderSize;
    int nBoxLeft = std::numeric_limits<int>::max();
    int nBoxTop = std::numeric_limits<int>::max();
    int nBoxRight = std::numeric_limits<int>::min();
    int nBoxBottom = std::numeric_limits<int>::min();
    for (qsizetype nRow = 0; nRow < nCount;) {
        const int nY = runs.at(nRow).nY;
        qsizetype nRowEnd = nRow + 1;
        while (nRowEnd < nCount && runs.at(nRowEnd).nY == nY)
            ++nRowEnd;
        const int nTop = nRow == 0 ? nY - 1 : nY;
        const int nBottom = nRowEnd == nCount ? nY + 2 : nY + 1;
        for (qsizetype i = nRow; i < nRowEnd; ++i) {
            const Run& run = runs.at(i);
            int nLeft = run.nFirstX - 1;
            int nRight = run.nLastX + 2;
            if (i + 1 < nRowEnd) {
                const Run& next = runs.at(i + 1);
                const bool bWideGap = next.nFirstX - run.nLastX - 1 > 1;
                const bool bNextIsLastPixel = i + 2 == nRowEnd && next.nFirstX == next.nLastX;
                nLeft = run.nFirstX - (i == nRow || bWideGap ? 1 : 0);
                nRight = run.nLastX + 1 + (bNextIsLastPixel || bWideGap ? 1 : 0);
            }
            PutInt(p, nLeft);
            PutInt(p, nTop);
            PutInt(p, nRight);
            PutInt(p, nBottom);
            nBoxLeft = std::min(nBoxLeft, nLeft);
            nBoxRight = std::max(nBoxRight, nRight);
        }
        nBoxTop = std::min(nBoxTop, nTop);
        nBoxBottom = std::max(nBoxBottom, nBottom);
        nRow = nRowEnd;
    }
    if (nCount == 0)
        nBoxLeft = nBoxTop = nBoxRight = nBoxBottom = 0;
    p = reinterpret_cast<uchar*>(data.data());
    PutInt(p, CRgn::kHeaderSize);
    PutInt(p, kRectanglesType);
    PutInt(p, static_cast<qint32>(nCount));
    PutInt(p, static_cast<qint32>(nCount * CRgn::kRectSize));
    PutInt(p, nBoxLeft);
    PutInt(p, nBoxTop);
    PutInt(p, nBoxRight);
    PutInt(p, nBoxBottom);
    return data;
}

void CMaskFloodFill::Prepare(const CMonoBitmap& mask)
{
    const QImage& image = mask.GetImage();
    m_pMaskBits = image.constBits();
    m_nMaskBytesPerRow = image.bytesPerLine();
    m_nWidth = image.width();
    m_nHeight = image.height();
    m_nWords = (m_nWidth + 63) / 64;
    if (m_nWords > 0) {
        const qsizetype nLastOffset = static_cast<qsizetype>(m_nWords - 1) * 8;
        m_nLastWordBytes = static_cast<int>(std::min<qsizetype>(8, m_nMaskBytesPerRow - nLastOffset));
        m_nLastWordMask = kAll << (64 - (m_nWidth - (m_nWords - 1) * 64));
    }

    // Only the rows the previous fill reached need forgetting, and start bits
    // are cleared only where a fill puts them, so a small cell in a large
    // mask costs no more than the cell.
    for (int nY = m_nTopY; nY <= m_nBottomY; ++nY)
        m_rowSpans[static_cast<size_t>(nY)] = RowSpan();
    if (m_rowSpans.size() < static_cast<size_t>(m_nHeight))
        m_rowSpans.resize(static_cast<size_t>(m_nHeight));
    m_nTopY = std::numeric_limits<int>::max();
    m_nBottomY = -1;
    m_nRunCount = 0;
    m_pending.clear();
    const qsizetype nStartWords = static_cast<qsizetype>(m_nWords) * m_nHeight;
    if (nStartWords > m_nStartWords) {
        m_pStarts.reset();
        m_pStarts = std::make_unique_for_overwrite<quint64[]>(static_cast<size_t>(nStartWords));
        m_nStartWords = nStartWords;
    }
}

quint64 CMaskFloodFill::LastMaskWord(const uchar* pRow) const
{
    const uchar* p = pRow + static_cast<qsizetype>(m_nWords - 1) * 8;
    // Qt pads rows to 32 bits only, so the last word may have just 4 bytes behind it.
    quint64 nBits = 0;
    if (m_nLastWordBytes == 8) {
        nBits = qFromBigEndian<quint64>(p);
    } else {
        for (int i = 0; i < m_nLastWordBytes; ++i)
            nBits |= static_cast<quint64>(p[i]) << (56 - 8 * i);
    }
    // The padding bits are not the mask's, whatever they hold.
    return nBits & m_nLastWordMask;
}

bool CMaskFloodFill::IsWhite(int x, int y) const
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(m_nWidth)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(m_nHeight))
        return false;
    return (MaskWord(MaskRow(y), x >> 6) & (kTop >> (x & 63))) != 0;
}

int CMaskFloodFill::RunStart(const uchar* pRow, int x) const
{
    int nWord = x >> 6;
    const int nBit = x & 63;
    quint64 nBlack = nBit == 0 ? 0 : ~MaskWord(pRow, nWord) & (kAll << (64 - nBit));
    while (nBlack == 0) {
        if (--nWord < 0)
            return 0;
        nBlack = ~MaskWord(pRow, nWord);
    }
    return nWord * 64 + 64 - std::countr_zero(nBlack);
}

int CMaskFloodFill::NextBlack(const uchar* pRow, int x, int nLimitX) const
{
    const int nLimitWord = nLimitX >> 6;
    int nWord = x >> 6;
    quint64 nBlack = ~MaskWord(pRow, nWord) & (kAll >> (x & 63));
    while (nBlack == 0) {
        ++nWord;
        // Whole white words four at a time; all white needs no bit order.
        while (nWord + 4 < m_nWords && nWord + 3 <= nLimitWord
               && (RawWord(pRow, nWord) & RawWord(pRow, nWord + 1) & RawWord(pRow, nWord + 2)
                   & RawWord(pRow, nWord + 3)) == kAll)
            nWord += 4;
        if (nWord > nLimitWord)
            return nWord * 64;
        nBlack = ~MaskWord(pRow, nWord);
    }
    return nWord * 64 + std::countl_zero(nBlack);
}

bool CMaskFloodFill::IsReached(int y, int nFirstX) const
{
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    if (span.nLastX < 0 || nFirstX < span.nFirstX || nFirstX > span.nLastStartX)
        return false;
    return (StartRow(y)[nFirstX >> 6] & (kTop >> (nFirstX & 63))) != 0;
}

int CMaskFloodFill::Reach(int y, int nFirstX, const Run& from)
{
    const int nLastX = NextBlack(MaskRow(y), nFirstX, m_nWidth - 1) - 1;
    RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    quint64* pStarts = StartRow(y);
    const int nWord = nFirstX >> 6;
    if (span.nLastX < 0) {
        pStarts[nWord] = 0;
        span = RowSpan { nFirstX, nFirstX, nLastX };
        m_nTopY = std::min(m_nTopY, y);
        m_nBottomY = std::max(m_nBottomY, y);
    } else {
        // Clear the words between the valid ones and the new start.
        const int nFirstWord = span.nFirstX >> 6;
        const int nLastWord = span.nLastStartX >> 6;
        if (nWord < nFirstWord)
            std::fill(pStarts + nWord, pStarts + nFirstWord, quint64(0));
        else if (nWord > nLastWord)
            std::fill(pStarts + nLastWord + 1, pStarts + nWord + 1, quint64(0));
        if (nFirstX < span.nFirstX)
            span.nFirstX = nFirstX;
        if (nFirstX > span.nLastStartX) {
            span.nLastStartX = nFirstX;
            span.nLastX = nLastX;
        }
    }
    pStarts[nWord] |= kTop >> (nFirstX & 63);
    ++m_nRunCount;
    m_pending.push_back({ Run { y, nFirstX, nLastX }, from });
    return nLastX;
}

void CMaskFloodFill::SearchRow(int y, int nFromX, int nToX, const Run& from)
{
    const uchar* pRow = MaskRow(y);
    const int nToWord = nToX >> 6;
    int x = nFromX;
    while (x <= nToX) {
        int nWord = x >> 6;
        quint64 nWhite = MaskWord(pRow, nWord) & (kAll >> (x & 63));
        while (nWhite == 0) {
            if (++nWord > nToWord)
                return;
            nWhite = MaskWord(pRow, nWord);
        }
        const int nStart = nWord * 64 + std::countl_zero(nWhite);
        if (nStart > nToX)
            return;
        // Past the start of the range a white pixel found first follows a
        // black one; at the start its run may reach further left.
        const int nFirstX = nStart == nFromX ? RunStart(pRow, nStart) : nStart;
        if (IsReached(y, nFirstX))
            x = NextBlack(pRow, nStart, nToX) + 1;
        else
            x = Reach(y, nFirstX, from) + 2;
    }
}

QList<CMaskFloodFill::Run> CMaskFloodFill::CollectRuns() const
{
    QList<Run> runs(m_nRunCount);
    Run* pRun = runs.data();
    for (int y = m_nTopY; y <= m_nBottomY; ++y) {
        const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
        if (span.nLastX < 0)
            continue;
        if (span.nFirstX == span.nLastStartX) {
            *pRun++ = Run { y, span.nFirstX, span.nLastX };
            continue;
        }
        // The runs of a row were reached in any order; their start bits give
        // them in order, the mask their ends.
        const uchar* pRow = MaskRow(y);
        const quint64* pStarts = StartRow(y);
        for (int nWord = span.nFirstX >> 6; nWord <= span.nLastStartX >> 6; ++nWord) {
            for (quint64 nBits = pStarts[nWord]; nBits != 0;) {
                const int nBit = std::countl_zero(nBits);
                nBits &= ~(kTop >> nBit);
                const int nFirstX = nWord * 64 + nBit;
                *pRun++ = Run { y, nFirstX, NextBlack(pRow, nFirstX, m_nWidth - 1) - 1 };
            }
        }
    }
    return runs;
}
