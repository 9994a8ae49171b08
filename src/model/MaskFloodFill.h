#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QtEndian>

#include <deque>
#include <memory>
#include <vector>

class CMonoBitmap;

// Finds the cell of the outline mask under a click: every white pixel
// 4-connected to the white 4-neighbours of the clicked pixel. A white pixel
// with a white neighbour thus yields its whole cell, a black line pixel the
// cells that touch it, an isolated white pixel or a point off the mask
// nothing.
//
// The fill walks whole runs of white pixels in the packed mask bits, 64
// pixels at a time, and remembers a reached run by one bit at its first
// pixel (a plane of one bit per mask pixel). A click thus costs time in
// proportion to its cell, and large cells need no per-pixel lists. The
// buffers stay with the object for the next fill.
class CMaskFloodFill {
public:
    // Reached pixels of one mask row, nFirstX to nLastX included.
    struct Run {
        int nY = 0;
        int nFirstX = 0;
        int nLastX = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };

    // The reached pixels, each once, rows top to bottom, left to right.
    QList<QPoint> Fill(const CMonoBitmap& mask, int x, int y);
    // The reached pixels as maximal runs, rows top to bottom and the runs of
    // a row left to right. Delivers the events waiting for the thread first,
    // so the mask is read as they leave it.
    QList<Run> FillRows(const CMonoBitmap& mask, int x, int y);

    enum NeighbourBit : quint8 { kLeft = 0x01, kUp = 0x02, kRight = 0x04, kDown = 0x08, kSelf = 0x10 };
    // 0 when (x, y) lies off the plane (negative coordinates included);
    // otherwise kSelf if (x, y) is set, ORed with the bit of each neighbour
    // on the plane that is set.
    static quint8 NeighbourMask(int x, int y, const CMonoBitmap& plane);

    // RGNDATA bytes (32-byte header, then left, top, right, bottom int32
    // rectangles, right and bottom exclusive) of the region for runs as
    // FillRows gives them: one rectangle per run, row by row, left to right.
    // The rectangles are grown so that the region reaches into the mask lines
    // around the cell and neighbouring regions leave no seam: the first row
    // by a pixel upwards, the last row downwards; a row's first and last run
    // by a pixel to the left, its last run by two to the right; a run followed
    // by a gap of two pixels or more by a pixel on both sides; a run followed
    // by a one-pixel gap into that gap only when the pixel after the gap is
    // the row's last.
    static QByteArray RegionData(const QList<Run>& runs);

private:
    // The reached runs of one mask row during a fill; nLastX < 0 until the
    // first. The words of the row's start bits from nFirstX's to
    // nLastStartX's are valid, the rest not yet cleared.
    struct RowSpan {
        int nFirstX = 0;     // first x of the leftmost run
        int nLastStartX = 0; // first x of the rightmost run
        int nLastX = -1;     // last x of the rightmost run
    };
    // A reached run whose neighbour rows are still to be searched, with the
    // run it was reached from (from.nY = -1 for the runs around the click).
    // They wait oldest first: an entry is then read well after it was
    // written (reading one straight back stalls on the writes), and the fill
    // spreads a row at a time on every front, which keeps its mask reads
    // close together.
    struct PendingRun {
        Run run;
        Run from;
    };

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
    quint64* StartRow(int y) const { return m_pStarts.get() + static_cast<qsizetype>(y) * m_nWords; }
    bool IsWhite(int x, int y) const;
    int RunStart(const uchar* pRow, int x) const;
    int NextBlack(const uchar* pRow, int x, int nLimitX) const;
    bool IsReached(int y, int nFirstX) const;
    int Reach(int y, int nFirstX, const Run& from);
    void SearchRow(int y, int nFromX, int nToX, const Run& from);
    QList<Run> CollectRuns() const;

    const uchar* m_pMaskBits = nullptr;
    qsizetype m_nMaskBytesPerRow = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nWords = 0;            // 64-bit words per row of start bits
    int m_nLastWordBytes = 0;    // mask bytes that back the last word of a row
    quint64 m_nLastWordMask = 0; // pixels of the last word inside the width
    std::unique_ptr<quint64[]> m_pStarts;
    qsizetype m_nStartWords = 0;
    std::vector<RowSpan> m_rowSpans;
    int m_nTopY = 0;
    int m_nBottomY = -1;
    qsizetype m_nRunCount = 0;
    std::deque<PendingRun> m_pending;
};
