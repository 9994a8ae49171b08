#pragma once

#include "model/Area.h"
#include "model/FileNotice.h"
#include "model/GapClosingFill.h"
#include "model/Outline.h"
#include "model/OutlineLayer.h"
#include "model/Region.h"
#include "platform/MonoBitmap.h"
#include "support/Result.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CArchive;
class CRgn;
class CWorkControl;
class IViewPort;
class QIODevice;
class QPainter;
class QTransform;

// The whole geometric content of one document: size and outline mask,
// outlines, the region cache, the areas with their fills, the template name
// and the display flags. Operations with an invalid index do nothing and
// return false.
class CTemplateModel {
public:
    enum DocumentKind { kindNone = 0, kindMosavelle = 1, kindTemplate = 2 };
    // How the latest load (LoadFile, or reading a body through Serialize) ended.
    // A model body's message is among the notices the read returns.
    enum class LoadResult {
        loaded,      // the file's content is in the model
        cannotOpen,  // the file could not be opened
        wrongFormat, // a model body without its tag ("Wrong file format!")
        notDrawing,  // a drawing file: drawings are imported (CDrawingImport), never loaded
        cancelled,   // the size question was cancelled; the model is empty
        tooLarge,    // the pictures of the asked size cannot be allocated
    };

    CTemplateModel() = default;
    CTemplateModel(const CTemplateModel&) = delete;
    CTemplateModel& operator=(const CTemplateModel&) = delete;

    void SetDocumentKind(int nKind) { m_nDocumentKind = nKind; }
    int GetDocumentKind() const { return m_nDocumentKind; }
    void SetView(IViewPort* pView) { m_pView = pView; }
    IViewPort* GetView() const { return m_pView; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    QString GetName() const { return m_strName; }
    void SetName(const QString& strName) { m_strName = strName; }
    CMonoBitmap& GetMask() { return m_mask; }
    const CMonoBitmap& GetMask() const { return m_mask; }

    // The texture-group test: the path without every occurrence of the
    // textures folder matches when a listed string contains it or is contained in it.
    bool MatchesTextureGroup(const QString& strPath, const QString& strTexturesFolder) const;
    const QStringList& GetStrings() const { return m_strings; }
    // The names of the texture groups this template allows (their parts will do).
    void SetStrings(const QStringList& strings) { m_strings = strings; }

    bool IsSmoothLines() const { return m_bSmoothLines; }
    void SetSmoothLines(bool bSmooth) { m_bSmoothLines = bSmooth; }
    bool IsCorrectionMode() const { return m_bCorrectionMode; }
    void SetCorrectionMode(bool bCorrection) { m_bCorrectionMode = bCorrection; }

    // Empties the areas, outlines, strings and name; the regions,
    // mask, size, flags, view and kind stay.
    void Reset();
    // Reset, and the regions, the mask and the size go too: nothing is left.
    void Clear();
    // Reads a template or mosavelle file (packed or plain, see ReadFile).
    // A failure when the file cannot be opened (without a text: the load
    // result says so) or read, and for a drawing's name (".wmf", ".emf",
    // ".dxf", ".svg", in any letter case), which is for the import.
    CResult<FileNotices> LoadFile(const QString& strPath);
    LoadResult GetLoadResult() const { return m_loadResult; }
    // The preview stored near the start of a model file; null when the file
    // cannot be read, is no model file or has no decodable preview.
    static QImage LoadFileThumbnail(const QString& strPath);
    // Reads or writes the model body. Reading a body without its tag leaves
    // the model as it was, one whose mask cannot be held leaves it reset:
    // both are done with their message as the last notice and the load
    // result saying which. Archive errors propagate as exceptions. With
    // pControl the body reports its progress and stops, cancelled, at the
    // next item after a cancel (a cancelled read leaves the model reset).
    CResult<FileNotices> Serialize(CArchive& ar, const CWorkControl* pControl = nullptr);
    // Reads a model file from the open device: the packed container (or
    // plain content), then the body. Failures: a wrong password (Invalid,
    // "Password incorrect!!!"); a file that cannot be read (FileError,
    // BadFormat or OutOfMemory with the reason's text); cancelled. The model
    // is reset after a failure.
    CResult<FileNotices> ReadFile(QIODevice& file, const CWorkControl* pControl = nullptr);
    // Writes the packed container of the body, with the given preview, to
    // the open device; the caller makes it the file once complete. Failures
    // as ReadFile's. Reads the model only, so views may paint it meanwhile.
    CResult<FileNotices> WriteFile(QIODevice& file, const QImage& preview, const CWorkControl* pControl = nullptr);

    // Selection.
    void DeselectAllRegions();
    void SelectAreaRegions(int nArea);
    int CountSelectedRegions() const;
    // The first region united with every selected one, moved into view
    // coordinates; untouched with an empty cache.
    void GetSelectionRgn(CRgn& rgn) const;
    // A click at a point of the view's client area: toggles the selection of
    // the first region under it, or makes a new selected region of the mask
    // cell there (nothing when no cell is there), with the gaps in the
    // mask's lines up to nGap pixels wide closed (see CGapClosingFill).
    void ToggleRegionAt(float x, float y, int nGap = 0);
    // The index of the first region under such a click when it reaches
    // cells that closing the gaps up to nGap pixels parts from the clicked
    // one, as a region made before those gaps were closed does; -1 when
    // there is no such region, and always for nGap 0.
    int FindLeakedRegionAt(float x, float y, int nGap);
    // Puts the cell that a click there takes with those gaps closed in place
    // of the region at nIndex: a new region, selected, under the old one's
    // name, so that it stays in the old one's areas. The old region goes to
    // pTaken (or is dropped). False, changing nothing, for an invalid index
    // or where the click takes nothing.
    bool CloseRegionGaps(int nIndex, float x, float y, int nGap, std::unique_ptr<CRegion>* pTaken = nullptr);

    // Areas.
    // The selected regions leave every area and become a new area named
    // strName; with no name (the question was cancelled) they only leave
    // the areas. False, changing nothing, when no region is selected.
    bool CreateAreaFromSelection(const std::optional<QString>& strName);
    bool AddSelectionToArea(int nArea);
    bool RemoveSelectionFromAreas(int nArea);
    void RemoveNameFromAreas(const QString& strName, int nExceptArea);
    const QImage* SetAreaImage(int nArea, const QImage& image);
    int GetAreaCount() const { return static_cast<int>(m_areas.size()); }
    const CArea* GetArea(int nArea) const;

    // Removes the selected regions and their names from the areas. With
    // pTaken the regions are handed over, each with its index before the
    // removal, in ascending order.
    void DeleteSelectedRegions(std::vector<std::pair<int, std::unique_ptr<CRegion>>>* pTaken = nullptr);

    // What the undo history needs of the content: regions out of and into
    // the cache at an index, area members and fills set back, whole content
    // copied and exchanged. The view, the kind and the load result stay.
    std::unique_ptr<CRegion> TakeRegion(int nIndex);
    void InsertRegion(int nIndex, std::unique_ptr<CRegion> pRegion);
    bool SetAreaMembers(int nArea, const QStringList& members);
    // Keeps the first nCount areas.
    void TruncateAreas(int nCount);
    void AppendArea(const CArea& area);
    // A null image leaves the area without a fill.
    bool RestoreAreaImage(int nArea, const QImage& image);
    std::unique_ptr<CTemplateModel> CloneContent() const;
    void SwapContent(CTemplateModel& other);
    // Bytes the content holds, roughly: mask, fills, regions, outlines.
    qint64 GetContentBytes() const;

    // Rendering and the outline mask.
    // Paints white ground, the mask (not when exporting), the region fills
    // tiled from each region's box corner, the selection red (view only) and
    // the outlines (when smooth lines is on or when exporting). Refreshes the
    // cached fills of regions whose area image changed and clears the flags.
    void Render(QPainter& painter, bool bExport);
    // The same picture as Render, drawn only within the model pixels of
    // area; nothing outside them is touched. Regions away from those pixels
    // cost a box test each. The view's outlines come from the kept stroke
    // layer, which darkens just those pixels; an export strokes the outlines
    // that pass them, each clipped to the part.
    void Render(QPainter& painter, bool bExport, const QRegion& area);
    void DrawOutlines(QPainter& painter, float fPenWidth, bool bAntiAlias) const;
    // The fill image of the first area with an image that lists the name;
    // bChanged is that area's fill changed flag.
    const QImage* FindRegionFill(const QString& strName, bool& bChanged) const;
    // Scales and moves the outlines so that their bounds fit centred in the rectangle.
    void FitOutlines(int x, int y, int nWidth, int nHeight);
    // Fits the outlines into a template of nWidth x nHeight pixels with a
    // 10-pixel margin and rasterizes them into a new outline mask, reporting
    // its two steps to pControl. A failure with its text, the model
    // untouched, when the pictures of that size cannot be allocated.
    CResult<void> BuildMask(int nWidth, int nHeight, const CWorkControl* pControl = nullptr);
    void UpdateViewScrollSizes();
    // The preview stored in files: the export rendering, longer side 100 pixels.
    QImage RenderThumbnail();

    void TransformOutlines(const QTransform& matrix);
    // Takes an imported drawing's outlines and the mask they were drawn
    // into, whose size becomes the model's, in place of the content (as
    // Reset), and has the view show them; the outlines' smooth strokes are
    // kept when the import made them (COutlineLayer::Prepare) at that size.
    void TakeImportedDrawing(std::vector<std::unique_ptr<COutline>> outlines, CMonoBitmap mask,
                             COutlineLayer outlineLayer = {});

    int GetOutlineCount() const { return static_cast<int>(m_outlines.size()); }
    const COutline* GetOutline(int nIndex) const;
    int GetRegionCount() const { return static_cast<int>(m_regions.size()); }
    CRegion* GetRegion(int nIndex) const;
    void AppendRegion(std::unique_ptr<CRegion> pRegion) { m_regions.push_back(std::move(pRegion)); }
    void AppendOutline(std::unique_ptr<COutline> pOutline)
    {
        m_outlines.push_back(std::move(pOutline));
        m_outlineLayer.Invalidate();
    }

private:
    bool IsValidArea(int nArea) const { return nArea >= 0 && nArea < GetAreaCount(); }
    // Offset that moves template coordinates into the view's client area.
    QPoint TemplateToViewOffset() const;
    // Template pixel under a point of the view's client area; none when its
    // coordinates lie beyond what a pixel coordinate can hold.
    std::optional<QPoint> ViewToTemplate(float x, float y) const;
    // Has the view paint the region (in template coordinates) anew.
    void InvalidateInView(const CRgn& rgn) const;
    CResult<FileNotices> ReadBody(CArchive& ar, const CWorkControl* pControl);
    CResult<FileNotices> WriteBody(CArchive& ar, const QImage& preview, const CWorkControl* pControl);

    std::vector<CArea> m_areas;
    std::vector<std::unique_ptr<COutline>> m_outlines;
    // The view's smooth strokes of m_outlines: invalidated wherever they change.
    COutlineLayer m_outlineLayer;
    QStringList m_strings;
    std::vector<std::unique_ptr<CRegion>> m_regions;
    bool m_bCorrectionMode = false;
    bool m_bSmoothLines = true;
    int m_nHeight = 0;
    int m_nWidth = 0;
    CMonoBitmap m_mask;
    // Keeps the closed masks of the gap sizes clicked with until the mask changes.
    CGapClosingFill m_gapFill;
    IViewPort* m_pView = nullptr;
    QString m_strName;
    int m_nDocumentKind = kindNone;
    LoadResult m_loadResult = LoadResult::loaded;
};
