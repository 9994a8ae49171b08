/*
 * Keeps many paths in two flat lists, points and their types, with m_starts holding the offset
 * where each path ends and the next begins. Clear leaves m_starts as {0}, and each Append adds its
 * points and types and then the new total size. Readers take a path back by its index, either as
 * views into the flat lists or as a copied path; Reverse and Transform change the points in place.
 */
#include "model/import/PathList.h"

#include <QTransform>

std::span<const QPointF> CPathList::GetPoints(int nIndex) const
{
    // The span is a view into m_points, so a later Append or Clear may leave it pointing at freed
    // memory.
    return std::span<const QPointF>(m_points.constData() + Start(nIndex),
                                    static_cast<std::size_t>(End(nIndex) - Start(nIndex)));
}

std::span<const quint8> CPathList::GetTypes(int nIndex) const
{
    return std::span<const quint8>(m_types.constData() + Start(nIndex),
                                   static_cast<std::size_t>(End(nIndex) - Start(nIndex)));
}

CGraphicsPath CPathList::GetPath(int nIndex) const
{
    // mid copies the path's points and types, so the result outlives changes to the list.
    return CGraphicsPath(m_points.mid(Start(nIndex), End(nIndex) - Start(nIndex)),
                         m_types.mid(Start(nIndex), End(nIndex) - Start(nIndex)));
}

void CPathList::Append(const CGraphicsPath& path)
{
    Append(path.GetPathPoints(), path.GetPathTypes());
}

void CPathList::Append(std::span<const QPointF> points, std::span<const quint8> types)
{
    // When the two spans differ in length, only the shorter count is taken, which keeps points and
    // types aligned.
    const qsizetype nCount = static_cast<qsizetype>(std::min(points.size(), types.size()));
    m_points.append(QList<QPointF>::const_iterator(points.data()),
                    QList<QPointF>::const_iterator(points.data() + nCount));
    m_types.append(QList<quint8>::const_iterator(types.data()), QList<quint8>::const_iterator(types.data() + nCount));
    m_starts.append(m_points.size());
}

void CPathList::Reverse(int nIndex)
{
    const qsizetype nStart = Start(nIndex);
    const std::size_t nCount = static_cast<std::size_t>(End(nIndex) - nStart);
    // Only this path's stretch of the flat lists is reversed; the offsets of the other paths do
    // not move.
    CGraphicsPath::Reverse(std::span<QPointF>(m_points.data() + nStart, nCount),
                           std::span<quint8>(m_types.data() + nStart, nCount));
}

void CPathList::Transform(const QTransform& matrix)
{
    // Rounded to float, as the points of a path are.
    for (QPointF& pt : m_points) {
        const QPointF mapped = matrix.map(pt);
        pt = QPointF(static_cast<float>(mapped.x()), static_cast<float>(mapped.y()));
    }
}

void CPathList::Clear()
{
    m_points.clear();
    m_types.clear();
    m_starts = { 0 };
}
