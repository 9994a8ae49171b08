/*
 * Turns rows of pixel runs into grown rectangles, either as raw RGNDATA bytes with one rectangle
 * per run or as a CRgn built in GDI's canonical bands. GrownSpan sets every rectangle's horizontal
 * extent on both paths, so the two agree row by row. FromRuns indexes the runs by row, marks rows
 * that repeat the row above, then drives Begin, then AddRow or RepeatRow for each row, then
 * Finish. AddRow keeps one open band whose bottoms stay unset until CloseBand writes them, and the
 * buffers are kept on the object for the next call.
 */
#include "platform/RunRegion.h"

#include "platform/Rgn.h"

#include <QtEndian>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr quint32 kRectanglesType = 1;

// Left and right (exclusive) x of the grown rectangle of run i of a row of
// nRuns runs.
struct Span {
    int nLeft;
    int nRight;
};
// Example: runs 2..4 and 7..9 have a gap of two between them, so the first becomes 1 to 6; the
// last, always grown one pixel left and out to nLastX + 2, becomes 6 to 11, and the two touch.
inline Span GrownSpan(const CRunRegion::Run* pRuns, qsizetype nRuns, qsizetype i)
{
    const CRunRegion::Run& run = pRuns[i];
    if (i + 1 == nRuns)
        return { run.nFirstX - 1, run.nLastX + 2 };
    const CRunRegion::Run& next = pRuns[i + 1];
    // Counts the empty pixels between the runs: runs ending at 4 and starting at 7 give 2.
    const bool bWideGap = next.nFirstX - run.nLastX - 1 > 1;
    const bool bNextIsLastPixel = i + 2 == nRuns && next.nFirstX == next.nLastX;
    return { run.nFirstX - (i == 0 || bWideGap ? 1 : 0), run.nLastX + 1 + (bNextIsLastPixel || bWideGap ? 1 : 0) };
}

void PutInt(uchar*& p, qint32 n)
{
    qToLittleEndian(n, p);
    p += 4;
}

} // namespace

QByteArray CRunRegion::RegionData(const QList<Run>& runs)
{
    const qsizetype nCount = runs.size();
    QByteArray data(CRgn::kHeaderSize + nCount * CRgn::kRectSize, Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(data.data()) + CRgn::kHeaderSize;
    int nBoxLeft = std::numeric_limits<int>::max();
    int nBoxTop = std::numeric_limits<int>::max();
    int nBoxRight = std::numeric_limits<int>::min();
    int nBoxBottom = std::numeric_limits<int>::min();
    // Rows are found as stretches of equal nY, so the runs of one row must be adjacent in the
    // list; no rectangles are joined here, unlike in AddRow.
    for (qsizetype nRow = 0; nRow < nCount;) {
        const int nY = runs.at(nRow).nY;
        qsizetype nRowEnd = nRow + 1;
        while (nRowEnd < nCount && runs.at(nRowEnd).nY == nY)
            ++nRowEnd;
        const int nTop = nRow == 0 ? nY - 1 : nY;
        const int nBottom = nRowEnd == nCount ? nY + 2 : nY + 1;
        for (qsizetype i = 0; i < nRowEnd - nRow; ++i) {
            const Span span = GrownSpan(runs.constData() + nRow, nRowEnd - nRow, i);
            PutInt(p, span.nLeft);
            PutInt(p, nTop);
            PutInt(p, span.nRight);
            PutInt(p, nBottom);
            nBoxLeft = std::min(nBoxLeft, span.nLeft);
            nBoxRight = std::max(nBoxRight, span.nRight);
        }
        nBoxTop = std::min(nBoxTop, nTop);
        nBoxBottom = std::max(nBoxBottom, nBottom);
        nRow = nRowEnd;
    }
    // With no runs the box would keep its sentinel values, so it is zeroed, as CRgn writes an
    // empty region.
    if (nCount == 0)
        nBoxLeft = nBoxTop = nBoxRight = nBoxBottom = 0;
    // The header is written last because the bounding box is known only once every rectangle is
    // written.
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

bool CRunRegion::FromRuns(const QList<Run>& runs, CRgn& rgn)
{
    if (runs.isEmpty())
        return false;
    const int nFirstY = runs.constFirst().nY;
    const int nLastY = runs.constLast().nY;
    // Where each row's runs start in the list; a row without runs starts where the next one does.
    m_rowStarts.assign(static_cast<size_t>(nLastY - nFirstY + 2), runs.size());
    for (qsizetype i = runs.size() - 1; i >= 0; --i)
        m_rowStarts[static_cast<size_t>(runs.at(i).nY - nFirstY)] = i;
    // This backward pass gives a row without runs the start of the next row: runs on rows 10, 10
    // and 12 give [0, 3, 2, 3], then [0, 2, 2, 3], so row 11 is the empty range 2 to 2.
    for (size_t nRow = m_rowStarts.size() - 1; nRow-- > 0;)
        m_rowStarts[nRow] = std::min(m_rowStarts[nRow], m_rowStarts[nRow + 1]);
    const auto rowOf = [&](int nY) {
        const size_t nRow = static_cast<size_t>(nY - nFirstY);
        return std::pair(runs.constData() + m_rowStarts[nRow], runs.constData() + m_rowStarts[nRow + 1]);
    };
    m_likeAbove.assign(static_cast<size_t>(nLastY - nFirstY + 1), false);
    qsizetype nMaxRects = 0;
    for (int nY = nFirstY; nY <= nLastY; ++nY) {
        const auto [pRow, pEnd] = rowOf(nY);
        if (nY > nFirstY) {
            const auto [pAbove, pAboveEnd] = rowOf(nY - 1);
            // Only a non-empty row can repeat the row above; an empty row after another empty row
            // is not counted as a repeat.
            const bool bLike = pRow != pEnd && pEnd - pRow == pAboveEnd - pAbove
                               && std::equal(pRow, pEnd, pAbove, [](const Run& a, const Run& b) {
                                      return a.nFirstX == b.nFirstX && a.nLastX == b.nLastX;
                                  });
            if (bLike) {
                m_likeAbove[static_cast<size_t>(nY - nFirstY)] = true;
                continue;
            }
        }
        // This is an upper bound for the reserve, since AddRow may join touching rectangles of a
        // row into fewer.
        nMaxRects += pEnd - pRow;
    }
    Begin(nFirstY, nLastY, nMaxRects);
    for (int nY = nFirstY; nY <= nLastY; ++nY) {
        if (m_likeAbove[static_cast<size_t>(nY - nFirstY)]) {
            RepeatRow(nY);
            continue;
        }
        const auto [pRow, pEnd] = rowOf(nY);
        AddRow(nY, pRow, pEnd - pRow);
    }
    return Finish(rgn);
}

void CRunRegion::Begin(int nFirstY, int nLastY, qsizetype nMaxRects)
{
    m_nFirstY = nFirstY;
    m_nLastY = nLastY;
    m_bands.clear();
    m_bands.reserve(static_cast<size_t>(nMaxRects));
    m_nBand = 0;
    m_nBandBottom = 0;
}

void CRunRegion::AddRow(int nY, const Run* pRuns, qsizetype nRuns)
{
    // Bands as GDI keeps them: the rectangles of a row joined where they touch
    // or overlap, a row with the spans of the band above it joined to that
    // band. The open band's rectangles get their bottom when it closes.
    if (nRuns == 0)
        return;
    const int nBottom = nY == m_nLastY ? nY + 2 : nY + 1;
    const int nTop = nY == m_nFirstY ? nY - 1 : nY;
    const size_t nStart = m_bands.size();
    for (qsizetype i = 0; i < nRuns; ++i) {
        const Span span = GrownSpan(pRuns, nRuns, i);
        // The stored right is inclusive, so a span starting at the previous rectangle's exclusive
        // right touches it and extends it instead of adding one.
        if (i > 0 && span.nLeft <= m_bands.back().right() + 1)
            m_bands.back().setRight(std::max(m_bands.back().right(), span.nRight - 1));
        else
            m_bands.push_back(QRect(QPoint(span.nLeft, nTop), QPoint(span.nRight - 1, nTop)));
    }
    const size_t nCount = m_bands.size() - nStart;
    // The open band must end exactly where this row starts; after a row without runs it ends a row
    // earlier, so the two are not joined.
    bool bJoin = nStart > 0 && m_nBandBottom == nTop && nStart - m_nBand == nCount;
    for (size_t i = 0; bJoin && i < nCount; ++i) {
        bJoin = m_bands[m_nBand + i].left() == m_bands[nStart + i].left()
                && m_bands[m_nBand + i].right() == m_bands[nStart + i].right();
    }
    if (bJoin) {
        // Dropping the row's copies and raising m_nBandBottom below makes the open band one row
        // taller.
        m_bands.resize(nStart);
    } else {
        // CloseBand also gives the new row's rectangles the old band's bottom, but they are
        // rewritten when their own band closes.
        CloseBand();
        m_nBand = nStart;
    }
    m_nBandBottom = nBottom;
}

bool CRunRegion::Finish(CRgn& rgn)
{
    if (m_bands.empty())
        return false;
    CloseBand();
    // CreateFromBands checks the canonical form again, so Finish returns false when the bands
    // built are not in that form.
    return rgn.CreateFromBands(m_bands.data(), static_cast<qsizetype>(m_bands.size()));
}

void CRunRegion::CloseBand()
{
    for (size_t i = m_nBand; i < m_bands.size(); ++i)
        m_bands[i].setBottom(m_nBandBottom - 1);
}
