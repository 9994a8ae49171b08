/*
 * Builds an imported shape's path by appending curves and point lists, each joined onto the
 * shape's last open figure, and names shapes from an atomic process-wide counter that worker
 * threads share.
 */
#include "model/import/Shape.h"

#include "model/ObjectName.h"
#include "model/import/Curve.h"

#include <atomic>

namespace {

// Imports name their objects on a worker thread.
std::atomic<int> g_nNextShapeNumber { 0 };

} // namespace

void CShape::AddCurve(const CCurve& curve)
{
    curve.AddToPath(m_path);
}

void CShape::AddPath(const CGraphicsPath& path)
{
    m_path.AddPath(path, true);
}

void CShape::AddPath(std::span<const QPointF> points, std::span<const quint8> types)
{
    m_path.AddPath(points, types, true);
}

void CShape::AssignDefaultName()
{
    m_strName = ObjectName(g_nNextShapeNumber++);
}
