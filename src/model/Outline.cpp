/*
 * Names outlines from a process-wide atomic counter and moves an outline's path and name through
 * an archive. Storing writes the point count, each point as two floats, the type bytes in one
 * block and the name; loading reads them back in that order and rebuilds the path with alternate
 * fill.
 */
#include "model/Outline.h"

#include "model/ObjectName.h"
#include "platform/Archive.h"

#include <atomic>

namespace {

// Imports name their objects on a worker thread.
std::atomic<int> g_nNextOutlineNumber { 0 };

// Each stored point takes two floats and a type byte.
constexpr qint64 kStoredPointBytes = 4 + 4 + 1;

} // namespace

void COutline::AssignDefaultName()
{
    // The atomic post-increment gives each call its own number even from several threads.
    m_strName = ObjectName(g_nNextOutlineNumber++);
}

void COutline::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const QList<QPointF>& points = m_path.GetPathPoints();
        const QList<quint8>& types = m_path.GetPathTypes();
        ar << static_cast<quint32>(points.size());
        for (const QPointF& pt : points)
            ar << static_cast<float>(pt.x()) << static_cast<float>(pt.y());
        // One type byte per point, written raw, so loading reads exactly nCount bytes.
        ar.Write(types.constData(), types.size());
        ar << m_strName;
        return;
    }
    // ReadCount is given the stored bytes per point along with the count.
    const quint32 nCount = ar.ReadCount(kStoredPointBytes);
    QList<QPointF> points;
    points.reserve(nCount);
    for (quint32 i = 0; i < nCount; ++i) {
        float x = 0;
        float y = 0;
        ar >> x >> y;
        points.append(QPointF(x, y));
    }
    const QByteArray typeBytes = ar.ReadBlock(nCount);
    const QList<quint8> types(typeBytes.cbegin(), typeBytes.cend());
    m_path.Reset();
    m_path.AddPath(CGraphicsPath(std::move(points), types, CGraphicsPath::FillModeAlternate), false);
    // Selection is not stored, so a loaded outline starts unselected.
    m_nSelected = 0;
    ar >> m_strName;
}
