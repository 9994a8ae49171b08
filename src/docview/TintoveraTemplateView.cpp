/*
 * Handles the template view's mouse input, commands and zoom. Outside correction mode, a left
 * press toggles the region under the unzoomed point. Where a leaked region lies there and the gap
 * setting is positive, the press waits instead, and the release asks whether to close the region's
 * gaps. In correction mode, presses, moves and releases go to the current tool, pen or zoom. A pen
 * press opens one document edit that the release of the last button closes, so a whole drag undoes
 * together. Mode toggles reset the zoom to 1:1 and update every view of the document.
 */
#include "docview/TintoveraTemplateView.h"

#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/Document.h"
#include "docview/ModelDocument.h"
#include "model/ModelChange.h"
#include "model/TemplateModel.h"
#include "platform/Rgn.h"
#include "settings/GapSetting.h"
#include "support/widgets/Prompter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One divided by 1.2.
constexpr double kZoomOutFactor = 0.8333333333333334;

} // namespace

// Both tools hold this view and are built before RegisterCommands runs.
CTintoveraTemplateView::CTintoveraTemplateView(CDocument* pDocument, QWidget* pParent)
    : CTintoveraViewBase(pDocument, pParent)
    , m_penTool(this)
    , m_zoomTool(this)
{
    RegisterCommands();
}

CTintoveraTemplateView::~CTintoveraTemplateView()
{
    // The panel is detached only while it shows this view's document, so closing a view of another
    // document leaves it alone.
    IAreasPanelHost* pHost = GetAreasPanelHost();
    if (pHost != nullptr && GetDocument() != nullptr && pHost->GetAreasPanelDocument() == GetDocument())
        pHost->AttachAreasPanel(nullptr, nullptr, nullptr, false);
}

void CTintoveraTemplateView::RegisterCommands()
{
    // The rules say something only while there is a document to read.
    const auto withModel = [this](auto rule) {
        // The wrapped rule is passed the model by reference; with no model the ui is left as it
        // was.
        return [this, rule](CCmdUI& ui) {
            if (const CTemplateModel* pModel = GetModel())
                rule(ui, *pModel);
        };
    };
    AddCommand(
        Cmd::kDeselectAllRegions, [this] { OnDeselectAllRegions(); },
        withModel([](CCmdUI& ui, const CTemplateModel&) { ui.Enable(); }));
    AddCommand(
        Cmd::kDeleteSelectedFromCache, [this] { OnDeleteSelectedFromCache(); },
        withModel([](CCmdUI& ui, const CTemplateModel& model) { ui.Enable(model.CountSelectedRegions() > 0); }));
    AddCommand(
        Cmd::kSmoothLines, [this] { OnSmoothLines(); }, withModel([](CCmdUI& ui, const CTemplateModel& model) {
            ui.Enable();
            ui.SetCheck(model.IsSmoothLines());
        }));
    AddCommand(
        Cmd::kCorrectionMode, [this] { OnCorrectionMode(); }, withModel([](CCmdUI& ui, const CTemplateModel& model) {
            ui.Enable();
            ui.SetCheck(model.IsCorrectionMode());
        }));
    AddCommand(
        Cmd::kZoomIn, [this] { OnZoomIn(); }, withModel([this](CCmdUI& ui, const CTemplateModel& model) {
            // Enabled only in correction mode, and checked while the zoom tool is the current one.
            ui.Enable(model.IsCorrectionMode());
            ui.SetCheck(m_pCurrentTool == &m_zoomTool);
        }));
    AddCommand(
        Cmd::kZoomOut, [this] { OnZoomOut(); }, withModel([this](CCmdUI& ui, const CTemplateModel& model) {
            // Only the horizontal zoom is tested: from 1.44 two zoom-outs give 1.2, then 1.0,
            // where the command turns off.
            ui.Enable(model.IsCorrectionMode() && GetZoomX() > 1.0f);
        }));
    AddCommand(
        Cmd::kZoomOneToOne, [this] { OnZoomOneToOne(); }, withModel([this](CCmdUI& ui, const CTemplateModel& model) {
            // Compares exactly with 1.0, so any zoom that is not exactly 1.0 enables it.
            ui.Enable(model.IsCorrectionMode() && GetZoomX() != 1.0f);
        }));
    AddCommand(
        Cmd::kPen, [this] { OnPen(); }, withModel([this](CCmdUI& ui, const CTemplateModel& model) {
            ui.Enable(model.IsCorrectionMode());
            ui.SetCheck(m_pCurrentTool == &m_penTool);
        }));
}

void CTintoveraTemplateView::OnInitialUpdate()
{
    CTintoveraViewBase::OnInitialUpdate();
    if (CTemplateModel* pModel = GetModel())
        pModel->UpdateViewScrollSizes();
    UpdateScrollSizes();
    // The back buffer is made at the model's full pixel size.
    if (const CTemplateModel* pModel = GetModel())
        CreateBackBuffer(pModel->GetWidth(), pModel->GetHeight());
}

CViewTool* CTintoveraTemplateView::ActiveTool() const
{
    const CTemplateModel* pModel = GetModel();
    // Outside correction mode no tool gets events, even when m_pCurrentTool is set.
    return pModel != nullptr && pModel->IsCorrectionMode() ? m_pCurrentTool : nullptr;
}

void CTintoveraTemplateView::ShowToolCursor()
{
    CViewTool* pTool = ActiveTool();
    // With no tool, or a tool that sets no cursor, the viewport falls back to its default cursor.
    if (pTool == nullptr || !pTool->OnSetCursor(viewport()))
        viewport()->unsetCursor();
}

void CTintoveraTemplateView::OnLButtonDown(const QPointF& point)
{
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    if (pModel->IsCorrectionMode()) {
        // The client point goes to the tool as it is; the pen maps it through scroll, offset and
        // zoom itself.
        if (m_pCurrentTool != nullptr)
            m_pCurrentTool->OnLButtonDown(point);
        return;
    }
    // The model finds the pixel as if the picture were shown at 1:1.
    const QPointF unzoomed = ToUnzoomedClient(point);
    // A question opened by the press itself would keep its release from the
    // window system's view of this window: the press waits for its release.
    if (g_nGapSize > 0
        && pModel->FindLeakedRegionAt(static_cast<float>(unzoomed.x()), static_cast<float>(unzoomed.y()), g_nGapSize)
               >= 0) {
        // Kept for mouseReleaseEvent, which makes the offer.
        m_offerPoint = unzoomed;
        return;
    }
    ToggleRegion(*pModel, unzoomed);
}

void CTintoveraTemplateView::ToggleRegion(CTemplateModel& model, const QPointF& point)
{
    // The point is captured by value, and the gap size is read when the edit runs.
    RecordEdit(tr("Region click"), true, [&model, point](CModelChange&) {
        model.ToggleRegionAt(static_cast<float>(point.x()), static_cast<float>(point.y()), g_nGapSize);
    });
    GetDocument()->SetModifiedFlag();
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OfferClosedRegion(CTemplateModel& model, const QPointF& point)
{
    // The gap is read once, so the question's text and the closing use the same size.
    const int nGap = g_nGapSize;
    const float fX = static_cast<float>(point.x());
    const float fY = static_cast<float>(point.y());
    const int nRegion = model.FindLeakedRegionAt(fX, fY, nGap);
    // The region is looked up again here; if no leaked region is found now, the click is a plain
    // toggle.
    if (nRegion < 0) {
        ToggleRegion(model, point);
        return;
    }
    // The region's shape changes on what is otherwise a selection click, so it is asked.
    const MessageAnswer answer =
        AppPrompter().ShowMessage(tr("This region runs through gaps in the lines into other cells.\n\n"
                                     "Replace it with the cell that a click takes with gaps up to %1 closed? "
                                     "The new region keeps this one's name and areas, and Undo brings this "
                                     "one back.\n\nNo keeps the region as it is.")
                                      .arg(nGap == 1 ? tr("1 pixel") : tr("%1 pixels").arg(nGap)),
                                  QString(), MessageButtons::YesNoCancel);
    // No toggles as an ordinary click, Yes closes the gaps, and Cancel does nothing.
    if (answer == MessageAnswer::No) {
        ToggleRegion(model, point);
        return;
    }
    if (answer == MessageAnswer::Yes) {
        RecordEdit(tr("Close gaps of region"), true, [&model, nRegion, fX, fY, nGap](CModelChange& change) {
            std::unique_ptr<CRegion> pOld;
            // Only when the closing succeeds does the change take the replaced region with its
            // index, so undo can put it back.
            if (model.CloseRegionGaps(nRegion, fX, fY, nGap, &pOld)) {
                std::vector<std::pair<int, std::unique_ptr<CRegion>>> taken;
                taken.emplace_back(nRegion, std::move(pOld));
                change.TakeRegions(std::move(taken));
            }
        });
        GetDocument()->SetModifiedFlag();
        RequestCommandUpdate();
    }
}

void CTintoveraTemplateView::RecordEdit(const QString& strName, bool bMarksModified,
                                        const std::function<void(CModelChange&)>& action)
{
    // Without a CModelDocument the action still runs, on a change that is thrown away, so no
    // history step is made.
    if (auto* pDocument = dynamic_cast<CModelDocument*>(GetDocument())) {
        pDocument->RecordEdit(strName, bMarksModified, action);
        return;
    }
    CModelChange unkept;
    action(unkept);
}

void CTintoveraTemplateView::BeginStroke(Qt::MouseButton button)
{
    // A pen stroke is one step from its first press to the release of its last button.
    auto* pDocument = dynamic_cast<CModelDocument*>(GetDocument());
    // Only the pen, as the active tool, opens a stroke, and only for the left or right button.
    if (pDocument != nullptr && ActiveTool() == &m_penTool && (button == Qt::LeftButton || button == Qt::RightButton)) {
        pDocument->BeginEdit(tr("Pen stroke"), true);
        m_bStrokeOpen = true;
    }
}

void CTintoveraTemplateView::mousePressEvent(QMouseEvent* pEvent)
{
    // The stroke opens before the press reaches the tool, so the pen's first pixel already joins
    // it.
    BeginStroke(pEvent->button());
    if (pEvent->button() == Qt::LeftButton) {
        OnLButtonDown(pEvent->position());
    } else if (pEvent->button() == Qt::RightButton) {
        if (CViewTool* pTool = ActiveTool())
            pTool->OnRButtonDown(pEvent->position());
    }
    pEvent->accept();
}

void CTintoveraTemplateView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // The second left press of a double click counts as a press of its own;
    // a right double click does nothing beyond its first press.
    if (pEvent->button() == Qt::LeftButton) {
        // In Qt a double click arrives as press, release, double-click event, release, so this
        // event stands in for the second press.
        BeginStroke(pEvent->button());
        OnLButtonDown(pEvent->position());
    }
    pEvent->accept();
}

void CTintoveraTemplateView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && m_offerPoint) {
        // Cleared on the spot, so a later release cannot ask again.
        const QPointF point = *std::exchange(m_offerPoint, std::nullopt);
        if (CTemplateModel* pModel = GetModel())
            OfferClosedRegion(*pModel, point);
    }
    if (CViewTool* pTool = ActiveTool()) {
        // The tool sees the release after any offer has been answered.
        if (pEvent->button() == Qt::LeftButton)
            pTool->OnLButtonUp(pEvent->position());
        else if (pEvent->button() == Qt::RightButton)
            pTool->OnRButtonUp(pEvent->position());
    }
    // Only a stroke that began in this view ends here: a region click is a
    // step of its own press, and another view's stroke is not this view's.
    if (m_bStrokeOpen && (pEvent->buttons() & (Qt::LeftButton | Qt::RightButton)) == 0) {
        m_bStrokeOpen = false;
        if (auto* pDocument = dynamic_cast<CModelDocument*>(GetDocument()))
            pDocument->EndEdit();
    }
    pEvent->accept();
}

void CTintoveraTemplateView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (CViewTool* pTool = ActiveTool())
        pTool->OnMouseMove(pEvent->position());
    pEvent->accept();
}

void CTintoveraTemplateView::focusInEvent(QFocusEvent* pEvent)
{
    CTintoveraViewBase::focusInEvent(pEvent);
    // Focusing this view points the Areas panel at its document and model.
    if (IAreasPanelHost* pHost = GetAreasPanelHost())
        pHost->AttachAreasPanel(GetDocument(), GetModel(), this, false);
}

void CTintoveraTemplateView::RubberBandMoved(const QRect& previous, const QRect& current)
{
    // Both the old and the new rectangle are repainted, so the previous XOR outline is cleared;
    // null rectangles are skipped.
    for (const QRect& rect : { previous, current }) {
        if (!rect.isNull())
            viewport()->update(rect);
    }
}

void CTintoveraTemplateView::DrawOverlay(QPainter& painter)
{
    const QRect band = m_pCurrentTool == &m_zoomTool ? m_zoomTool.GetShownRubberBand() : QRect();
    if (band.isNull())
        return;
    // One pixel on, one off, in the colour opposite to what lies below.
    QPen pen(Qt::white, 1, Qt::CustomDashLine);
    pen.setDashPattern({ 1, 1 });
    pen.setCosmetic(true);
    painter.save();
    // The transform is reset, so the band is drawn in viewport pixels whatever the zoom.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Width and height less one keep the outline inside the band's rectangle.
    painter.drawRect(band.x(), band.y(), band.width() - 1, band.height() - 1);
    painter.restore();
}

void CTintoveraTemplateView::ZoomChanged()
{
    // Only the command states change, for example Zoom out and 1:1 turning on or off.
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OnDeselectAllRegions()
{
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    CRgn rgn;
    // Read before the deselect, while the selection still gives the area to repaint.
    pModel->GetSelectionRgn(rgn);
    // bMarksModified is false, and unlike the other region edits this one sets no modified flag.
    RecordEdit(tr("Deselect all"), false, [pModel](CModelChange&) { pModel->DeselectAllRegions(); });
    InvalidateRegion(rgn.GetRegion(), true);
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OnDeleteSelectedFromCache()
{
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr || pModel->CountSelectedRegions() == 0)
        return;
    // The file keeps the regions: their deletion is a change to save.
    RecordEdit(tr("Delete from cache"), true, [pModel](CModelChange& change) {
        std::vector<std::pair<int, std::unique_ptr<CRegion>>> taken;
        // The deleted regions leave the model with their indexes, and the change owns them for
        // undo.
        pModel->DeleteSelectedRegions(&taken);
        change.TakeRegions(std::move(taken));
    });
    GetDocument()->SetModifiedFlag();
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OnSmoothLines()
{
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    RecordEdit(tr("Smooth lines"), false, [pModel](CModelChange&) {
        pModel->SetSmoothLines(!pModel->IsSmoothLines());
        // Turning smooth lines on also ends correction mode.
        if (pModel->IsSmoothLines())
            pModel->SetCorrectionMode(false);
    });
    ModeChanged();
}

void CTintoveraTemplateView::ModeChanged()
{
    // The zoom goes back to 1:1 before the scroll sizes are worked out for it.
    SetZoom(1.0f, 1.0f);
    UpdateScrollSizes();
    // Outlines and the selection's colour depend on both flags.
    InvalidateModel();
    // The mode is the document's: every view of it shows the cursor for it.
    for (CView* pView : GetDocument()->GetViews()) {
        // Views of other kinds in the same document are skipped.
        if (auto* pTemplateView = dynamic_cast<CTintoveraTemplateView*>(pView))
            pTemplateView->UpdateCursor();
    }
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OnCorrectionMode()
{
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    // The switch and the smooth-lines toggle it ends with are one step.
    RecordEdit(tr("Correction mode"), false, [this, pModel](CModelChange&) {
        // Trace: smooth lines is set on, correction is flipped, and OnSmoothLines flips smooth
        // lines back off, so correction is left as it was flipped. Smooth lines always ends off,
        // and ModeChanged runs from there.
        pModel->SetSmoothLines(true);
        pModel->SetCorrectionMode(!pModel->IsCorrectionMode());
        OnSmoothLines();
    });
}

void CTintoveraTemplateView::OnZoomIn()
{
    // Only picks the tool; zooming happens when the tool is then used on the view.
    m_pCurrentTool = &m_zoomTool;
    UpdateCursor();
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OnPen()
{
    m_pCurrentTool = &m_penTool;
    UpdateCursor();
    RequestCommandUpdate();
}

void CTintoveraTemplateView::OnZoomOut()
{
    if (GetModel() == nullptr)
        return;
    const float fOldX = GetZoomX();
    const float fOldY = GetZoomY();
    const QPoint scroll = GetScrollPosition();
    // Example: 1.44 times the factor gives 1.2.
    SetZoom(static_cast<float>(fOldX * kZoomOutFactor), static_cast<float>(fOldY * kZoomOutFactor));
    UpdateScrollSizes();
    // Keeps the scroll position in step with the zoom: 300 at 1.44 becomes 300 / 1.2 = 250 at 1.2.
    horizontalScrollBar()->setValue(static_cast<int>(std::trunc(scroll.x() / (fOldX / GetZoomX()))));
    verticalScrollBar()->setValue(static_cast<int>(std::trunc(scroll.y() / (fOldY / GetZoomY()))));
    RepaintAll();
    ZoomChanged();
}

void CTintoveraTemplateView::OnZoomOneToOne()
{
    if (GetModel() == nullptr)
        return;
    // Unlike zooming out, the scroll bars are not set again here.
    SetZoom(1.0f, 1.0f);
    UpdateScrollSizes();
    RepaintAll();
    ZoomChanged();
}
