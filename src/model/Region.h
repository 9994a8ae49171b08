#pragma once

#include "platform/Rgn.h"

#include <QImage>
#include <QString>

class CArchive;

// One fillable cell of a template, as a region of pixel rectangles. Each
// region constructed takes the next "Area%d" name of a counter shared by the
// whole process, also the ones made to receive a stored region.
class CRegion {
public:
    CRegion();

    // Creates the region as the rectangle (0, 0)-(10, 10) if it has none yet,
    // then copies the source into it (when given).
    void SetRegion(const CRgn* pSource);
    CRgn& GetRegion() { return m_region; }
    const CRgn& GetRegion() const { return m_region; }

    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool bSelected) { m_bSelected = bSelected; }
    QString GetName() const { return m_strName; }
    void SetName(const QString& strName) { m_strName = strName; }

    // Cached picture of the region's fill (RGB565) over its bounding box, or
    // over the part of the box that can be seen; its top-left pixel lies at
    // the origin, in template coordinates.
    QImage* GetFillBitmap() { return m_fillBitmap.isNull() ? nullptr : &m_fillBitmap; }
    QPoint GetFillBitmapOrigin() const { return m_fillOrigin; }
    // A new white fill picture over the whole bounding box.
    QImage* CreateFillBitmap() { return CreateFillBitmap(m_region.GetRgnBox(), 0); }
    // A new fill picture over the part of the bounding box inside the
    // visible rectangle, white unless told that an opaque texture will cover
    // all of it that is shown. None when that part is empty, or when it
    // cannot be allocated beside the bytes that other pictures already hold:
    // a region read from a file may claim any box.
    QImage* CreateFillBitmap(const QRect& visible, qint64 nHeldBytes, bool bWhite = true);

    void Clear();
    // Name, then the RGNDATA byte count and bytes.
    void Serialize(CArchive& ar);

private:
    QImage m_fillBitmap;
    QPoint m_fillOrigin;
    QString m_strName;
    bool m_bSelected = false;
    CRgn m_region;
};
