#pragma once

#include "docview/ViewTool.h"

#include <QRect>

// Magnifies a dragged rectangle to fill the window.
class CZoomTool : public CViewTool {
public:
    explicit CZoomTool(CTintoveraTemplateView* pView);

    void OnMouseMove(const QPointF& point) override;
    void OnLButtonUp(const QPointF& point) override;

    // The rubber band on the screen, in client pixels with both ends
    // included; null while none is shown.
    QRect GetShownRubberBand() const;

private:
    // The rubber band from the press to the point.
    QRect RubberBand(const QPointF& point) const;
};
