#pragma once

#include "docview/ViewTool.h"

// Corrects the outline mask pixel by pixel: the left button draws line
// pixels, the right button erases them, also while dragging.
class CPenTool : public CViewTool {
public:
    explicit CPenTool(CTintoveraTemplateView* pView);

    void OnRButtonDown(const QPointF& point) override;
    void OnMouseMove(const QPointF& point) override;
    void OnLButtonDown(const QPointF& point) override;

    // Sets the mask pixel under the client point black (a line) or white.
    void PaintMaskPixel(const QPointF& point, bool bBlack);
};
