// DXF import: lines, arcs, circles, ellipses, polylines, splines and the
// blocks that inserts place become flattened paths, chained into shapes
// where their ends meet.
#include "model/TemplateModel.h"

#include "model/DxfReader.h"
#include "model/EndPointChains.h"
#include "support/Prompter.h"

#include <QHashFunctions>
#include <QTransform>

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

CGraphicsPath CTemplateModel::GetImportPath(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetImportPathCount() ? m_paths.GetPath(nIndex) : CGraphicsPath();
}

bool CTemplateModel::ImportDxf(const QString& strPath)
{
    const std::optional<QByteArray> bytes = ResetAndReadDrawing(strPath);
    if (!bytes || !ImportDxfOutlines(*bytes))
        return false;
    return BuildMask() || m_loadResult == LoadResult::cancelled;
}

bool CTemplateModel::ImportDxfOutlines(QByteArrayView bytes)
{
    Reset();
    DeletePaths();
    CDxfReader reader;
    m_paths = reader.Read(bytes);
    ChainPaths();
    if (!HasShapesToImport())
        return false;
    if (reader.IsCut()) {
        AppPrompter().ShowMessage(QStringLiteral("The drawing's blocks place more than %1 points of lines. "
                                                 "The template holds the drawing only up to there.")
                                      .arg(CDxfReader::kMaxPrimitives),
            QString(), MessageButtons::Ok);
    }
    ConvertShapesToOutlines();
    // DXF's y axis points up, the template's down.
    TransformOutlines(QTransform::fromScale(1, -1));
    return true;
}

void CTemplateModel::DeletePaths()
{
    m_paths.Clear();
}

void CTemplateModel::ChainPaths()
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
    ChainByEndPoints<PathEndKey, PathEndKeyHash>(GetImportPathCount(), ends, grows, reverse, chain);
}

void CTemplateModel::TransformOutlines(const QTransform& matrix)
{
    for (const auto& pOutline : m_outlines)
        pOutline->GetPath().Transform(matrix);
    m_outlineLayer.Invalidate();
}
