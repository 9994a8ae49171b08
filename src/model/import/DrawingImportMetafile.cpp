// The metafile reader of the drawing import.
#include "model/import/DrawingImport.h"

#include "platform/MetafileReader.h"
#include "support/WorkControl.h"

namespace {

using Record = CMetafileReader::Record;

// Narrows both coordinates to float, the precision a curve point keeps.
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
    explicit CMetafileCurves(CDrawingImport& import)
        : m_import(import)
    {
    }

    // Takes the records one at a time in file order: path records build m_figure between begin and
    // end path, and the pen position carries over from one record to the next.
    void Read(const Record& record);

private:
    // Copies points nFirst through nFirst + nCount - 1 into a new curve of the given kind and
    // hands it to the import.
    void AddCurve(int nKind, const QList<QPoint>& points, qsizetype nFirst, qsizetype nCount, bool bClosed);
    // Bézier figures are flattened to lines finer than this, in logical units.
    static constexpr float kFlatness = 0.25f;
    void FinishFigure(bool bClosed);
    // Prepends the pen position, because the line and Bézier records list only the points after
    // it, so their segments start where the pen stands.
    QList<QPointF> FromCurrent(const QList<QPoint>& points) const;

    CDrawingImport& m_import;
    // True between a begin-path record and its end or abort; outside it, line and Bézier records
    // only move the pen.
    bool m_bInPath = false;
    // The figure being built; it is reset when handed over, when a path begins and when a path is
    // aborted.
    CGraphicsPath m_figure;
    // Set by move-to, by the last point of line and Bézier records, and by close-figure to the
    // figure's first point.
    QPointF m_ptCurrent;
};

void CMetafileCurves::AddCurve(int nKind, const QList<QPoint>& points, qsizetype nFirst, qsizetype nCount, bool bClosed)
{
    auto pCurve = std::make_unique<CCurve>();
    pCurve->SetKind(nKind);
    pCurve->SetClosed(bClosed);
    for (qsizetype i = nFirst; i < nFirst + nCount; ++i)
        pCurve->AddPoint(ToCurvePoint(points[i]));
    m_import.AppendCurve(std::move(pCurve));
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
    // There is no check for an empty figure here; the reset lets the next figure start with no
    // points.
    m_import.AppendFigure(m_figure, bClosed, kFlatness);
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
        // Poly-polygon records give closed polygons and the poly-polyline record gives open
        // polylines; both slice one point list by the counts.
        const bool bPolygons = record.nType != CMetafileReader::EmrPolyPolyline;
        qsizetype nFirst = 0;
        // Each count takes the next run of points: counts 3 and 4 make curves of points 0 to 2 and
        // 3 to 6.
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
        // Ending a path hands over the figure left open since the last move-to or close, unclosed.
        if (m_bInPath)
            FinishFigure(false);
        m_bInPath = false;
        break;
    case CMetafileReader::EmrAbortPath:
        m_figure.Reset();
        m_bInPath = false;
        break;
    case CMetafileReader::EmrMoveToEx:
        // A move-to inside a path ends the current figure, unclosed, before the pen moves.
        if (m_bInPath)
            FinishFigure(false);
        m_ptCurrent = points.first();
        break;
    case CMetafileReader::EmrCloseFigure:
        // A figure already handed over is empty, so a second close in a row hands nothing over.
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
        // The pen moves even outside a path, so a path that begins without a move-to starts from
        // the last point drawn.
        if (!points.isEmpty())
            m_ptCurrent = points.last();
        break;
    case CMetafileReader::EmrPolyBezierTo16:
    case CMetafileReader::EmrPolyBezierTo:
        // As with lines, the pen position is the first point handed to the Béziers.
        if (m_bInPath)
            m_figure.AddBeziers(FromCurrent(points));
        if (!points.isEmpty())
            m_ptCurrent = points.last();
        break;
    default:
        break;
    }
}

} // namespace

// Clears earlier results first; a file the reader rejects fails as a bad format before any curve
// is added.
CResult<void> CDrawingImport::ReadMetafile(QByteArrayView bytes, const CWorkControl& control)
{
    Clear();
    CMetafileReader reader;
    // fromRawData wraps the view's bytes without copying them.
    if (!reader.Read(QByteArray::fromRawData(bytes.data(), bytes.size())))
        return CFailure(FailureKind::BadFormat);
    CMetafileCurves curves(*this);
    CCancelCheck cancel(control);
    // The cancel check runs once per record, before it is read; cancelling returns without
    // removing the curves already appended.
    for (const Record& record : reader.GetRecords()) {
        if (cancel.Step())
            return CFailure::Cancelled();
        curves.Read(record);
    }
    return {};
}
