#pragma once

#include <QList>
#include <QtGlobal>

class CGraphicsPath;

// One point of an imported primitive. The DXF reader also stores bulge
// entries of light-weight polylines this way (code 42, value the bulge).
struct CurvePoint {
    float fX = 0;
    float fY = 0;
    qint32 nCode = 0;
    double dValue = 0;

    bool operator==(const CurvePoint& other) const = default;
};

enum CurveKind {
    CurveKindPolyline = 1,
    CurveKindPolygon = 2,
    CurveKindRectangle = 3,
    CurveKindEllipse = 4,
    CurveKindLine = 5,
    CurveKindArc = 6,
    CurveKindSpline = 7,
};

// One drawing primitive read from an imported file.
class CCurve {
public:
    virtual ~CCurve() = default;

    // Empties the points and clears the kind; the closed flag stays.
    void Reset();
    void SetKind(int nKind) { m_nKind = nKind; }
    int GetKind() const { return m_nKind; }
    void SetClosed(bool bClosed) { m_bClosed = bClosed; }
    bool IsClosed() const { return m_bClosed; }
    void AddPoint(const CurvePoint& pt) { m_points.append(pt); }
    const QList<CurvePoint>& GetPoints() const { return m_points; }
    // False, leaving pt alone, when there are no points.
    bool FirstPoint(CurvePoint& pt) const;
    bool LastPoint(CurvePoint& pt) const;
    void Reverse();
    // Adds the primitive to the path by its kind; kinds without a drawing
    // (splines among them) and primitives short of points add nothing.
    void AddToPath(CGraphicsPath& path) const;

private:
    bool m_bClosed = false;
    QList<CurvePoint> m_points;
    int m_nKind = 0;
};
