#pragma once

#include "model/MaskFloodFill.h"
#include "platform/MonoBitmap.h"

#include <QList>

#include <array>

class CRgn;

// Region creation from a click that first closes the small gaps in the
// mask's lines, so that a fill does not leak into the neighbouring cells.
//
// With a gap size g the lines are grown by r = (g + 1) / 2 pixels in every
// direction (a square of side 2r + 1, the outside of the mask counting as
// line), which closes every gap up to 2r pixels wide: an odd size closes the
// next even width too. The cell is filled in that closed mask, then grown
// back by r pixels in every direction. A pixel of the closed cell has no line
// within r, so the growth takes only white pixels, all joined to the cell
// through white; it gives back the cell up to its lines wherever a white
// square of side 2r + 1 fits, and stops a pixel short of the middle of a
// closed gap from both sides, where the region rules grow the two regions
// together as they grow them under a line. A grown pixel that another cell
// of the closed mask (not a lone white pixel) is as near to as the clicked
// one is left out: where a corner's two lines stop short of each other, the
// closing leaves a notch on the far side that reaches to within r of the
// cell's pixels, and the neighbour grown back from there would take pixels
// of this side of the line between the two line ends. Nearest wins, so each
// keeps to its side.
//
// What no such square reaches stays out: a channel or notch narrower than
// 2r + 1 is cut off at its mouth, like a gap, since the two cannot be told
// apart locally; the user sees it left white and clicks into it. A click
// counts for the closed cells whose grown pixels hold a white neighbour of
// the clicked pixel (the pixels a click of the plain fill starts from);
// where there is none (the click lies in such a channel, or in a cell
// narrower than the closing) the next smaller closing is tried, down to the
// plain fill. So a click in a narrow channel takes the channel together
// with the cell it opens into, closing only gaps narrower than the channel.
//
// The closed masks stay with the object, one per radius, until the mask
// changes, so only the first click of a size pays for closing.
class CGapClosingFill {
public:
    static constexpr int kMaxGap = 16;

    // The pixels a click at (x, y) takes with gaps up to nGap pixels closed,
    // as CMaskFloodFill::FillRows gives them; nGap 0 is the plain fill.
    QList<CMaskFloodFill::Run> FillRows(const CMonoBitmap& mask, int x, int y, int nGap);
    // Sets rgn to the region of those pixels by CMaskFloodFill's region
    // rules; false, leaving rgn alone, when the click takes nothing.
    bool FillRegion(const CMonoBitmap& mask, int x, int y, int nGap, CRgn& rgn);
    // Whether rgn, a region made earlier at (x, y), reaches cells that
    // closing the gaps up to nGap pixels parts from the click's: then a
    // click there now would take less. Never for nGap 0, nor where the
    // closing falls back to the plain fill.
    bool ReachesPastGaps(const CMonoBitmap& mask, int x, int y, int nGap, const CRgn& rgn);

    // The mask with every black pixel grown to a square of side
    // 2 nRadius + 1; pixels off the mask count as black.
    static CMonoBitmap CloseLines(const CMonoBitmap& mask, int nRadius);

private:
    struct ClosedMask {
        qint64 nKey = 0;
        CMonoBitmap mask;
    };

    const CMonoBitmap& Closed(const CMonoBitmap& mask, int nRadius);
    // Sets cells to the closed cells a click at (x, y) counts for and
    // returns the radius of their closing; 0 when only the plain fill has
    // them, -1 when the click takes nothing at all.
    int ClosedCellsAt(const CMonoBitmap& mask, int x, int y, int nGap, QList<CMaskFloodFill::Run>& cells);
    // The closed cells (radius nRadius) that a click with these white
    // neighbours counts for, as sorted runs; empty when there is none.
    QList<CMaskFloodFill::Run> ClosedCells(const CMonoBitmap& closed, const QList<QPoint>& starts, int nRadius);
    // The pixels within nRadius of the cells.
    static QList<CMaskFloodFill::Run> GrowBack(const QList<CMaskFloodFill::Run>& cells, int nRadius);
    // Of the grown pixels, those nearer to the cells than to any other cell
    // of the closed mask.
    static QList<CMaskFloodFill::Run> KeepNearest(const QList<CMaskFloodFill::Run>& grown,
                                                  const QList<CMaskFloodFill::Run>& cells, const CMonoBitmap& closed,
                                                  int nRadius);

    CMaskFloodFill m_fill;
    std::array<ClosedMask, kMaxGap / 2 + 1> m_closed;
};
