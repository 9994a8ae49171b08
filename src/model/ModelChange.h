#pragma once

#include "model/Area.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CRegion;
class CTemplateModel;

// What one user action changed in a template model, kept as the difference
// rather than a copy: the selection flags that flipped, the regions that
// left or joined the cache, the member lists of the areas that changed, the
// areas added, the fills replaced, the mask pixels inverted, the display
// flags and the texture groups the template names. An action that replaces the whole content keeps what it replaced.
//
// Begin takes the small state an action may change (flags, member lists,
// the cache's regions, fill images shared, not copied); the action runs;
// End keeps what differs. Mask pixels are noted by the action itself before
// it writes them, and regions it removes are handed over with TakeRegions.
class CModelChange {
public:
    CModelChange();
    ~CModelChange();
    CModelChange(const CModelChange&) = delete;
    CModelChange& operator=(const CModelChange&) = delete;

    void Begin(const CTemplateModel& model);
    // Notes the mask pixel before the action writes it; only its first note counts.
    void NoteMaskPixel(const CTemplateModel& model, int x, int y);
    // Regions the action removed, each with its index before the removal, ascending.
    void TakeRegions(std::vector<std::pair<int, std::unique_ptr<CRegion>>> removed);
    // Keeps the content before an action that replaces all of it.
    void KeepContent(const CTemplateModel& model);
    void End(const CTemplateModel& model);

    bool IsEmpty() const;
    void Undo(CTemplateModel& model);
    void Redo(CTemplateModel& model);

    // Bytes this change holds.
    qint64 GetSize() const;
    // The model pixels whose picture the change touches, undone or redone.
    const QRegion& GetChangedPixels() const { return m_changedPixels; }
    // The change may touch any pixel: flags, member lists or the whole content.
    bool ChangesWholePicture() const;
    // Areas whose fill was replaced.
    std::vector<int> GetChangedFills() const;
    bool ChangesFlags() const { return m_bFlagsChanged; }
    bool ChangesContent() const { return m_pOtherContent != nullptr; }
    bool ChangesAreas() const;
    // The list of texture groups the template names was replaced.
    bool ChangesStrings() const { return m_bStringsChanged; }

private:
    struct SelectionChange {
        int nIndex;
        bool bBefore;
        bool bAfter;
    };
    struct MemberChange {
        int nArea;
        QStringList before;
        QStringList after;
    };
    struct FillChange {
        int nArea;
        QImage before;
        QImage after;
    };
    // A region out of the cache at its index, held while the change keeps it out.
    struct HeldRegion {
        int nIndex;
        std::unique_ptr<CRegion> pRegion;
    };

    void ApplySelection(CTemplateModel& model, bool bBefore) const;
    static void Remove(CTemplateModel& model, std::vector<HeldRegion>& regions);
    static void Insert(CTemplateModel& model, std::vector<HeldRegion>& regions);
    void FlipMask(CTemplateModel& model) const;
    void ApplyAreas(CTemplateModel& model, bool bBefore) const;
    void ApplyFlags(CTemplateModel& model, bool bBefore) const;
    void ApplyStrings(CTemplateModel& model, bool bBefore) const;

    // What Begin saw.
    std::vector<const CRegion*> m_beginRegions;
    std::vector<char> m_beginSelected;
    std::vector<QStringList> m_beginMembers;
    std::vector<QImage> m_beginFills;
    QStringList m_beginStrings;
    // Noted mask pixels, each its index with the colour before in the lowest bit.
    std::vector<quint64> m_notedPixels;

    std::vector<SelectionChange> m_selection;
    // Regions the action removed (indices before it) and added (indices after it).
    std::vector<HeldRegion> m_removed;
    std::vector<HeldRegion> m_added;
    std::vector<MemberChange> m_members;
    int m_nAreasBefore = 0;
    std::vector<CArea> m_addedAreas;
    std::vector<FillChange> m_fills;
    // Indices of the mask pixels that the action inverted, ascending, each
    // as its distance from the one before in 7-bit groups (low first, the
    // top bit set on all but the last): a stroke's neighbours cost a byte or two.
    QByteArray m_flippedPixels;
    int m_nMaskWidth = 0;
    QRegion m_changedPixels;
    bool m_bFlagsChanged = false;
    bool m_bSmoothBefore = false;
    bool m_bCorrectionBefore = false;
    bool m_bSmoothAfter = false;
    bool m_bCorrectionAfter = false;
    bool m_bStringsChanged = false;
    QStringList m_stringsBefore;
    QStringList m_stringsAfter;
    std::unique_ptr<CTemplateModel> m_pOtherContent;
};
