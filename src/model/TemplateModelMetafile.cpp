// Metafile import, and the figures, chaining and conversion that the drawing imports share.
#include "model/TemplateModel.h"

#include "model/EndPointChains.h"
#include "platform/MetafileReader.h"
#include "model/StepPump.h"
#include "support/Prompter.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Record = CMetafileReader::Record;

CurvePoint ToCurvePoint(const QPointF& pt)
{
    CurvePoint point;
    point.fX = static_cast<float>(pt.x());
    point.fY = static_cast<float>(pt.y());
    return point;
}

// Turns the records into curves: the five record kinds the program has
// always read (ellipse, rectangle, 16-bit polygon, polyline and
// poly-polygon), the polygon, polyline, poly-polygon and poly-polyline
// records with 32-bit points, and the figures of paths. Today's programs
// write almost everything with the last two; the other records (Béziers
// outside paths, arcs, text, the 16-bit poly-polyline) are left out.
class CMetafileCurves {
public:
    explicit CMetafileCurves(CTemplateModel& model)
        : m_model(model)
    {
    }

    void Read(const Record& record);

private:
    void AddCurve(int nKind, const QList<QPoint>& points, qsizetype nFirst, qsizetype nCount, bool bClosed);
    // Bézier figures are flattened to lines finer than this, in logical units.
    static constexpr float kFlatness = 0.25f;
    void FinishFigure(bool bClosed);
    QList<QPointF> FromCurrent(const QList<QPoint>& points) const;

    CTemplateModel& m_model;
    bool m_bInPath = false;
    CGraphicsPath m_figure;
    QPointF m_ptCurrent;
};

void CMetafileCurves::AddCurve(int nKind, const QList<QPoint>& points, qsizetype nFirst, qsizetype nCount, bool bClosed)
{
    auto pCurve = std::make_unique<CCurve>();
    pCurve->SetKind(nKind);
    pCurve->SetClosed(bClosed);
    for (qsizetype i = nFirst; i < nFirst + nCount; ++i)
        pCurve->AddPoint(ToCurvePoint(points[i]));
    m_model.AppendCurve(std::move(pCurve));
}

QList<QPointF> CMetafileCurves::FromCurrent(const QList<QPoint>& points) const
{
    QList<QPointF> from { m_ptCurrent };
    for (const QPoint& pt : points)
        from.append(pt);
    return from;
}

void CMetafileCurves::FinishFigure(bool bClosed)
{
    m_model.AppendFigure(m_figure, bClosed, kFlatness);
    m_figure.Reset();
}

void CMetafileCurves::Read(const Record& record)
{
    const QList<QPoint>& points = record.points;
    switch (record.nType) {
    case CMetafileReader::EmrEllipse:
        AddCurve(CurveKindEllipse, points, 0, 2, false);
        break;
    case CMetafileReader::EmrRectangle:
        AddCurve(CurveKindRectangle, points, 0, 2, false);
        break;
    case CMetafileReader::EmrPolygon16:
    case CMetafileReader::EmrPolygon:
        AddCurve(CurveKindPolygon, points, 0, points.size(), false);
        break;
    case CMetafileReader::EmrPolyline16:
    case CMetafileReader::EmrPolyline:
        AddCurve(CurveKindPolyline, points, 0, points.size(), false);
        break;
    case CMetafileReader::EmrPolyPolygon16:
    case CMetafileReader::EmrPolyPolygon:
    case CMetafileReader::EmrPolyPolyline: {
        const bool bPolygons = record.nType != CMetafileReader::EmrPolyPolyline;
        qsizetype nFirst = 0;
        for (const quint32 nCount : record.counts) {
            AddCurve(bPolygons ? CurveKindPolygon : CurveKindPolyline, points, nFirst, nCount, bPolygons);
            nFirst += nCount;
        }
        break;
    }
    case CMetafileReader::EmrBeginPath:
        m_figure.Reset();
        m_bInPath = true;
        break;
    case CMetafileReader::EmrEndPath:
        if (m_bInPath)
            FinishFigure(false);
        m_bInPath = false;
        break;
    case CMetafileReader::EmrAbortPath:
        m_figure.Reset();
        m_bInPath = false;
        break;
    case CMetafileReader::EmrMoveToEx:
        if (m_bInPath)
            FinishFigure(false);
        m_ptCurrent = points.first();
        break;
    case CMetafileReader::EmrCloseFigure:
        if (m_bInPath && m_figure.GetPointCount() > 0) {
            // The pen goes back to where the figure began.
            m_ptCurrent = m_figure.GetPathPoints().first();
            FinishFigure(true);
        }
        break;
    case CMetafileReader::EmrLineTo:
    case CMetafileReader::EmrPolylineTo16:
    case CMetafileReader::EmrPolylineTo:
        if (m_bInPath && !points.isEmpty())
            m_figure.AddLines(FromCurrent(points));
        if (!points.isEmpty())
            m_ptCurrent = points.last();
        break;
    case CMetafileReader::EmrPolyBezierTo16:
    case CMetafileReader::EmrPolyBezierTo:
        if (m_bInPath)
            m_figure.AddBeziers(FromCurrent(points));
        if (!points.isEmpty())
            m_ptCurrent = points.last();
        break;
    default:
        break;
    }
}

// Curve end points meet when x, y, code and value are exactly equal; the
// key holds their bits, with a negative zero counted as zero.
struct CurveEndKey {
    quint32 nX = 0;
    quint32 nY = 0;
    qint32 nCode = 0;
    quint64 nValue = 0;

    bool operator==(const CurveEndKey& other) const = default;
};

struct CurveEndKeyHash {
    std::size_t operator()(const CurveEndKey& key) const { return qHashMulti(0, key.nX, key.nY, key.nCode, key.nValue); }
};

// False for a point that equals nothing, not even itself (a NaN coordinate).
bool MakeCurveEndKey(const CurvePoint& pt, CurveEndKey& key)
{
    if (std::isnan(pt.fX) || std::isnan(pt.fY) || std::isnan(pt.dValue))
        return false;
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

const CCurve* CTemplateModel::GetCurve(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCurveCount() ? m_curves[nIndex].get() : nullptr;
}

const CShape* CTemplateModel::GetShape(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetShapeCount() ? m_shapes[nIndex].get() : nullptr;
}

bool CTemplateModel::ImportMetafile(const QString& strPath)
{
    const std::optional<QByteArray> bytes = ResetAndReadDrawing(strPath);
    if (!bytes)
        return false;
    CMetafileReader reader;
    DeleteCurves();
    if (!reader.Read(*bytes)) {
        m_loadResult = LoadResult::notDrawing;
        return false;
    }
    CMetafileCurves curves(*this);
    for (const Record& record : reader.GetRecords())
        curves.Read(record);
    return ImportCurves();
}

bool CTemplateModel::ImportCurves()
{
    ChainCurves();
    if (!HasShapesToImport())
        return false;
    ConvertShapesToOutlines();
    return BuildMask() || m_loadResult == LoadResult::cancelled;
}

void CTemplateModel::AppendFigure(CGraphicsPath figure, bool bClosed, float fFlatness)
{
    if (figure.GetPointCount() < 2)
        return;
    figure.Flatten(nullptr, fFlatness);
    auto pCurve = std::make_unique<CCurve>();
    pCurve->SetKind(bClosed ? CurveKindPolygon : CurveKindPolyline);
    pCurve->SetClosed(bClosed);
    for (const QPointF& pt : figure.GetPathPoints())
        pCurve->AddPoint(ToCurvePoint(pt));
    m_curves.push_back(std::move(pCurve));
}

bool CTemplateModel::HasShapesToImport()
{
    if (!m_shapes.empty())
        return true;
    m_loadResult = LoadResult::noShapes;
    AppPrompter().ShowMessage(QStringLiteral("The drawing holds no lines to import."), QString(), MessageButtons::Ok);
    return false;
}

void CTemplateModel::DeleteCurves()
{
    m_curves.clear();
}

void CTemplateModel::ChainCurves()
{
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
    const auto chain = [this](const std::deque<int>& items) {
        auto pShape = std::make_unique<CShape>();
        for (const int i : items)
            pShape->AddCurve(*m_curves[static_cast<std::size_t>(i)]);
        if (pShape->IsEmpty())
            return;
        pShape->AssignDefaultName();
        AddShape(std::move(pShape));
    };
    ChainByEndPoints<CurveEndKey, CurveEndKeyHash>(GetCurveCount(), ends, grows, reverse, chain);
}

void CTemplateModel::ConvertShapesToOutlines()
{
    const QString strConverting = QStringLiteral("Converting to areas...");
    const std::unique_ptr<IProgress> pProgress = AppPrompter().BeginProgress(strConverting);
    UpdateProgress(pProgress.get(), strConverting, 0, GetShapeCount(), 1, 0);
    CStepPump pump;
    m_outlines.clear();
    m_outlineLayer.Invalidate();
    m_outlines.reserve(m_shapes.size());
    for (const auto& pShape : m_shapes) {
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddPath(pShape->GetPath(), false);
        m_outlines.push_back(std::move(pOutline));
        StepProgress(pProgress.get());
        pump.Step();
    }

    UpdateProgress(pProgress.get(), QStringLiteral("Sorting..."), 0, 1, 1, 0);
    // The sort keeps the window answering, and a paint may then walk the
    // outlines: they stay in the model's list while only their order is
    // sorted, and move into that order at once afterwards. The box of each
    // outline is measured once, not at every comparison, and unclamped, so
    // huge outlines still sort by their true size.
    struct Sized {
        double dArea;
        std::size_t nIndex;
    };
    std::vector<Sized> order;
    order.reserve(m_outlines.size());
    for (std::size_t i = 0; i < m_outlines.size(); ++i) {
        const QRectF box = m_outlines[i]->GetPath().GetBounds(nullptr, 1.0f);
        const double dWidth = std::ceil(box.right()) - std::floor(box.left());
        const double dHeight = std::ceil(box.bottom()) - std::floor(box.top());
        order.push_back({ dWidth * dHeight, i });
    }
    CStepPump sortPump;
    std::stable_sort(order.begin(), order.end(), [&sortPump](const Sized& a, const Sized& b) {
        sortPump.Step();
        return a.dArea > b.dArea;
    });
    std::vector<std::unique_ptr<COutline>> sorted;
    sorted.reserve(order.size());
    for (const Sized& item : order)
        sorted.push_back(std::move(m_outlines[item.nIndex]));
    m_outlines = std::move(sorted);
    // A paint while the events were served may have kept strokes of a part of them.
    m_outlineLayer.Invalidate();

    UpdateProgress(pProgress.get(), QStringLiteral("Renaming..."), 0, GetOutlineCount(), 1, 0);
    for (const auto& pOutline : m_outlines) {
        pOutline->AssignDefaultName();
        StepProgress(pProgress.get());
        pump.Step();
    }
}
