// The import's steps that every reader shares: reading a file, chaining
// curves, converting shapes to outlines, the mask and the hand-over.
#include "model/import/DrawingImport.h"

#include "model/OutlineMask.h"
#include "model/TemplateModel.h"
#include "model/import/EndPointChains.h"
#include "support/PathParts.h"
#include "support/WorkControl.h"

#include <QFile>
#include <QHashFunctions>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Curve end points meet when x, y, code and value are exactly equal; the
// key holds their bits, with a negative zero counted as zero.
struct CurveEndKey {
    // The raw bits of the coordinates and the value, so equality and hashing compare exact values
    // without a floating-point comparison.
    quint32 nX = 0;
    quint32 nY = 0;
    qint32 nCode = 0;
    quint64 nValue = 0;

    bool operator==(const CurveEndKey& other) const = default;
};

struct CurveEndKeyHash {
    std::size_t operator()(const CurveEndKey& key) const
    {
        // Hashes the same four fields operator== compares, so equal keys hash equal.
        return qHashMulti(0, key.nX, key.nY, key.nCode, key.nValue);
    }
};

// False for a point that equals nothing, not even itself (a NaN coordinate).
bool MakeCurveEndKey(const CurvePoint& pt, CurveEndKey& key)
{
    // A NaN coordinate or value gives no key: its bits would match a copy of itself, joining ends
    // that are not equal as numbers.
    if (std::isnan(pt.fX) || std::isnan(pt.fY) || std::isnan(pt.dValue))
        return false;
    // Adding zero turns -0.0 into +0.0 and leaves every other value alone, so 0 and -0, equal as
    // numbers, give the same bits; memcpy reads the bits without type punning.
    const float fX = pt.fX + 0.0f;
    const float fY = pt.fY + 0.0f;
    const double dValue = pt.dValue + 0.0;
    std::memcpy(&key.nX, &fX, sizeof fX);
    std::memcpy(&key.nY, &fY, sizeof fY);
    std::memcpy(&key.nValue, &dValue, sizeof dValue);
    key.nCode = pt.nCode;
    return true;
}

} // namespace

std::optional<CDrawingImport::Format> CDrawingImport::FormatOf(const QString& strPath)
{
    // The extension is compared lowercased, so "Plan.DXF" reads as DXF.
    const QString strExt = GetPathExt(strPath).toLower();
    if (strExt == QLatin1String(".wmf") || strExt == QLatin1String(".emf"))
        return Format::Metafile;
    if (strExt == QLatin1String(".svg"))
        return Format::Svg;
    if (strExt == QLatin1String(".dxf"))
        return Format::Dxf;
    return std::nullopt;
}

CResult<CDrawingImport::Summary> CDrawingImport::ReadFile(const QString& strPath, const CWorkControl& control)
{
    // Cleared before the format is checked, so an unknown or failed file still leaves nothing of
    // an earlier reading.
    Clear();
    const std::optional<Format> format = FormatOf(strPath);
    if (!format)
        return CFailure(FailureKind::BadFormat);
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return CFailure(FailureKind::FileError);
    return Read(*format, file.readAll(), control);
}

CResult<CDrawingImport::Summary> CDrawingImport::Read(Format format, QByteArrayView bytes, const CWorkControl& control)
{
    CResult<void> read;
    switch (format) {
    case Format::Metafile:
        read = ReadMetafile(bytes, control);
        break;
    case Format::Svg:
        read = ReadSvg(bytes, control);
        break;
    case Format::Dxf:
        read = ReadDxf(bytes, control);
        break;
    }
    if (!read)
        return read.Failure();
    // The DXF reader leaves flattened paths and the other readers leave curves, so each format
    // chains its own kind of primitive into shapes.
    const CResult<void> chained = format == Format::Dxf ? ChainPaths(control) : ChainCurves(control);
    if (!chained)
        return chained.Failure();
    return Summarize();
}

CResult<CDrawingImport::Summary> CDrawingImport::Summarize() const
{
    if (m_shapes.empty())
        return CFailure(FailureKind::Invalid, QStringLiteral("The drawing holds no lines to import."));
    Summary summary;
    summary.nShapes = GetShapeCount();
    summary.warnings = m_warnings;
    for (const auto& pShape : m_shapes)
        summary.bounds |= pShape->GetPath().GetBounds();
    // The shapes are still in the drawing's y-up units, so the box is mirrored to y down: top 10
    // and bottom 50 become top -50 and bottom -10, with the same height.
    if (m_bFlipY)
        summary.bounds =
            QRectF(summary.bounds.left(), -summary.bounds.bottom(), summary.bounds.width(), summary.bounds.height());
    return summary;
}

void CDrawingImport::Clear()
{
    m_curves.clear();
    m_paths.Clear();
    m_shapes.clear();
    m_outlines.clear();
    m_mask = CMonoBitmap();
    m_outlineLayer = COutlineLayer();
    m_warnings.clear();
    m_bFlipY = false;
}

CResult<void> CDrawingImport::Finish(int nWidth, int nHeight, const CWorkControl& control)
{
    // Outlines come before the mask, which is rasterized from them; a failure here stops before
    // any mask is made.
    const CResult<void> built = BuildOutlines(control);
    if (!built)
        return built;
    return MakeMask(nWidth, nHeight, control);
}

CResult<void> CDrawingImport::BuildOutlines(const CWorkControl& control)
{
    const CResult<void> converted = ConvertShapesToOutlines(control);
    // A failed conversion goes back as it is; the flip is applied only when m_bFlipY is set.
    if (!converted || !m_bFlipY)
        return converted;
    // Scale (1, -1) maps each y to -y, turning the drawing's y up into the template's y down.
    const QTransform flip = QTransform::fromScale(1, -1);
    for (const auto& pOutline : m_outlines)
        pOutline->GetPath().Transform(flip);
    return {};
}

CResult<void> CDrawingImport::MakeMask(int nWidth, int nHeight, const CWorkControl& control)
{
    CResult<CMonoBitmap> mask = MakeOutlineMask(m_outlines, nWidth, nHeight, control);
    if (!mask)
        return mask.Failure();
    // When rasterizing fails or is cancelled, the earlier return leaves the member's old mask in
    // place.
    m_mask = mask.TakeValue();
    return {};
}

CResult<void> CDrawingImport::PrepareOutlineLayer(const CWorkControl& control)
{
    // A layer that cannot be allocated is left to the model's first render.
    if (!m_outlineLayer.Prepare(m_outlines, QSize(m_mask.GetWidth(), m_mask.GetHeight()), 0, &control)
        && control.IsCancelled())
        return CFailure::Cancelled();
    return {};
}

void CDrawingImport::HandOver(CTemplateModel& model)
{
    // Moved-from containers are valid but unspecified, so each member is reset to empty after the
    // move.
    model.TakeImportedDrawing(std::move(m_outlines), std::move(m_mask), std::move(m_outlineLayer));
    m_outlines.clear();
    m_mask = CMonoBitmap();
    m_outlineLayer = COutlineLayer();
}

// Applies the free FitOutlines function to this import's outlines.
void CDrawingImport::FitOutlines(int x, int y, int nWidth, int nHeight)
{
    ::FitOutlines(m_outlines, x, y, nWidth, nHeight);
}

void CDrawingImport::AddShape(std::unique_ptr<CShape> pShape)
{
    pShape->SetKind(m_options.nDocumentKind);
    m_shapes.push_back(std::move(pShape));
}

const CCurve* CDrawingImport::GetCurve(int nIndex) const
{
    // Out-of-range indexes, negative ones included, give null instead of reaching into the vector.
    return nIndex >= 0 && nIndex < GetCurveCount() ? m_curves[static_cast<std::size_t>(nIndex)].get() : nullptr;
}

CGraphicsPath CDrawingImport::GetPath(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPathCount() ? m_paths.GetPath(nIndex) : CGraphicsPath();
}

const CShape* CDrawingImport::GetShape(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetShapeCount() ? m_shapes[static_cast<std::size_t>(nIndex)].get() : nullptr;
}

const COutline* CDrawingImport::GetOutline(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetOutlineCount() ? m_outlines[static_cast<std::size_t>(nIndex)].get() : nullptr;
}

void CDrawingImport::AppendFigure(CGraphicsPath figure, bool bClosed, float fFlatness)
{
    // Checked before flattening: a figure of one point or none makes no line.
    if (figure.GetPointCount() < 2)
        return;
    figure.Flatten(nullptr, fFlatness);
    auto pCurve = std::make_unique<CCurve>();
    // A closed figure is marked closed, so the grows test of ChainCurves keeps it a shape of its
    // own.
    pCurve->SetKind(bClosed ? CurveKindPolygon : CurveKindPolyline);
    pCurve->SetClosed(bClosed);
    for (const QPointF& pt : figure.GetPathPoints()) {
        CurvePoint point;
        point.fX = static_cast<float>(pt.x());
        point.fY = static_cast<float>(pt.y());
        pCurve->AddPoint(point);
    }
    m_curves.push_back(std::move(pCurve));
}

CResult<void> CDrawingImport::ChainCurves(const CWorkControl& control)
{
    // Gives the keys of a curve's two ends; it returns false for a curve without points or with a
    // NaN end.
    const auto ends = [this](int i, CurveEndKey& first, CurveEndKey& last) {
        CurvePoint ptFirst;
        CurvePoint ptLast;
        const CCurve& curve = *m_curves[static_cast<std::size_t>(i)];
        return curve.FirstPoint(ptFirst) && curve.LastPoint(ptLast) && MakeCurveEndKey(ptFirst, first)
               && MakeCurveEndKey(ptLast, last);
    };
    // A closed curve (a polygon of a poly-polygon) is a shape of its own.
    const auto grows = [this](int i) { return !m_curves[static_cast<std::size_t>(i)]->IsClosed(); };
    const auto reverse = [this](int i) { m_curves[static_cast<std::size_t>(i)]->Reverse(); };
    // Joins the curves of one chain, in the order given, into one shape. A chain that adds nothing
    // is dropped instead of becoming an empty shape.
    const auto chain = [this](const std::deque<int>& items) {
        auto pShape = std::make_unique<CShape>();
        for (const int i : items)
            pShape->AddCurve(*m_curves[static_cast<std::size_t>(i)]);
        if (pShape->IsEmpty())
            return;
        pShape->AssignDefaultName();
        AddShape(std::move(pShape));
    };
    // A false return from the chaining is taken as cancellation; shapes chained before it stay in
    // m_shapes.
    if (!ChainByEndPoints<CurveEndKey, CurveEndKeyHash>(GetCurveCount(), ends, grows, reverse, chain, control))
        return CFailure::Cancelled();
    return {};
}

CResult<void> CDrawingImport::ConvertShapesToOutlines(const CWorkControl& control)
{
    const QString strConverting = QStringLiteral("Converting to areas...");
    const qint64 nShapes = GetShapeCount();
    // Progress counts shapes, with one report before the loop and one after each conversion.
    control.Report(strConverting, 0, nShapes);
    // One checker serves all three passes below.
    CCancelCheck cancel(control);
    m_outlines.clear();
    m_outlines.reserve(m_shapes.size());
    for (const auto& pShape : m_shapes) {
        if (cancel.Step())
            return CFailure::Cancelled();
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddPath(pShape->GetPath(), false);
        m_outlines.push_back(std::move(pOutline));
        control.Report(strConverting, GetOutlineCount(), nShapes);
    }

    control.Report(QStringLiteral("Sorting..."), 0, 1);
    // The box of each outline is measured once, not at every comparison, and
    // unclamped, so huge outlines still sort by their true size.
    struct Sized {
        double dArea;
        std::size_t nIndex;
    };
    std::vector<Sized> order;
    order.reserve(m_outlines.size());
    for (std::size_t i = 0; i < m_outlines.size(); ++i) {
        if (cancel.Step())
            return CFailure::Cancelled();
        // The area comes from the box widened outward to whole units: left 0.5 and right 3.2 give
        // a width of ceil(3.2) - floor(0.5) = 4.
        const QRectF box = m_outlines[i]->GetPath().GetBounds(nullptr, 1.0f);
        const double dWidth = std::ceil(box.right()) - std::floor(box.left());
        const double dHeight = std::ceil(box.bottom()) - std::floor(box.top());
        order.push_back({ dWidth * dHeight, i });
    }
    // Largest first; the sort is stable, so outlines of equal area keep the order of their shapes.
    std::stable_sort(order.begin(), order.end(), [](const Sized& a, const Sized& b) { return a.dArea > b.dArea; });
    // The sort itself cannot stop, so the flag is looked at once it ends.
    if (control.IsCancelled())
        return CFailure::Cancelled();
    std::vector<std::unique_ptr<COutline>> sorted;
    sorted.reserve(order.size());
    // Each outline is moved once, to its place in size order, leaving m_outlines holding nulls
    // until the assignment below.
    for (const Sized& item : order)
        sorted.push_back(std::move(m_outlines[item.nIndex]));
    m_outlines = std::move(sorted);

    const QString strRenaming = QStringLiteral("Renaming...");
    const qint64 nOutlines = GetOutlineCount();
    control.Report(strRenaming, 0, nOutlines);
    qint64 nNamed = 0;
    for (const auto& pOutline : m_outlines) {
        if (cancel.Step())
            return CFailure::Cancelled();
        // Names are given after sorting, in largest-first order.
        pOutline->AssignDefaultName();
        control.Report(strRenaming, ++nNamed, nOutlines);
    }
    // The checks above look at the flag only now and then.
    if (control.IsCancelled())
        return CFailure::Cancelled();
    return {};
}
