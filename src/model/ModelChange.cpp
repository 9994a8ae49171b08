/*
 * Records one action on a template model as a reversible difference and plays it back either way.
 * Begin snapshots region pointers with their selection flags, area member lists and fill images,
 * the two flags and the strings. While the action runs, NoteMaskPixel and TakeRegions collect the
 * mask's earlier colours and the regions taken out. End compares the model with the snapshot,
 * keeps only what differs and drops the snapshot. Undo and Redo apply the differences in mirrored
 * order, or make one content swap when KeepContent was called, and m_changedPixels gathers the
 * picture area they touch.
 */
#include "model/ModelChange.h"

#include "model/Region.h"
#include "model/TemplateModel.h"

#include <algorithm>
#include <unordered_map>

CModelChange::CModelChange() = default;
CModelChange::~CModelChange() = default;

void CModelChange::Begin(const CTemplateModel& model)
{
    // Regions are matched by pointer rather than index, so End can tell which cache entries are
    // new even when indices have shifted.
    const int nRegions = model.GetRegionCount();
    m_beginRegions.reserve(static_cast<std::size_t>(nRegions));
    m_beginSelected.reserve(static_cast<std::size_t>(nRegions));
    for (int i = 0; i < nRegions; ++i) {
        const CRegion* pRegion = model.GetRegion(i);
        m_beginRegions.push_back(pRegion);
        m_beginSelected.push_back(pRegion->IsSelected() ? 1 : 0);
    }
    // Member lists and images are shared, not copied.
    for (int i = 0; i < model.GetAreaCount(); ++i) {
        const CArea* pArea = model.GetArea(i);
        m_beginMembers.push_back(pArea->GetMembers());
        // A missing fill is kept as a null QImage, so End can compare it by cacheKey with the
        // image after.
        m_beginFills.push_back(pArea->GetFillImage() != nullptr ? *pArea->GetFillImage() : QImage());
    }
    // End splits areas into common and appended by this count, and Undo truncates back to it.
    m_nAreasBefore = model.GetAreaCount();
    m_bSmoothBefore = model.IsSmoothLines();
    m_bCorrectionBefore = model.IsCorrectionMode();
    m_beginStrings = model.GetStrings();
    // This width is what End and FlipMask use to turn a pixel index back into x and y, whatever
    // the mask's width later becomes.
    m_nMaskWidth = model.GetMask().GetWidth();
}

void CModelChange::NoteMaskPixel(const CTemplateModel& model, int x, int y)
{
    const CMonoBitmap& mask = model.GetMask();
    // Points off the mask are ignored, so every noted index lies within width times height.
    if (x < 0 || y < 0 || x >= mask.GetWidth() || y >= mask.GetHeight())
        return;
    // The index is 64-bit because width times height can exceed int; it is shifted up one bit with
    // the colour lowest, so white pixel (3, 2) on a 10-wide mask is index 23, note 47.
    const quint64 nIndex = static_cast<quint64>(y) * static_cast<quint64>(mask.GetWidth()) + static_cast<quint64>(x);
    m_notedPixels.push_back(nIndex << 1 | (mask.IsWhite(x, y) ? 1 : 0));
}

void CModelChange::TakeRegions(std::vector<std::pair<int, std::unique_ptr<CRegion>>> removed)
{
    for (auto& [nIndex, pRegion] : removed) {
        // Removed regions join the repaint area, and their indices stay as given, before removal
        // and ascending, which Insert needs on Undo.
        m_changedPixels += pRegion->GetRegion().GetRegion();
        m_removed.push_back({ nIndex, std::move(pRegion) });
    }
}

void CModelChange::KeepContent(const CTemplateModel& model)
{
    // With this clone set, End skips collecting differences and Undo and Redo only swap content.
    m_pOtherContent = model.CloneContent();
}

void CModelChange::End(const CTemplateModel& model)
{
    if (m_pOtherContent == nullptr) {
        std::unordered_map<const CRegion*, bool> before;
        before.reserve(m_beginRegions.size());
        for (std::size_t i = 0; i < m_beginRegions.size(); ++i)
            before.emplace(m_beginRegions[i], m_beginSelected[i] != 0);
        for (int i = 0; i < model.GetRegionCount(); ++i) {
            const CRegion* pRegion = model.GetRegion(i);
            const auto it = before.find(pRegion);
            // A pointer unseen at Begin is a new region; it is held with no object, as the model
            // still owns it until Undo's Remove takes it.
            if (it == before.end()) {
                m_added.push_back({ i, nullptr });
                m_changedPixels += pRegion->GetRegion().GetRegion();
            } else if (it->second != pRegion->IsSelected()) {
                m_selection.push_back({ i, it->second, pRegion->IsSelected() });
                m_changedPixels += pRegion->GetRegion().GetRegion();
            }
        }

        // Actions only ever append areas; the content replacement is the one that drops them.
        const int nCommon = std::min(m_nAreasBefore, model.GetAreaCount());
        for (int i = 0; i < nCommon; ++i) {
            const CArea* pArea = model.GetArea(i);
            if (pArea->GetMembers() != m_beginMembers[static_cast<std::size_t>(i)])
                m_members.push_back({ i, m_beginMembers[static_cast<std::size_t>(i)], pArea->GetMembers() });
            const QImage after = pArea->GetFillImage() != nullptr ? *pArea->GetFillImage() : QImage();
            // cacheKey compares image identity, not pixels: an image unchanged since Begin keeps
            // its key, while a new or detached one differs even with equal pixels.
            if (after.cacheKey() != m_beginFills[static_cast<std::size_t>(i)].cacheKey())
                m_fills.push_back({ i, m_beginFills[static_cast<std::size_t>(i)], after });
        }
        // Appended areas are kept whole, since Undo truncates them away and Redo appends them
        // again.
        for (int i = nCommon; i < model.GetAreaCount(); ++i)
            m_addedAreas.push_back(*model.GetArea(i));

        m_bSmoothAfter = model.IsSmoothLines();
        m_bCorrectionAfter = model.IsCorrectionMode();
        m_bFlagsChanged = m_bSmoothAfter != m_bSmoothBefore || m_bCorrectionAfter != m_bCorrectionBefore;
        if (model.GetStrings() != m_beginStrings) {
            m_bStringsChanged = true;
            m_stringsBefore = m_beginStrings;
            m_stringsAfter = model.GetStrings();
        }

        // The first note of a pixel holds its colour before the action.
        std::stable_sort(m_notedPixels.begin(), m_notedPixels.end(),
                         [](quint64 a, quint64 b) { return (a >> 1) < (b >> 1); });
        const CMonoBitmap& mask = model.GetMask();
        // Pixels noted on a mask of another size than the one begun with are no change of it.
        if (mask.GetWidth() != m_nMaskWidth)
            m_notedPixels.clear();
        // No index shifted down one bit can equal all ones, so the first note is never skipped.
        quint64 nPrevious = ~quint64(0);
        // Deltas start from zero, so the first flipped pixel's delta is its whole index.
        quint64 nLastFlipped = 0;
        // A box rather than one rectangle a pixel: a long stroke would hold more in them than in its pixels.
        QRect bounds;
        for (const quint64 nNote : m_notedPixels) {
            const quint64 nIndex = nNote >> 1;
            // The stable sort keeps each pixel's notes in the order taken, so only the first is
            // compared and later ones are skipped.
            if (nIndex == nPrevious)
                continue;
            nPrevious = nIndex;
            const int x = static_cast<int>(nIndex % static_cast<quint64>(m_nMaskWidth));
            const int y = static_cast<int>(nIndex / static_cast<quint64>(m_nMaskWidth));
            // A pixel counts only if its colour now differs from its first note, so one drawn and
            // then restored is dropped; rows past the current height are skipped.
            if (y < mask.GetHeight() && mask.IsWhite(x, y) != ((nNote & 1) != 0)) {
                // Each group takes the low 7 bits; a delta of 300 becomes 0xAC (0x80 with 44) and
                // then 0x02, as 300 >> 7 is 2.
                for (quint64 nDelta = nIndex - nLastFlipped;; nDelta >>= 7) {
                    if (nDelta < 0x80) {
                        m_flippedPixels += char(nDelta);
                        break;
                    }
                    m_flippedPixels += char(0x80 | (nDelta & 0x7f));
                }
                nLastFlipped = nIndex;
                // A default QRect is null, and uniting with it gives the pixel's own rectangle.
                bounds |= QRect(x, y, 1, 1);
            }
        }
        m_changedPixels += bounds;
        // GetSize counts capacity, so spare bytes are released.
        m_flippedPixels.squeeze();
    }
    // The snapshots go on either path; only the differences stay.
    m_beginRegions = {};
    m_beginSelected = {};
    m_beginMembers = {};
    m_beginFills = {};
    m_beginStrings = {};
    m_notedPixels = {};
}

bool CModelChange::IsEmpty() const
{
    return m_pOtherContent == nullptr && m_selection.empty() && m_removed.empty() && m_added.empty()
           && m_members.empty() && m_addedAreas.empty() && m_fills.empty() && m_flippedPixels.isEmpty()
           && !m_bFlagsChanged && !m_bStringsChanged;
}

bool CModelChange::ChangesWholePicture() const
{
    // Fill changes alone are not whole-picture; they are reported by area through GetChangedFills.
    return m_pOtherContent != nullptr || m_bFlagsChanged || ChangesAreas();
}

bool CModelChange::ChangesAreas() const
{
    return !m_members.empty() || !m_addedAreas.empty();
}

std::vector<int> CModelChange::GetChangedFills() const
{
    std::vector<int> areas;
    for (const FillChange& fill : m_fills)
        areas.push_back(fill.nArea);
    return areas;
}

void CModelChange::ApplySelection(CTemplateModel& model, bool bBefore) const
{
    for (const SelectionChange& change : m_selection) {
        // An index with no region in the model is skipped.
        if (CRegion* pRegion = model.GetRegion(change.nIndex))
            pRegion->SetSelected(bBefore ? change.bBefore : change.bAfter);
    }
}

void CModelChange::Remove(CTemplateModel& model, std::vector<HeldRegion>& regions)
{
    // From the back, so that the indices before each removal still hold.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        it->pRegion = model.TakeRegion(it->nIndex);
}

void CModelChange::Insert(CTemplateModel& model, std::vector<HeldRegion>& regions)
{
    // Ascending order lets each insert shift later regions right, so every region lands on its
    // recorded index; ownership moves back to the model, leaving the held pointer null.
    for (HeldRegion& held : regions)
        model.InsertRegion(held.nIndex, std::move(held.pRegion));
}

void CModelChange::FlipMask(CTemplateModel& model) const
{
    CMonoBitmap& mask = model.GetMask();
    // Without a width from Begin no index can be decoded.
    if (m_nMaskWidth <= 0)
        return;
    quint64 nIndex = 0;
    quint64 nDelta = 0;
    int nShift = 0;
    // Bytes with the top bit set carry on the delta; 0xAC then 0x02 gives 44 plus 2 shifted by 7,
    // i.e. 300, added to the running index.
    for (const char c : m_flippedPixels) {
        nDelta |= quint64(uchar(c) & 0x7f) << nShift;
        nShift += 7;
        if ((uchar(c) & 0x80) != 0)
            continue;
        nIndex += nDelta;
        nDelta = 0;
        nShift = 0;
        const int x = static_cast<int>(nIndex % static_cast<quint64>(m_nMaskWidth));
        const int y = static_cast<int>(nIndex / static_cast<quint64>(m_nMaskWidth));
        // Inverting is its own inverse, so Undo and Redo both call this; pixels outside the
        // current mask are skipped.
        if (x < mask.GetWidth() && y < mask.GetHeight())
            mask.SetWhite(x, y, !mask.IsWhite(x, y));
    }
}

void CModelChange::ApplyAreas(CTemplateModel& model, bool bBefore) const
{
    // Undo drops appended areas first, so member and fill changes touch only the common areas.
    if (bBefore)
        model.TruncateAreas(m_nAreasBefore);
    for (const MemberChange& change : m_members)
        model.SetAreaMembers(change.nArea, bBefore ? change.before : change.after);
    if (!bBefore) {
        for (const CArea& area : m_addedAreas)
            model.AppendArea(area);
    }
    for (const FillChange& fill : m_fills)
        model.RestoreAreaImage(fill.nArea, bBefore ? fill.before : fill.after);
}

void CModelChange::ApplyFlags(CTemplateModel& model, bool bBefore) const
{
    if (!m_bFlagsChanged)
        return;
    model.SetSmoothLines(bBefore ? m_bSmoothBefore : m_bSmoothAfter);
    model.SetCorrectionMode(bBefore ? m_bCorrectionBefore : m_bCorrectionAfter);
}

void CModelChange::ApplyStrings(CTemplateModel& model, bool bBefore) const
{
    if (m_bStringsChanged)
        model.SetStrings(bBefore ? m_stringsBefore : m_stringsAfter);
}

// Steps run in Redo's reverse: strings, flags, mask, areas, then selection by post-action indices,
// then added regions out from the back and removed ones back in ascending.
void CModelChange::Undo(CTemplateModel& model)
{
    // Undo and Redo make the same call here, and nothing else is applied.
    if (m_pOtherContent != nullptr) {
        model.SwapContent(*m_pOtherContent);
        return;
    }
    ApplyStrings(model, true);
    ApplyFlags(model, true);
    FlipMask(model);
    ApplyAreas(model, true);
    // The selection's indices are those after the action: set before the cache changes back.
    ApplySelection(model, true);
    Remove(model, m_added);
    Insert(model, m_removed);
}

void CModelChange::Redo(CTemplateModel& model)
{
    if (m_pOtherContent != nullptr) {
        model.SwapContent(*m_pOtherContent);
        return;
    }
    // Removed regions go out at their before-indices, from the back, then added ones return at
    // their after-indices, so the selection that follows finds post-action indices.
    Remove(model, m_removed);
    Insert(model, m_added);
    ApplySelection(model, false);
    ApplyAreas(model, false);
    FlipMask(model);
    ApplyFlags(model, false);
    ApplyStrings(model, false);
}

qint64 CModelChange::GetSize() const
{
    // An estimate from struct sizes, vector capacities, region rectangles, image byte sizes and
    // string characters, without allocator overhead.
    qint64 nBytes = static_cast<qint64>(sizeof(CModelChange));
    nBytes += static_cast<qint64>(m_selection.capacity() * sizeof(SelectionChange));
    nBytes += static_cast<qint64>((m_removed.capacity() + m_added.capacity()) * sizeof(HeldRegion));
    for (const std::vector<HeldRegion>* pHeld : { &m_removed, &m_added }) {
        for (const HeldRegion& held : *pHeld) {
            // Added regions hold no object until Undo takes them, and removed ones none after Undo
            // returns them.
            if (held.pRegion == nullptr)
                continue;
            nBytes +=
                static_cast<qint64>(sizeof(CRegion)) + held.pRegion->GetRegion().GetRectCount() * qint64(sizeof(QRect));
            if (const QImage* pBitmap = held.pRegion->GetFillBitmap())
                nBytes += pBitmap->sizeInBytes();
        }
    }
    const auto listBytes = [](const QStringList& list) {
        qint64 n = list.size() * qint64(sizeof(QString));
        for (const QString& str : list)
            n += str.size() * qint64(sizeof(QChar));
        return n;
    };
    for (const MemberChange& change : m_members)
        nBytes += static_cast<qint64>(sizeof(MemberChange)) + listBytes(change.before) + listBytes(change.after);
    for (const CArea& area : m_addedAreas) {
        nBytes += static_cast<qint64>(sizeof(CArea)) + listBytes(area.GetMembers());
        if (area.GetFillImage() != nullptr)
            nBytes += area.GetFillImage()->sizeInBytes();
    }
    for (const FillChange& fill : m_fills)
        nBytes += static_cast<qint64>(sizeof(FillChange)) + fill.before.sizeInBytes() + fill.after.sizeInBytes();
    nBytes += listBytes(m_stringsBefore) + listBytes(m_stringsAfter);
    nBytes += m_flippedPixels.capacity();
    nBytes += static_cast<qint64>(m_changedPixels.rectCount()) * qint64(sizeof(QRect));
    if (m_pOtherContent != nullptr)
        nBytes += m_pOtherContent->GetContentBytes();
    return nBytes;
}
