#pragma once

#include "platform/GraphicsPath.h"

#include <QList>

#include <span>

// Many small paths kept in two flat lists, their points and their type
// bytes, with the index of each path's first point. A large drawing brings
// hundreds of thousands of paths of two points; an object and two lists of
// their own each would cost more in allocation, memory and cache misses than
// the import's work on them.
class CPathList {
public:
    int GetCount() const { return static_cast<int>(m_starts.size() - 1); }
    std::span<const QPointF> GetPoints(int nIndex) const;
    std::span<const quint8> GetTypes(int nIndex) const;
    // A copy of path nIndex as a path of its own.
    CGraphicsPath GetPath(int nIndex) const;

    void Append(const CGraphicsPath& path);
    void Append(std::span<const QPointF> points, std::span<const quint8> types);
    void Reverse(int nIndex);
    void Transform(const QTransform& matrix);
    void Clear();

private:
    qsizetype Start(int nIndex) const { return m_starts[nIndex]; }
    qsizetype End(int nIndex) const { return m_starts[nIndex + 1]; }

    // Lists, not vectors: they grow by realloc, which moves large blocks
    // without copying them.
    QList<QPointF> m_points;
    QList<quint8> m_types;
    // Path i is the points from m_starts[i] up to m_starts[i + 1].
    QList<qsizetype> m_starts { 0 };
};
