#include "platform/GraphicsPath.h"

#include <QPainterPath>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr quint8 kTypeMask = CGraphicsPath::PathPointTypePathTypeMask;
constexpr quint8 kClose = CGraphicsPath::PathPointTypeCloseSubpath;
constexpr quint8 kStart = CGraphicsPath::PathPointTypeStart;
constexpr quint8 kLine = CGraphicsPath::PathPointTypeLine;
constexpr quint8 kBezier = CGraphicsPath::PathPointTypeBezier;

// 2^16 lines per cubic is far finer than any sensible flatness needs; the cap
// only stops runaway work on points that are not finite.
constexpr int kMaxFlattenDepth = 16;
// Far enough inside int that right - left cannot overflow.
constexpr double kBoundLimit = 1e9;

quint8 SegmentType(quint8 nType)
{
    return nType & kTypeMask;
}

// Everything but the segment type and the close flag: the marker and any other flag bits.
quint8 PointFlags(quint8 nType)
{
    return nType & static_cast<quint8>(~(kTypeMask | kClose));
}

QPointF ToFloat(const QPointF& pt)
{
    return QPointF(static_cast<float>(pt.x()), static_cast<float>(pt.y()));
}

bool IsFigureStart(const QList<quint8>& types, qsizetype i)
{
    return i == 0 || SegmentType(types[i]) == kStart || (types[i - 1] & kClose) != 0;
}

bool IsCubicAt(const QList<quint8>& types, qsizetype i)
{
    return i + 2 < types.size() && SegmentType(types[i]) == kBezier && SegmentType(types[i + 1]) == kBezier
           && SegmentType(types[i + 2]) == kBezier && (types[i] & kClose) == 0 && (types[i + 1] & kClose) == 0;
}

// The one reading of the type bytes (see the header) that drawing, bounds and
// Flatten share, so they agree on odd input. cubicTo gets the index of the
// first control point; closeFigure the index of the figure's last point.
template <typename FMove, typename FLine, typename FCubic, typename FClose>
void WalkSegments(const QList<quint8>& types, FMove moveTo, FLine lineTo, FCubic cubicTo, FClose closeFigure)
{
    bool bOpen = false;
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (!bOpen || SegmentType(types[i]) == kStart) {
            moveTo(i);
            bOpen = true;
        } else if (IsCubicAt(types, i)) {
            cubicTo(i);
            i += 2;
        } else {
            lineTo(i);
        }
        if (types[i] & kClose) {
            closeFigure(i);
            bOpen = false;
        }
    }
}

// Quarter turns come out exact, so ellipse points on the axes carry no
// rounding noise (cos 90° would otherwise leave 6e-17 behind).
std::pair<double, double> SinCosDegrees(double fDegrees)
{
    double fTurn = std::fmod(fDegrees, 360.0);
    if (fTurn < 0)
        fTurn += 360.0;
    if (fTurn == 0)
        return { 0.0, 1.0 };
    if (fTurn == 90)
        return { 1.0, 0.0 };
    if (fTurn == 180)
        return { 0.0, -1.0 };
    if (fTurn == 270)
        return { -1.0, 0.0 };
    const double fRadians = qDegreesToRadians(fDegrees);
    return { std::sin(fRadians), std::cos(fRadians) };
}

// Ellipse parameter (in degrees) of the point that the ray at fDegrees from
// the centre meets. It never strays a quarter turn from the ray's angle, which
// keeps it on the same turn, so sweeps keep their sign and their full turns.
double EllipseParameter(double fDegrees, double rx, double ry)
{
    if (rx == ry || std::fmod(fDegrees, 90.0) == 0)
        return fDegrees;
    const auto [fSin, fCos] = SinCosDegrees(fDegrees);
    const double fParameter = qRadiansToDegrees(std::atan2(rx * fSin, ry * fCos));
    return fDegrees + std::remainder(fParameter - fDegrees, 360.0);
}

// Start point followed by three points per Bézier segment.
QList<QPointF> ArcBeziers(const QRectF& rect, double fStartAngle, double fSweepAngle)
{
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    const QPointF ptCentre = rect.center();
    const double fFrom = EllipseParameter(fStartAngle, rx, ry);
    const double fSweep = EllipseParameter(fStartAngle + fSweepAngle, rx, ry) - fFrom;
    // The small allowance keeps an exact quarter turn in one segment despite rounding.
    const int nSegments = std::max(1, static_cast<int>(std::ceil(std::abs(fSweep) / 90.0 - 1e-9)));
    const double fStep = fSweep / nSegments;
    // Distance of the control points along the tangent for a segment of fStep.
    const double fHandle = 4.0 / 3.0 * std::tan(qDegreesToRadians(fStep) / 4);

    QList<QPointF> points;
    points.reserve(1 + 3 * nSegments);
    auto [fSin, fCos] = SinCosDegrees(fFrom);
    points.append(ptCentre + QPointF(rx * fCos, ry * fSin));
    for (int i = 1; i <= nSegments; ++i) {
        const auto [fSinEnd, fCosEnd] = SinCosDegrees(fFrom + fSweep * i / nSegments);
        const QPointF ptFrom = points.last();
        const QPointF ptTo = ptCentre + QPointF(rx * fCosEnd, ry * fSinEnd);
        points.append(ptFrom + fHandle * QPointF(-rx * fSin, ry * fCos));
        points.append(ptTo - fHandle * QPointF(-rx * fSinEnd, ry * fCosEnd));
        points.append(ptTo);
        fSin = fSinEnd;
        fCos = fCosEnd;
    }
    return points;
}

double DistanceToSegment(const QPointF& pt, const QPointF& ptA, const QPointF& ptB)
{
    const QPointF ab = ptB - ptA;
    const double fLengthSquared = QPointF::dotProduct(ab, ab);
    double t = 0;
    if (fLengthSquared > 0)
        t = std::clamp(QPointF::dotProduct(pt - ptA, ab) / fLengthSquared, 0.0, 1.0);
    const QPointF d = pt - (ptA + t * ab);
    return std::hypot(d.x(), d.y());
}

// The curve lies in the hull of its four points, so once both control points
// are within fFlatness of the chord, so is all of the curve. Halving shrinks
// that distance fourfold, which keeps flat stretches to few lines.
void FlattenCubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double fFlatness,
                  int nDepth, QList<QPointF>& points, QList<quint8>& types)
{
    const double fDistance = std::max(DistanceToSegment(p1, p0, p3), DistanceToSegment(p2, p0, p3));
    if (fDistance > fFlatness && nDepth < kMaxFlattenDepth) {
        const QPointF p01 = (p0 + p1) / 2;
        const QPointF p12 = (p1 + p2) / 2;
        const QPointF p23 = (p2 + p3) / 2;
        const QPointF p012 = (p01 + p12) / 2;
        const QPointF p123 = (p12 + p23) / 2;
        const QPointF pMid = (p012 + p123) / 2;
        FlattenCubic(p0, p01, p012, pMid, fFlatness, nDepth + 1, points, types);
        FlattenCubic(pMid, p123, p23, p3, fFlatness, nDepth + 1, points, types);
        return;
    }
    points.append(ToFloat(p3));
    types.append(kLine);
}

// Parameters in (0, 1) where one coordinate of the cubic turns, i.e. the
// roots of its derivative a t^2 + b t + c.
int CubicTurns(double p0, double p1, double p2, double p3, double* pT)
{
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int nRoots = 0;
    if (a == 0) {
        if (b != 0)
            roots[nRoots++] = -c / b;
    } else {
        const double fDiscriminant = b * b - 4 * a * c;
        if (fDiscriminant >= 0) {
            // The form that does not lose the small root when a is tiny.
            const double q = -0.5 * (b + std::copysign(std::sqrt(fDiscriminant), b));
            if (q != 0) {
                roots[nRoots++] = q / a;
                roots[nRoots++] = c / q;
            }
        }
    }
    int nTurns = 0;
    for (int i = 0; i < nRoots; ++i) {
        if (roots[i] > 0 && roots[i] < 1)
            pT[nTurns++] = roots[i];
    }
    return nTurns;
}

QPointF CubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

int ToBoundInt(double fValue)
{
    if (std::isnan(fValue))
        return 0;
    return static_cast<int>(std::clamp(fValue, -kBoundLimit, kBoundLimit));
}

} // namespace

CGraphicsPath::CGraphicsPath(FillMode nFillMode)
    : m_nFillMode(nFillMode)
{
}

CGraphicsPath::CGraphicsPath(QList<QPointF> points, QList<quint8> types, FillMode nFillMode)
    : m_points(std::move(points))
    , m_types(std::move(types))
    , m_nFillMode(nFillMode)
{
    const qsizetype nCount = std::min(m_points.size(), m_types.size());
    m_points.resize(nCount);
    m_types.resize(nCount);
    for (QPointF& pt : m_points)
        pt = ToFloat(pt);
}

bool CGraphicsPath::operator==(const CGraphicsPath& other) const
{
    return m_nFillMode == other.m_nFillMode && m_types == other.m_types && m_points == other.m_points;
}

bool CGraphicsPath::GetLastPoint(QPointF& ptLast) const
{
    if (m_points.isEmpty())
        return false;
    ptLast = m_points.last();
    return true;
}

void CGraphicsPath::Reset()
{
    m_points.clear();
    m_types.clear();
    m_nFillMode = FillModeAlternate;
    m_bNewFigure = false;
}

void CGraphicsPath::StartFigure()
{
    m_bNewFigure = true;
}

void CGraphicsPath::CloseFigure()
{
    if (!m_types.isEmpty())
        m_types.last() |= kClose;
    m_bNewFigure = true;
}

void CGraphicsPath::CloseAllFigures()
{
    const qsizetype nCount = m_types.size();
    for (qsizetype i = 1; i < nCount; ++i) {
        if (IsFigureStart(m_types, i))
            m_types[i - 1] |= kClose;
    }
    if (nCount > 0)
        m_types.last() |= kClose;
    m_bNewFigure = true;
}

void CGraphicsPath::AddLine(const QPointF& pt1, const QPointF& pt2)
{
    Reserve(2);
    ContinueFigure(pt1);
    Append(pt2, kLine);
}

bool CGraphicsPath::AddLines(const QList<QPointF>& points)
{
    // A shallow copy, so that a path may be given its own points.
    const QList<QPointF> source = points;
    if (source.isEmpty())
        return false;
    Reserve(source.size());
    ContinueFigure(source.first());
    for (qsizetype i = 1; i < source.size(); ++i)
        Append(source[i], kLine);
    return true;
}

bool CGraphicsPath::AddPolygon(const QList<QPointF>& points)
{
    const QList<QPointF> source = points;
    if (source.isEmpty())
        return false;
    Reserve(source.size());
    Append(source.first(), kStart);
    for (qsizetype i = 1; i < source.size(); ++i)
        Append(source[i], kLine);
    m_types.last() |= kClose;
    return true;
}

bool CGraphicsPath::AddRectangle(const QRectF& rect)
{
    if (rect.isEmpty())
        return false;
    Reserve(4);
    Append(rect.topLeft(), kStart);
    Append(QPointF(rect.right(), rect.top()), kLine);
    Append(QPointF(rect.right(), rect.bottom()), kLine);
    Append(QPointF(rect.left(), rect.bottom()), kLine | kClose);
    return true;
}

bool CGraphicsPath::AddEllipse(const QRectF& rect)
{
    if (rect.isEmpty())
        return false;
    const QList<QPointF> points = ArcBeziers(rect, 0, 360);
    Reserve(points.size());
    Append(points.first(), kStart);
    for (qsizetype i = 1; i < points.size(); ++i)
        Append(points[i], kBezier);
    m_types.last() |= kClose;
    return true;
}

bool CGraphicsPath::AddArc(const QRectF& rect, float fStartAngle, float fSweepAngle)
{
    if (rect.isEmpty())
        return false;
    const QList<QPointF> points = ArcBeziers(rect, fStartAngle, std::clamp(fSweepAngle, -360.0f, 360.0f));
    Reserve(points.size());
    ContinueFigure(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        Append(points[i], kBezier);
    return true;
}

bool CGraphicsPath::AddBeziers(const QList<QPointF>& points)
{
    const QList<QPointF> source = points;
    if (source.size() < 4 || (source.size() - 1) % 3 != 0)
        return false;
    Reserve(source.size());
    ContinueFigure(source.first());
    for (qsizetype i = 1; i < source.size(); ++i)
        Append(source[i], kBezier);
    return true;
}

bool CGraphicsPath::AddCurve(const QList<QPointF>& points, float fTension)
{
    const QList<QPointF> source = points;
    const qsizetype nCount = source.size();
    if (nCount < 2)
        return false;
    Reserve(3 * (nCount - 1) + 1);
    ContinueFigure(source.first());
    // The end points have no outer neighbour: the tangent there uses the point itself.
    const double fScale = fTension / 3.0;
    for (qsizetype i = 0; i + 1 < nCount; ++i) {
        const QPointF& ptBefore = source[std::max<qsizetype>(i - 1, 0)];
        const QPointF& ptAfter = source[std::min(i + 2, nCount - 1)];
        Append(source[i] + fScale * (source[i + 1] - ptBefore), kBezier);
        Append(source[i + 1] - fScale * (ptAfter - source[i]), kBezier);
        Append(source[i + 1], kBezier);
    }
    return true;
}

void CGraphicsPath::AddPath(const CGraphicsPath& other, bool bConnect)
{
    if (&other == this) {
        // Appending changes the path: add a shallow copy of it.
        const CGraphicsPath copy = other;
        AddPath(copy.m_points, copy.m_types, bConnect);
        return;
    }
    AddPath(other.m_points, other.m_types, bConnect);
}

void CGraphicsPath::AddPath(std::span<const QPointF> points, std::span<const quint8> types, bool bConnect)
{
    const std::size_t nCount = std::min(points.size(), types.size());
    if (nCount == 0)
        return;

    bool bFirstFigureOpen = true;
    for (std::size_t i = 0; i < nCount; ++i) {
        if (types[i] & kClose) {
            bFirstFigureOpen = false;
            break;
        }
        if (i + 1 < nCount && SegmentType(types[i + 1]) == kStart)
            break;
    }
    const quint8 nFirstFlags = types.front() & static_cast<quint8>(~kTypeMask);
    Reserve(static_cast<qsizetype>(nCount));
    if (bConnect && bFirstFigureOpen && IsFigureOpen()) {
        if (points.front() != m_points.last())
            Append(points.front(), kLine | nFirstFlags);
    } else {
        Append(points.front(), kStart | nFirstFlags);
    }
    for (std::size_t i = 1; i < nCount; ++i)
        Append(points[i], types[i]);
    m_bNewFigure = false;
}

void CGraphicsPath::Reverse()
{
    if (m_types.isEmpty())
        return;
    Reverse(std::span<QPointF>(m_points.data(), static_cast<std::size_t>(m_points.size())),
            std::span<quint8>(m_types.data(), static_cast<std::size_t>(m_types.size())));
}

void CGraphicsPath::Reverse(std::span<QPointF> points, std::span<quint8> types)
{
    // Within a figure, the segment that led to point i + 1 now leads from it
    // to point i, so point i takes i + 1's segment type. The old end starts
    // the figure and the old start carries the close flag. The new types are
    // worked out in place, front to back (each step reads the old type of its
    // own point and of the next one), and then both lists are turned round.
    const std::size_t nCount = types.size();
    std::size_t nFigureStart = 0;
    for (std::size_t i = 0; i < nCount; ++i) {
        const quint8 nOld = types[i];
        const bool bLastOfFigure = i + 1 == nCount || SegmentType(types[i + 1]) == kStart || (nOld & kClose) != 0;
        types[i] = PointFlags(nOld) | (bLastOfFigure ? kStart : SegmentType(types[i + 1]));
        if (bLastOfFigure) {
            if (nOld & kClose)
                types[nFigureStart] |= kClose;
            nFigureStart = i + 1;
        }
    }
    std::reverse(types.begin(), types.end());
    std::reverse(points.begin(), points.end());
}

void CGraphicsPath::Transform(const QTransform& matrix)
{
    if (matrix.isIdentity())
        return;
    for (QPointF& pt : m_points)
        pt = ToFloat(matrix.map(pt));
}

bool CGraphicsPath::Flatten(const QTransform* pMatrix, float fFlatness)
{
    if (!(fFlatness > 0))
        return false;
    if (pMatrix)
        Transform(*pMatrix);

    QList<QPointF> points;
    QList<quint8> types;
    points.reserve(m_points.size());
    types.reserve(m_points.size());
    WalkSegments(
        m_types,
        [&](qsizetype i) {
            points.append(m_points[i]);
            types.append(kStart | PointFlags(m_types[i]));
        },
        [&](qsizetype i) {
            points.append(m_points[i]);
            types.append(kLine | PointFlags(m_types[i]));
        },
        [&](qsizetype i) {
            FlattenCubic(m_points[i - 1], m_points[i], m_points[i + 1], m_points[i + 2], fFlatness, 0, points, types);
            types.last() |= PointFlags(m_types[i + 2]);
        },
        [&](qsizetype) { types.last() |= kClose; });
    m_points = std::move(points);
    m_types = std::move(types);
    return true;
}

QRectF CGraphicsPath::GetBounds(const QTransform* pMatrix, float fPenWidth) const
{
    if (m_points.isEmpty())
        return QRectF();
    auto pointAt = [&](qsizetype i) { return pMatrix ? pMatrix->map(m_points[i]) : m_points[i]; };
    const QPointF ptFirst = pointAt(0);
    double fLeft = ptFirst.x();
    double fTop = ptFirst.y();
    double fRight = fLeft;
    double fBottom = fTop;
    auto include = [&](const QPointF& pt) {
        fLeft = std::min(fLeft, pt.x());
        fRight = std::max(fRight, pt.x());
        fTop = std::min(fTop, pt.y());
        fBottom = std::max(fBottom, pt.y());
    };
    auto includePoint = [&](qsizetype i) { include(pointAt(i)); };
    WalkSegments(
        m_types, includePoint, includePoint,
        [&](qsizetype i) {
            const QPointF p0 = pointAt(i - 1);
            const QPointF p1 = pointAt(i);
            const QPointF p2 = pointAt(i + 1);
            const QPointF p3 = pointAt(i + 2);
            include(p3);
            double turns[4];
            int nTurns = CubicTurns(p0.x(), p1.x(), p2.x(), p3.x(), turns);
            nTurns += CubicTurns(p0.y(), p1.y(), p2.y(), p3.y(), turns + nTurns);
            for (int n = 0; n < nTurns; ++n)
                include(CubicAt(p0, p1, p2, p3, turns[n]));
        },
        [](qsizetype) {});

    QRectF rect(QPointF(fLeft, fTop), QPointF(fRight, fBottom));
    if (fPenWidth > 0) {
        const double fHalf = fPenWidth / 2.0;
        rect.adjust(-fHalf, -fHalf, fHalf, fHalf);
    }
    return rect;
}

QRect CGraphicsPath::GetBoundsI(const QTransform* pMatrix, float fPenWidth) const
{
    const QRectF rect = GetBounds(pMatrix, fPenWidth);
    const int nLeft = ToBoundInt(std::floor(rect.left()));
    const int nTop = ToBoundInt(std::floor(rect.top()));
    const int nRight = ToBoundInt(std::ceil(rect.right()));
    const int nBottom = ToBoundInt(std::ceil(rect.bottom()));
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

QPainterPath CGraphicsPath::ToPainterPath() const
{
    QPainterPath path;
    path.setFillRule(m_nFillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    path.reserve(static_cast<int>(std::min<qsizetype>(m_points.size(), std::numeric_limits<int>::max())));
    WalkSegments(
        m_types, [&](qsizetype i) { path.moveTo(m_points[i]); }, [&](qsizetype i) { path.lineTo(m_points[i]); },
        [&](qsizetype i) { path.cubicTo(m_points[i], m_points[i + 1], m_points[i + 2]); },
        [&](qsizetype) { path.closeSubpath(); });
    return path;
}

bool CGraphicsPath::IsFigureOpen() const
{
    return !m_bNewFigure && !m_types.isEmpty() && (m_types.last() & kClose) == 0;
}

void CGraphicsPath::Reserve(qsizetype nExtra)
{
    // Grow geometrically: imports add a few points at a time, and reserving
    // exactly what each call needs would copy the lists every time.
    const qsizetype nNeeded = m_points.size() + nExtra;
    if (nNeeded <= m_points.capacity())
        return;
    const qsizetype nCapacity = std::max(nNeeded, 2 * m_points.capacity());
    m_points.reserve(nCapacity);
    m_types.reserve(nCapacity);
}

void CGraphicsPath::Append(const QPointF& pt, quint8 nType)
{
    m_points.append(ToFloat(pt));
    m_types.append(nType);
}

void CGraphicsPath::ContinueFigure(const QPointF& pt)
{
    if (!IsFigureOpen()) {
        Append(pt, kStart);
    } else if (ToFloat(pt) != m_points.last()) {
        Append(pt, kLine);
    }
    m_bNewFigure = false;
}
