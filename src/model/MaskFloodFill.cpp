#include "model/MaskFloodFill.h"

#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include <QtEndian>

#include <bit>
#include <cstring>

// Bit addressing in a 64-bit word: the mask's bytes read big-endian, so pixel
// 64 k + i is bit 63 - i of word k and the leftmost pixel the highest bit.
// "~0 >> i" then selects the pixels from i on, countl_zero finds the leftmost
// set pixel, and an addition carries to the left.

namespace {

constexpr quint64 kAll = ~quint64(0);
constexpr quint64 kTop = quint64(1) << 63;

// Word nWord of a row in memory order, for checks that do not depend on the
// bit order (all white or not).
quint64 RawWord(const uchar* pRow, int nWord)
{
    quint64 nWord64;
    std::memcpy(&nWord64, pRow + static_cast<qsizetype>(nWord) * 8, 8);
    return nWord64;
}

// The pixels of the runs of white (set bits of nMask) that hold a pixel of
// nSeeds (a part of nMask), within one word.
quint64 RunsThrough(quint64 nMask, quint64 nSeeds)
{
    // To the left the carry of an addition runs from a run's rightmost seed
    // to the run's left end, and stops on the black pixel there.
    quint64 nRuns = (((nMask + nSeeds) ^ nMask) | nSeeds) & nMask;
    // To the right only where a seed has an unseeded white neighbour there,
    // which a row under one-pixel teeth or left-leaning hatching never has.
    if ((nMask & (nSeeds >> 1) & ~nSeeds) != 0) {
        quint64 nReached = nSeeds;
        quint64 nOpen = nMask;
        for (const int nShift : { 1, 2, 4, 8, 16, 32 }) {
            nReached |= nOpen & (nReached >> nShift);
            nOpen &= nOpen >> nShift;
        }
        nRuns |= nReached;
    }
    return nRuns;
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
    Spread(mask, x, y);
    QList<Run> runs;
    for (int nY = m_nTopY; nY <= m_nBottomY; ++nY) {
        RowRuns(nY);
        for (const Run& run : m_rowRuns)
            runs.append(run);
    }
    return runs;
}

bool CMaskFloodFill::FillRegion(const CMonoBitmap& mask, int x, int y, CRgn& rgn)
{
    Spread(mask, x, y);
    int nFirstY = m_nTopY;
    while (nFirstY <= m_nBottomY && IsRowEmpty(nFirstY))
        ++nFirstY;
    int nLastY = m_nBottomY;
    while (nLastY >= nFirstY && IsRowEmpty(nLastY))
        --nLastY;
    if (nFirstY > nLastY)
        return false;

    // Which rows repeat the row above (their spans are its spans), and room
    // for a rectangle per run of the others at most.
    m_likeAbove.assign(static_cast<size_t>(nLastY - nFirstY + 1), false);
    qsizetype nMaxRects = 0;
    bool bAboveHasRuns = false;
    for (int nY = nFirstY; nY <= nLastY; ++nY) {
        if (bAboveHasRuns && IsRowLikeAbove(nY)) {
            m_likeAbove[static_cast<size_t>(nY - nFirstY)] = true;
            continue;
        }
        const qsizetype nRuns = RunCount(nY);
        nMaxRects += nRuns;
        bAboveHasRuns = nRuns > 0;
    }
    m_region.Begin(nFirstY, nLastY, nMaxRects);
    for (int nY = nFirstY; nY <= nLastY; ++nY) {
        if (m_likeAbove[static_cast<size_t>(nY - nFirstY)]) {
            m_region.RepeatRow(nY);
            continue;
        }
        RowRuns(nY);
        m_region.AddRow(nY, m_rowRuns.data(), static_cast<qsizetype>(m_rowRuns.size()));
    }
    return m_region.Finish(rgn);
}

quint8 CMaskFloodFill::NeighbourMask(int x, int y, const CMonoBitmap& plane)
{
    const QImage& image = plane.GetImage();
    const int nWidth = image.width();
    const int nHeight = image.height();
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(nWidth)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(nHeight))
        return 0;
    const auto isSet = [&image](int nX, int nY) {
        return (image.constScanLine(nY)[nX >> 3] >> (7 - (nX & 7)) & 1) != 0;
    };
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

void CMaskFloodFill::Spread(const CMonoBitmap& mask, int x, int y)
{
    Prepare(mask);
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(m_nWidth)
        || static_cast<unsigned>(y) >= static_cast<unsigned>(m_nHeight))
        return;

    // Start from the white neighbours: a white click pixel is reached back
    // through them, a black one joins the cells around it.
    const QPoint neighbours[] = { { x - 1, y }, { x, y - 1 }, { x + 1, y }, { x, y + 1 } };
    for (const QPoint& p : neighbours) {
        if (IsWhite(p.x(), p.y()) && !IsReached(p.x(), p.y()))
            ReachRun(p.y(), p.x());
    }
    while (m_nNextTask < m_tasks.size()) {
        const Task task = m_tasks[m_nNextTask++];
        Search(task);
        // Drop the searched tasks now and then, so the list holds only the waiting ones.
        if (m_nNextTask >= 4096 && m_nNextTask * 2 >= m_tasks.size()) {
            m_tasks.erase(m_tasks.begin(), m_tasks.begin() + static_cast<std::ptrdiff_t>(m_nNextTask));
            m_nNextTask = 0;
        }
    }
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

    // Only the rows the previous fill reached need forgetting.
    for (int nY = m_nTopY; nY <= m_nBottomY; ++nY)
        m_rowSpans[static_cast<size_t>(nY)] = RowSpan();
    if (m_rowSpans.size() < static_cast<size_t>(m_nHeight))
        m_rowSpans.resize(static_cast<size_t>(m_nHeight));
    m_nTopY = std::numeric_limits<int>::max();
    m_nBottomY = -1;
    m_tasks.clear();
    m_nNextTask = 0;
    const qsizetype nWords = static_cast<qsizetype>(m_nWords) * m_nHeight;
    if (nWords > m_nReachedWords) {
        m_pReached.reset();
        m_pReached = std::make_unique_for_overwrite<quint64[]>(static_cast<size_t>(nWords));
        m_nReachedWords = nWords;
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

bool CMaskFloodFill::IsReached(int x, int y) const
{
    return (ReachedWord(y, x >> 6) & (kTop >> (x & 63))) != 0;
}

void CMaskFloodFill::Cover(int y, int nFirstWord, int nLastWord)
{
    RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    quint64* pRow = ReachedRow(y);
    if (span.nLastWord < span.nFirstWord) {
        std::fill(pRow + nFirstWord, pRow + nLastWord + 1, quint64(0));
        span = RowSpan { nFirstWord, nLastWord };
        m_nTopY = std::min(m_nTopY, y);
        m_nBottomY = std::max(m_nBottomY, y);
        return;
    }
    if (nFirstWord < span.nFirstWord) {
        std::fill(pRow + nFirstWord, pRow + span.nFirstWord, quint64(0));
        span.nFirstWord = nFirstWord;
    }
    if (nLastWord > span.nLastWord) {
        std::fill(pRow + span.nLastWord + 1, pRow + nLastWord + 1, quint64(0));
        span.nLastWord = nLastWord;
    }
}

void CMaskFloodFill::Claim(int y, int nFirstWord, int nLastWord)
{
    RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    if (span.nLastWord < span.nFirstWord) {
        span = RowSpan { nFirstWord, nLastWord };
        m_nTopY = std::min(m_nTopY, y);
        m_nBottomY = std::max(m_nBottomY, y);
        return;
    }
    // Only the words between the valid ones and the claimed ones need clearing.
    if (nFirstWord > span.nLastWord + 1)
        Cover(y, span.nLastWord + 1, nFirstWord - 1);
    else if (nLastWord < span.nFirstWord - 1)
        Cover(y, nLastWord + 1, span.nFirstWord - 1);
    span.nFirstWord = std::min(span.nFirstWord, nFirstWord);
    span.nLastWord = std::max(span.nLastWord, nLastWord);
}

void CMaskFloodFill::ReachRun(int y, int x)
{
    WordRange gained;
    WordRange back;
    const int nWord = x >> 6;
    Validate(y, nWord);
    quint64* pReached = ReachedRow(y);
    const quint64 nNew = RunsThrough(MaskWord(MaskRow(y), nWord), kTop >> (x & 63)) & ~pReached[nWord];
    pReached[nWord] |= nNew;
    gained.Add(nWord);
    if ((nNew & kTop) != 0)
        ReachLeft(y, nWord - 1, -1, gained, back);
    if ((nNew & 1) != 0)
        ReachRight(y, nWord + 1, -1, gained, back);
    AddTask(y - 1, y, gained);
    AddTask(y + 1, y, gained);
}

void CMaskFloodFill::Search(const Task& task)
{
    const int y = task.nY;
    const uchar* pMask = MaskRow(y);
    quint64* pReached = ReachedRow(y);
    const quint64* pFrom = ReachedRow(task.nFromY);
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    const RowSpan& from = m_rowSpans[static_cast<size_t>(task.nFromY)];
    WordRange gained;
    WordRange back;
    for (int nWord = task.nFirstWord; nWord <= task.nLastWord; ++nWord) {
        if (span.IsWhole(nWord)) {
            nWord = span.nLastWhole;
            continue;
        }
        // Word by word: a stretch of white words that a run takes whole is
        // not cleared first.
        Validate(y, nWord);
        const quint64 nMask = MaskWord(pMask, nWord);
        const quint64 nFrom = from.IsWhole(nWord) ? kAll : pFrom[nWord];
        const quint64 nSeeds = nMask & nFrom & ~pReached[nWord];
        if (nSeeds == 0)
            continue;
        const quint64 nNew = RunsThrough(nMask, nSeeds) & ~pReached[nWord];
        pReached[nWord] |= nNew;
        gained.Add(nWord);
        if ((nNew & ~nFrom) != 0)
            back.Add(nWord);
        // Runs that go on into the words around (seldom under short runs).
        if ((nNew & kTop) != 0 && nWord > 0 && (MaskWord(pMask, nWord - 1) & 1) != 0)
            ReachLeft(y, nWord - 1, task.nFromY, gained, back);
        if ((nNew & 1) != 0 && nWord + 1 < m_nWords && (MaskWord(pMask, nWord + 1) & kTop) != 0)
            nWord = ReachRight(y, nWord + 1, task.nFromY, gained, back) - 1;
    }
    // The row beyond searches all that was gained; the row searched from only
    // what lies under none of its reached pixels.
    AddTask(2 * y - task.nFromY, y, gained);
    AddTask(task.nFromY, y, back);
}

int CMaskFloodFill::ReachRight(int y, int nWord, int nFromY, WordRange& gained, WordRange& back)
{
    const uchar* pMask = MaskRow(y);
    quint64* pReached = ReachedRow(y);
    while (nWord < m_nWords) {
        // Whole white words at once.
        const int nEnd = WhiteWordsEnd(pMask, nWord);
        if (nEnd > nWord) {
            GainWhole(y, nWord, nEnd - 1, nFromY, gained, back);
            nWord = nEnd;
            continue;
        }
        const quint64 nMask = MaskWord(pMask, nWord);
        if ((nMask & kTop) == 0)
            break;
        Validate(y, nWord);
        // The run at the left end of the word.
        const int nLength = std::countl_one(nMask);
        const quint64 nNew = (nLength == 64 ? kAll : ~(kAll >> nLength)) & ~pReached[nWord];
        if (nNew == 0)
            break;
        pReached[nWord] |= nNew;
        Gain(nWord, nNew, nFromY, gained, back);
        // A run that ends inside the word leaves the rest of it to search.
        if ((nNew & 1) == 0)
            break;
        ++nWord;
    }
    return nWord;
}

void CMaskFloodFill::ReachLeft(int y, int nWord, int nFromY, WordRange& gained, WordRange& back)
{
    const uchar* pMask = MaskRow(y);
    quint64* pReached = ReachedRow(y);
    while (nWord >= 0) {
        // Whole white words at once: the run goes on through them when the
        // rightmost is not reached yet.
        const int nStart = WhiteWordsStart(pMask, nWord);
        if (nStart <= nWord) {
            if ((ReachedWord(y, nWord) & 1) != 0)
                return;
            GainWhole(y, nStart, nWord, nFromY, gained, back);
            nWord = nStart - 1;
            continue;
        }
        const quint64 nMask = MaskWord(pMask, nWord);
        if ((nMask & 1) == 0)
            return;
        Validate(y, nWord);
        if ((pReached[nWord] & 1) != 0)
            return;
        // The run at the right end of the word.
        const quint64 nRun = nMask & ~(nMask + 1);
        pReached[nWord] |= nRun;
        Gain(nWord, nRun, nFromY, gained, back);
        if (nRun != kAll)
            return;
        --nWord;
    }
}

int CMaskFloodFill::WhiteWordsEnd(const uchar* pMask, int nWord) const
{
    // The last word of a row holds padding: never taken whole.
    const int nLimit = m_nWords - 1;
    while (
        nWord + 4 <= nLimit
        && (RawWord(pMask, nWord) & RawWord(pMask, nWord + 1) & RawWord(pMask, nWord + 2) & RawWord(pMask, nWord + 3))
               == kAll)
        nWord += 4;
    while (nWord < nLimit && RawWord(pMask, nWord) == kAll)
        ++nWord;
    return nWord;
}

int CMaskFloodFill::WhiteWordsStart(const uchar* pMask, int nWord) const
{
    if (nWord >= m_nWords - 1)
        return nWord + 1;
    while (
        nWord >= 3
        && (RawWord(pMask, nWord) & RawWord(pMask, nWord - 1) & RawWord(pMask, nWord - 2) & RawWord(pMask, nWord - 3))
               == kAll)
        nWord -= 4;
    while (nWord >= 0 && RawWord(pMask, nWord) == kAll)
        --nWord;
    return nWord + 1;
}

void CMaskFloodFill::GainWhole(int y, int nFirstWord, int nLastWord, int nFromY, WordRange& gained, WordRange& back)
{
    Claim(y, nFirstWord, nLastWord);
    RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    if (span.nLastWhole < span.nFirstWhole) {
        span.nFirstWhole = nFirstWord;
        span.nLastWhole = nLastWord;
    } else {
        quint64* pReached = ReachedRow(y);
        std::fill(pReached + nFirstWord, pReached + nLastWord + 1, kAll);
    }
    gained.Add(nFirstWord);
    gained.Add(nLastWord);
    // The row searched from needs searching again unless it is reached all over these words.
    if (nFromY >= 0 && !IsReachedWhole(nFromY, nFirstWord, nLastWord)) {
        back.Add(nFirstWord);
        back.Add(nLastWord);
    }
}

bool CMaskFloodFill::IsReachedWhole(int y, int nFirstWord, int nLastWord) const
{
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    if (nFirstWord >= span.nFirstWhole && nLastWord <= span.nLastWhole)
        return true;
    for (int nWord = nFirstWord; nWord <= nLastWord; ++nWord) {
        if (ReachedWord(y, nWord) != kAll)
            return false;
    }
    return true;
}

void CMaskFloodFill::Gain(int nWord, quint64 nNew, int nFromY, WordRange& gained, WordRange& back) const
{
    gained.Add(nWord);
    if (nFromY >= 0 && (nNew & ~ReachedWord(nFromY, nWord)) != 0)
        back.Add(nWord);
}

void CMaskFloodFill::AddTask(int y, int nFromY, const WordRange& words)
{
    if (words.IsEmpty() || static_cast<unsigned>(y) >= static_cast<unsigned>(m_nHeight))
        return;
    m_tasks.push_back(Task { y, nFromY, words.nFirst, words.nLast });
}

bool CMaskFloodFill::IsRowLikeAbove(int y) const
{
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    const RowSpan& above = m_rowSpans[static_cast<size_t>(y - 1)];
    if (span.nFirstWord != above.nFirstWord || span.nLastWord != above.nLastWord)
        return false;
    if (span.nFirstWhole != above.nFirstWhole || span.nLastWhole != above.nLastWhole) {
        for (int nWord = span.nFirstWord; nWord <= span.nLastWord; ++nWord) {
            if (ReachedWord(y, nWord) != ReachedWord(y - 1, nWord))
                return false;
        }
        return true;
    }
    // The same whole stretch: only the words around it need comparing.
    const bool bWhole = span.nLastWhole >= span.nFirstWhole;
    const int nSkipFrom = bWhole ? span.nFirstWhole : span.nLastWord + 1;
    const int nSkipTo = bWhole ? span.nLastWhole : span.nLastWord;
    const quint64* pRow = ReachedRow(y);
    const quint64* pAbove = ReachedRow(y - 1);
    quint64 nDiffer = 0;
    for (int nWord = span.nFirstWord; nWord < nSkipFrom; ++nWord)
        nDiffer |= pRow[nWord] ^ pAbove[nWord];
    for (int nWord = nSkipTo + 1; nWord <= span.nLastWord; ++nWord)
        nDiffer |= pRow[nWord] ^ pAbove[nWord];
    return nDiffer == 0;
}

bool CMaskFloodFill::IsRowEmpty(int y) const
{
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    if (span.nLastWhole >= span.nFirstWhole)
        return false;
    const quint64* pRow = ReachedRow(y);
    for (int nWord = span.nFirstWord; nWord <= span.nLastWord; ++nWord) {
        if (pRow[nWord] != 0)
            return false;
    }
    return true;
}

qsizetype CMaskFloodFill::RunCount(int y) const
{
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    qsizetype nRuns = 0;
    quint64 nBefore = 0; // the word on the left
    for (int nWord = span.nFirstWord; nWord <= span.nLastWord; ++nWord) {
        const quint64 nBits = ReachedWord(y, nWord);
        // A run starts at a pixel whose left neighbour is not reached.
        for (quint64 nStarts = nBits & ~(nBits >> 1 | nBefore << 63); nStarts != 0; nStarts &= nStarts - 1)
            ++nRuns;
        nBefore = nBits;
    }
    return nRuns;
}

void CMaskFloodFill::RowRuns(int y)
{
    m_rowRuns.clear();
    const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
    const quint64* pRow = ReachedRow(y);
    int nStart = -1; // first x of a run still open
    for (int nWord = span.nFirstWord; nWord <= span.nLastWord; ++nWord) {
        // The whole stretch continues a run or starts one, and ends with a reached pixel.
        if (span.IsWhole(nWord)) {
            if (nStart < 0)
                nStart = nWord * 64;
            nWord = span.nLastWhole;
            continue;
        }
        const quint64 nBits = pRow[nWord];
        int nBit = 0; // the next pixel of the word to look at
        while (nBit < 64) {
            if (nStart < 0) {
                const quint64 nRest = nBits & (kAll >> nBit);
                if (nRest == 0)
                    break;
                nBit = std::countl_zero(nRest);
                nStart = nWord * 64 + nBit;
            }
            const quint64 nGap = ~nBits & (kAll >> nBit);
            if (nGap == 0)
                break;
            nBit = std::countl_zero(nGap);
            m_rowRuns.push_back(Run { y, nStart, nWord * 64 + nBit - 1 });
            nStart = -1;
        }
    }
    if (nStart >= 0)
        m_rowRuns.push_back(Run { y, nStart, span.nLastWord * 64 + 63 });
}
