/*
 * Keeps many paths in two flat arrays of points and point types, with m_starts holding the
 * boundaries: a leading 0 after Clear, then the end offset of each appended path. Getters and
 * Reverse work on slices of the shared arrays, while GetPath copies its slice out.
 */
#include "model/PathList.h"

#include <QTransform>

std::span<const QPointF> CPathList::GetPoints(int nIndex) const
{
    // The span views the shared array and copies nothing, so it is invalid after an Append or
    // Clear changes m_points.
    return std::span<const QPointF>(m_points).subspan(Start(nIndex), End(nIndex) - Start(nIndex));
}

std::span<const quint8> CPathList::GetTypes(int nIndex) const
{
    return std::span<const quint8>(m_types).subspan(Start(nIndex), End(nIndex) - Start(nIndex));
}

CGraphicsPath CPathList::GetPath(int nIndex) const
{
    const std::span<const QPointF> points = GetPoints(nIndex);
    const std::span<const quint8> types = GetTypes(nIndex);
    // The slices are copied into lists, so the returned path outlives later changes to this list.
    return CGraphicsPath(QList<QPointF>(points.begin(), points.end()), QList<quint8>(types.begin(), types.end()));
}

void CPathList::Append(const CGraphicsPath& path)
{
    Append(path.GetPathPoints(), path.GetPathTypes());
}

void CPathList::Append(std::span<const QPointF> points, std::span<const quint8> types)
{
    // Unequal lengths are cut to the shorter one, so points and types stay paired index by index;
    // 5 points with 4 types append 4 of each.
    const std::size_t nCount = std::min(points.size(), types.size());
    m_points.insert(m_points.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(nCount));
    m_types.insert(m_types.end(), types.begin(), types.begin() + static_cast<std::ptrdiff_t>(nCount));
    // The new end offset becomes the boundary of the path just added, and an empty append still
    // adds an empty path.
    m_starts.push_back(m_points.size());
}

void CPathList::Reverse(int nIndex)
{
    const std::size_t nStart = Start(nIndex);
    const std::size_t nCount = End(nIndex) - nStart;
    // The path is reversed in place; its count is unchanged, so no boundary of this or any other
    // path moves.
    CGraphicsPath::Reverse(std::span<QPointF>(m_points).subspan(nStart, nCount), std::span<quint8>(m_types).subspan(nStart, nCount));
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
    // One zero boundary is kept, the start before any path, which Append builds on.
    m_starts.assign(1, 0);
}
