/*
 * Handles selection, areas and undo support for the template model. A click in view coordinates
 * becomes a template pixel and is tested against the region cache; when no region holds it, the
 * outline mask is flood-filled there into a new region. Areas refer to regions only by name, so
 * deleting, replacing and moving regions keeps membership by matching names. When a view is set,
 * each change tells it which template pixels to repaint, moved by the scroll position and the
 * view's offset.
 */
#include "model/TemplateModel.h"

#include "model/MaskFloodFill.h"
#include "model/ViewPort.h"
#include "platform/Rgn.h"

#include <QTransform>

#include <cmath>
#include <limits>
#include <utility>

// The match works both ways, so an empty rest matches every listed string and an empty listed
// string matches every path.
bool CTemplateModel::MatchesTextureGroup(const QString& strPath, const QString& strTexturesFolder) const
{
    QString strRest = strPath;
    if (!strTexturesFolder.isEmpty())
        strRest.remove(strTexturesFolder);
    for (const QString& str : m_strings) {
        if (str.contains(strRest) || strRest.contains(str))
            return true;
    }
    return false;
}

void CTemplateModel::Reset()
{
    m_areas.clear();
    m_outlines.clear();
    // The layer's strokes were made from the outlines just cleared.
    m_outlineLayer.Invalidate();
    m_strings.clear();
    m_strName.clear();
}

void CTemplateModel::Clear()
{
    Reset();
    m_regions.clear();
    m_mask.DeleteObject();
    m_nWidth = 0;
    m_nHeight = 0;
}

void CTemplateModel::DeselectAllRegions()
{
    for (const auto& pRegion : m_regions)
        pRegion->SetSelected(false);
}

void CTemplateModel::SelectAreaRegions(int nArea)
{
    if (!IsValidArea(nArea))
        return;
    DeselectAllRegions();
    // Every region whose name matches is selected, duplicates included; a member that names no
    // region selects nothing.
    for (const QString& strMember : m_areas[nArea].GetMembers()) {
        for (const auto& pRegion : m_regions) {
            if (pRegion->GetName() == strMember)
                pRegion->SetSelected(true);
        }
    }
}

int CTemplateModel::CountSelectedRegions() const
{
    int nCount = 0;
    for (const auto& pRegion : m_regions)
        nCount += pRegion->IsSelected() ? 1 : 0;
    return nCount;
}

QPoint CTemplateModel::TemplateToViewOffset() const
{
    if (m_pView == nullptr)
        return {};
    const QPoint scroll = m_pView->GetScrollPosition();
    // A scroll of (50, 0) with an x offset of 12.7 gives x = trunc(-50 + 12.7) = -37.
    return QPoint(static_cast<int>(std::trunc(static_cast<float>(-scroll.x()) + m_pView->GetOffsetX())),
                  static_cast<int>(std::trunc(static_cast<float>(-scroll.y()) + m_pView->GetOffsetY())));
}

std::optional<QPoint> CTemplateModel::ViewToTemplate(float x, float y) const
{
    // The click and the scroll part are truncated separately, mirroring TemplateToViewOffset: x
    // 10.9 with scroll 50 and offset 12.7 gives 10 + trunc(37.3) = 47.
    double dX = std::trunc(static_cast<double>(x));
    double dY = std::trunc(static_cast<double>(y));
    if (m_pView != nullptr) {
        const QPoint scroll = m_pView->GetScrollPosition();
        dX += std::trunc(static_cast<float>(scroll.x()) - m_pView->GetOffsetX());
        dY += std::trunc(static_cast<float>(scroll.y()) - m_pView->GetOffsetY());
    }
    // A point no pixel coordinate can hold is off every template.
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    // The test is written as a negated conjunction, so a NaN coordinate, which fails every
    // comparison, is rejected as well.
    if (!(dX >= kMin && dX <= kMax && dY >= kMin && dY <= kMax))
        return std::nullopt;
    return QPoint(static_cast<int>(dX), static_cast<int>(dY));
}

void CTemplateModel::InvalidateInView(const CRgn& rgn) const
{
    if (m_pView == nullptr)
        return;
    // The region is copied, so moving it into view coordinates leaves the cached region unchanged.
    CRgn moved;
    moved.CopyRgn(rgn);
    const QPoint offset = TemplateToViewOffset();
    moved.OffsetRgn(offset.x(), offset.y());
    m_pView->SetRedraw();
    m_pView->InvalidateRegion(moved.GetRegion(), true);
}

void CTemplateModel::ToggleRegionAt(float x, float y, int nGap)
{
    const std::optional<QPoint> point = ViewToTemplate(x, y);
    if (!point)
        return;
    const QPoint pt = *point;
    // Only the first region in cache order that holds the point toggles, and no new region is made
    // then.
    for (const auto& pRegion : m_regions) {
        const CRgn& rgn = pRegion->GetRegion();
        if (rgn.HasHandle() && rgn.PtInRegion(pt.x(), pt.y())) {
            pRegion->SetSelected(!pRegion->IsSelected());
            InvalidateInView(rgn);
            return;
        }
    }
    if (m_mask.IsNull())
        return;
    CRgn rgn;
    // With a gap width, the member m_gapFill is used so its closed masks carry over between
    // clicks; without one, a fresh plain flood fill is enough. A failed fill adds nothing.
    if (nGap > 0 ? !m_gapFill.FillRegion(m_mask, pt.x(), pt.y(), nGap, rgn)
                 : !CMaskFloodFill().FillRegion(m_mask, pt.x(), pt.y(), rgn))
        return;
    auto pRegion = std::make_unique<CRegion>();
    pRegion->SetRegion(&rgn);
    pRegion->SetSelected(true);
    InvalidateInView(pRegion->GetRegion());
    m_regions.push_back(std::move(pRegion));
}

int CTemplateModel::FindLeakedRegionAt(float x, float y, int nGap)
{
    const std::optional<QPoint> point = ViewToTemplate(x, y);
    if (!point || nGap <= 0 || m_mask.IsNull())
        return -1;
    // Only the first region under the point is tested; if that one does not leak, the answer is -1
    // even when a later region would leak.
    for (size_t i = 0; i < m_regions.size(); ++i) {
        const CRgn& rgn = m_regions[i]->GetRegion();
        if (rgn.HasHandle() && rgn.PtInRegion(point->x(), point->y()))
            return m_gapFill.ReachesPastGaps(m_mask, point->x(), point->y(), nGap, rgn) ? static_cast<int>(i) : -1;
    }
    return -1;
}

bool CTemplateModel::CloseRegionGaps(int nIndex, float x, float y, int nGap, std::unique_ptr<CRegion>* pTaken)
{
    const std::optional<QPoint> point = ViewToTemplate(x, y);
    if (!point || nIndex < 0 || nIndex >= GetRegionCount() || m_mask.IsNull())
        return false;
    CRgn rgn;
    // The new cell comes from the click point, not from the old region's pixels, and nGap is not
    // checked here as it is in FindLeakedRegionAt.
    if (!m_gapFill.FillRegion(m_mask, point->x(), point->y(), nGap, rgn))
        return false;
    auto pRegion = std::make_unique<CRegion>();
    pRegion->SetName(m_regions[nIndex]->GetName());
    pRegion->SetRegion(&rgn);
    pRegion->SetSelected(true);
    // The leaked pixels the new region leaves go back to the mask's picture.
    InvalidateInView(m_regions[nIndex]->GetRegion());
    InvalidateInView(pRegion->GetRegion());
    // The new region takes the same index, so the order and any indexes kept by undo stay valid.
    std::unique_ptr<CRegion> pOld = std::exchange(m_regions[nIndex], std::move(pRegion));
    if (pTaken != nullptr)
        *pTaken = std::move(pOld);
    return true;
}

void CTemplateModel::GetSelectionRgn(CRgn& rgn) const
{
    if (m_regions.empty())
        return;
    // The front region seeds the union whether or not it is selected; the loop from 1 adds only
    // selected regions, and whatever rgn held before is replaced.
    rgn.CopyRgn(m_regions.front()->GetRegion());
    for (size_t i = 1; i < m_regions.size(); ++i) {
        if (m_regions[i]->IsSelected())
            rgn.CombineRgn(rgn, &m_regions[i]->GetRegion(), CRgn::RGN_OR);
    }
    // The result is in view coordinates, ready to pass to the view's invalidation.
    const QPoint offset = TemplateToViewOffset();
    rgn.OffsetRgn(offset.x(), offset.y());
}

bool CTemplateModel::CreateAreaFromSelection(const std::optional<QString>& strName)
{
    CArea area;
    // Each selected name leaves every existing area before the new area is pushed, so it ends up
    // in this area only; a name shared by several selected regions is added once for each of them.
    for (const auto& pRegion : m_regions) {
        if (!pRegion->IsSelected())
            continue;
        area.Add(pRegion->GetName());
        RemoveNameFromAreas(pRegion->GetName(), -1);
    }
    if (area.GetSize() == 0)
        return false;
    if (strName) {
        area.SetName(*strName);
        m_areas.push_back(area);
    }
    return true;
}

bool CTemplateModel::AddSelectionToArea(int nArea)
{
    if (!IsValidArea(nArea))
        return false;
    for (const auto& pRegion : m_regions) {
        if (!pRegion->IsSelected())
            continue;
        // The name is added to nArea and then removed from every other area, with nArea passed as
        // the exception, so it stays in nArea alone.
        m_areas[nArea].AddMember(pRegion->GetName());
        RemoveNameFromAreas(pRegion->GetName(), nArea);
    }
    return true;
}

bool CTemplateModel::RemoveSelectionFromAreas(int nArea)
{
    if (!IsValidArea(nArea))
        return false;
    // nArea is only checked for validity: the selected names leave every area, not just nArea.
    for (const auto& pRegion : m_regions) {
        if (pRegion->IsSelected())
            RemoveNameFromAreas(pRegion->GetName(), -1);
    }
    return true;
}

void CTemplateModel::RemoveNameFromAreas(const QString& strName, int nExceptArea)
{
    for (int nArea = 0; nArea < GetAreaCount(); ++nArea) {
        if (nArea == nExceptArea)
            continue;
        CArea& area = m_areas[nArea];
        // The walk goes backwards, so RemoveAt does not shift indexes still to be checked; every
        // copy of the name is removed.
        for (int i = area.GetSize() - 1; i >= 0; --i) {
            if (area.GetAt(i) == strName)
                area.RemoveAt(i);
        }
    }
}

const QImage* CTemplateModel::SetAreaImage(int nArea, const QImage& image)
{
    if (!IsValidArea(nArea))
        return nullptr;
    return m_areas[nArea].SetFillImage(image);
}

const CArea* CTemplateModel::GetArea(int nArea) const
{
    return IsValidArea(nArea) ? &m_areas[nArea] : nullptr;
}

const COutline* CTemplateModel::GetOutline(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetOutlineCount() ? m_outlines[nIndex].get() : nullptr;
}

CRegion* CTemplateModel::GetRegion(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetRegionCount() ? m_regions[nIndex].get() : nullptr;
}

void CTemplateModel::DeleteSelectedRegions(std::vector<std::pair<int, std::unique_ptr<CRegion>>>* pTaken)
{
    CRgn invalid;
    // The union is taken before erasing, while the regions still exist, to know what to repaint.
    GetSelectionRgn(invalid);
    int nIndex = 0;
    // nIndex counts every original position, so each taken region keeps its index from before the
    // removal; the iterator advances only when nothing was erased. Selected regions at 1 and 3 of
    // 5 are recorded as 1 and 3.
    for (auto it = m_regions.begin(); it != m_regions.end(); ++nIndex) {
        if ((*it)->IsSelected()) {
            RemoveNameFromAreas((*it)->GetName(), -1);
            // The region is moved out before the erase, which then removes only the empty slot.
            if (pTaken != nullptr)
                pTaken->emplace_back(nIndex, std::move(*it));
            it = m_regions.erase(it);
        } else {
            ++it;
        }
    }
    if (m_pView != nullptr) {
        m_pView->SetRedraw();
        m_pView->InvalidateRegion(invalid.GetRegion(), true);
    }
}

std::unique_ptr<CRegion> CTemplateModel::TakeRegion(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetRegionCount())
        return nullptr;
    // The region is moved out before the erase, so it survives while its null slot is removed.
    std::unique_ptr<CRegion> pRegion = std::move(m_regions[nIndex]);
    m_regions.erase(m_regions.begin() + nIndex);
    return pRegion;
}

void CTemplateModel::InsertRegion(int nIndex, std::unique_ptr<CRegion> pRegion)
{
    // An index equal to the count appends at the end; a null region or an index out of range is
    // ignored.
    if (pRegion == nullptr || nIndex < 0 || nIndex > GetRegionCount())
        return;
    m_regions.insert(m_regions.begin() + nIndex, std::move(pRegion));
}

bool CTemplateModel::SetAreaMembers(int nArea, const QStringList& members)
{
    if (!IsValidArea(nArea))
        return false;
    m_areas[nArea].SetMembers(members);
    return true;
}

void CTemplateModel::TruncateAreas(int nCount)
{
    // A negative count, or one at or above the size, leaves every area.
    if (nCount >= 0 && nCount < GetAreaCount())
        m_areas.erase(m_areas.begin() + nCount, m_areas.end());
}

void CTemplateModel::AppendArea(const CArea& area)
{
    m_areas.push_back(area);
}

bool CTemplateModel::RestoreAreaImage(int nArea, const QImage& image)
{
    if (!IsValidArea(nArea))
        return false;
    if (image.isNull())
        m_areas[nArea].ResetFillImage();
    else
        m_areas[nArea].SetFillImage(image);
    return true;
}

void CTemplateModel::TransformOutlines(const QTransform& matrix)
{
    // The points are transformed in place, so the layer's strokes no longer match them.
    for (const auto& pOutline : m_outlines)
        pOutline->GetPath().Transform(matrix);
    m_outlineLayer.Invalidate();
}

void CTemplateModel::TakeImportedDrawing(std::vector<std::unique_ptr<COutline>> outlines, CMonoBitmap mask,
                                         COutlineLayer outlineLayer)
{
    Reset();
    m_outlines = std::move(outlines);
    // Made of these outlines, or not made at all: Render makes it again
    // when it is not ready or of another size.
    m_outlineLayer = std::move(outlineLayer);
    // The size is read before the mask is moved from.
    m_nWidth = mask.GetWidth();
    m_nHeight = mask.GetHeight();
    m_mask = std::move(mask);
    // An import counts as a successful load.
    m_loadResult = LoadResult::loaded;
    // The view's scroll range follows the new size.
    UpdateViewScrollSizes();
}

std::unique_ptr<CTemplateModel> CTemplateModel::CloneContent() const
{
    auto pClone = std::make_unique<CTemplateModel>();
    // Outlines and regions are copied into new objects, so the clone owns none of this model's
    // pointers. The outline layer, gap cache, view, kind and load result keep the clone's
    // defaults.
    pClone->m_areas = m_areas;
    for (const auto& pOutline : m_outlines)
        pClone->m_outlines.push_back(std::make_unique<COutline>(*pOutline));
    pClone->m_strings = m_strings;
    for (const auto& pRegion : m_regions)
        pClone->m_regions.push_back(std::make_unique<CRegion>(*pRegion));
    pClone->m_bCorrectionMode = m_bCorrectionMode;
    pClone->m_bSmoothLines = m_bSmoothLines;
    pClone->m_nWidth = m_nWidth;
    pClone->m_nHeight = m_nHeight;
    pClone->m_mask = m_mask;
    pClone->m_strName = m_strName;
    return pClone;
}

void CTemplateModel::SwapContent(CTemplateModel& other)
{
    std::swap(m_areas, other.m_areas);
    std::swap(m_outlines, other.m_outlines);
    std::swap(m_strings, other.m_strings);
    std::swap(m_regions, other.m_regions);
    std::swap(m_bCorrectionMode, other.m_bCorrectionMode);
    std::swap(m_bSmoothLines, other.m_bSmoothLines);
    std::swap(m_nWidth, other.m_nWidth);
    std::swap(m_nHeight, other.m_nHeight);
    std::swap(m_mask, other.m_mask);
    std::swap(m_strName, other.m_strName);
    // Both layers are invalidated, since the outlines each was drawn from have been exchanged.
    m_outlineLayer.Invalidate();
    other.m_outlineLayer.Invalidate();
}

qint64 CTemplateModel::GetContentBytes() const
{
    // A region of 10 rectangles counts sizeof(CRegion) plus ten QRect sizes, and each outline
    // point counts a QPointF plus one type byte.
    qint64 nBytes = m_mask.GetImage().sizeInBytes();
    for (const CArea& area : m_areas) {
        if (const QImage* pImage = area.GetFillImage())
            nBytes += pImage->sizeInBytes();
    }
    for (const auto& pRegion : m_regions) {
        nBytes += static_cast<qint64>(sizeof(CRegion)) + pRegion->GetRegion().GetRectCount() * qint64(sizeof(QRect));
        if (QImage* pBitmap = pRegion->GetFillBitmap())
            nBytes += pBitmap->sizeInBytes();
    }
    for (const auto& pOutline : m_outlines)
        nBytes += pOutline->GetPath().GetPointCount() * qint64(sizeof(QPointF) + 1);
    return nBytes;
}
