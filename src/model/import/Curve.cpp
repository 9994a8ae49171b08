/*
 * A curve keeps a kind and its points; AddToPath copies the points to QPointF and picks one add
 * call on the path by the kind. Rectangles and ellipses are drawn in the integer box of the first
 * two points, and an arc is read from three points.
 */
#include "model/import/Curve.h"

#include "platform/GraphicsPath.h"

#include <algorithm>
#include <cmath>

namespace {

// The integer box of the first two points, as the rectangle and ellipse
// records of a metafile are drawn.
QRectF TruncatedBox(const CurvePoint& pt1, const CurvePoint& pt2)
{
    const float fLeft = std::min(pt1.fX, pt2.fX);
    const float fTop = std::min(pt1.fY, pt2.fY);
    const float fRight = std::max(pt1.fX, pt2.fX);
    const float fBottom = std::max(pt1.fY, pt2.fY);
    // Truncation toward zero is applied to the corner and to the size separately. Points (1.7,
    // 5.2) and (4.2, 2.9) give left 1.7, top 2.9 and size 2.5 by 2.3, so the box (1, 2, 2, 2).
    return QRectF(std::trunc(fLeft), std::trunc(fTop), std::trunc(fRight - fLeft), std::trunc(fBottom - fTop));
}

QPointF ToPoint(const CurvePoint& pt)
{
    return QPointF(pt.fX, pt.fY);
}

} // namespace

void CCurve::Reset()
{
    m_points.clear();
    // Kind 0 matches no case of AddToPath, so a reset curve draws nothing.
    m_nKind = 0;
}

bool CCurve::FirstPoint(CurvePoint& pt) const
{
    if (m_points.isEmpty())
        return false;
    pt = m_points.first();
    return true;
}

bool CCurve::LastPoint(CurvePoint& pt) const
{
    if (m_points.isEmpty())
        return false;
    pt = m_points.last();
    return true;
}

void CCurve::Reverse()
{
    std::reverse(m_points.begin(), m_points.end());
}

void CCurve::AddToPath(CGraphicsPath& path) const
{
    QList<QPointF> points;
    points.reserve(m_points.size());
    for (const CurvePoint& pt : m_points)
        points.append(ToPoint(pt));
    switch (m_nKind) {
    case CurveKindPolyline:
        path.AddLines(points);
        break;
    case CurveKindPolygon:
        path.AddPolygon(points);
        break;
    case CurveKindRectangle:
        if (m_points.size() >= 2)
            path.AddRectangle(TruncatedBox(m_points[0], m_points[1]));
        break;
    case CurveKindEllipse:
        if (m_points.size() >= 2)
            path.AddEllipse(TruncatedBox(m_points[0], m_points[1]));
        break;
    case CurveKindLine:
        if (m_points.size() >= 2)
            path.AddLine(points[0], points[1]);
        break;
    case CurveKindArc:
        if (m_points.size() >= 3)
            path.AddArc(QRectF(points[0], QSizeF(m_points[1].fX, m_points[1].fY)), m_points[2].fX, m_points[2].fY);
        break;
    default:
        break;
    }
}
