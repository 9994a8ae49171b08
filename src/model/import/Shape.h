#pragma once

#include "platform/GraphicsPath.h"

#include <QString>

class CCurve;

// A chain of imported primitives whose ends meet, on its way to becoming an outline.
class CShape {
public:
    virtual ~CShape() = default;

    const CGraphicsPath& GetPath() const { return m_path; }
    int GetKind() const { return m_nKind; }
    // The document kind of the model that holds the shape.
    void SetKind(int nKind) { m_nKind = nKind; }
    bool IsSelected() const { return m_bSelected; }
    QString GetName() const { return m_strName; }

    void AddCurve(const CCurve& curve);
    // The path's first figure continues the shape's last one when both are open.
    void AddPath(const CGraphicsPath& path);
    void AddPath(std::span<const QPointF> points, std::span<const quint8> types);
    // Makes room for that many more points.
    void Reserve(qsizetype nPoints) { m_path.Reserve(nPoints); }
    bool IsEmpty() const { return m_path.GetPointCount() == 0; }
    // Names the shape "Object%d" from a counter of its own, shared by the whole
    // process and separate from the outlines' counter.
    void AssignDefaultName();

private:
    CGraphicsPath m_path;
    int m_nKind = 0;
    bool m_bSelected = false;
    QString m_strName;
};
