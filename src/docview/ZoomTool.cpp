/*
 * A left drag shows a rubber band in client pixels, and the release zooms so that the dragged area
 * fills the window. Each move passes the old and the new band to the view so that both get
 * repainted. The release clears the band, maps the rectangle to model pixels with the current
 * zoom, scroll and offsets, sets the new zoom, and scrolls to centre the area.
 */
#include "docview/ZoomTool.h"

#include "docview/TintoveraTemplateView.h"

#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// A magnifying glass; the hot spot is the middle of the lens.
QCursor ZoomCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(18, 18), QPointF(29, 29));
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.drawEllipse(QPointF(11, 11), 8, 8);
    painter.end();
    return QCursor(pixmap, 11, 11);
}

// Truncates toward zero, so -0.7 gives 0, not -1.
int Trunc(double d)
{
    return static_cast<int>(std::trunc(d));
}

} // namespace

CZoomTool::CZoomTool(CTintoveraTemplateView* pView)
    : CViewTool(pView)
{
    m_cursor = ZoomCursor();
}

QRect CZoomTool::RubberBand(const QPointF& point) const
{
    const int x0 = Trunc(m_startPoint.x());
    const int y0 = Trunc(m_startPoint.y());
    const int x1 = Trunc(point.x());
    const int y1 = Trunc(point.y());
    // The corners may come in any order; QRect from two points includes both ends.
    return QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)));
}

QRect CZoomTool::GetShownRubberBand() const
{
    return m_bRectShown ? RubberBand(m_lastPoint) : QRect();
}

void CZoomTool::OnMouseMove(const QPointF& point)
{
    if (!m_bLeftDown)
        return;
    // Taken before m_lastPoint moves, so the view repaints where the band was as well as where it
    // is.
    const QRect previous = GetShownRubberBand();
    m_lastPoint = point;
    m_bRectShown = true;
    m_pView->RubberBandMoved(previous, GetShownRubberBand());
}

void CZoomTool::OnLButtonUp(const QPointF& point)
{
    CViewTool::OnLButtonUp(point);
    const QRect shown = GetShownRubberBand();
    m_bRectShown = false;
    m_pView->RubberBandMoved(shown, QRect());

    const double x0 = m_startPoint.x();
    const double y0 = m_startPoint.y();
    const double dLeft = std::min(x0, point.x());
    const double dTop = std::min(y0, point.y());
    const double dWidth = std::abs(Trunc(x0 - point.x()));
    const double dHeight = std::abs(Trunc(y0 - point.y()));

    const QPoint scroll = m_pView->GetScrollPosition();
    const double dZoomX = m_pView->GetZoomX();
    const double dZoomY = m_pView->GetZoomY();
    // Model x = (client x + scroll - offset) / zoom: client 100, scroll 50, offset 0, zoom 2 gives
    // 75.
    const double dModelLeft = dLeft / dZoomX + (scroll.x() - m_pView->GetOffsetX()) / dZoomX;
    const double dModelTop = dTop / dZoomY + (scroll.y() - m_pView->GetOffsetY()) / dZoomY;
    const double dModelWidth = dWidth / dZoomX;
    const double dModelHeight = dHeight / dZoomY;

    const QSize client = m_pView->GetClientSize();
    // The smaller ratio fits both sides: an 800x600 client and a 200x100 area give 4 and 6, so 4.
    const double f = std::min(client.width() / dModelWidth, client.height() / dModelHeight);
    // A release where it was pressed has no rectangle to zoom to.
    if (!std::isfinite(f)) {
        m_pView->RepaintAll();
        return;
    }
    m_pView->SetZoom(static_cast<float>(f), static_cast<float>(f));
    m_pView->UpdateScrollSizes();

    // Read back, since SetZoom may have clamped the factor.
    const double dNewX = m_pView->GetZoomX();
    const double dNewY = m_pView->GetZoomY();
    // Scroll = zoom * left - (client - zoom * width) / 2 centres the area: zoom 4, left 75, width
    // 150, client 800 gives 300 - 100 = 200.
    m_pView->horizontalScrollBar()->setValue(Trunc(dNewX * dModelLeft - (client.width() - dNewX * dModelWidth) * 0.5));
    m_pView->verticalScrollBar()->setValue(Trunc(dNewY * dModelTop - (client.height() - dNewY * dModelHeight) * 0.5));
    m_pView->RepaintAll();
    m_pView->ZoomChanged();
}
