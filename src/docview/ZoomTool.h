#pragma once

#include "docview/ViewTool.h"

#include <QRect>

// Magnifies a dragged rectangle to fill the window.
class CZoomTool : public CViewTool {
public:
    explicit CZoomTool(CTintoveraTemplateView* pView);

    void OnMouseMove(const QPointF& point) override;
    void OnLButtonUp(const QPointF& point) override;

    // The rubber band from the press to the point, in client pixels, both ends included.
    QRect RubberBand(const QPointF& point) const;
};
