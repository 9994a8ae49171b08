// DXF import: lines, arcs, circles, ellipses, polylines, splines and the
// blocks that inserts place become flattened paths, chained into shapes
// where their ends meet.
#include "model/import/DrawingImport.h"

#include "model/import/DxfReader.h"
#include "model/import/EndPointChains.h"
#include "support/WorkControl.h"

#include <QHashFunctions>

#include <cmath>

namespace {

// Path ends meet when both coordinates agree once rounded: truncated toward
// zero, plus one when the rest is at least a half (so negative values are
// only truncated).
double RoundForChaining(double dValue)
{
    const double dTruncated = std::trunc(dValue);
    return (dValue - dTruncated >= 0.5 ? dTruncated + 1 : dTruncated) + 0.0;
}

struct PathEndKey {
    double dX = 0;
    double dY = 0;

    bool operator==(const PathEndKey& other) const = default;
};

struct PathEndKeyHash {
    std::size_t operator()(const PathEndKey& key) const { return qHashMulti(0, key.dX, key.dY); }
};

bool MakePathEndKey(const QPointF& pt, PathEndKey& key)
{
    key.dX = RoundForChaining(pt.x());
    key.dY = RoundForChaining(pt.y());
    return !std::isnan(key.dX) && !std::isnan(key.dY);
}

} // namespace

CResult<void> CDrawingImport::ReadDxf(QByteArrayView bytes, const CWorkControl& control)
{
    Clear();
    CDxfReader reader(m_options.nDxfBudget);
    CResult<CPathList> paths = reader.Read(bytes, control);
    if (!paths)
        return paths.Failure();
    m_paths = paths.TakeValue();
    m_bFlipY = true;
    if (reader.IsCut()) {
        m_warnings.append(QStringLiteral("The drawing's blocks place more than %1 points of lines. "
                                         "The template holds the drawing only up to there.")
                              .arg(m_options.nDxfBudget));
    }
    return {};
}

CResult<void> CDrawingImport::ChainPaths(const CWorkControl& control)
{
    const auto ends = [this](int i, PathEndKey& first, PathEndKey& last) {
        const std::span<const QPointF> points = m_paths.GetPoints(i);
        return !points.empty() && MakePathEndKey(points.front(), first) && MakePathEndKey(points.back(), last);
    };
    // Unlike metafile curves, a closed path still picks up others.
    const auto grows = [](int) { return true; };
    const auto reverse = [this](int i) { m_paths.Reverse(i); };
    const auto chain = [this](const std::deque<int>& items) {
        auto pShape = std::make_unique<CShape>();
        qsizetype nPoints = 0;
        for (const int i : items)
            nPoints += static_cast<qsizetype>(m_paths.GetPoints(i).size());
        pShape->Reserve(nPoints);
        for (const int i : items)
            pShape->AddPath(m_paths.GetPoints(i), m_paths.GetTypes(i));
        if (pShape->IsEmpty())
            return;
        pShape->AssignDefaultName();
        AddShape(std::move(pShape));
    };
    if (!ChainByEndPoints<PathEndKey, PathEndKeyHash>(GetPathCount(), ends, grows, reverse, chain, control))
        return CFailure::Cancelled();
    return {};
}
