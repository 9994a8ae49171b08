#include "model/MaskFloodFill.h"

#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"
#include "support/MessagePump.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <limits>

// Bit addressing in a 64-bit word: the mask's bytes read big-endian, so pixel
// 64 k + i is bit 63 - i of word k and the leftmost pixel the highest bit.
// "~0 >> i" then selects the pixels from i on, and countl_zero finds the
// leftmost set pixel.

namespace {

constexpr quint64 kAll = ~quint64(0);
constexpr quint32 kRectanglesType = 1;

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
        if (static_cast<unsigned>(p.x()) >= static_cast<unsigned>(m_nWidth)
            || static_cast<unsigned>(p.y()) >= static_cast<unsigned>(m_nHeight))
            continue;
        const uchar* pRow = MaskRow(p.y());
        const bool bWhite = (MaskWord(pRow, p.x() >> 6) >> (63 - (p.x() & 63)) & 1) != 0;
        if (bWhite && !IsVisited(p.x(), p.y()))
            ReachRun(p.y(), RunStart(pRow, p.x()), Run { -1, 0, 0 });
    }

    while (!m_pending.empty()) {
        const PendingRun pending = m_pending.back();
        m_pending.pop_back();
        const Run& run = pending.run;
        for (const int nY : { run.nY - 1, run.nY + 1 }) {
            if (static_cast<unsigned>(nY) >= static_cast<unsigned>(m_nHeight))
                continue;
            if (nY != pending.from.nY) {
                SearchRow(nY, run.nFirstX, run.nLastX, run);
                continue;
            }
            // The run this one was reached from is all visited: only the
            // parts overhanging it can lead anywhere new (round a bend).
            if (run.nFirstX < pending.from.nFirstX)
                SearchRow(nY, run.nFirstX, pending.from.nFirstX - 1, run);
            if (run.nLastX > pending.from.nLastX)
                SearchRow(nY, pending.from.nLastX + 1, run.nLastX, run);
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

    // Only the rows the previous fill reached need forgetting; a visited row
    // is cleared when a fill first reaches it, so a small cell in a large mask
    // costs no more than the cell.
    for (int nY = m_nTopY; nY <= m_nBottomY; ++nY)
        m_rowSpans[static_cast<size_t>(nY)] = RowSpan();
    if (m_rowSpans.size() < static_cast<size_t>(m_nHeight))
        m_rowSpans.resize(static_cast<size_t>(m_nHeight));
    m_nTopY = std::numeric_limits<int>::max();
    m_nBottomY = -1;
    m_nRunCount = 0;
    m_pending.clear();
    const qsizetype nVisitedWords = static_cast<qsizetype>(m_nWords) * m_nHeight;
    if (nVisitedWords > m_nVisitedWords) {
        m_pVisited.reset();
        m_pVisited = std::make_unique_for_overwrite<quint64[]>(static_cast<size_t>(nVisitedWords));
        m_nVisitedWords = nVisitedWords;
    }
}

quint64 CMaskFloodFill::MaskWord(const uchar* pRow, int nWord) const
{
    const uchar* p = pRow + static_cast<qsizetype>(nWord) * 8;
    if (nWord + 1 < m_nWords)
        return qFromBigEndian<quint64>(p);
    // Qt pads rows to 32 bits only, so the last word may have just 4 bytes behind it.
    quint64 nBits = 0;
    if (m_nLastWordBytes == 8) {
        nBits = qFromBigEndian<quint64>(p);
    } else {
        for (int i = 0; i < m_nLastWordBytes; ++i)
            nBits |= static_cast<quint64>(p[i]) << (56 - 8 * i);
    }
    // The padding bits are not the mask's, whatever they hold.
    return nBits;
}

bool CMaskFloodFill::IsVisited(int x, int y) const
{
    if (m_rowSpans[static_cast<size_t>(y)].nRuns == 0)
        return false;
    return (VisitedRow(y)[x >> 6] >> (63 - (x & 63)) & 1) != 0;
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

int CMaskFloodFill::MarkRun(int y, int nFirstX)
{
    RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    quint64* pVisited = VisitedRow(y);
    if (span.nRuns == 0) {
        std::fill_n(pVisited, m_nWords, quint64(0));
        span.nFirstX = nFirstX;
        span.nLastX = nFirstX;
        m_nTopY = std::min(m_nTopY, y);
        m_nBottomY = std::max(m_nBottomY, y);
    }
    // Find the end of the white run and mark it in the same pass.
    const uchar* pMask = MaskRow(y);
    int nWord = nFirstX >> 6;
    quint64 nFrom = kAll >> (nFirstX & 63);
    int nLastX = m_nWidth - 1;
    for (; nWord < m_nWords; ++nWord) {
        const quint64 nBlack = ~MaskWord(pMask, nWord) & nFrom;
        if (nBlack != 0) {
            const int nEnd = std::countl_zero(nBlack);
            pVisited[nWord] |= nFrom & ~(kAll >> nEnd);
            nLastX = nWord * 64 + nEnd - 1;
            break;
        }
        pVisited[nWord] |= nFrom;
        nFrom = kAll;
    }
    span.nFirstX = std::min(span.nFirstX, nFirstX);
    span.nLastX = std::max(span.nLastX, nLastX);
    ++span.nRuns;
    ++m_nRunCount;
    return nLastX;
}

int CMaskFloodFill::ReachRun(int y, int nFirstX, const Run& from)
{
    const int nLastX = MarkRun(y, nFirstX);
    m_pending.push_back({ Run { y, nFirstX, nLastX }, from });
    return nLastX;
}

void CMaskFloodFill::SearchRow(int y, int nFromX, int nToX, const Run& from)
{
    // A white run is always marked whole, so one that is not visited is
    // wholly not visited, and the unvisited white pixels of the row come in
    // whole runs too.
    const uchar* pMask = MaskRow(y);
    const int nLastWord = nToX >> 6;
    int x = nFromX;
    while (x <= nToX) {
        const quint64* pVisited = m_rowSpans[static_cast<size_t>(y)].nRuns > 0 ? VisitedRow(y) : nullptr;
        int nWord = x >> 6;
        quint64 nOpen = MaskWord(pMask, nWord) & (kAll >> (x & 63));
        if (pVisited != nullptr)
            nOpen &= ~pVisited[nWord];
        while (nOpen == 0) {
            if (++nWord > nLastWord)
                return;
            nOpen = MaskWord(pMask, nWord);
            if (pVisited != nullptr)
                nOpen &= ~pVisited[nWord];
        }
        const int nStart = nWord * 64 + std::countl_zero(nOpen);
        if (nStart > nToX)
            return;
        // Past the start of the range the pixel before an open one is black;
        // at the start the run may reach further left.
        const int nFirstX = nStart == nFromX ? RunStart(pMask, nStart) : nStart;
        x = ReachRun(y, nFirstX, from) + 2;
    }
}

QList<CMaskFloodFill::Run> CMaskFloodFill::CollectRuns()
{
    QList<Run> runs;
    runs.reserve(m_nRunCount);
    for (int y = m_nTopY; y <= m_nBottomY; ++y) {
        const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
        if (span.nRuns == 0)
            continue;
        if (span.nRuns == 1) {
            runs.append(Run { y, span.nFirstX, span.nLastX });
            continue;
        }
        // The runs of a row were reached in any order; the visited bits of the
        // row hold exactly them, black pixels between, so read them back in order.
        const quint64* pVisited = VisitedRow(y);
        int x = span.nFirstX;
        while (x <= span.nLastX) {
            int nWord = x >> 6;
            quint64 nSet = pVisited[nWord] & (kAll >> (x & 63));
            while (nSet == 0)
                nSet = pVisited[++nWord];
            const int nFirstX = nWord * 64 + std::countl_zero(nSet);
            quint64 nClear = ~pVisited[nWord] & (kAll >> (nFirstX & 63));
            while (nClear == 0 && ++nWord < m_nWords)
                nClear = ~pVisited[nWord];
            const int nLastX = nClear == 0 ? m_nWidth - 1 : nWord * 64 + std::countl_zero(nClear) - 1;
            runs.append(Run { y, nFirstX, nLastX });
            x = nLastX + 2;
        }
    }
    return runs;
}
