/*
 * Turns pen presses and drags into black or white pixels of the template model's mask. Each press
 * calls the base tool's handler first and then PaintMaskPixel; moves paint only while m_bLeftDown
 * or m_bRightDown is set, and paint black whenever the left one is. PaintMaskPixel maps the client
 * point through scroll, offset and zoom to a mask pixel and records the change through the view.
 */
#include "docview/PenTool.h"

#include "docview/Document.h"
#include "docview/TintoveraTemplateView.h"
#include "model/ModelChange.h"
#include "model/TemplateModel.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// A pencil pointing down to the left; the hot spot is its tip.
QCursor PenCursor()
{
    // A transparent 32 by 32 canvas, so only the drawn pencil shows.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to (1, 30) and the axes turn, so the pencil runs up and right from its tip
    // near the bottom-left corner.
    painter.translate(1, 30);
    painter.rotate(-45);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({ QPointF(0, 0), QPointF(7, -3), QPointF(7, 3) }));
    painter.setBrush(QColor(255, 200, 0));
    painter.drawRect(QRectF(7, -3, 20, 6));
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({ QPointF(0, 0), QPointF(2.5, -1), QPointF(2.5, 1) }));
    painter.end();
    // The hot spot equals the translation, so the tip drawn at the painter's origin is the point
    // that clicks.
    return QCursor(pixmap, 1, 30);
}

int Trunc(double d)
{
    // Rounds toward zero, not down: -1.5 gives -1.
    return static_cast<int>(std::trunc(d));
}

} // namespace

CPenTool::CPenTool(CTintoveraTemplateView* pView)
    : CViewTool(pView)
{
    m_cursor = PenCursor();
}

void CPenTool::OnRButtonDown(const QPointF& point)
{
    CViewTool::OnRButtonDown(point);
    // The right button passes false, so it writes white.
    PaintMaskPixel(point, false);
}

void CPenTool::OnMouseMove(const QPointF& point)
{
    if (m_bLeftDown || m_bRightDown)
        PaintMaskPixel(point, m_bLeftDown);
}

void CPenTool::OnLButtonDown(const QPointF& point)
{
    CViewTool::OnLButtonDown(point);
    PaintMaskPixel(point, true);
}

void CPenTool::PaintMaskPixel(const QPointF& point, bool bBlack)
{
    CTemplateModel* pModel = m_pView->GetModel();
    if (pModel == nullptr)
        return;
    const QPoint scroll = m_pView->GetScrollPosition();
    // Example: point.x 10.7, scroll 40 and offset 5.0 give 10 + 35 = 45; at zoom 3 px is 15.
    const int x = Trunc(point.x()) + Trunc(static_cast<float>(scroll.x()) - m_pView->GetOffsetX());
    const int y = Trunc(point.y()) + Trunc(static_cast<float>(scroll.y()) - m_pView->GetOffsetY());
    const int px = Trunc(static_cast<float>(x) / m_pView->GetZoomX());
    const int py = Trunc(static_cast<float>(y) / m_pView->GetZoomY());
    CMonoBitmap& mask = pModel->GetMask();
    // A point outside the mask records nothing.
    if (px >= 0 && py >= 0 && px < mask.GetWidth() && py < mask.GetHeight()) {
        // Within a stroke the pixel joins the stroke's step; alone it is a step of its own.
        m_pView->RecordEdit(CTintoveraTemplateView::tr("Pen stroke"), true, [&](CModelChange& change) {
            // Noted before SetWhite, so the change sees the pixel as it was before this write.
            change.NoteMaskPixel(*pModel, px, py);
            mask.SetWhite(px, py, !bBlack);
        });
    }
    m_pView->InvalidateModelRegion(QRegion(px, py, 1, 1));
    m_pView->GetDocument()->SetModifiedFlag();
}
