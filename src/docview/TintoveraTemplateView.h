#pragma once

#include "docview/PenTool.h"
#include "docview/TintoveraViewBase.h"
#include "docview/ZoomTool.h"

#include <functional>
#include <optional>

class CModelChange;

// The view of template documents. In normal mode a left click toggles the
// region under the mouse (making it first where the cell has none); in
// correction mode the mouse drives the pen or the zoom tool.
class CTintoveraTemplateView : public CTintoveraViewBase {
    Q_OBJECT
public:
    explicit CTintoveraTemplateView(CDocument* pDocument, QWidget* pParent = nullptr);
    ~CTintoveraTemplateView() override;

    void OnInitialUpdate() override;

    CViewTool* GetCurrentTool() const { return m_pCurrentTool; }
    CPenTool& GetPenTool() { return m_penTool; }
    CZoomTool& GetZoomTool() { return m_zoomTool; }

    void OnDeselectAllRegions();
    void OnDeleteSelectedFromCache();
    void OnSmoothLines();
    void OnCorrectionMode();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomOneToOne();
    void OnPen();

    // The zoom tool's dotted rectangle moved (null where there is none).
    void RubberBandMoved(const QRect& previous, const QRect& current);
    // The zoom changed: the commands that read it are evaluated again.
    void ZoomChanged();
    // The smooth-lines or correction flag changed: zoom 1:1, the whole
    // picture again, and every view of the document shows the mode's cursor.
    void ModeChanged();
    // Runs the action on the model as one step of the document's history.
    void RecordEdit(const QString& strName, bool bMarksModified, const std::function<void(CModelChange&)>& action);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void DrawOverlay(QPainter& painter) override;
    void ShowToolCursor() override;

private:
    void RegisterCommands();
    void OnLButtonDown(const QPointF& point);
    // The click's toggle of the region at the point, or its new region.
    void ToggleRegion(CTemplateModel& model, const QPointF& point);
    // A click on a region that leaks through gaps the gap size now closes:
    // asks whether the closed cell is to take its place, and puts it there;
    // kept, or where no region leaks, the click toggles as ever.
    void OfferClosedRegion(CTemplateModel& model, const QPointF& point);
    // Opens the pen stroke's step when the press starts one.
    void BeginStroke(Qt::MouseButton button);
    // The tool that gets the mouse now, or null in normal mode or without a document.
    CViewTool* ActiveTool() const;

    CPenTool m_penTool;
    CZoomTool m_zoomTool;
    CViewTool* m_pCurrentTool = nullptr;
    // A pen stroke began in this view and is one step until its last button is up.
    bool m_bStrokeOpen = false;
    // A press on a leaked region, whose question waits for the release.
    std::optional<QPointF> m_offerPoint;
};
