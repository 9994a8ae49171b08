/*
 * Builds a shape's path from curves and paths, and gives shapes numbered default names from one
 * counter.
 */
#include "model/Shape.h"

#include "model/Curve.h"

namespace {

int g_nNextShapeNumber = 0;

} // namespace

void CShape::AddCurve(const CCurve& curve)
{
    curve.AddToPath(m_path);
}

void CShape::AddPath(const CGraphicsPath& path)
{
    m_path.AddPath(path, true);
}

void CShape::AssignDefaultName()
{
    m_strName = QString::asprintf("Object%d", g_nNextShapeNumber++);
}
