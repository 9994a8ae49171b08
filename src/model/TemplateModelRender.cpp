// Rendering of the model and the building of its outline mask.
#include "model/TemplateModel.h"

#include "model/OutlineMask.h"
#include "model/ViewPort.h"
#include "platform/Rgn.h"
#include "support/PictureMemory.h"
#include "support/WorkControl.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QColor kSelectionRed(255, 0, 0);

// The longer side of the stored preview, and how many times larger it is drawn before smoothing.
constexpr int kPreviewSide = 100;
constexpr int kPreviewOversampling = 8;

// A region's fill and its area's fill changed flag, as FindRegionFill tells them.
struct RegionFill {
    const QImage* pFill = nullptr;
    bool bChanged = false;
};

// What FindRegionFill tells of every listed name, in one pass over the areas
// instead of one per region.
QHash<QString, RegionFill> RegionFills(const std::vector<CArea>& areas)
{
    QHash<QString, RegionFill> fills;
    for (const CArea& area : areas) {
        for (const QString& strMember : area.GetMembers()) {
            RegionFill& fill = fills[strMember];
            if (fill.pFill == nullptr)
                fill = { area.GetFillImage(), area.IsFillChanged() };
        }
    }
    return fills;
}

// Bytes of the fill images and of the regions' fill pictures.
qint64 FillPictureBytes(const std::vector<CArea>& areas, const std::vector<std::unique_ptr<CRegion>>& regions)
{
    qint64 nBytes = 0;
    for (const CArea& area : areas) {
        if (const QImage* pImage = area.GetFillImage())
            nBytes += pImage->sizeInBytes();
    }
    for (const auto& pRegion : regions) {
        if (const QImage* pBitmap = pRegion->GetFillBitmap())
            nBytes += pBitmap->sizeInBytes();
    }
    return nBytes;
}

// The brush of a fill image for fill pictures of the given format. An
// opaque texture in the pictures' own format is tiled by copying its rows,
// several times faster than converting every pixel painted, and converting
// first gives the same pixels. A texture with transparency is blended over
// the white of the picture as it is.
QBrush TextureBrush(const QImage& fill, QImage::Format format)
{
    if (fill.hasAlphaChannel() || fill.format() == format)
        return QBrush(fill);
    return QBrush(fill.convertToFormat(format));
}

// How far beyond its control points a path's stroke of width 1 may reach:
// half the pen, and the miter of a sharp corner (Qt limits it to twice the
// pen width), and a pixel of anti-aliasing.
constexpr int kMiterReach = 4;

// The rectangles of a region in their bands, found by position: the parts
// of another region that fall inside come without region arithmetic over
// the whole of either.
class CRectBands {
public:
    explicit CRectBands(const QRegion& region)
        : m_rects(region.begin(), region.end())
        , m_bounds(region.boundingRect())
    {
    }

    // Calls part(rect) for every non-empty intersection of a rectangle of
    // the region with a rectangle of these bands that lies within box.
    // Both hold disjoint rectangles, so the parts are disjoint and together
    // make the intersection of the two.
    template <typename Part>
    void ForEachPart(const QRegion& region, const QRect& box, Part part) const
    {
        const QRect within = box & m_bounds;
        if (within.isEmpty())
            return;
        const auto [first, last] = Candidates(within);
        if (first == last)
            return;
        for (const QRect& rect : region) {
            if (!rect.intersects(within))
                continue;
            for (auto it = first; it != last; ++it) {
                const QRect common = rect & *it;
                if (!common.isEmpty())
                    part(common);
            }
        }
    }

    // The rectangles of these bands that meet the box, cut to it.
    QRegion Near(const QRect& box) const
    {
        const QRect within = box & m_bounds;
        if (within.isEmpty())
            return {};
        const auto [first, last] = Candidates(within);
        // Rectangles of bands cut to a box are still in bands: the region
        // takes them as they are, without a union per rectangle.
        std::vector<QRect> parts;
        for (auto it = first; it != last; ++it) {
            const QRect common = *it & within;
            if (!common.isEmpty())
                parts.push_back(common);
        }
        QRegion near;
        near.setRects(parts.data(), static_cast<int>(parts.size()));
        return near;
    }

private:
    using Iterator = std::vector<QRect>::const_iterator;

    // The rectangles of the bands that meet the box's rows. Bands are sorted
    // by their top and do not overlap, so their bottoms are sorted too.
    std::pair<Iterator, Iterator> Candidates(const QRect& box) const
    {
        const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), box.top(),
                                            [](const QRect& rect, int nTop) { return rect.bottom() < nTop; });
        const auto last = std::upper_bound(first, m_rects.cend(), box.bottom(),
                                           [](int nBottom, const QRect& rect) { return nBottom < rect.top(); });
        return { first, last };
    }

    std::vector<QRect> m_rects;
    QRect m_bounds;
};

} // namespace

void CTemplateModel::DrawOutlines(QPainter& painter, float fPenWidth, bool bAntiAlias) const
{
    QPen pen(Qt::black, fPenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (bAntiAlias)
        painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& pOutline : m_outlines)
        painter.drawPath(pOutline->GetPath().ToPainterPath());
}

const QImage* CTemplateModel::FindRegionFill(const QString& strName, bool& bChanged) const
{
    bChanged = false;
    for (const CArea& area : m_areas) {
        if (!area.GetMembers().contains(strName))
            continue;
        bChanged = area.IsFillChanged();
        if (area.GetFillImage() != nullptr)
            return area.GetFillImage();
    }
    return nullptr;
}

void CTemplateModel::Render(QPainter& painter, bool bExport)
{
    Render(painter, bExport, QRegion(0, 0, m_nWidth, m_nHeight));
}

void CTemplateModel::Render(QPainter& painter, bool bExport, const QRegion& rArea)
{
    const QRect visible(0, 0, m_nWidth, m_nHeight);
    const QRegion area = rArea & visible;
    const CRectBands bands(area);
    const bool bWhole = area == QRegion(visible);
    // The mask covers the picture, white where it is not black.
    const bool bMaskCovers =
        !bExport && !m_mask.IsNull() && m_mask.GetWidth() >= m_nWidth && m_mask.GetHeight() >= m_nHeight;
    // Fill pictures cover only what can be seen of a region, and together
    // with the fill images no more than the machine can hold.
    qint64 nFillBytes = FillPictureBytes(m_areas, m_regions);
    // The view darkens what it painted by the kept strokes; exports, whose
    // painter may scale, and a model whose strokes cannot be kept stroke
    // the outlines.
    const bool bOutlines = (m_bSmoothLines || bExport) && !m_outlines.empty();
    const bool bKeptStrokes = bOutlines && !bExport && m_outlineLayer.Prepare(m_outlines, visible.size(), nFillBytes);
    // A piece rendered into a plain picture is darkened a rectangle at a
    // time, right after each is painted. Every paint below is opaque, so a
    // pixel painted again is darkened again after its last paint, once.
    QImage* pDarkenNow = bKeptStrokes && !bWhole ? COutlineLayer::DirectTarget(painter) : nullptr;
    const auto darken = [this, pDarkenNow](const QRect& rect) {
        if (pDarkenNow != nullptr)
            m_outlineLayer.Darken(*pDarkenNow, rect);
    };
    if (!bMaskCovers) {
        for (const QRect& rect : area) {
            painter.fillRect(rect, Qt::white);
            darken(rect);
        }
    }
    const bool bDrawMask = !bExport && !m_mask.IsNull();
    if (bDrawMask && bWhole)
        painter.drawImage(0, 0, m_mask.GetColourImage());
    // In a part, the mask goes only where no region paints over it, after them.
    std::vector<QRegion> painted;
    const QHash<QString, RegionFill> fills = RegionFills(m_areas);
    // Each changed fill image's brush, made once.
    QHash<const QImage*, QBrush> textures;
    for (const auto& pRegion : m_regions) {
        const auto [pFill, bChanged] = fills.value(pRegion->GetName());
        const QRegion& region = pRegion->GetRegion().GetRegion();
        const QRect box = region.boundingRect();
        if (pRegion->IsSelected() && !bExport && !m_bCorrectionMode && pFill == nullptr) {
            bands.ForEachPart(region, box, [&](const QRect& part) {
                painter.fillRect(part, kSelectionRed);
                darken(part);
            });
            if (!bWhole && box.intersects(area.boundingRect()))
                painted.push_back(region);
            continue;
        }
        if (pFill == nullptr)
            continue;
        QImage* pBitmap = pRegion->GetFillBitmap();
        // A changed fill is made again wherever the region lies: its old
        // picture would otherwise outlive the flag that is cleared below.
        if (bChanged) {
            if (pBitmap != nullptr)
                nFillBytes -= pBitmap->sizeInBytes();
            // An opaque texture paints every pixel of the region that is shown.
            pBitmap = pRegion->CreateFillBitmap(visible, nFillBytes, pFill->hasAlphaChannel());
            if (pBitmap != nullptr) {
                nFillBytes += pBitmap->sizeInBytes();
                // The tiles start at the corner of the region's box.
                const QPoint origin = pRegion->GetFillBitmapOrigin();
                QPainter fillPainter(pBitmap);
                fillPainter.setBrushOrigin(pRegion->GetRegion().GetRgnBox().topLeft() - origin);
                auto texture = textures.constFind(pFill);
                if (texture == textures.cend())
                    texture = textures.insert(pFill, TextureBrush(*pFill, pBitmap->format()));
                for (const QRect& rect : region.translated(-origin))
                    fillPainter.fillRect(rect, *texture);
            }
        }
        // A region whose area had its flag cleared before it joined has no fill yet.
        if (pBitmap == nullptr)
            continue;
        // Each rectangle of the region shows its part of the fill: the same as
        // clipping to the region, without the cost of a clip.
        const QPoint origin = pRegion->GetFillBitmapOrigin();
        const QRect covered(origin, pBitmap->size());
        bands.ForEachPart(region, box & covered, [&](const QRect& rect) {
            const QRect part = rect & covered;
            if (part.isEmpty())
                return;
            painter.drawImage(part.topLeft(), *pBitmap, part.translated(-origin));
            darken(part);
        });
        // The fill picture covers all of the region that can be seen.
        if (!bWhole && box.intersects(area.boundingRect()))
            painted.push_back(region & covered);
    }
    if (bDrawMask && !bWhole) {
        const QImage& maskImage = m_mask.GetColourImage();
        for (const QRect& rect : area - UniteRegions(std::move(painted))) {
            painter.drawImage(rect.topLeft(), maskImage, rect);
            darken(rect);
        }
    }
    if (bKeptStrokes) {
        if (pDarkenNow == nullptr)
            m_outlineLayer.Composite(painter, area);
    } else if (bOutlines) {
        if (bWhole) {
            DrawOutlines(painter, 1.0f, m_bSmoothLines);
        } else {
            // Each outline is clipped to the part of the area near it: strokes
            // drawn again over their own pixels outside the area would darken
            // the smooth edges there.
            QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            painter.save();
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (m_bSmoothLines)
                painter.setRenderHint(QPainter::Antialiasing, true);
            for (const auto& pOutline : m_outlines) {
                const QPainterPath path = pOutline->GetPath().ToPainterPath();
                // A pen of width 1 reaches a pixel beyond the path; the mitre
                // of a sharp corner reaches further.
                const QRect reach = path.controlPointRect().toAlignedRect().adjusted(-kMiterReach, -kMiterReach,
                                                                                     kMiterReach, kMiterReach);
                const QRegion near = bands.Near(reach);
                if (near.isEmpty())
                    continue;
                // A rectangle is a cheap clip for a stroke, a region of
                // several a dear one: the stroke is drawn once per
                // rectangle, which are disjoint, so each pixel gets it once.
                for (const QRect& rect : near) {
                    painter.setClipRect(rect);
                    painter.drawPath(path);
                }
            }
            painter.restore();
        }
    }
    for (CArea& changed : m_areas)
        changed.ClearFillChanged();
}

void CTemplateModel::FitOutlines(int x, int y, int nWidth, int nHeight)
{
    ::FitOutlines(m_outlines, x, y, nWidth, nHeight);
    m_outlineLayer.Invalidate();
}

CResult<void> CTemplateModel::BuildMask(int nWidth, int nHeight, const CWorkControl* pControl)
{
    const CWorkControl none;
    CResult<CMonoBitmap> mask = MakeOutlineMask(m_outlines, nWidth, nHeight, pControl != nullptr ? *pControl : none);
    m_outlineLayer.Invalidate();
    if (!mask) {
        if (mask.Failure().Kind() == FailureKind::OutOfMemory)
            m_loadResult = LoadResult::tooLarge;
        return mask.Failure();
    }
    m_mask = mask.TakeValue();
    m_nWidth = m_mask.GetWidth();
    m_nHeight = m_mask.GetHeight();
    m_loadResult = LoadResult::loaded;
    UpdateViewScrollSizes();
    return {};
}

void CTemplateModel::UpdateViewScrollSizes()
{
    if (m_pView == nullptr || !m_pView->HasWindow())
        return;
    m_pView->SetScrollSizes(QSize(m_nWidth, m_nHeight), m_pView->GetClientSize(), QSize(10, 10));
    m_pView->SetRedraw();
    m_pView->InvalidateAll(true);
}

QImage CTemplateModel::RenderThumbnail()
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return {};
    int nThumbWidth = kPreviewSide;
    int nThumbHeight = kPreviewSide;
    if (m_nHeight < m_nWidth)
        nThumbHeight = static_cast<int>(static_cast<double>(m_nHeight) / m_nWidth * kPreviewSide);
    else if (m_nWidth < m_nHeight)
        nThumbWidth = static_cast<int>(static_cast<double>(m_nWidth) / m_nHeight * kPreviewSide);
    if (nThumbWidth <= 0 || nThumbHeight <= 0)
        return {};
    // The export rendering, drawn a few times larger than the preview (never
    // larger than the template) and scaled down smoothly: nearly the picture
    // that scaling down the full-size rendering gives, at a small part of its
    // cost in time and memory.
    const int nDrawWidth = std::min(m_nWidth, nThumbWidth * kPreviewOversampling);
    const int nDrawHeight = std::min(m_nHeight, nThumbHeight * kPreviewOversampling);
    QImage picture = CreatePicture(nDrawWidth, nDrawHeight, QImage::Format_RGB16);
    if (picture.isNull())
        return {};
    {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), Qt::white);
        // Fill pictures shrink by interpolation, as the picture itself does after.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(static_cast<double>(nDrawWidth) / m_nWidth, static_cast<double>(nDrawHeight) / m_nHeight);
        Render(painter, true);
    }
    return picture.scaled(nThumbWidth, nThumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
