#pragma once

#include "docview/View.h"
#include "model/ViewPort.h"

#include <QImage>
#include <QRegion>

class CTemplateModel;

// A view that shows its document's model as a picture of the model's size,
// magnified by the zoom, centred while smaller than the window and scrolled
// while larger. The model is rendered at 1:1 into a back buffer that is kept
// between paints: only what was invalidated since is rendered again, and
// only the exposed part of the window is drawn.
class CTintoveraViewBase : public CView, public IViewPort {
    Q_OBJECT
public:
    explicit CTintoveraViewBase(CDocument* pDocument, QWidget* pParent = nullptr);
    ~CTintoveraViewBase() override;

    // The document's model; null without a document.
    CTemplateModel* GetModel() const;

    float GetZoomX() const { return m_fZoomX; }
    float GetZoomY() const { return m_fZoomY; }
    // Both factors below 1.0 are not allowed: either one below gives 1.0 for
    // both. Neither goes above GetMaxZoom(): zooming further does nothing.
    void SetZoom(float fZoomX, float fZoomY);
    // The largest zoom for the model now shown: at most 64, and less where
    // the zoomed picture would grow too large for the window system's sizes
    // and scroll positions (never below 1).
    float GetMaxZoom() const;

    // The zoom at which the whole picture fills the window without scroll bars.
    float GetFitZoom() const;
    // The smallest zoom the view's own zoom commands go to: the whole
    // picture in the window, or 1 where it fits at 1 already.
    float GetMinViewZoom() const;
    // Sets one zoom for both axes, kept between GetMinViewZoom() and
    // GetMaxZoom(), and scrolls so that the model point under the client
    // point stays under it.
    void ZoomAbout(float fZoom, const QPointF& clientAnchor);
    // The View menu's zoom commands, about the middle of the window.
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewZoomFit();
    void OnViewZoomActual();
    // A middle-button or Space drag is moving the picture.
    bool IsPanning() const { return m_panButton != Qt::NoButton; }

    // Centring offsets and scroll sizes for the current zoom, client and model size.
    void UpdateScrollSizes();
    void CreateBackBuffer(int nWidth, int nHeight);
    // The model was loaded anew: a back buffer of its size and new scroll sizes.
    void RefreshAfterLoad();

    // The mapping between client points and model pixels (not truncated).
    QPointF ClientToModel(const QPointF& point) const;
    QPointF ModelToClient(const QPointF& point) const;

    // Renders into the back buffer whatever is still out of date, also where
    // the window does not show it.
    void UpdateBackBuffer();
    const QImage& GetBackBuffer() const { return m_backBuffer; }

    // Has every view of the document render these model pixels again and
    // repaint them.
    void InvalidateModelRegion(const QRegion& modelRegion);
    // The area's fill changed: every view of the document renders its
    // regions again, and nothing else.
    void InvalidateAreaFill(int nArea);
    // Has every view of the document render the whole model again.
    void InvalidateModel();
    // Repaints the whole window from the back buffer (zoom or scroll changed).
    void RepaintAll();

    void OnInitialUpdate() override;

    // IViewPort: the model's invalidations come in client coordinates at zoom 1.
    QPoint GetScrollPosition() const override;
    float GetOffsetX() const override { return m_fOffsetX; }
    float GetOffsetY() const override { return m_fOffsetY; }
    void SetRedraw() override;
    void InvalidateRegion(const QRegion& region, bool bErase) override;
    void InvalidateAll(bool bErase) override;
    bool HasWindow() const override { return true; }
    QSize GetClientSize() const override;
    void SetScrollSizes(const QSize& total, const QSize& page, const QSize& line) override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    // Panning takes the mouse before the view's own handlers see it.
    bool viewportEvent(QEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    // The hand while panning or while Space is held, else the view's own cursor.
    void UpdateCursor();
    // The cursor of the view's mouse input when it is not panning.
    virtual void ShowToolCursor();
    // The client point that the model's zoom-blind click conversion turns
    // into the model pixel under the given client point.
    QPointF ToUnzoomedClient(const QPointF& point) const;
    // Drawn over the picture, in client coordinates, within the exposed region.
    virtual void DrawOverlay(QPainter& painter);

private:
    // The client rectangle that covers the model pixels, with a pixel to spare.
    QRect ModelToClientRect(const QRect& modelRect) const;
    QRect ModelBounds() const { return QRect(0, 0, m_nBackBufferWidth, m_nBackBufferHeight); }
    // Model pixels seen through the client rectangle.
    QRect ClientToModelRect(const QRect& clientRect) const;
    // True at zoom 1 with whole-pixel offsets, where the window shows each
    // model pixel at its position moved by the shift.
    bool ShowsWholePixels(QPoint& shift) const;
    void MarkDirty(const QRegion& modelRegion);
    void RenderDirty(const QRegion& area);
    // Below zoom 1 the window shows a smoothly reduced copy of the back buffer.
    void DrawReduced(QPainter& painter, const QRegion& exposed);
    bool HandlePanMouse(QEvent* pEvent);
    void ScrollBy(const QPoint& delta);

    int m_nBackBufferWidth = 0;
    int m_nBackBufferHeight = 0;
    QImage m_backBuffer;
    float m_fOffsetY = 0;
    float m_fOffsetX = 0;
    float m_fZoomY = 1.0f;
    float m_fZoomX = 1.0f;
    // Model pixels whose rendering is out of date.
    QRegion m_dirty;
    // The model asked for a render and has not yet said where.
    bool m_bRedrawPending = false;
    // Where the latest scroll went (each coordinate -1, 0 or 1), until the next paint.
    QPoint m_scrollDirection;
    // The back buffer reduced to the zoom below 1; null when out of date.
    QImage m_reduced;
    bool m_bSpaceHeld = false;
    // The button that drags the picture, NoButton while not panning.
    Qt::MouseButton m_panButton = Qt::NoButton;
    QPointF m_panStart;
    QPoint m_panScrollStart;
    // Presses taken while Space was held, whose releases are taken too.
    Qt::MouseButtons m_swallowed;
};
