#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

#include <span>

class QPainterPath;
class QTransform;

// Our GDI+-style path: points, one GDI+ point-type byte per point and a fill
// mode. Outline records, the metafile and DXF imports and rendering all speak
// in these terms, so the layout is GDI+'s: a figure begins with a start point,
// a line point draws a line from the previous point, three Bézier points
// (control, control, end) draw a cubic from the previous point, and the close
// flag sits on the last point of a closed figure.
//
// Coordinates are kept at float precision, like GDI+ points, so a path read
// from a file and written back keeps its exact values.
//
// Type bytes are kept as given (a file may hold anything). Drawing, bounds,
// Flatten, Reverse and the figure operations read them like this:
//  - a point starts a figure when it is the first point, has the start type,
//    or follows a point with the close flag;
//  - three consecutive Bézier points make a cubic, counted from the start of
//    their run, unless the close flag ends the figure inside the three;
//  - a Bézier point left over from that count, and a point with any type
//    other than start, line and Bézier, is read as a line point;
//  - the marker flag plays no part in the geometry.
//
// Angles are in degrees, measured from the x axis toward the y axis: clockwise
// on a screen whose y axis points down.
class CGraphicsPath {
public:
    enum PathPointType : quint8 {
        PathPointTypeStart = 0x00,
        PathPointTypeLine = 0x01,
        PathPointTypeBezier = 0x03,
        PathPointTypePathTypeMask = 0x07,
        PathPointTypePathMarker = 0x20,
        PathPointTypeCloseSubpath = 0x80,
    };
    enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

    static constexpr float kDefaultTension = 0.5f;
    static constexpr float kDefaultFlatness = 0.25f;

    explicit CGraphicsPath(FillMode nFillMode = FillModeAlternate);
    // What a file record gives. When the two lists differ in length, only the
    // points that have a type byte are kept.
    CGraphicsPath(QList<QPointF> points, QList<quint8> types, FillMode nFillMode = FillModeAlternate);

    // Same points, type bytes and fill mode.
    bool operator==(const CGraphicsPath& other) const;

    qsizetype GetPointCount() const { return m_points.size(); }
    const QList<QPointF>& GetPathPoints() const { return m_points; }
    const QList<quint8>& GetPathTypes() const { return m_types; }
    FillMode GetFillMode() const { return m_nFillMode; }
    void SetFillMode(FillMode nFillMode) { m_nFillMode = nFillMode; }
    // False, leaving ptLast alone, when the path is empty.
    bool GetLastPoint(QPointF& ptLast) const;
    // Empties the path and sets the fill mode back to alternate.
    void Reset();

    // The next line, arc or curve begins a new figure instead of continuing
    // the current one; the current figure stays open.
    void StartFigure();
    // Closes the figure the last point belongs to; what follows begins a new one.
    void CloseFigure();
    void CloseAllFigures();

    // Lines, arcs and curves continue the current figure while it is open:
    // their first point becomes a line point joining the previous end, and is
    // left out when it is that end already. The Add* methods return false,
    // adding nothing, when given nothing to add (no points, a rectangle
    // without positive width and height, fewer than two curve points).
    void AddLine(const QPointF& pt1, const QPointF& pt2);
    bool AddLines(const QList<QPointF>& points);
    // Polygons, rectangles and ellipses always make a closed figure of their own.
    bool AddPolygon(const QList<QPointF>& points);
    // Corners from the top left, clockwise on screen.
    bool AddRectangle(const QRectF& rect);
    // Four Bézier segments, starting at the rightmost point and running clockwise on screen.
    bool AddEllipse(const QRectF& rect);
    // Bézier segments of at most a quarter turn each. The angles give the
    // direction from the centre, so on a non-circular ellipse the arc ends
    // where those rays meet it. A sweep beyond a full turn is a full turn; a
    // zero sweep gives one Bézier segment of zero length.
    bool AddArc(const QRectF& rect, float fStartAngle, float fSweepAngle);
    // Cubic Bézier segments: the first point, then control, control and end
    // point of each segment. False, adding nothing, unless there are 3n + 1
    // points with n >= 1.
    bool AddBeziers(const QList<QPointF>& points);
    // Cardinal spline through the points, as Bézier segments whose control
    // points lie tension / 3 times the neighbouring chord away from each
    // point. Tension 0 gives straight segments.
    bool AddCurve(const QList<QPointF>& points, float fTension = kDefaultTension);
    // With bConnect the other path's first figure continues this path's last
    // figure when both are open (as for lines, a repeated joining point is
    // left out); otherwise it stays a figure of its own.
    void AddPath(const CGraphicsPath& other, bool bConnect);
    // The same for a path held elsewhere as points and their type bytes
    // (which must not be this path's own).
    void AddPath(std::span<const QPointF> points, std::span<const quint8> types, bool bConnect);

    // Reverses the order of the points. Each figure keeps its segments (line
    // or Bézier) and its close flag; the marker flag stays with its point.
    void Reverse();
    // The same for a path held elsewhere as points and their type bytes.
    static void Reverse(std::span<QPointF> points, std::span<quint8> types);
    // Makes room for nExtra more points, growing geometrically.
    void Reserve(qsizetype nExtra);
    void Transform(const QTransform& matrix);
    // Applies pMatrix (when given), then replaces every cubic by lines so that
    // no point of the curve lies farther than fFlatness from them (before the
    // points are rounded to float). Figure starts, close flags and the
    // markers of end points are kept. Returns false, changing nothing, unless fFlatness > 0.
    bool Flatten(const QTransform* pMatrix = nullptr, float fFlatness = kDefaultFlatness);

    // Bounds of the drawn curve (not of the Bézier control points) after
    // pMatrix, grown by half of fPenWidth on every side when fPenWidth > 0.
    // The matrix is applied to the points, as Flatten does. Empty path: QRectF().
    QRectF GetBounds(const QTransform* pMatrix = nullptr, float fPenWidth = 0) const;
    // The smallest integer rectangle holding GetBounds: left and top floored,
    // right and bottom ceiled, i.e. QRect(left, top, right - left, bottom - top)
    // (QRect::right() is then one less, as QRect counts pixels). Coordinates
    // are clamped to +/-10^9.
    QRect GetBoundsI(const QTransform* pMatrix = nullptr, float fPenWidth = 0) const;

    // Alternate fills odd-even, winding fills non-zero.
    QPainterPath ToPainterPath() const;

private:
    bool IsFigureOpen() const;
    void Append(const QPointF& pt, quint8 nType);
    // Adds the first point of a line, arc or curve: a continuation of the
    // open figure or the start of a new one.
    void ContinueFigure(const QPointF& pt);

    QList<QPointF> m_points;
    QList<quint8> m_types;
    FillMode m_nFillMode = FillModeAlternate;
    // Set by StartFigure and CloseFigure until the next point is added.
    bool m_bNewFigure = false;
};
