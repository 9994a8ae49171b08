/*
 * Exercises CGraphicsPath, which keeps a list of points, a parallel list of type bytes and a fill
 * mode. It is built through its adders (lines, polygons, rectangles, ellipses, arcs, tensioned
 * curves, Béziers, other paths), changed through close, reverse, transform and flatten, and read
 * through bounds, last point and QPainterPath conversion. Each type byte holds the segment kind in
 * its low three bits, plus a marker bit and a close bit. Most checks are data-driven: a _data slot
 * builds paths with Make and the matching slot compares them. For reversal and flattening, Figures
 * and IsWellFormed rebuild each figure's cubics from the type bytes, so the result can be compared
 * with the original geometry.
 */
#include "platform/GraphicsPath.h"

#include <QPainterPath>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

// Lets CGraphicsPath serve as a QTest data column, so rows can carry whole paths that QFETCH hands
// to the test slot.
Q_DECLARE_METATYPE(CGraphicsPath)

namespace {

using Types = QList<quint8>;
using Cubic = std::array<QPointF, 4>;

// Kind values live in the low three bits (mask 0x07). kMarker and kClose are flags OR-ed on top,
// so kLine | kClose is 0x81.
constexpr quint8 kStart = 0x00;
constexpr quint8 kLine = 0x01;
constexpr quint8 kBezier = 0x03;
constexpr quint8 kMarker = 0x20;
constexpr quint8 kClose = 0x80;

// QPainterPath element kinds as plain ints, to compare directly with the lists that ElementTypes
// returns.
constexpr int kMove = QPainterPath::MoveToElement;
constexpr int kLineTo = QPainterPath::LineToElement;
constexpr int kCurve = QPainterPath::CurveToElement;
constexpr int kCurveData = QPainterPath::CurveToDataElement;

// Applies build to a fresh path with the given fill mode, so a whole path can be written inline as
// one data-row value.
CGraphicsPath Make(const std::function<void(CGraphicsPath&)>& build,
                   CGraphicsPath::FillMode nFillMode = CGraphicsPath::FillModeAlternate)
{
    CGraphicsPath path(nFillMode);
    build(path);
    return path;
}

double Distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Tolerance is a Euclidean distance, so both coordinates must agree within it together.
bool Near(const QPointF& a, const QPointF& b, double fTolerance = 1e-3)
{
    return Distance(a, b) <= fTolerance;
}

// Compares the two corners, which fixes position and size at once.
bool Near(const QRectF& a, const QRectF& b, double fTolerance = 1e-3)
{
    return Near(a.topLeft(), b.topLeft(), fTolerance) && Near(a.bottomRight(), b.bottomRight(), fTolerance);
}

// Bernstein form of the cubic: t = 0 yields c[0] and t = 1 yields c[3], so the endpoints are
// exact.
QPointF CubicAt(const Cubic& c, double t)
{
    const double s = 1 - t;
    return s * s * s * c[0] + 3 * s * s * t * c[1] + 3 * s * t * t * c[2] + t * t * t * c[3];
}

double DistanceToSegment(const QPointF& pt, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double fLength = QPointF::dotProduct(ab, ab);
    // Projects pt onto the segment and clamps t to [0, 1] so the nearest point stays between a and
    // b. A zero-length segment falls back to a itself.
    const double t = fLength > 0 ? std::clamp(QPointF::dotProduct(pt - a, ab) / fLength, 0.0, 1.0) : 0.0;
    return Distance(pt, a + t * ab);
}

// Nearest distance from pt to the cubic: a coarse scan, then a narrowing search.
double DistanceToCubic(const QPointF& pt, const Cubic& c)
{
    // Samples t at 0, 1/64, …, 1 and keeps the index of the closest sample.
    constexpr int kSteps = 64;
    int nBest = 0;
    for (int i = 1; i <= kSteps; ++i) {
        if (Distance(pt, CubicAt(c, double(i) / kSteps)) < Distance(pt, CubicAt(c, double(nBest) / kSteps)))
            nBest = i;
    }
    // Brackets the minimum between the neighbouring samples, clamped to [0, 1] at the ends.
    double lo = std::max(0.0, double(nBest - 1) / kSteps);
    double hi = std::min(1.0, double(nBest + 1) / kSteps);
    // Ternary search: each step keeps two thirds of the interval, so after 80 steps the bracket is
    // far below any tolerance used here. This relies on the distance having a single minimum
    // inside the bracket.
    for (int i = 0; i < 80; ++i) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        if (Distance(pt, CubicAt(c, m1)) < Distance(pt, CubicAt(c, m2)))
            hi = m2;
        else
            lo = m1;
    }
    return Distance(pt, CubicAt(c, (lo + hi) / 2));
}

// A figure of a well-formed path, lines kept as straight cubics.
struct Figure {
    // Every segment as a cubic. A line is stored as a cubic whose control points equal its ends,
    // so both kinds compare and sample the same way.
    QList<Cubic> segments;
    // Every stored point of the figure in order, Bézier control points included.
    QList<QPointF> points;
    // Takes the close flag of the last point read, so it reflects the figure's final byte.
    bool bClosed = false;
};

// Expects a well-formed path: the first byte must be a start and Bézier runs must come in threes,
// because a Bézier at i reads points i - 1 through i + 2.
QList<Figure> Figures(const CGraphicsPath& path)
{
    const QList<QPointF>& points = path.GetPathPoints();
    const Types& types = path.GetPathTypes();
    QList<Figure> figures;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const quint8 nType = types[i] & 0x07;
        if (nType == kStart) {
            figures.append(Figure());
        } else if (nType == kBezier) {
            figures.last().segments.append({ points[i - 1], points[i], points[i + 1], points[i + 2] });
            figures.last().points << points[i] << points[i + 1];
            i += 2;
        } else {
            figures.last().segments.append({ points[i - 1], points[i - 1], points[i], points[i] });
        }
        figures.last().points.append(points[i]);
        figures.last().bClosed = (types[i] & kClose) != 0;
    }
    return figures;
}

// Starts first and after every close, whole cubics, nothing but start, line and Bézier.
bool IsWellFormed(const Types& types)
{
    // Counts consecutive Bézier bytes. A run must be a multiple of three at every start or line,
    // at every close and at the end. Example: start plus three Béziers passes, start plus two
    // fails. Kinds other than 0, 1 and 3 fail outright. Marker bits are ignored because only the
    // low three bits are tested.
    int nBezierRun = 0;
    for (qsizetype i = 0; i < types.size(); ++i) {
        const quint8 nType = types[i] & 0x07;
        // The first byte and every byte after a close must begin a new figure.
        const bool bMustStart = i == 0 || (types[i - 1] & kClose);
        if (bMustStart && nType != kStart)
            return false;
        if (nType == kBezier) {
            ++nBezierRun;
        } else if (nType == kStart || nType == kLine) {
            if (nBezierRun % 3 != 0)
                return false;
            nBezierRun = 0;
        } else {
            return false;
        }
        if ((types[i] & kClose) && nBezierRun % 3 != 0)
            return false;
    }
    return nBezierRun % 3 == 0;
}

QList<int> ElementTypes(const QPainterPath& path)
{
    // An empty QPainterPath may still hold a move-to of its own.
    if (path.isEmpty())
        return {};
    QList<int> kinds;
    // Includes curve-data elements, so each cubic shows as one curve-to followed by two data
    // entries.
    for (int i = 0; i < path.elementCount(); ++i)
        kinds.append(path.elementAt(i).type);
    return kinds;
}

// Whether the value is a float widened to double: a float keeps 24 of the
// double's 53 significand bits. Read from the bits, so that no float
// conversion in the test itself can be optimized away.
bool HeldAsFloat(double d)
{
    // The 29 low bits are the 53 − 24 significand bits that a float cannot hold. Example: 0.1f
    // widened to double has them all zero, while the double 0.1 does not.
    constexpr quint64 kBelowFloat = (quint64(1) << 29) - 1;
    return (std::bit_cast<quint64>(d) & kBelowFloat) == 0;
}

// Every element's coordinates, control points included, in element order.
QList<QPointF> ElementPoints(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

} // namespace

class TestGraphicsPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyPath();
    void constructionKeepsStoredData();
    void figureTypes_data();
    void figureTypes();
    void figurePoints_data();
    void figurePoints();
    void nothingToAddAddsNothing();
    void ellipseStartsRightAndTurnsClockwise();
    void arcEndpoints_data();
    void arcEndpoints();
    void curveControlPoints_data();
    void curveControlPoints();
    void reverseTypes_data();
    void reverseTypes();
    void reverseMixedPath();
    void transformMapsEveryPoint();
    void pointsAreRoundedToFloat_data();
    void pointsAreRoundedToFloat();
    void flatten_data();
    void flatten();
    void flattenAdaptsToTheCurve();
    void bounds_data();
    void bounds();
    void toPainterPath_data();
    void toPainterPath();
    void oddTypeBytes_data();
    void oddTypeBytes();
    void copyAndEquality();
    void lastPointResetAndFillMode();
};

void TestGraphicsPath::emptyPath()
{
    const CGraphicsPath path;
    QCOMPARE(path.GetPointCount(), 0);
    QCOMPARE(path.GetFillMode(), CGraphicsPath::FillModeAlternate);
    QPointF pt(7, 7);
    // On an empty path GetLastPoint reports false and leaves its argument untouched.
    QVERIFY(!path.GetLastPoint(pt));
    QCOMPARE(pt, QPointF(7, 7));
    QCOMPARE(path.GetBounds(), QRectF());
    QCOMPARE(path.GetBoundsI(), QRect());
    QVERIFY(path.ToPainterPath().isEmpty());
}

void TestGraphicsPath::constructionKeepsStoredData()
{
    // The types include a marker and a close flag, and the constructor must keep them as given.
    const QList<QPointF> points { { 0.1, 2.5 }, { 1e7 + 1, -3 }, { 4, 4 } };
    const Types types { kStart | kMarker, kLine, kLine | kClose };
    const CGraphicsPath path(points, types, CGraphicsPath::FillModeWinding);
    QCOMPARE(path.GetPointCount(), 3);
    QCOMPARE(path.GetPathTypes(), types);
    QCOMPARE(path.GetFillMode(), CGraphicsPath::FillModeWinding);
    // Held at float precision, as a file stores them.
    QCOMPARE(path.GetPathPoints()[0].x(), double(0.1f));
    QCOMPARE(path.GetPathPoints()[1].x(), double(float(1e7 + 1)));
    QCOMPARE(path.GetPathPoints()[2], QPointF(4, 4));
}

// Each row pairs a built path with its expected type bytes. Lines, curves, arcs and Béziers
// continue an open figure. Rectangles, polygons and ellipses always form a closed figure of their
// own. StartFigure and a close end the current figure.
void TestGraphicsPath::figureTypes_data()
{
    QTest::addColumn<CGraphicsPath>("path");
    QTest::addColumn<Types>("types");

    const QRectF circle(0, 0, 100, 100);
    const CGraphicsPath openLine = Make([](CGraphicsPath& p) { p.AddLine({ 0, 0 }, { 10, 0 }); });
    const CGraphicsPath closedLine = Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.CloseFigure();
    });
    const CGraphicsPath otherOpen = Make([](CGraphicsPath& p) { p.AddLines({ { 20, 0 }, { 20, 10 }, { 30, 10 } }); });
    const CGraphicsPath otherClosed = Make([](CGraphicsPath& p) {
        p.AddPolygon({ { 20, 0 }, { 20, 10 }, { 30, 10 } });
    });

    QTest::newRow("line") << openLine << Types { kStart, kLine };
    // The second line does not start where the first ends, so both of its points join the figure
    // as lines: 4 points in total.
    QTest::newRow("second line continues the figure") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddLine({ 20, 0 }, { 30, 0 });
    }) << Types { kStart, kLine, kLine, kLine };
    QTest::newRow("StartFigure separates lines") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.StartFigure();
        p.AddLine({ 20, 0 }, { 30, 0 });
    }) << Types { kStart, kLine, kStart, kLine };
    QTest::newRow("CloseFigure then line") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.CloseFigure();
        p.AddLine({ 20, 0 }, { 30, 0 });
    }) << Types { kStart, kLine | kClose, kStart, kLine };
    // The polygon opens a new figure even though the line before it is still open.
    QTest::newRow("polygon after an open line") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddPolygon({ { 0, 5 }, { 5, 5 }, { 5, 9 } });
    }) << Types { kStart, kLine, kStart, kLine, kLine | kClose };
    QTest::newRow("line after a polygon") << Make([](CGraphicsPath& p) {
        p.AddPolygon({ { 0, 5 }, { 5, 5 }, { 5, 9 } });
        p.AddLine({ 0, 0 }, { 10, 0 });
    }) << Types { kStart, kLine, kLine | kClose, kStart, kLine };
    QTest::newRow("rectangle after an open line") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddRectangle(QRectF(0, 0, 5, 5));
    }) << Types { kStart, kLine, kStart, kLine, kLine, kLine | kClose };
    // The ellipse is 1 start point plus 4 cubics of 3 points each, 13 points in all, closed on the
    // last.
    QTest::newRow("ellipse after an open line") << Make([&](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddEllipse(circle);
    }) << Types { kStart,  kLine,   kStart,  kBezier, kBezier, kBezier, kBezier,         kBezier,
                  kBezier, kBezier, kBezier, kBezier, kBezier, kBezier, kBezier | kClose };
    // The arc starts at (100, 50), away from the line's end, so a joining line byte precedes its
    // three Bézier bytes.
    QTest::newRow("arc continues a line") << Make([&](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddArc(circle, 0, 90);
    }) << Types { kStart, kLine, kLine, kBezier, kBezier, kBezier };
    // The line ends exactly where a 0° arc on this circle begins, centre (50, 50) plus radius 50
    // to the right, so no extra point is added.
    QTest::newRow("arc from the line's end adds no joining point") << Make([&](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 100, 50 });
        p.AddArc(circle, 0, 90);
    }) << Types { kStart, kLine, kBezier, kBezier, kBezier };
    QTest::newRow("arc after a closed figure") << Make([&](CGraphicsPath& p) {
        p.AddRectangle(QRectF(0, 0, 5, 5));
        p.AddArc(circle, 0, 90);
    }) << Types { kStart, kLine, kLine, kLine | kClose, kStart, kBezier, kBezier, kBezier };
    // Three curve points make two cubics: (20, 0) joins as a line, then 2 × 3 Bézier bytes follow.
    QTest::newRow("curve continues a line") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddCurve({ { 20, 0 }, { 30, 10 }, { 40, 0 } });
    }) << Types { kStart, kLine, kLine, kBezier, kBezier, kBezier, kBezier, kBezier, kBezier };
    QTest::newRow("beziers continue a line") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddBeziers({ { 20, 0 }, { 25, 5 }, { 30, 5 }, { 35, 0 }, { 40, 0 }, { 45, 5 }, { 50, 0 } });
    }) << Types { kStart, kLine, kLine, kBezier, kBezier, kBezier, kBezier, kBezier, kBezier };
    // The Béziers start at the line's end (10, 0), so their first point merges into it.
    QTest::newRow("beziers from the line's end add no joining point") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddBeziers({ { 10, 0 }, { 15, 5 }, { 20, 5 }, { 25, 0 } });
    }) << Types { kStart, kLine, kBezier, kBezier, kBezier };
    QTest::newRow("beziers after a closed figure") << Make([](CGraphicsPath& p) {
        p.AddRectangle(QRectF(0, 0, 5, 5));
        p.AddBeziers({ { 10, 0 }, { 15, 5 }, { 20, 5 }, { 25, 0 } });
    }) << Types { kStart, kLine, kLine, kLine | kClose, kStart, kBezier, kBezier, kBezier };
    // CloseAllFigures sets the close bit on the last point of each of the three figures.
    QTest::newRow("CloseAllFigures") << Make([&](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.StartFigure();
        p.AddArc(circle, 0, 90);
        p.StartFigure();
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.CloseAllFigures();
    }) << Types { kStart, kLine | kClose, kStart, kBezier, kBezier, kBezier | kClose, kStart, kLine | kClose };
    // With connect set and both figures open, the added figure's start byte becomes a line, which
    // yields one figure of five points.
    QTest::newRow("AddPath connected, both open") << Make([&](CGraphicsPath& p) {
        p.AddPath(openLine, false);
        p.AddPath(otherOpen, true);
    }) << Types { kStart, kLine, kLine, kLine, kLine };
    QTest::newRow("AddPath not connected") << Make([&](CGraphicsPath& p) {
        p.AddPath(openLine, false);
        p.AddPath(otherOpen, false);
    }) << Types { kStart, kLine, kStart, kLine, kLine };
    // An added figure that is closed is not joined; it keeps its own start.
    QTest::newRow("AddPath connected, added figure closed") << Make([&](CGraphicsPath& p) {
        p.AddPath(openLine, false);
        p.AddPath(otherClosed, true);
    }) << Types { kStart, kLine, kStart, kLine, kLine | kClose };
    QTest::newRow("AddPath connected, own figure closed") << Make([&](CGraphicsPath& p) {
        p.AddPath(closedLine, false);
        p.AddPath(otherOpen, true);
    }) << Types { kStart, kLine | kClose, kStart, kLine, kLine };
    QTest::newRow("AddPath connected after StartFigure") << Make([&](CGraphicsPath& p) {
        p.AddPath(openLine, false);
        p.StartFigure();
        p.AddPath(otherOpen, true);
    }) << Types { kStart, kLine, kStart, kLine, kLine };
    // Connecting onto an empty path has nothing to join, so the added start stays a start.
    QTest::newRow("AddPath connected onto an empty path")
        << Make([&](CGraphicsPath& p) { p.AddPath(otherOpen, true); }) << Types { kStart, kLine, kLine };
    // After AddPath the current figure is the added open one, so the line extends it.
    QTest::newRow("line continues an added open path") << Make([&](CGraphicsPath& p) {
        p.AddPath(otherOpen, false);
        p.AddLine({ 0, 0 }, { 1, 1 });
    }) << Types { kStart, kLine, kLine, kLine, kLine };
}

void TestGraphicsPath::figureTypes()
{
    QFETCH(CGraphicsPath, path);
    QFETCH(Types, types);
    QCOMPARE(path.GetPathTypes(), types);
    QCOMPARE(path.GetPointCount(), types.size());
}

void TestGraphicsPath::figurePoints_data()
{
    QTest::addColumn<CGraphicsPath>("path");
    QTest::addColumn<QList<QPointF>>("points");

    const CGraphicsPath open = Make([](CGraphicsPath& p) { p.AddLine({ 0, 0 }, { 10, 0 }); });
    // A segment that starts on the current last point adds only its end: five distinct points stay
    // five.
    QTest::newRow("lines joined at a shared point") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 10, 0 });
        p.AddLine({ 10, 0 }, { 10, 10 });
        p.AddLines({ { 10, 10 }, { 0, 10 }, { 0, 5 } });
    }) << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 5 } };
    // With y growing downward, this order runs clockwise on screen.
    QTest::newRow("rectangle corners clockwise from top left")
        << Make([](CGraphicsPath& p) { p.AddRectangle(QRectF(1, 2, 30, 40)); })
        << QList<QPointF> { { 1, 2 }, { 31, 2 }, { 31, 42 }, { 1, 42 } };
    QTest::newRow("polygon keeps every point") << Make([](CGraphicsPath& p) {
        // The repeated (0, 0) is kept; the polygon is not trimmed of a closing duplicate.
        p.AddPolygon({ { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 0 } });
    }) << QList<QPointF> { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 0 } };
    QTest::newRow("AddPath connected at a shared point") << Make([&](CGraphicsPath& p) {
        p.AddPath(open, false);
        p.AddPath(Make([](CGraphicsPath& q) { q.AddLine({ 10, 0 }, { 10, 10 }); }), true);
    }) << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 10 } };
    // Both calls read the path's own points while appending to them. Each doubles the path, 2 → 4
    // → 8. AddLines keeps the first point because (0, 0) differs from the last point (10, 0).
    QTest::newRow("path added to itself") << Make([&](CGraphicsPath& p) {
        p.AddPath(open, false);
        p.AddPath(p, false);
        p.AddLines(p.GetPathPoints());
    }) << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 0, 0 }, { 10, 0 }, { 0, 0 }, { 10, 0 }, { 0, 0 }, { 10, 0 } };
}

void TestGraphicsPath::figurePoints()
{
    QFETCH(CGraphicsPath, path);
    QFETCH(QList<QPointF>, points);
    QCOMPARE(path.GetPathPoints(), points);
}

// Each adder returns false and changes nothing when given too little. Zero or negative sizes are
// rejected. A curve needs at least two points, and Béziers need 1 + 3k points, so 1, 3 and 5 are
// refused. The final equality also covers the fill mode and the type bytes.
void TestGraphicsPath::nothingToAddAddsNothing()
{
    CGraphicsPath path;
    path.AddLine({ 0, 0 }, { 1, 1 });
    const CGraphicsPath before = path;
    QVERIFY(!path.AddLines({}));
    QVERIFY(!path.AddPolygon({}));
    QVERIFY(!path.AddRectangle(QRectF(0, 0, 0, 5)));
    QVERIFY(!path.AddEllipse(QRectF(10, 10, -4, 4)));
    QVERIFY(!path.AddArc(QRectF(0, 0, 5, 0), 0, 90));
    QVERIFY(!path.AddCurve({ { 3, 3 } }));
    QVERIFY(!path.AddBeziers({ { 3, 3 } }));
    QVERIFY(!path.AddBeziers({ { 3, 3 }, { 4, 4 }, { 5, 5 } }));
    QVERIFY(!path.AddBeziers({ { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 } }));
    path.AddPath(CGraphicsPath(), true);
    QCOMPARE(path, before);
}

void TestGraphicsPath::ellipseStartsRightAndTurnsClockwise()
{
    CGraphicsPath path;
    // Rectangle (10, 20, 100, 60): centre (60, 50), radii 50 and 30.
    QVERIFY(path.AddEllipse(QRectF(10, 20, 100, 60)));
    const QList<QPointF>& points = path.GetPathPoints();
    QCOMPARE(points.size(), 13);
    // y grows downward, so a quarter turn clockwise from the right is the bottom.
    QCOMPARE(points[0], QPointF(110, 50));
    QCOMPARE(points[3], QPointF(60, 80));
    QCOMPARE(points[6], QPointF(10, 50));
    QCOMPARE(points[9], QPointF(60, 20));
    QCOMPARE(points[12], points[0]);
    // Each cubic is sampled at three inner points. A normalised radius of 1 means the point lies
    // on the true ellipse.
    for (qsizetype i = 0; i + 3 < points.size(); i += 3) {
        const Cubic cubic { points[i], points[i + 1], points[i + 2], points[i + 3] };
        for (double t : { 0.25, 0.5, 0.75 }) {
            const QPointF pt = CubicAt(cubic, t);
            const double fRadius = std::hypot((pt.x() - 60) / 50, (pt.y() - 50) / 30);
            QVERIFY2(std::abs(fRadius - 1) < 1e-3, qPrintable(QString::number(fRadius)));
        }
    }
}

// nPoints is 1 + 3 per cubic, and each cubic covers at most 90°. So 90° gives 4 points, and both
// 91° and 180° give 7. Sweeps beyond a full turn are held to one turn, 13 points. A zero sweep
// still yields one cubic of 4 points.
void TestGraphicsPath::arcEndpoints_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<float>("fStart");
    QTest::addColumn<float>("fSweep");
    QTest::addColumn<QPointF>("ptFirst");
    QTest::addColumn<QPointF>("ptLast");
    QTest::addColumn<int>("nPoints");

    const QRectF circle(0, 0, 100, 100);
    const double d = 50 * std::sqrt(0.5);
    QTest::newRow("quarter from the right down to the bottom")
        << circle << 0.f << 90.f << QPointF(100, 50) << QPointF(50, 100) << 4;
    QTest::newRow("half from the top through the right")
        << circle << -90.f << 180.f << QPointF(50, 0) << QPointF(50, 100) << 7;
    // The arc starts at 45° and ends at −45°. With y growing downward, that end lies above the
    // centre: (50 + d, 50 − d).
    QTest::newRow("negative sweep runs counter-clockwise")
        << circle << 45.f << -90.f << QPointF(50 + d, 50 + d) << QPointF(50 + d, 50 - d) << 4;
    QTest::newRow("small arc") << circle << 10.f << 5.f
                               << QPointF(50 + 50 * std::cos(qDegreesToRadians(10.0)),
                                          50 + 50 * std::sin(qDegreesToRadians(10.0)))
                               << QPointF(50 + 50 * std::cos(qDegreesToRadians(15.0)),
                                          50 + 50 * std::sin(qDegreesToRadians(15.0)))
                               << 4;
    QTest::newRow("just over a quarter takes two segments")
        << circle << 0.f << 91.f << QPointF(100, 50)
        << QPointF(50 + 50 * std::cos(qDegreesToRadians(91.0)), 50 + 50 * std::sin(qDegreesToRadians(91.0))) << 7;
    QTest::newRow("sweep over a turn is one turn")
        << circle << 0.f << 720.f << QPointF(100, 50) << QPointF(100, 50) << 13;
    QTest::newRow("negative sweep over a turn is one turn")
        << circle << 90.f << -400.f << QPointF(50, 100) << QPointF(50, 100) << 13;
    // The ray at 45° meets the ellipse x²/100² + y²/50² = 1 where x = y = sqrt(2000).
    QTest::newRow("angles are rays on a wide ellipse")
        << QRectF(0, 0, 200, 100) << 45.f << 45.f << QPointF(100 + std::sqrt(2000.0), 50 + std::sqrt(2000.0))
        << QPointF(100, 100) << 4;
    // 50 · sin 30° = 25, so y is 50 + 25. The first and last points coincide.
    QTest::newRow("zero sweep") << circle << 30.f << 0.f
                                << QPointF(50 + 50 * std::cos(qDegreesToRadians(30.0)), 50 + 25)
                                << QPointF(50 + 50 * std::cos(qDegreesToRadians(30.0)), 50 + 25) << 4;
}

void TestGraphicsPath::arcEndpoints()
{
    QFETCH(QRectF, rect);
    QFETCH(float, fStart);
    QFETCH(float, fSweep);
    QFETCH(QPointF, ptFirst);
    QFETCH(QPointF, ptLast);
    QFETCH(int, nPoints);

    CGraphicsPath path;
    QVERIFY(path.AddArc(rect, fStart, fSweep));
    const QList<QPointF>& points = path.GetPathPoints();
    QCOMPARE(points.size(), nPoints);
    QVERIFY2(Near(points.first(), ptFirst),
             qPrintable(QStringLiteral("%1,%2").arg(points.first().x()).arg(points.first().y())));
    QVERIFY2(Near(points.last(), ptLast),
             qPrintable(QStringLiteral("%1,%2").arg(points.last().x()).arg(points.last().y())));
    const QPointF ptCentre = rect.center();
    // Checks the midpoint of each cubic against the ellipse equation, normalised by the half-width
    // and half-height.
    for (qsizetype i = 0; i + 3 < points.size(); i += 3) {
        const Cubic cubic { points[i], points[i + 1], points[i + 2], points[i + 3] };
        const QPointF pt = CubicAt(cubic, 0.5);
        const double fRadius =
            std::hypot((pt.x() - ptCentre.x()) / (rect.width() / 2), (pt.y() - ptCentre.y()) / (rect.height() / 2));
        QVERIFY2(std::abs(fRadius - 1) < 1e-3, qPrintable(QString::number(fRadius)));
    }
}

// With points (0, 0), (30, 30), (60, 0) and tension 0.5: the control point after (0, 0) is (0, 0)
// + 0.5/3 · (30, 30) = (5, 5). The one before (30, 30) is (30, 30) − 0.5/3 · (60, 0) = (20, 30).
void TestGraphicsPath::curveControlPoints_data()
{
    QTest::addColumn<float>("fTension");
    QTest::addColumn<QList<QPointF>>("points");

    // Control points lie tension / 3 of the neighbouring chord away from each
    // point; at the ends the point itself stands in for the missing neighbour.
    QTest::newRow("tension 0 is straight")
        << 0.f << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 30, 30 }, { 30, 30 }, { 30, 30 }, { 60, 0 }, { 60, 0 } };
    QTest::newRow("tension 0.5") << 0.5f << QList<QPointF> { { 0, 0 },   { 5, 5 },  { 20, 30 }, { 30, 30 },
                                                             { 40, 30 }, { 55, 5 }, { 60, 0 } };
    QTest::newRow("tension 1") << 1.f << QList<QPointF> { { 0, 0 },   { 10, 10 }, { 10, 30 }, { 30, 30 },
                                                          { 50, 30 }, { 50, 10 }, { 60, 0 } };
}

void TestGraphicsPath::curveControlPoints()
{
    QFETCH(float, fTension);
    QFETCH(QList<QPointF>, points);
    CGraphicsPath path;
    QVERIFY(path.AddCurve({ { 0, 0 }, { 30, 30 }, { 60, 0 } }, fTension));
    QCOMPARE(path.GetPathTypes(), (Types { kStart, kBezier, kBezier, kBezier, kBezier, kBezier, kBezier }));
    QCOMPARE(path.GetPointCount(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i)
        QVERIFY2(Near(path.GetPathPoints()[i], points[i], 1e-5), qPrintable(QString::number(i)));
}

// Reverse runs each figure backwards and also reverses the order of the figures. The kind byte
// describing a segment moves to that segment's new end point. The start stays on each figure's new
// first point, and the close flag stays on its new last point. Marker bits ride with their own
// point.
void TestGraphicsPath::reverseTypes_data()
{
    QTest::addColumn<Types>("types");
    QTest::addColumn<Types>("reversed");

    QTest::newRow("line then closed cubic") << Types { kStart, kLine, kBezier, kBezier, kBezier | kClose }
                                            << Types { kStart, kBezier, kBezier, kBezier, kLine | kClose };
    QTest::newRow("two open figures") << Types { kStart, kLine, kStart, kLine, kLine }
                                      << Types { kStart, kLine, kLine, kStart, kLine };
    QTest::newRow("closed figure then open one") << Types { kStart, kLine, kLine | kClose, kStart, kLine }
                                                 << Types { kStart, kLine, kStart, kLine, kLine | kClose };
    // The marker sits on point 1. After reversing five points, that point lands at index 3, where
    // it keeps the marker.
    QTest::newRow("marker stays with its point") << Types { kStart, kLine | kMarker, kBezier, kBezier, kBezier }
                                                 << Types { kStart, kBezier, kBezier, kBezier | kMarker, kLine };
    QTest::newRow("single point") << Types { kStart } << Types { kStart };
    QTest::newRow("closed figure, closed single point, open figure")
        << Types { kStart, kLine | kClose, kStart | kClose, kStart, kLine }
        << Types { kStart, kLine, kStart | kClose, kStart, kLine | kClose };
}

void TestGraphicsPath::reverseTypes()
{
    QFETCH(Types, types);
    QFETCH(Types, reversed);
    QList<QPointF> points;
    // Points (i, i²) are all distinct, so any misplaced point shows up in the comparison below.
    for (qsizetype i = 0; i < types.size(); ++i)
        points.append(QPointF(i, i * i));
    CGraphicsPath path(points, types);
    path.Reverse();
    QCOMPARE(path.GetPathTypes(), reversed);
    for (qsizetype i = 0; i < points.size(); ++i)
        QCOMPARE(path.GetPathPoints()[i], points[points.size() - 1 - i]);
}

// Mixes lines, an arc, a closed figure, a curve and an ellipse. Reversing must give the figures in
// reverse order, each segment the same cubic run backwards, and a second Reverse must restore the
// exact original.
void TestGraphicsPath::reverseMixedPath()
{
    CGraphicsPath path;
    path.AddLine({ 0, 0 }, { 10, 0 });
    path.AddArc(QRectF(10, 0, 40, 40), 270, 180);
    path.AddLine({ 30, 40 }, { 0, 40 });
    path.CloseFigure();
    path.AddLines({ { 60, 0 }, { 70, 10 }, { 60, 20 } });
    path.AddCurve({ { 80, 0 }, { 90, 10 }, { 80, 20 }, { 95, 30 } });
    path.AddEllipse(QRectF(100, 0, 30, 20));
    QVERIFY(IsWellFormed(path.GetPathTypes()));
    const CGraphicsPath original = path;

    path.Reverse();
    QVERIFY(IsWellFormed(path.GetPathTypes()));
    const QList<Figure> figures = Figures(original);
    const QList<Figure> reversed = Figures(path);
    QCOMPARE(reversed.size(), figures.size());
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const Figure& figure = figures[i];
        const Figure& back = reversed[figures.size() - 1 - i];
        QCOMPARE(back.bClosed, figure.bClosed);
        QCOMPARE(back.segments.size(), figure.segments.size());
        // Each segment comes back as the same curve run backwards.
        for (qsizetype s = 0; s < figure.segments.size(); ++s) {
            const Cubic& c = figure.segments[s];
            const Cubic& r = back.segments[figure.segments.size() - 1 - s];
            QCOMPARE(r[0], c[3]);
            QCOMPARE(r[1], c[2]);
            QCOMPARE(r[2], c[1]);
            QCOMPARE(r[3], c[0]);
        }
    }
    path.Reverse();
    QCOMPARE(path, original);
}

void TestGraphicsPath::transformMapsEveryPoint()
{
    CGraphicsPath path;
    path.AddLine({ 1, 1 }, { 2, 3 });
    path.AddArc(QRectF(0, 0, 10, 10), 0, 90);
    CGraphicsPath moved = path;
    // Maps (x, y) to (2x + 5, 3y − 3). The small tolerance allows for the float rounding of stored
    // points.
    const QTransform matrix(2, 0, 0, 3, 5, -3);
    moved.Transform(matrix);
    QCOMPARE(moved.GetPathTypes(), path.GetPathTypes());
    QCOMPARE(moved.GetPointCount(), path.GetPointCount());
    for (qsizetype i = 0; i < path.GetPointCount(); ++i) {
        const QPointF& pt = path.GetPathPoints()[i];
        QVERIFY(Near(moved.GetPathPoints()[i], QPointF(2 * pt.x() + 5, 3 * pt.y() - 3), 1e-5));
    }
}

void TestGraphicsPath::pointsAreRoundedToFloat_data()
{
    // Every way a point enters a path rounds it to float, as a file stores
    // it; the x and y of a point are rounded together, which is what an
    // optimizer may turn into a plain copy.
    QTest::addColumn<CGraphicsPath>("path");
    QTest::addColumn<QList<QPointF>>("expected"); // empty: only the rounding is checked
    constexpr float kBig = static_cast<float>(1e7 + 1);
    // 0.1 and 2.7 have no exact float form, so a stored double would fail HeldAsFloat.
    QTest::newRow("constructed") << CGraphicsPath({ { 0.1, 2.7 }, { 1e7 + 1, -3.3 } }, { kStart, kLine })
                                 << QList<QPointF> { { 0.1f, 2.7f }, { kBig, -3.3f } };
    QTest::newRow("line") << Make([](CGraphicsPath& path) {
        path.AddLine({ 0.1, 2.7 }, { 1.3, -3.3 });
    }) << QList<QPointF> { { 0.1f, 2.7f }, { 1.3f, -3.3f } };
    constexpr float kX = static_cast<float>(7 * 0.1);
    constexpr float kY = static_cast<float>(9 * 0.3);
    // (1, 3) scaled by (0.1, 0.3) gives (0.1, 0.9), and each coordinate must come back as the
    // float nearest that product.
    QTest::newRow("transformed") << Make([](CGraphicsPath& path) {
        path.AddLine({ 1, 3 }, { 7, 9 });
        path.Transform(QTransform::fromScale(0.1, 0.3));
    }) << QList<QPointF> { { 0.1f, static_cast<float>(3 * 0.3) }, { kX, kY } };
    QTest::newRow("flattened") << Make([](CGraphicsPath& path) {
        // Held as they are; only the points between them are new.
        path.AddBeziers({ { 0.5, 0.25 }, { 10.5, 40.75 }, { 50.5, -20.25 }, { 60.5, 10.75 } });
        path.Flatten(nullptr, 0.01f);
    }) << QList<QPointF>();
}

void TestGraphicsPath::pointsAreRoundedToFloat()
{
    QFETCH(CGraphicsPath, path);
    QFETCH(QList<QPointF>, expected);
    // Demands at least two points so that a row cannot pass with nothing to check.
    QVERIFY(path.GetPointCount() >= 2);
    for (const QPointF& pt : path.GetPathPoints()) {
        QVERIFY2(HeldAsFloat(pt.x()), qPrintable(QString::number(pt.x(), 'g', 17)));
        QVERIFY2(HeldAsFloat(pt.y()), qPrintable(QString::number(pt.y(), 'g', 17)));
    }
    if (!expected.isEmpty())
        QCOMPARE(path.GetPathPoints(), expected);
}

void TestGraphicsPath::flatten_data()
{
    QTest::addColumn<CGraphicsPath>("path");
    QTest::addColumn<QTransform>("matrix");
    QTest::addColumn<float>("fFlatness");

    const CGraphicsPath ellipse = Make([](CGraphicsPath& p) { p.AddEllipse(QRectF(0, 0, 100, 60)); });
    QTest::newRow("ellipse") << ellipse << QTransform() << 0.25f;
    QTest::newRow("ellipse scaled by 10, fine") << ellipse << QTransform::fromScale(10, 10) << 0.01f;
    QTest::newRow("line, arc and close") << Make([](CGraphicsPath& p) {
        p.AddLine({ -20, 50 }, { 0, 50 });
        p.AddArc(QRectF(0, 0, 100, 100), 30, 250);
        p.CloseFigure();
    }) << QTransform() << 0.1f;
    QTest::newRow("curve, rotated") << Make([](CGraphicsPath& p) {
        p.AddCurve({ { 0, 0 }, { 40, 60 }, { 80, -10 }, { 120, 40 }, { 130, 0 } }, 0.8f);
    }) << QTransform().rotate(30) << 0.05f;
    QTest::newRow("closed and open figures") << Make([](CGraphicsPath& p) {
        p.AddEllipse(QRectF(0, 0, 40, 40));
        p.AddArc(QRectF(50, 0, 40, 40), 0, -270);
        p.AddLine({ 90, 90 }, { 100, 100 });
    }) << QTransform() << 0.02f;
}

// reference keeps the curves under the same matrix, so each flattened figure can be compared with
// the cubics it came from. An identity matrix is passed as nullptr, covering the call without a
// matrix.
void TestGraphicsPath::flatten()
{
    QFETCH(CGraphicsPath, path);
    QFETCH(QTransform, matrix);
    QFETCH(float, fFlatness);

    CGraphicsPath reference = path;
    reference.Transform(matrix);
    CGraphicsPath flat = path;
    QVERIFY(flat.Flatten(matrix.isIdentity() ? nullptr : &matrix, fFlatness));

    // Only start and line kinds may remain after flattening.
    for (quint8 nType : flat.GetPathTypes())
        QVERIFY((nType & 0x07) == kStart || (nType & 0x07) == kLine);
    QVERIFY(IsWellFormed(flat.GetPathTypes()));

    const QList<Figure> curves = Figures(reference);
    const QList<Figure> lines = Figures(flat);
    QCOMPARE(lines.size(), curves.size());
    for (qsizetype f = 0; f < curves.size(); ++f) {
        const Figure& curve = curves[f];
        const QList<QPointF>& polyline = lines[f].points;
        QCOMPARE(lines[f].bClosed, curve.bClosed);
        // Figure ends must survive flattening, up to float rounding.
        QVERIFY(Near(polyline.first(), curve.points.first(), 1e-4));
        QVERIFY(Near(polyline.last(), curve.points.last(), 1e-4));

        // Every point of the curve lies within the flatness of the lines...
        for (const Cubic& cubic : curve.segments) {
            for (int i = 0; i <= 1000; ++i) {
                const QPointF pt = CubicAt(cubic, i / 1000.0);
                double fNearest = std::numeric_limits<double>::max();
                for (qsizetype k = 0; k + 1 < polyline.size(); ++k)
                    fNearest = std::min(fNearest, DistanceToSegment(pt, polyline[k], polyline[k + 1]));
                // 1001 samples per cubic. The small allowance above the flatness absorbs
                // float-rounded points.
                QVERIFY2(fNearest <= fFlatness + 2e-4,
                         qPrintable(QStringLiteral("%1 at t=%2").arg(fNearest).arg(i / 1000.0)));
            }
        }
        // ...and the lines' points lie on the curve.
        for (const QPointF& pt : polyline) {
            double fNearest = std::numeric_limits<double>::max();
            for (const Cubic& cubic : curve.segments)
                fNearest = std::min(fNearest, DistanceToCubic(pt, cubic));
            // Each polyline vertex, measured by the nearest-point search, must lie on some cubic
            // of its figure.
            QVERIFY2(fNearest <= 1e-3, qPrintable(QString::number(fNearest)));
        }
    }
}

void TestGraphicsPath::flattenAdaptsToTheCurve()
{
    // Tension 0 makes cubics that are straight: each stays one line.
    CGraphicsPath straight;
    // With tension 0 every control point equals its end point, so flattening keeps only the three
    // given points.
    straight.AddCurve({ { 0, 0 }, { 10, 5 }, { 30, -5 } }, 0);
    QVERIFY(straight.Flatten());
    QCOMPARE(straight.GetPathTypes(), (Types { kStart, kLine, kLine }));
    QCOMPARE(straight.GetPathPoints(), (QList<QPointF> { { 0, 0 }, { 10, 5 }, { 30, -5 } }));

    CGraphicsPath ellipse;
    ellipse.AddEllipse(QRectF(0, 0, 100, 100));
    CGraphicsPath coarse = ellipse;
    CGraphicsPath fine = ellipse;
    QVERIFY(coarse.Flatten(nullptr, 1));
    QVERIFY(fine.Flatten(nullptr, 0.01f));
    QVERIFY(coarse.GetPointCount() < fine.GetPointCount());
    // A chord of a circle of radius 50 strays 50 (1 - cos(a / 2)) from it:
    // flatness 1 needs segments under 2 acos(0.98) = 0.4 rad, so 16 at least.
    QVERIFY(coarse.GetPointCount() >= 17);
    // The upper bound shows that flatness 1 does not over-divide the 4 cubics.
    QVERIFY(coarse.GetPointCount() <= 65);

    CGraphicsPath unchanged = ellipse;
    // Flatness 0 or below is refused with false, and the path is left as it was.
    QVERIFY(!unchanged.Flatten(nullptr, 0));
    QVERIFY(!unchanged.Flatten(nullptr, -1));
    QCOMPARE(unchanged, ellipse);
}

// GetBounds takes an optional matrix and a pen width. GetBoundsI floors the left and top edges and
// ceils the right and bottom edges. Example for the arc row: 50 − d ≈ 14.64 floors to 14 and 50 +
// d ≈ 85.36 ceils to 86, so the width is 72. The top edge 85.36 floors to 85 and the bottom is
// 100, so the height is 15.
void TestGraphicsPath::bounds_data()
{
    QTest::addColumn<CGraphicsPath>("path");
    QTest::addColumn<QTransform>("matrix");
    QTest::addColumn<float>("fPenWidth");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRect>("boundsI");

    const CGraphicsPath rectangle = Make([](CGraphicsPath& p) { p.AddRectangle(QRectF(10, 20, 30, 40)); });
    const double d = 50 * std::sqrt(0.5);
    // Rotating an ellipse of radii 50 and 25 by 45° gives half extents of sqrt((50² + 25²) / 2).
    const double h = std::sqrt((2500.0 + 625.0) / 2);

    QTest::newRow("rectangle") << rectangle << QTransform() << 0.f << QRectF(10, 20, 30, 40) << QRect(10, 20, 30, 40);
    QTest::newRow("ellipse") << Make([](CGraphicsPath& p) { p.AddEllipse(QRectF(0, 0, 100, 50)); }) << QTransform()
                             << 0.f << QRectF(0, 0, 100, 50) << QRect(0, 0, 100, 50);
    // The arc from 45° to 135° reaches y = 100 at 90°. The true bottom is that peak, not the end
    // points.
    QTest::newRow("arc bulging past its control points' reach")
        << Make([](CGraphicsPath& p) { p.AddArc(QRectF(0, 0, 100, 100), 45, 90); }) << QTransform() << 0.f
        << QRectF(QPointF(50 - d, 50 + d), QPointF(50 + d, 100)) << QRect(14, 85, 72, 15);
    QTest::newRow("rotated ellipse") << Make([](CGraphicsPath& p) { p.AddEllipse(QRectF(-50, -25, 100, 50)); })
                                     << QTransform().rotate(45) << 0.f << QRectF(-h, -h, 2 * h, 2 * h)
                                     << QRect(-40, -40, 80, 80);
    // Pen width 4 widens each side by 2.
    QTest::newRow("pen") << rectangle << QTransform() << 4.f << QRectF(8, 18, 34, 44) << QRect(8, 18, 34, 44);
    // The matrix maps x to 25…85 and y to 45…125 first. The pen of 2 then widens each side by 1,
    // in device units.
    QTest::newRow("matrix then pen") << rectangle << QTransform(2, 0, 0, 2, 5, 5) << 2.f << QRectF(24, 44, 62, 82)
                                     << QRect(24, 44, 62, 82);
    QTest::newRow("fractions widen the integer box")
        << Make([](CGraphicsPath& p) { p.AddRectangle(QRectF(0.5, 1.25, 10, 10)); }) << QTransform() << 0.f
        << QRectF(0.5, 1.25, 10, 10) << QRect(0, 1, 11, 11);
    // −2.5 floors to −3 and −1.5 ceils to −1, width 2. −0.5 floors to −1 and 0.5 ceils to 1,
    // height 2.
    QTest::newRow("negative fractions") << Make([](CGraphicsPath& p) { p.AddRectangle(QRectF(-2.5, -0.5, 1, 1)); })
                                        << QTransform() << 0.f << QRectF(-2.5, -0.5, 1, 1) << QRect(-3, -1, 2, 2);
    // A pen width does not give an empty path any size.
    QTest::newRow("empty path") << CGraphicsPath() << QTransform() << 3.f << QRectF() << QRect();
}

void TestGraphicsPath::bounds()
{
    QFETCH(CGraphicsPath, path);
    QFETCH(QTransform, matrix);
    QFETCH(float, fPenWidth);
    QFETCH(QRectF, bounds);
    QFETCH(QRect, boundsI);

    const QTransform* pMatrix = matrix.isIdentity() ? nullptr : &matrix;
    const QRectF actual = path.GetBounds(pMatrix, fPenWidth);
    // The Bézier ellipse strays up to 0.03% of the radius from the true one.
    QVERIFY2(
        Near(actual, bounds, 0.02),
        qPrintable(
            QStringLiteral("%1 %2 %3 %4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
    // The integer box is compared exactly; the float box gets the 0.02 tolerance above.
    QCOMPARE(path.GetBoundsI(pMatrix, fPenWidth), boundsI);
}

void TestGraphicsPath::toPainterPath_data()
{
    QTest::addColumn<CGraphicsPath>("path");
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<Qt::FillRule>("fillRule");

    // The close bit turns into an explicit line back to the figure's start, so four corners become
    // five elements.
    QTest::newRow("rectangle closes back to its start")
        << Make([](CGraphicsPath& p) { p.AddRectangle(QRectF(0, 0, 10, 20)); })
        << QList<int> { kMove, kLineTo, kLineTo, kLineTo, kLineTo }
        << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 20 }, { 0, 20 }, { 0, 0 } } << Qt::OddEvenFill;
    const CGraphicsPath ellipse =
        Make([](CGraphicsPath& p) { p.AddEllipse(QRectF(0, 0, 20, 10)); }, CGraphicsPath::FillModeWinding);
    // The ellipse's last point already equals its first, so no closing line is added.
    // FillModeWinding maps to Qt::WindingFill, and the default maps to OddEvenFill.
    QTest::newRow("ellipse, winding") << ellipse
                                      << QList<int> { kMove,      kCurve,     kCurveData, kCurveData, kCurve,
                                                      kCurveData, kCurveData, kCurve,     kCurveData, kCurveData,
                                                      kCurve,     kCurveData, kCurveData }
                                      << ellipse.GetPathPoints() << Qt::WindingFill;
    QTest::newRow("two open figures") << Make([](CGraphicsPath& p) {
        p.AddLine({ 0, 0 }, { 5, 5 });
        p.StartFigure();
        p.AddLine({ 10, 0 }, { 15, 5 });
    }) << QList<int> { kMove, kLineTo, kMove, kLineTo }
                                      << QList<QPointF> { { 0, 0 }, { 5, 5 }, { 10, 0 }, { 15, 5 } } << Qt::OddEvenFill;
    // The cubic ends at (10, 15) with the close bit, so a line back to (0, 0) follows.
    QTest::newRow("stored line and closed cubic")
        << CGraphicsPath({ { 0, 0 }, { 10, 0 }, { 15, 5 }, { 15, 10 }, { 10, 15 } },
                         { kStart, kLine, kBezier, kBezier, kBezier | kClose })
        << QList<int> { kMove, kLineTo, kCurve, kCurveData, kCurveData, kLineTo }
        << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 15, 5 }, { 15, 10 }, { 10, 15 }, { 0, 0 } } << Qt::OddEvenFill;
}

void TestGraphicsPath::toPainterPath()
{
    QFETCH(CGraphicsPath, path);
    QFETCH(QList<int>, elements);
    QFETCH(QList<QPointF>, points);
    QFETCH(Qt::FillRule, fillRule);

    const QPainterPath painterPath = path.ToPainterPath();
    QCOMPARE(ElementTypes(painterPath), elements);
    QCOMPARE(ElementPoints(painterPath), points);
    QCOMPARE(painterPath.fillRule(), fillRule);
}

// Bytes that a well-formed path would not hold still convert to something drawable. Bézier points
// left over from a run that is not a whole cubic become lines, and unknown kinds draw as lines.
// Type and point lists of unequal length are cut to the shorter one.
void TestGraphicsPath::oddTypeBytes_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<Types>("types");
    QTest::addColumn<Types>("stored");
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<QRectF>("bounds");

    QTest::newRow("Bézier run of two") << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 10 } }
                                       << Types { kStart, kBezier, kBezier } << Types { kStart, kBezier, kBezier }
                                       << QList<int> { kMove, kLineTo, kLineTo } << QRectF(0, 0, 10, 10);
    // The cubic (0,0) (0,10) (10,10) (10,0) peaks at y = 7.5.
    QTest::newRow("Bézier run of four") << QList<QPointF> { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 }, { 20, 0 } }
                                        << Types { kStart, kBezier, kBezier, kBezier, kBezier }
                                        << Types { kStart, kBezier, kBezier, kBezier, kBezier }
                                        << QList<int> { kMove, kCurve, kCurveData, kCurveData, kLineTo }
                                        << QRectF(0, 0, 20, 7.5);
    QTest::newRow("no start type") << QList<QPointF> { { 0, 0 }, { 5, 5 } } << Types { kLine, kLine }
                                   << Types { kLine, kLine } << QList<int> { kMove, kLineTo } << QRectF(0, 0, 5, 5);
    QTest::newRow("unknown types") << QList<QPointF> { { 0, 0 }, { 5, 0 }, { 5, 5 } } << Types { kStart, 2, 7 }
                                   << Types { kStart, 2, 7 } << QList<int> { kMove, kLineTo, kLineTo }
                                   << QRectF(0, 0, 5, 5);
    // Two Béziers before the close become lines, and the close adds a line back to (0, 0). The
    // next point opens a new figure, and its two leftover Béziers also draw as lines.
    QTest::newRow("close inside a cubic")
        << QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 5, 5 }, { 6, 6 } }
        << Types { kStart, kBezier, kBezier | kClose, kBezier, kBezier, kBezier }
        << Types { kStart, kBezier, kBezier | kClose, kBezier, kBezier, kBezier }
        << QList<int> { kMove, kLineTo, kLineTo, kLineTo, kMove, kLineTo, kLineTo } << QRectF(0, 0, 10, 10);
    // Only the low three bits choose the kind: 0x31 and 0xA1 are lines. 0xA1 also carries the
    // close bit, which adds a line back to the start.
    QTest::newRow("marker and dash flags")
        << QList<QPointF> { { 0, 0 }, { 5, 0 }, { 5, 5 } } << Types { kMarker, 0x31, 0xA1 }
        << Types { kMarker, 0x31, 0xA1 } << QList<int> { kMove, kLineTo, kLineTo, kLineTo } << QRectF(0, 0, 5, 5);
    QTest::newRow("more types than points")
        << QList<QPointF> { { 0, 0 }, { 5, 5 } } << Types { kStart, kLine, kLine, kBezier } << Types { kStart, kLine }
        << QList<int> { kMove, kLineTo } << QRectF(0, 0, 5, 5);
    QTest::newRow("more points than types")
        << QList<QPointF> { { 0, 0 }, { 5, 5 }, { 9, 9 } } << Types { kStart, kLine } << Types { kStart, kLine }
        << QList<int> { kMove, kLineTo } << QRectF(0, 0, 5, 5);
    QTest::newRow("no types") << QList<QPointF> { { 0, 0 }, { 5, 5 } } << Types {} << Types {} << QList<int> {}
                              << QRectF();
}

// Feeds each odd path to the remaining operations. Flatten must leave a well-formed path with
// bounds within the default flatness. Reverse keeps the point count. Connecting the path to a
// two-point line keeps all of its points, and CloseAllFigures must set the close bit on the last
// one.
void TestGraphicsPath::oddTypeBytes()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(Types, types);
    QFETCH(Types, stored);
    QFETCH(QList<int>, elements);
    QFETCH(QRectF, bounds);

    const CGraphicsPath path(points, types);
    QCOMPARE(path.GetPathTypes(), stored);
    QCOMPARE(path.GetPointCount(), stored.size());
    QCOMPARE(ElementTypes(path.ToPainterPath()), elements);
    QVERIFY(Near(path.GetBounds(), bounds));

    // Flatten reads the bytes the same way and leaves a well-formed path.
    CGraphicsPath flat = path;
    QVERIFY(flat.Flatten());
    QVERIFY(IsWellFormed(flat.GetPathTypes()));
    QVERIFY(Near(flat.GetBounds(), bounds, CGraphicsPath::kDefaultFlatness));

    CGraphicsPath reversed = path;
    reversed.Reverse();
    QCOMPARE(reversed.GetPointCount(), path.GetPointCount());

    CGraphicsPath combined;
    combined.AddLine({ 0, 0 }, { 1, 1 });
    combined.AddPath(path, true);
    combined.CloseAllFigures();
    QCOMPARE(combined.GetPointCount(), 2 + path.GetPointCount());
    QVERIFY(combined.GetPathTypes().last() & kClose);
}

void TestGraphicsPath::copyAndEquality()
{
    CGraphicsPath path;
    path.AddEllipse(QRectF(0, 0, 10, 10));
    path.AddLine({ 0, 0 }, { 3, 4 });
    CGraphicsPath copy = path;
    QCOMPARE(copy, path);

    copy.AddLine({ 3, 4 }, { 5, 5 });
    QVERIFY(copy != path);
    // 13 ellipse points plus 2 for the line, which starts a new figure after the closed ellipse.
    // The copy's extra line leaves the original untouched.
    QCOMPARE(path.GetPointCount(), 15);

    CGraphicsPath winding = path;
    winding.SetFillMode(CGraphicsPath::FillModeWinding);
    // Equality includes the fill mode, not just points and types.
    QVERIFY(winding != path);

    const CGraphicsPath stored(path.GetPathPoints(), path.GetPathTypes());
    QCOMPARE(stored, path);
    CGraphicsPath flagged(path.GetPathPoints(), path.GetPathTypes());
    // CloseFigure only sets the close bit on the last point, and that alone makes the paths
    // differ.
    flagged.CloseFigure();
    QVERIFY(flagged != path);
}

void TestGraphicsPath::lastPointResetAndFillMode()
{
    CGraphicsPath path(CGraphicsPath::FillModeWinding);
    QCOMPARE(path.GetFillMode(), CGraphicsPath::FillModeWinding);
    path.AddLine({ 1, 2 }, { 3, 4 });
    QPointF pt;
    QVERIFY(path.GetLastPoint(pt));
    QCOMPARE(pt, QPointF(3, 4));

    path.Reset();
    QCOMPARE(path.GetPointCount(), 0);
    // Reset also returns the fill mode to FillModeAlternate.
    QCOMPARE(path.GetFillMode(), CGraphicsPath::FillModeAlternate);
    QVERIFY(!path.GetLastPoint(pt));
    // A reset path starts afresh: the next line is a figure of its own.
    path.AddLine({ 5, 5 }, { 6, 6 });
    QCOMPARE(path.GetPathTypes(), (Types { kStart, kLine }));
}

QTEST_GUILESS_MAIN(TestGraphicsPath)
#include "tst_graphicspath.moc"
