#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <vector>

class CRgn;

// The region of a cell given as runs of pixels, row by row. Each run stands
// for a rectangle grown so that the region reaches into the lines around the
// cell and neighbouring regions leave no seam: the first row by a pixel
// upwards, the last row downwards; a row's first and last run by a pixel to
// the left, its last run by two to the right; a run followed by a gap of two
// pixels or more by a pixel on both sides; a run followed by a one-pixel gap
// into that gap only when the pixel after the gap is the row's last.
//
// The region is built straight in GDI's canonical bands, so a row with the
// runs of the row above only makes that band taller and a cell of many alike
// rows never has its rectangles listed. The buffers stay with the object for
// the next region.
class CRunRegion {
public:
    // Pixels of one row, nFirstX to nLastX included.
    struct Run {
        int nY = 0;
        int nFirstX = 0;
        int nLastX = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };

    // RGNDATA bytes (32-byte header, then left, top, right, bottom int32
    // rectangles, right and bottom exclusive) of runs listed rows top to
    // bottom and the runs of a row left to right: one grown rectangle per
    // run, row by row, left to right.
    static QByteArray RegionData(const QList<Run>& runs);

    // Sets rgn to the region RegionData gives for the runs. False, leaving
    // rgn alone, for no runs.
    bool FromRuns(const QList<Run>& runs, CRgn& rgn);

    // Row by row, for a caller that finds the runs itself: Begin with the
    // first and last row that hold runs and at most how many rectangles the
    // rows unlike the row above make, then each row in turn, top to bottom,
    // then Finish.
    void Begin(int nFirstY, int nLastY, qsizetype nMaxRects);
    // Row nY with its runs left to right; a row without runs ends the band above.
    void AddRow(int nY, const Run* pRuns, qsizetype nRuns);
    // Row nY holds the runs of the row above, which holds some.
    void RepeatRow(int nY) { m_nBandBottom = nY == m_nLastY ? nY + 2 : nY + 1; }
    // Sets rgn to the region of the rows given since Begin; false, leaving
    // rgn alone, when none held runs.
    bool Finish(CRgn& rgn);

private:
    void CloseBand();

    int m_nFirstY = 0;
    int m_nLastY = -1;
    std::vector<QRect> m_bands;
    size_t m_nBand = 0;    // first rectangle of the open band
    int m_nBandBottom = 0; // the open band's bottom, exclusive
    // FromRuns: which rows repeat the row above, and per row the first of its runs.
    std::vector<bool> m_likeAbove;
    std::vector<qsizetype> m_rowStarts;
};
