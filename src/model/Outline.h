#pragma once

#include "platform/GraphicsPath.h"

#include <QString>

class CArchive;

// One closed figure of the drawing, drawn as black lines.
class COutline {
public:
    CGraphicsPath& GetPath() { return m_path; }
    const CGraphicsPath& GetPath() const { return m_path; }
    bool IsSelected() const { return m_nSelected != 0; }
    void SetSelected(bool bSelected) { m_nSelected = bSelected ? 1 : 0; }
    QString GetName() const { return m_strName; }
    // Names the outline "Object%d" from a counter shared by the whole process.
    void AssignDefaultName();
    // Point count, the points as float pairs, one type byte per point, the name.
    void Serialize(CArchive& ar);

private:
    CGraphicsPath m_path;
    QString m_strName;
    int m_nSelected = 0;
};
