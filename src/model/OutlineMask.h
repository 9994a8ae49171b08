#pragma once

#include "platform/MonoBitmap.h"
#include "support/Result.h"

#include <memory>
#include <vector>

class COutline;
class CWorkControl;

// A template is the entered size plus this margin on each side.
inline constexpr int kTemplateMargin = 10;

// Drawing the outlines into the mask costs in proportion to the pixels their
// lines cover (Qt's anti-aliased stroke about a tenth of a microsecond each),
// plus a few such pixels for every join of two lines and, for every outline,
// about a line across a part of the picture. A mask whose outlines would
// cost more than this many such pixels is refused.
inline constexpr double kMaxOutlineStrokeWork = 100e6;

// That cost of the outlines, fitted into a template of the entered size
// (computed without moving them); 0 when the control cancelled.
double OutlineStrokeWork(const std::vector<std::unique_ptr<COutline>>& outlines, int nWidth, int nHeight,
                         const CWorkControl& control);

// Scales and moves the outlines so that their bounds fit centred in the rectangle.
void FitOutlines(const std::vector<std::unique_ptr<COutline>>& outlines, int x, int y, int nWidth, int nHeight);

// The outline mask of a template of the entered size: the outlines are
// fitted into it with the margin on each side, drawn and thresholded into a
// mask as large as the whole template. Fails with the message for the user,
// the outlines untouched, when the pictures of that size cannot be
// allocated or the outlines cost more than kMaxOutlineStrokeWork to draw; cancelled, with the outlines already fitted,
// when the control says so. Reports the stages "Resizing..." and "Creating bitmap...".
CResult<CMonoBitmap> MakeOutlineMask(const std::vector<std::unique_ptr<COutline>>& outlines, int nWidth, int nHeight,
                                     const CWorkControl& control);
