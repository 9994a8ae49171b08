#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>

#include <memory>
#include <vector>

class CMonoBitmap;

// Finds the cell of the outline mask under a click: every white pixel
// 4-connected to the white 4-neighbours of the clicked pixel. A white pixel
// with a white neighbour thus yields its whole cell, a black line pixel the
// cells that touch it, an isolated white pixel or a point off the mask
// nothing.
//
// The fill walks runs of the packed mask bits a 64-bit word at a time with a
// visited plane of one bit per pixel, so a click costs time in proportion to
// its cell, not quadratic in it, and large cells need no per-pixel lists.
// The buffers stay with the object for the next fill.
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

    // 0 when (x, y) lies off the plane (negative coordinates included);
    // otherwise 0x10 if (x, y) is set, OR 0x01 left, 0x02 up, 0x04 right and
    // 0x08 down for each neighbour on the plane that is set.
    static quint8 NeighbourMask(int x, int y, const CMonoBitmap& plane);

    // RGNDATA bytes (32-byte header, then left, top, right, bottom int32
    // rectangles, right and bottom exclusive) of the region for runs as
    // FillRows gives them: one rectangle per run, row by row. Each rectangle
    // is grown by a pixel so that the region reaches into the mask lines
    // around the cell and neighbouring regions leave no seam: the first row
    // upwards, the last row downwards, every row's first and last run to the
    // left, the last run two pixels to the right; a run followed by a gap of
    // more than one pixel grows to both sides, one followed by a one-pixel
    // gap only into the gap and only when the pixel after it ends the row.
    static QByteArray RegionData(const QList<Run>& runs);

private:
    // The reached part of one mask row during a fill.
    struct RowSpan {
        int nFirstX = 0;
        int nLastX = 0;
        int nRuns = 0;
    };
    // A reached run whose neighbour rows are still to be searched, with the
    // run of the row it was reached from (nFromY = -1 for the first runs).
    struct PendingRun {
        Run run;
        int nFromY = -1;
        int nFromFirstX = 0;
        int nFromLastX = 0;
    };

    void Prepare(const CMonoBitmap& mask);
    quint64 MaskWord(const uchar* pRow, int nWord) const;
    const uchar* MaskRow(int y) const { return m_pMaskBits + y * m_nMaskBytesPerRow; }
    quint64* VisitedRow(int y) { return m_pVisited.get() + static_cast<qsizetype>(y) * m_nWords; }
    bool IsVisited(int x, int y);
    int RunStart(const uchar* pRow, int x) const;
    int MarkRun(int y, int nFirstX);
    void ReachRun(int y, int nFirstX, const PendingRun* pFrom);
    void SearchRow(int y, int nFromX, int nToX, const Run& from);
    QList<Run> CollectRuns();

    const uchar* m_pMaskBits = nullptr;
    qsizetype m_nMaskBytesPerRow = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nWords = 0;            // 64-bit words per visited row
    int m_nLastWordBytes = 0;    // mask bytes that back the last word of a row
    quint64 m_nLastWordMask = 0; // pixels of the last word inside the width
    std::unique_ptr<quint64[]> m_pVisited;
    qsizetype m_nVisitedWords = 0;
    std::vector<RowSpan> m_rowSpans;
    int m_nTopY = 0;
    int m_nBottomY = -1;
    qsizetype m_nRunCount = 0;
    std::vector<PendingRun> m_pending;
};
