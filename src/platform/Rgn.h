#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRegion>

#include <vector>

// A region of integer pixel rectangles that may have no handle yet, as GDI
// regions do. Converts to and from the Windows RGNDATA layout: a 32-byte
// header (size 32, type 1, rectangle count, rectangle bytes, bounding box)
// followed by (left, top, right, bottom) int32 rectangles, y-x banded, right
// and bottom exclusive.
class CRgn {
public:
    enum CombineMode { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
    static constexpr int kHeaderSize = 32;
    static constexpr int kRectSize = 16;

    bool HasHandle() const { return m_bHasHandle; }
    void DeleteObject();

    // Right and bottom exclusive, as GDI takes them.
    void CreateRectRgn(int nLeft, int nTop, int nRight, int nBottom);
    // Creates the region from RGNDATA bytes; false, leaving no handle, when
    // the bytes are not a well-formed rectangle list.
    bool CreateFromData(const QByteArray& data);
    // Creates the region from rectangles already in GDI's canonical bands (as
    // GetRects gives them), with no RGNDATA bytes between; false, leaving no
    // handle, when they are not in that form.
    bool CreateFromBands(const QRect* pBands, qsizetype nCount);
    // Sets this region to a combination of two others (pRgn2 unused for RGN_COPY).
    void CombineRgn(const CRgn& rgn1, const CRgn* pRgn2, CombineMode mode);
    void CopyRgn(const CRgn& source) { CombineRgn(source, nullptr, RGN_COPY); }
    void OffsetRgn(int dx, int dy);

    bool PtInRegion(int x, int y) const;
    // Bounding box; its width and height are GDI's right - left and bottom - top.
    QRect GetRgnBox() const;
    // The rectangles in GDI's canonical y-x bands: equal neighbouring bands joined.
    QList<QRect> GetRects() const;
    // The RGNDATA bytes; empty when there is no handle.
    QByteArray GetRegionData() const;
    int GetRectCount() const;
    qint64 GetPixelCount() const;

    const QRegion& GetRegion() const { return m_region; }
    void SetRegion(const QRegion& region);

private:
    QRegion m_region;
    bool m_bHasHandle = false;
};

// The union of many regions, two at a time in rounds, so that each
// rectangle takes part in a logarithmic number of unions rather than one
// per region added.
QRegion UniteRegions(std::vector<QRegion> regions);
