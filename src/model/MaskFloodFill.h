#pragma once

#include "platform/RunRegion.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

class CMonoBitmap;
class CRgn;

// Finds the cell of the outline mask under a click: every white pixel
// 4-connected to the white 4-neighbours of the clicked pixel. A white pixel
// with a white neighbour thus yields its whole cell, a black line pixel the
// cells that touch it, an isolated white pixel or a point off the mask
// nothing.
//
// The fill keeps a plane of reached pixels, one bit per mask pixel, and works
// on 64 pixels at a time: a row whose neighbour row gained pixels takes the
// white pixels under them and widens them to their whole runs with word
// arithmetic, so a row costs its words whether it holds one run or a
// thousand (hatched drawings make cells of a thousand one-pixel runs a row).
// A run over whole white words costs a read of the mask words, as the plane
// keeps one such stretch a row by its ends. Only the words a fill touches
// are cleared, so a small cell in a large mask costs no more than the cell.
// The region comes straight from the plane in canonical bands; a row with
// the pixels of the row above only makes that band taller. The buffers stay
// with the object for the next fill.
class CMaskFloodFill {
public:
    // Reached pixels of one mask row, nFirstX to nLastX included.
    using Run = CRunRegion::Run;

    // The reached pixels, each once, rows top to bottom, left to right.
    QList<QPoint> Fill(const CMonoBitmap& mask, int x, int y);
    // The reached pixels as maximal runs, rows top to bottom and the runs of
    // a row left to right.
    QList<Run> FillRows(const CMonoBitmap& mask, int x, int y);
    // Sets rgn to the region that RegionData gives for the runs FillRows
    // finds, built straight in GDI's canonical bands: rows alike come out as
    // one band without their rectangles ever being listed. False, leaving
    // rgn alone, when the fill reaches nothing.
    bool FillRegion(const CMonoBitmap& mask, int x, int y, CRgn& rgn);
    // Sets rgn to the region RegionData gives for runs as FillRows gives
    // them, built the same way as FillRegion builds it. False, leaving rgn
    // alone, for no runs.
    bool RegionFromRuns(const QList<Run>& runs, CRgn& rgn) { return m_region.FromRuns(runs, rgn); }

    enum NeighbourBit : quint8 { kLeft = 0x01, kUp = 0x02, kRight = 0x04, kDown = 0x08, kSelf = 0x10 };
    // 0 when (x, y) lies off the plane (negative coordinates included);
    // otherwise kSelf if (x, y) is set, ORed with the bit of each neighbour
    // on the plane that is set.
    static quint8 NeighbourMask(int x, int y, const CMonoBitmap& plane);

    // RGNDATA bytes of the region for runs as FillRows gives them: one
    // rectangle per run, grown into the mask lines around the cell as
    // CRunRegion grows them.
    static QByteArray RegionData(const QList<Run>& runs) { return CRunRegion::RegionData(runs); }

private:
    // The words of a row of the reached plane that hold valid bits; the
    // others are left over from earlier fills and read as zero. Within them,
    // one stretch of white words reached whole is kept as its two ends
    // alone: its words are neither written nor read, and rows alike compare
    // it at once.
    struct RowSpan {
        int nFirstWord = 0;
        int nLastWord = -1;
        int nFirstWhole = 0;
        int nLastWhole = -1;
        bool Holds(int nWord) const { return nWord >= nFirstWord && nWord <= nLastWord; }
        bool IsWhole(int nWord) const { return nWord >= nFirstWhole && nWord <= nLastWhole; }
    };
    // A row to search: its white pixels in words nFirstWord to nLastWord
    // that touch reached pixels of row nFromY, which gained pixels there.
    struct Task {
        int nY;
        int nFromY;
        int nFirstWord;
        int nLastWord;
    };
    // Words of a row that gained pixels.
    struct WordRange {
        int nFirst = std::numeric_limits<int>::max();
        int nLast = -1;
        void Add(int nWord)
        {
            nFirst = std::min(nFirst, nWord);
            nLast = std::max(nLast, nWord);
        }
        bool IsEmpty() const { return nLast < 0; }
    };

    void Spread(const CMonoBitmap& mask, int x, int y);
    void Prepare(const CMonoBitmap& mask);
    // Word nWord of a mask row, leftmost pixel in the highest bit, nothing
    // past the width.
    quint64 MaskWord(const uchar* pRow, int nWord) const
    {
        if (nWord + 1 < m_nWords)
            return qFromBigEndian<quint64>(pRow + static_cast<qsizetype>(nWord) * 8);
        return LastMaskWord(pRow);
    }
    quint64 LastMaskWord(const uchar* pRow) const;
    const uchar* MaskRow(int y) const { return m_pMaskBits + y * m_nMaskBytesPerRow; }
    quint64* ReachedRow(int y) const { return m_pReached.get() + static_cast<qsizetype>(y) * m_nWords; }
    quint64 ReachedWord(int y, int nWord) const
    {
        const RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
        if (span.IsWhole(nWord))
            return ~quint64(0);
        return span.Holds(nWord) ? ReachedRow(y)[nWord] : 0;
    }
    // Whether row y is reached all over words nFirstWord to nLastWord.
    bool IsReachedWhole(int y, int nFirstWord, int nLastWord) const;
    bool IsWhite(int x, int y) const;
    bool IsReached(int x, int y) const;
    // Makes words nFirstWord to nLastWord of row y valid, clearing those that were not.
    void Cover(int y, int nFirstWord, int nLastWord);
    // Likewise for one word; a row is mostly made valid word by word rightwards.
    void Validate(int y, int nWord)
    {
        RowSpan& span = m_rowSpans[static_cast<size_t>(y)];
        if (span.Holds(nWord))
            return;
        if (nWord == span.nLastWord + 1 && span.nLastWord >= span.nFirstWord) {
            ReachedRow(y)[nWord] = 0;
            span.nLastWord = nWord;
        } else if (span.nLastWord < span.nFirstWord) {
            ReachedRow(y)[nWord] = 0;
            span = RowSpan { nWord, nWord };
            m_nTopY = std::min(m_nTopY, y);
            m_nBottomY = std::max(m_nBottomY, y);
        } else {
            Cover(y, nWord, nWord);
        }
    }
    // Makes words nFirstWord to nLastWord of row y valid for a caller that
    // writes them all.
    void Claim(int y, int nFirstWord, int nLastWord);
    // Reaches the run of row y through its white, unreached pixel x.
    void ReachRun(int y, int x);
    void Search(const Task& task);
    // The run of row y that reaches the left end of word nWord was reached
    // up to there: reaches it through the words on the right. Returns the
    // first word not wholly reached by it, which may still hold other runs.
    int ReachRight(int y, int nWord, int nFromY, WordRange& gained, WordRange& back);
    // Likewise for a run that reaches the right end of word nWord, to the left.
    void ReachLeft(int y, int nWord, int nFromY, WordRange& gained, WordRange& back);
    // Ends of a stretch of all-white words of a mask row (never its last
    // word, which holds padding): the first word at or after nWord that is
    // not all white, and the first word of the stretch that ends at nWord
    // (nWord + 1 when nWord is not all white).
    int WhiteWordsEnd(const uchar* pMask, int nWord) const;
    int WhiteWordsStart(const uchar* pMask, int nWord) const;
    // Row y gained nNew in word nWord: gained records it for the searches of
    // the rows around, back where the row nFromY (or none, -1) has no
    // reached pixel over it.
    void Gain(int nWord, quint64 nNew, int nFromY, WordRange& gained, WordRange& back) const;
    // Row y gained the whole words nFirstWord to nLastWord, all white.
    void GainWhole(int y, int nFirstWord, int nLastWord, int nFromY, WordRange& gained, WordRange& back);
    void AddTask(int y, int nFromY, const WordRange& words);
    // Whether row y holds the same reached pixels as the row above.
    bool IsRowLikeAbove(int y) const;
    bool IsRowEmpty(int y) const;
    qsizetype RunCount(int y) const;
    // The runs of row y into m_rowRuns.
    void RowRuns(int y);

    const uchar* m_pMaskBits = nullptr;
    qsizetype m_nMaskBytesPerRow = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nWords = 0;            // 64-bit words per row of the reached plane
    int m_nLastWordBytes = 0;    // mask bytes that back the last word of a row
    quint64 m_nLastWordMask = 0; // pixels of the last word inside the width
    std::unique_ptr<quint64[]> m_pReached;
    qsizetype m_nReachedWords = 0;
    std::vector<RowSpan> m_rowSpans;
    int m_nTopY = 0;
    int m_nBottomY = -1;
    // Rows waiting to be searched, oldest first from m_nNextTask: the fill
    // spreads a row at a time on every front.
    std::vector<Task> m_tasks;
    size_t m_nNextTask = 0;
    // Region building: the runs of one row, which rows repeat the row above,
    // and the bands.
    std::vector<CMaskFloodFill::Run> m_rowRuns;
    std::vector<bool> m_likeAbove;
    CRunRegion m_region;
};
