#include "model/import/DxfReader.h"

#include "model/import/DxfTokenizer.h"
#include "support/WorkControl.h"

#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Paths are stored at 10 times the drawing's size and flattened at 10 times
// that again, so their straight segments are in hundredths of a drawing unit.
constexpr double kPathScale = 10.0;
constexpr double kFlatness = 0.01;
// Curves are flattened no finer than this part of the drawing's extent: a
// 65,536-pixel template still gets a sixty-fourth of a pixel, and a drawing
// of huge numbers costs no more points than a small one. Up to about 420
// drawing units across, kFlatness is the larger and applies.
constexpr double kFlatnessPerExtent = 1.0 / (1 << 22);
// A bulge this small bends its segment by less than a billionth of its
// length; drawn as an arc, its huge radius would leave only rounding noise.
constexpr double kStraightBulge = 1e-9;
constexpr double kPi = 3.14159265358979323846;

QPointF ToPoint(const CurvePoint& pt)
{
    return QPointF(pt.fX, pt.fY);
}

double AngleOf(const QPointF& pt, const QPointF& ptCentre)
{
    return std::atan2(pt.y() - ptCentre.y(), pt.x() - ptCentre.x()) * 180.0 / kPi;
}

// The arc of a light-weight polyline segment from A to B with bulge b: a
// fourth of its included angle is atan(b); it turns counter-clockwise (y up)
// for b > 0. False when the arc's circle is beyond the numbers a drawing holds.
bool AddBulgeArc(CGraphicsPath& path, const QPointF& ptA, const QPointF& ptB, double dBulge)
{
    if (std::abs(dBulge) < kStraightBulge) {
        path.AddLine(ptA, ptB);
        return true;
    }
    const QPointF chord = ptB - ptA;
    const double dHalfChord = std::hypot(chord.x(), chord.y()) / 2;
    const double dHalfAngle = 2 * std::atan(std::abs(dBulge));
    const double dRadius = dHalfChord / std::sin(dHalfAngle);
    // Signed: beyond a half circle the centre moves to the bulge's side.
    const double dCentreDistance = dHalfChord / std::tan(dHalfAngle);
    if (!(dHalfChord > 0))
        return true;
    if (!(dRadius <= CDxfReader::kMaxNumber))
        return false;
    const QPointF ptMid = (ptA + ptB) / 2;
    const QPointF left(-chord.y() / (2 * dHalfChord), chord.x() / (2 * dHalfChord));
    const QPointF ptCentre = ptMid + (dBulge > 0 ? 1.0 : -1.0) * dCentreDistance * left;
    const QRectF box(ptCentre.x() - dRadius, ptCentre.y() - dRadius, 2 * dRadius, 2 * dRadius);
    const QPointF& ptFrom = dBulge > 0 ? ptA : ptB;
    const QPointF& ptTo = dBulge > 0 ? ptB : ptA;
    const double dStart = AngleOf(ptFrom, ptCentre);
    double dSweep = std::fmod(AngleOf(ptTo, ptCentre) - dStart, 360.0);
    if (dSweep < 0)
        dSweep += 360.0;
    CGraphicsPath arc;
    arc.AddArc(box, static_cast<float>(dStart), static_cast<float>(dSweep));
    if (dBulge < 0)
        arc.Reverse();
    path.AddPath(arc, true);
    return true;
}

// Layer and block names compare in lower case, non-ASCII letters included.
void ToLower(std::string_view name, std::string& lower)
{
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        lower.assign(name);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + ('a' - 'A'));
        }
    } else {
        const QByteArray bytes = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower().toUtf8();
        lower.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
}

bool HasBeziers(std::span<const quint8> types)
{
    return std::any_of(types.begin(), types.end(), [](quint8 nType) {
        return (nType & CGraphicsPath::PathPointTypePathTypeMask) == CGraphicsPath::PathPointTypeBezier;
    });
}

} // namespace

CResult<CPathList> CDxfReader::Read(QByteArrayView bytes, const CWorkControl& control)
{
    CCancelCheck cancel(control);
    m_pCancel = &cancel;
    CDxfTokenizer lines(bytes);
    std::string_view code;
    std::string_view value;
    bool bMore = lines.NextPair(code, value);
    while (bMore) {
        if (CDxfTokenizer::IsKeyword(value, "entities"))
            m_section = Section::Entities;
        else if (m_section == Section::Entities && CDxfTokenizer::IsKeyword(value, "endsec"))
            m_section = Section::AfterEntities;
        if (code != "0") {
            bMore = lines.NextPair(code, value);
            continue;
        }
        // An old-style polyline goes on through its vertices up to the next other record.
        if (m_nTag == TagPolyline && CDxfTokenizer::IsKeyword(value, "vertex")) {
            FinishVertex();
            m_bInVertex = true;
            m_vertex = CurvePoint();
            m_bVertexBulge = false;
            m_nVertexFlags = 0;
            do {
                HandlePair(code, value);
                bMore = lines.NextPair(code, value);
            } while (bMore && code != "0");
            continue;
        }
        Finish();
        if (m_blocks.IsStopped() || cancel.Step()) {
            m_pCancel = nullptr;
            return CFailure::Cancelled();
        }
        if (m_section == Section::AfterEntities)
            break;
        // A block definition ends with its ENDBLK, or at the latest with its section.
        if (m_section != Section::BeforeEntities || CDxfTokenizer::IsKeyword(value, "endblk")
            || CDxfTokenizer::IsKeyword(value, "endsec"))
            m_blocks.EndBlock();
        if (!Start(value)) {
            bMore = lines.NextPair(code, value);
            continue;
        }
        m_controlPoints.clear();
        m_pCurrentLayer = nullptr;
        m_bVisible = true;
        m_bRefused = false;
        // The entity being read when the text ends is never finished.
        do {
            HandlePair(code, value);
            bMore = lines.NextPair(code, value);
        } while (bMore && code != "0");
    }
    const bool bFlattened = FlattenPaths(cancel);
    m_pCancel = nullptr;
    if (!bFlattened)
        return CFailure::Cancelled();
    return std::move(m_paths);
}

bool CDxfReader::Start(std::string_view value)
{
    m_items.clear();
    m_bClosed = false;
    m_bInVertex = false;
    m_nTag = TagNone;
    // Lines, arcs and the entities that came later are read in the entities
    // and in block definitions; circles, light-weight polylines and splines
    // wherever they stand, as the drawings made for this program had them.
    const bool bDrawing = m_section != Section::BeforeEntities || m_blocks.IsInBlock();
    if (bDrawing && CDxfTokenizer::IsKeyword(value, "line")) {
        m_nTag = TagLine;
        m_items.resize(2);
    } else if (bDrawing && CDxfTokenizer::IsKeyword(value, "arc")) {
        m_nTag = TagArc;
        m_items.resize(3);
    } else if (CDxfTokenizer::IsKeyword(value, "layer")) {
        m_nTag = TagLayer;
    } else if (CDxfTokenizer::IsKeyword(value, "circle")) {
        m_nTag = TagCircle;
        m_items.resize(2);
    } else if (CDxfTokenizer::IsKeyword(value, "lwpolyline")) {
        m_nTag = TagLwPolyline;
    } else if (CDxfTokenizer::IsKeyword(value, "spline")) {
        m_nTag = TagSpline;
    } else if (bDrawing && CDxfTokenizer::IsKeyword(value, "polyline")) {
        m_nTag = TagPolyline;
    } else if (bDrawing && CDxfTokenizer::IsKeyword(value, "ellipse")) {
        m_nTag = TagEllipse;
        m_items.resize(2);
        m_dRatio = 1;
        m_dStartParameter = 0;
        m_dEndParameter = 2 * kPi;
        m_bMirrored = false;
    } else if (bDrawing && CDxfTokenizer::IsKeyword(value, "insert")) {
        m_nTag = TagInsert;
        m_insert = CDxfBlocks::Insert();
    } else if (m_section == Section::BeforeEntities && CDxfTokenizer::IsKeyword(value, "block")) {
        // Its name and base point are kept where an insert keeps its block's name and point.
        m_nTag = TagBlock;
        m_insert = CDxfBlocks::Insert();
    } else {
        return false;
    }
    return true;
}

void CDxfReader::Hide()
{
    m_bVisible = false;
    m_nTag = TagNone;
    m_items.clear();
}

bool& CDxfReader::Layer(std::string_view name)
{
    if (m_pLastLayer != nullptr && name == m_lastLayerName)
        return *m_pLastLayer;
    ToLower(name, m_lowerName);
    m_pLastLayer = &m_layers.try_emplace(m_lowerName, true).first->second;
    m_lastLayerName.assign(name);
    return *m_pLastLayer;
}

double CDxfReader::Number(std::string_view value)
{
    const double dValue = CDxfTokenizer::ToDouble(value);
    if (!(std::abs(dValue) <= kMaxNumber))
        m_bRefused = true;
    return dValue;
}

float CDxfReader::Coordinate(std::string_view value)
{
    return static_cast<float>(Number(value));
}

CurvePoint* CDxfReader::Append(std::vector<CurvePoint>& points)
{
    if (points.size() >= kMaxEntityItems) {
        m_bRefused = true;
        return nullptr;
    }
    return &points.emplace_back();
}

void CDxfReader::HandlePair(std::string_view code, std::string_view value)
{
    if (m_nTag == TagBlock) {
        // A block is no entity: neither layers nor group 60 hide it.
        HandleInsertPair(CDxfTokenizer::ToInt(code), value);
        return;
    }
    // A vertex is drawn or hidden with its polyline.
    if (m_bInVertex) {
        if (!m_bRefused)
            HandleVertexPair(CDxfTokenizer::ToInt(code), value);
        return;
    }
    if (code == "60") {
        if (value != "0")
            Hide();
        else
            m_bVisible = true;
        return;
    }
    if (code == "8") {
        // In a block, layer 0 stands for the layer of the insert that places it, which is drawn.
        if (m_blocks.IsInBlock() && value == "0") {
            m_bVisible = true;
            return;
        }
        if (!Layer(value))
            Hide();
        else
            m_bVisible = true;
        return;
    }
    if (!m_bVisible || m_bRefused)
        return;
    const int nCode = CDxfTokenizer::ToInt(code);
    // A y group with no point before it has nothing to go to.
    const auto setY = [&](std::vector<CurvePoint>& points) {
        if (!points.empty())
            points.back().fY = Coordinate(value);
    };
    const auto appendX = [&](std::vector<CurvePoint>& points) {
        if (CurvePoint* pPoint = Append(points))
            pPoint->fX = Coordinate(value);
    };
    switch (m_nTag) {
    case TagArc:
    case TagCircle:
        if (nCode == 10)
            m_items[0].fX = Coordinate(value);
        else if (nCode == 20)
            m_items[0].fY = Coordinate(value);
        else if (nCode == 40)
            m_items[1].fX = m_items[1].fY = Coordinate(value);
        else if (nCode == 50 && m_nTag == TagArc)
            m_items[2].fX = Coordinate(value);
        else if (nCode == 51 && m_nTag == TagArc)
            m_items[2].fY = Coordinate(value);
        break;
    case TagLwPolyline:
        if (nCode == 10) {
            appendX(m_items);
        } else if (nCode == 20) {
            setY(m_items);
        } else if (nCode == 42) {
            if (CurvePoint* pPoint = Append(m_items)) {
                pPoint->nCode = 42;
                pPoint->dValue = Number(value);
            }
        } else if (nCode == 70) {
            m_bClosed = CDxfTokenizer::ToInt(value) == 1;
        }
        break;
    case TagLine:
        if (nCode == 10)
            m_items[0].fX = Coordinate(value);
        else if (nCode == 20)
            m_items[0].fY = Coordinate(value);
        else if (nCode == 11)
            m_items[1].fX = Coordinate(value);
        else if (nCode == 21)
            m_items[1].fY = Coordinate(value);
        break;
    case TagLayer:
        if (nCode == 2) {
            m_pCurrentLayer = &Layer(value);
            *m_pCurrentLayer = true;
        } else if (nCode == 62) {
            if (m_pCurrentLayer == nullptr)
                m_pCurrentLayer = &Layer(std::string_view());
            // A negative colour means the layer is off.
            *m_pCurrentLayer = CDxfTokenizer::ToInt(value) >= 0;
        }
        break;
    case TagSpline:
        if (nCode == 11)
            appendX(m_items);
        else if (nCode == 21)
            setY(m_items);
        else if (nCode == 10)
            appendX(m_controlPoints);
        else if (nCode == 20)
            setY(m_controlPoints);
        break;
    case TagPolyline:
        // The header's point is a placeholder; the vertices follow.
        if (nCode == 70) {
            const int nFlags = CDxfTokenizer::ToInt(value);
            // Polygon and polyface meshes are surfaces, not outlines.
            if ((nFlags & (16 | 64)) != 0)
                Hide();
            else
                m_bClosed = (nFlags & 1) != 0;
        }
        break;
    case TagEllipse:
        if (nCode == 10)
            m_items[0].fX = Coordinate(value);
        else if (nCode == 20)
            m_items[0].fY = Coordinate(value);
        else if (nCode == 11)
            m_items[1].fX = Coordinate(value);
        else if (nCode == 21)
            m_items[1].fY = Coordinate(value);
        else if (nCode == 40)
            m_dRatio = Number(value);
        else if (nCode == 41)
            m_dStartParameter = Number(value);
        else if (nCode == 42)
            m_dEndParameter = Number(value);
        else if (nCode == 230)
            m_bMirrored = Number(value) < 0;
        break;
    case TagInsert:
        HandleInsertPair(nCode, value);
        break;
    case TagBlock:
    case TagNone:
        break;
    }
}

void CDxfReader::HandleVertexPair(int nCode, std::string_view value)
{
    if (nCode == 10) {
        m_vertex.fX = Coordinate(value);
    } else if (nCode == 20) {
        m_vertex.fY = Coordinate(value);
    } else if (nCode == 42) {
        m_bVertexBulge = true;
        m_dVertexBulge = Number(value);
    } else if (nCode == 70) {
        m_nVertexFlags = CDxfTokenizer::ToInt(value);
    }
}

void CDxfReader::HandleInsertPair(int nCode, std::string_view value)
{
    switch (nCode) {
    case 2:
        ToLower(value, m_insert.block);
        break;
    case 10:
        m_insert.point.setX(Number(value));
        break;
    case 20:
        m_insert.point.setY(Number(value));
        break;
    case 41:
        m_insert.dScaleX = Number(value);
        break;
    case 42:
        m_insert.dScaleY = Number(value);
        break;
    case 50:
        m_insert.dRotation = Number(value);
        break;
    case 70:
        m_insert.nColumns = std::max(1, CDxfTokenizer::ToInt(value));
        break;
    case 71:
        m_insert.nRows = std::max(1, CDxfTokenizer::ToInt(value));
        break;
    case 44:
        m_insert.dColumnSpacing = Number(value);
        break;
    case 45:
        m_insert.dRowSpacing = Number(value);
        break;
    default:
        break;
    }
}

void CDxfReader::FinishVertex()
{
    if (!m_bInVertex)
        return;
    m_bInVertex = false;
    // Spline frame control points only steer the fitted vertices drawn between them.
    if (m_bRefused || (m_nVertexFlags & 16) != 0)
        return;
    if (CurvePoint* pPoint = Append(m_items)) {
        pPoint->fX = m_vertex.fX;
        pPoint->fY = m_vertex.fY;
    }
    if (!m_bVertexBulge)
        return;
    if (CurvePoint* pPoint = Append(m_items)) {
        pPoint->nCode = 42;
        pPoint->dValue = m_dVertexBulge;
    }
}

void CDxfReader::Finish()
{
    if (m_nTag == TagPolyline)
        FinishVertex();
    if (m_nTag == TagBlock) {
        // Its entities go to it even when its base point is no number a
        // drawing holds; inserts only find it when it is.
        m_blocks.BeginBlock(m_insert.block, m_insert.point, !m_bRefused);
        return;
    }
    if (m_nTag == TagInsert) {
        if (m_bRefused)
            return;
        if (!m_blocks.IsInBlock()) {
            m_blocks.PlaceInsert(m_insert, kPathScale, m_paths, *m_pCancel);
            m_placed.resize(static_cast<std::size_t>(m_paths.GetCount()), true);
            return;
        }
        m_blocks.AddInsert(std::move(m_insert));
        return;
    }
    if (m_nTag == TagSpline && m_items.empty())
        m_items.swap(m_controlPoints);
    if (m_items.empty() || m_bRefused)
        return;
    CGraphicsPath& path = m_path;
    path.Reset();
    switch (m_nTag) {
    case TagArc: {
        const CurvePoint centre = m_items[0];
        const float fRadius = m_items[1].fX;
        const float fStart = m_items[2].fX;
        const float fEnd = m_items[2].fY;
        const float fSweep = fEnd >= fStart ? fEnd - fStart : fEnd - fStart + 360;
        path.AddArc(QRectF(centre.fX - fRadius, centre.fY - fRadius, 2 * fRadius, 2 * fRadius), fStart, fSweep);
        break;
    }
    case TagCircle: {
        const CurvePoint centre = m_items[0];
        const float fRadius = m_items[1].fX;
        path.AddEllipse(QRectF(QPointF(centre.fX - fRadius, centre.fY - fRadius),
                               QPointF(centre.fX + fRadius, centre.fY + fRadius)));
        break;
    }
    case TagLine:
        path.AddLine(ToPoint(m_items[0]), ToPoint(m_items[1]));
        break;
    case TagLwPolyline:
    case TagPolyline:
        if (!AddPolyline(path))
            return;
        break;
    case TagEllipse:
        AddEllipse(path);
        break;
    case TagSpline: {
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(m_items.size()));
        for (const CurvePoint& pt : m_items)
            points.append(ToPoint(pt));
        path.AddCurve(points, 0);
        break;
    }
    case TagLayer:
    case TagInsert:
    case TagBlock:
    case TagNone:
        return;
    }
    if (m_blocks.IsInBlock()) {
        m_blocks.AddPath(path);
        return;
    }
    path.Transform(QTransform::fromScale(kPathScale, kPathScale));
    m_paths.Append(path);
    m_placed.push_back(false);
}

bool CDxfReader::AddPolyline(CGraphicsPath& path)
{
    if (m_bClosed)
        m_items.push_back(m_items.front());
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        const CurvePoint& before = m_items[i - 1];
        const CurvePoint& item = m_items[i];
        if (before.nCode == 0 && item.nCode == 0) {
            path.AddLine(ToPoint(before), ToPoint(item));
        } else if (before.nCode == 42 && item.nCode == 0 && i >= 2) {
            if (!AddBulgeArc(path, ToPoint(m_items[i - 2]), ToPoint(item), before.dValue))
                return false;
        }
    }
    return true;
}

// The ellipse is the unit circle's arc through the matrix whose columns are
// the axes: parameter t lands on centre + major cos t + minor sin t.
void CDxfReader::AddEllipse(CGraphicsPath& path) const
{
    const QPointF centre = ToPoint(m_items[0]);
    const QPointF major = ToPoint(m_items[1]);
    // The minor axis is the major one turned a quarter turn about the
    // normal: counter-clockwise seen from above, clockwise from below.
    const QPointF minor = m_dRatio * (m_bMirrored ? QPointF(major.y(), -major.x()) : QPointF(-major.y(), major.x()));
    const QRectF unit(-1, -1, 2, 2);
    const double dSpan = m_dEndParameter - m_dStartParameter;
    double dSweep = std::fmod(dSpan, 2 * kPi);
    if (dSweep < 0)
        dSweep += 2 * kPi;
    // Parameters a full turn apart, or equal, make the whole ellipse.
    constexpr double kTurnTolerance = 1e-9;
    if (std::abs(dSpan) >= 2 * kPi - kTurnTolerance || dSweep < kTurnTolerance || dSweep > 2 * kPi - kTurnTolerance) {
        path.AddEllipse(unit);
    } else {
        const double dStart = std::fmod(m_dStartParameter, 2 * kPi);
        path.AddArc(unit, static_cast<float>(dStart * 180 / kPi), static_cast<float>(dSweep * 180 / kPi));
    }
    path.Transform(QTransform(major.x(), major.y(), minor.x(), minor.y(), centre.x(), centre.y()));
}

// The second scaling and the flattening wait for the whole drawing, whose
// extent sets the flatness.
bool CDxfReader::FlattenPaths(CCancelCheck& cancel)
{
    const QTransform scale = QTransform::fromScale(kPathScale, kPathScale);
    m_paths.Transform(scale);
    double dLeft = 0;
    double dTop = 0;
    double dRight = 0;
    double dBottom = 0;
    bool bAny = false;
    bool bCurves = false;
    for (int i = 0; i < m_paths.GetCount(); ++i) {
        for (const QPointF& pt : m_paths.GetPoints(i)) {
            if (!bAny) {
                dLeft = dRight = pt.x();
                dTop = dBottom = pt.y();
                bAny = true;
            }
            dLeft = std::min(dLeft, pt.x());
            dRight = std::max(dRight, pt.x());
            dTop = std::min(dTop, pt.y());
            dBottom = std::max(dBottom, pt.y());
        }
        bCurves = bCurves || HasBeziers(m_paths.GetTypes(i));
    }
    // Lines come out of flattening as they went in.
    if (!bCurves)
        return true;
    const float fFlatness =
        static_cast<float>(std::max(kFlatness, std::max(dRight - dLeft, dBottom - dTop) * kFlatnessPerExtent));
    CPathList flattened;
    // Flattening multiplies the points of placed curves: they get a budget
    // of their own, and once it is spent no later placed path is kept.
    std::int64_t nPlacedPoints = 0;
    bool bPlacedFull = false;
    for (int i = 0; i < m_paths.GetCount(); ++i) {
        const bool bPlaced = m_placed[static_cast<std::size_t>(i)];
        if (bPlaced && bPlacedFull)
            continue;
        CGraphicsPath path;
        const bool bCurve = HasBeziers(m_paths.GetTypes(i));
        if (bCurve) {
            path = m_paths.GetPath(i);
            path.Flatten(nullptr, fFlatness);
        }
        const qsizetype nPoints = bCurve ? path.GetPointCount() : static_cast<qsizetype>(m_paths.GetPoints(i).size());
        if (bPlaced && nPoints > m_blocks.GetBudget() - nPlacedPoints) {
            bPlacedFull = true;
            m_blocks.SetCut();
            continue;
        }
        if (bPlaced)
            nPlacedPoints += nPoints;
        if (bCurve)
            flattened.Append(path);
        else
            flattened.Append(m_paths.GetPoints(i), m_paths.GetTypes(i));
        if (cancel.Step())
            return false;
    }
    m_paths = std::move(flattened);
    return true;
}
