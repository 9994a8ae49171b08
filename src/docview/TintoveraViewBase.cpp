#include "docview/TintoveraViewBase.h"

#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/Document.h"
#include "model/TemplateModel.h"
#include "platform/Rgn.h"
#include "support/PictureMemory.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Above this many rectangles a region is repainted by its bounding box.
constexpr int kMaxUpdateRects = 64;
// What a copy of one more rectangle into the window costs, in pixels copied.
constexpr qint64 kPixelsPerUpdateRect = 1024;
// While scrolling, this part of the window beyond what comes into view is rendered ahead.
constexpr int kRenderAheadParts = 8;
// The largest zoom: a model pixel this many window pixels wide is as close as
// editing needs to look.
constexpr float kMaxZoom = 64.0f;
// The zoomed picture's sides stay within this many pixels, which a float
// holds exactly and which keeps scroll ranges and positions far from the int
// range, however large the model.
constexpr float kMaxZoomedSide = 16777216.0f;
// The smallest zoom the view's own commands go to, however large the picture.
constexpr float kMinViewZoom = 1.0f / 64.0f;
// One step of the zoom keys and one notch of Ctrl+wheel: two steps double the zoom.
constexpr double kZoomStep = 1.4142135623730951;
// A wheel notch as Qt reports it.
constexpr double kWheelNotch = 120.0;

const char* const kScrollBarStyle = "QScrollBar { background: palette(window); border: none; margin: 0; }"
                                    "QScrollBar:vertical { width: 14px; }"
                                    "QScrollBar:horizontal { height: 14px; }"
                                    "QScrollBar::handle { background: palette(dark); border: 1px solid palette(shadow);"
                                    " border-radius: 4px; margin: 2px; }"
                                    "QScrollBar::handle:hover, QScrollBar::handle:pressed"
                                    " { background: palette(shadow); }"
                                    "QScrollBar::handle:vertical { min-height: 24px; }"
                                    "QScrollBar::handle:horizontal { min-width: 24px; }"
                                    "QScrollBar::add-line, QScrollBar::sub-line"
                                    " { width: 0; height: 0; border: none; background: none; }"
                                    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

// Steps of the square root of two land a little off the powers of two;
// those are taken exactly, where the picture shows whole pixels.
float SnapZoom(double dZoom)
{
    const double dLog = std::log2(dZoom);
    const double dRound = std::round(dLog);
    return static_cast<float>(std::abs(dLog - dRound) < 0.002 ? std::exp2(dRound) : dZoom);
}

void SetUpScrollBar(QScrollBar* pBar, int nTotal, int nClient, int nPage, int nLine)
{
    // Sizes of 0 stand for the defaults: a tenth of the total, a tenth of a page.
    if (nPage <= 0)
        nPage = nTotal / 10;
    if (nLine <= 0)
        nLine = nPage / 10;
    pBar->setRange(0, std::max(0, nTotal - nClient));
    pBar->setPageStep(std::max(1, nPage));
    pBar->setSingleStep(std::max(1, nLine));
}

int Trunc(float f)
{
    return static_cast<int>(std::trunc(f));
}

// The pixels touched by the rectangle between the corners, and one more on
// every side: that covers how nearest-neighbour drawing rounds.
QRect OutwardRect(const QPointF& topLeft, const QPointF& bottomRight)
{
    return QRect(QPoint(static_cast<int>(std::floor(topLeft.x())) - 1, static_cast<int>(std::floor(topLeft.y())) - 1),
                 QPoint(static_cast<int>(std::ceil(bottomRight.x())), static_cast<int>(std::ceil(bottomRight.y()))));
}

} // namespace

CTintoveraViewBase::CTintoveraViewBase(CDocument* pDocument, QWidget* pParent)
    : CView(pDocument, pParent)
{
    // Every paint covers all it is asked to: no background fill first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Space must reach the view while the mouse is over it.
    setFocusPolicy(Qt::StrongFocus);
    // Fusion draws the thumb lighter than its track, which reads as the
    // track: a darker thumb on a light track shows at a glance where the
    // window is and how much of the picture it shows.
    horizontalScrollBar()->setStyleSheet(kScrollBarStyle);
    verticalScrollBar()->setStyleSheet(kScrollBarStyle);

    const auto withModel = [this](auto rule) {
        return [this, rule](CCmdUI& ui) { ui.Enable(GetModel() != nullptr && rule()); };
    };
    AddCommand(
        Cmd::kViewZoomIn, [this] { OnViewZoomIn(); }, withModel([this] { return GetZoomX() < GetMaxZoom(); }));
    AddCommand(
        Cmd::kViewZoomOut, [this] { OnViewZoomOut(); }, withModel([this] { return GetZoomX() > GetMinViewZoom(); }));
    AddCommand(
        Cmd::kViewZoomFit, [this] { OnViewZoomFit(); }, withModel([] { return true; }));
    AddCommand(
        Cmd::kViewZoomActual, [this] { OnViewZoomActual(); },
        withModel([this] { return GetZoomX() != 1.0f || GetZoomY() != 1.0f; }));
}

CTintoveraViewBase::~CTintoveraViewBase()
{
    // The model must not keep reaching a view that is gone.
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr || pModel->GetView() != this)
        return;
    IViewPort* pOther = nullptr;
    for (CView* pView : GetDocument()->GetViews()) {
        auto* pBase = dynamic_cast<CTintoveraViewBase*>(pView);
        if (pBase != nullptr && pBase != this) {
            pOther = pBase;
            break;
        }
    }
    pModel->SetView(pOther);
}

CTemplateModel* CTintoveraViewBase::GetModel() const
{
    return GetDocument() != nullptr ? GetDocument()->GetModel() : nullptr;
}

void CTintoveraViewBase::SetZoom(float fZoomX, float fZoomY)
{
    m_fZoomX = fZoomX;
    m_fZoomY = fZoomY;
    if (m_fZoomX < 1.0f || m_fZoomY < 1.0f) {
        m_fZoomX = 1.0f;
        m_fZoomY = 1.0f;
    }
    const float fMax = GetMaxZoom();
    m_fZoomX = std::min(m_fZoomX, fMax);
    m_fZoomY = std::min(m_fZoomY, fMax);
}

float CTintoveraViewBase::GetMaxZoom() const
{
    const CTemplateModel* pModel = GetModel();
    const int nLongerSide = pModel != nullptr ? std::max(pModel->GetWidth(), pModel->GetHeight()) : 0;
    if (nLongerSide <= 0)
        return kMaxZoom;
    return std::clamp(kMaxZoomedSide / static_cast<float>(nLongerSide), 1.0f, kMaxZoom);
}

float CTintoveraViewBase::GetFitZoom() const
{
    const CTemplateModel* pModel = GetModel();
    if (pModel == nullptr || pModel->GetWidth() <= 0 || pModel->GetHeight() <= 0)
        return 1.0f;
    // The window as it is without scroll bars, which a fitting picture does not need.
    const QSize client = maximumViewportSize();
    const float fFit = std::min(static_cast<float>(client.width()) / static_cast<float>(pModel->GetWidth()),
                                static_cast<float>(client.height()) / static_cast<float>(pModel->GetHeight()));
    return std::clamp(fFit, kMinViewZoom, GetMaxZoom());
}

float CTintoveraViewBase::GetMinViewZoom() const
{
    return std::min(1.0f, GetFitZoom());
}

void CTintoveraViewBase::ZoomAbout(float fZoom, const QPointF& clientAnchor)
{
    if (GetModel() == nullptr)
        return;
    const float fNew = std::clamp(fZoom, std::min(GetMinViewZoom(), m_fZoomX), GetMaxZoom());
    const QPointF modelAnchor = ClientToModel(clientAnchor);
    m_fZoomX = fNew;
    m_fZoomY = fNew;
    m_reduced = QImage();
    UpdateScrollSizes();
    const QPointF moved = ModelToClient(modelAnchor) - clientAnchor;
    ScrollBy(QPoint(static_cast<int>(std::lround(moved.x())), static_cast<int>(std::lround(moved.y()))));
    RepaintAll();
    RequestCommandUpdate();
}

void CTintoveraViewBase::OnViewZoomIn()
{
    ZoomAbout(SnapZoom(m_fZoomX * kZoomStep), QRectF(viewport()->rect()).center());
}

void CTintoveraViewBase::OnViewZoomOut()
{
    ZoomAbout(std::max(SnapZoom(m_fZoomX / kZoomStep), GetMinViewZoom()), QRectF(viewport()->rect()).center());
}

void CTintoveraViewBase::OnViewZoomFit()
{
    ZoomAbout(GetFitZoom(), QRectF(viewport()->rect()).center());
}

void CTintoveraViewBase::OnViewZoomActual()
{
    ZoomAbout(1.0f, QRectF(viewport()->rect()).center());
}

void CTintoveraViewBase::ScrollBy(const QPoint& delta)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
}

QPointF CTintoveraViewBase::ToUnzoomedClient(const QPointF& point) const
{
    if (m_fZoomX == 1.0f && m_fZoomY == 1.0f)
        return point;
    const QPointF model = ClientToModel(point);
    const QPoint scroll = GetScrollPosition();
    return QPointF(std::floor(model.x()) - Trunc(static_cast<float>(scroll.x()) - m_fOffsetX),
                   std::floor(model.y()) - Trunc(static_cast<float>(scroll.y()) - m_fOffsetY));
}

void CTintoveraViewBase::UpdateScrollSizes()
{
    const CTemplateModel* pModel = GetModel();
    if (pModel == nullptr) {
        SetScrollSizes(QSize(1, 1), QSize(1, 1), QSize(1, 1));
        return;
    }
    // A larger model may have come in under the zoom chosen for the last one.
    m_fZoomX = std::min(m_fZoomX, GetMaxZoom());
    m_fZoomY = std::min(m_fZoomY, GetMaxZoom());
    const QSize client = GetClientSize();
    const int w = client.width();
    const int h = client.height();
    m_fOffsetX = 0;
    m_fOffsetY = 0;
    const float fZoomedWidth = static_cast<float>(pModel->GetWidth()) * m_fZoomX;
    const float fZoomedHeight = static_cast<float>(pModel->GetHeight()) * m_fZoomY;
    if (fZoomedWidth < static_cast<float>(w))
        m_fOffsetX = (static_cast<float>(w) - fZoomedWidth) * 0.5f;
    if (fZoomedHeight < static_cast<float>(h))
        m_fOffsetY = (static_cast<float>(h) - fZoomedHeight) * 0.5f;
    QSize page(w, h);
    QSize line(Trunc(m_fZoomX * 10), Trunc(m_fZoomY * 10));
    if (w > Trunc(fZoomedWidth)) {
        page.setWidth(0);
        line.setWidth(0);
    }
    if (h > Trunc(fZoomedHeight)) {
        page.setHeight(0);
        line.setHeight(0);
    }
    SetScrollSizes(QSize(Trunc(fZoomedWidth), Trunc(fZoomedHeight)), page, line);
    RepaintAll();
}

void CTintoveraViewBase::CreateBackBuffer(int nWidth, int nHeight)
{
    m_nBackBufferWidth = nWidth;
    m_nBackBufferHeight = nHeight;
    m_backBuffer = CreatePicture(nWidth, nHeight, QImage::Format_RGB16);
    m_reduced = QImage();
    m_dirty = QRegion(ModelBounds());
    m_bRedrawPending = false;
    RepaintAll();
}

void CTintoveraViewBase::RefreshAfterLoad()
{
    if (const CTemplateModel* pModel = GetModel())
        CreateBackBuffer(pModel->GetWidth(), pModel->GetHeight());
    UpdateScrollSizes();
}

QPointF CTintoveraViewBase::ClientToModel(const QPointF& point) const
{
    const QPoint scroll = GetScrollPosition();
    return QPointF((point.x() + scroll.x() - m_fOffsetX) / m_fZoomX, (point.y() + scroll.y() - m_fOffsetY) / m_fZoomY);
}

QPointF CTintoveraViewBase::ModelToClient(const QPointF& point) const
{
    const QPoint scroll = GetScrollPosition();
    return QPointF(point.x() * m_fZoomX + m_fOffsetX - scroll.x(), point.y() * m_fZoomY + m_fOffsetY - scroll.y());
}

QRect CTintoveraViewBase::ClientToModelRect(const QRect& clientRect) const
{
    return OutwardRect(ClientToModel(clientRect.topLeft()),
                       ClientToModel(QPointF(clientRect.right() + 1, clientRect.bottom() + 1)))
           & ModelBounds();
}

QRect CTintoveraViewBase::ModelToClientRect(const QRect& modelRect) const
{
    return OutwardRect(ModelToClient(modelRect.topLeft()),
                       ModelToClient(QPointF(modelRect.right() + 1, modelRect.bottom() + 1)));
}

bool CTintoveraViewBase::ShowsWholePixels(QPoint& shift) const
{
    const QPoint scroll = GetScrollPosition();
    const QPointF exact(m_fOffsetX - static_cast<float>(scroll.x()), m_fOffsetY - static_cast<float>(scroll.y()));
    shift = exact.toPoint();
    return m_fZoomX == 1.0f && m_fZoomY == 1.0f && exact == QPointF(shift);
}

void CTintoveraViewBase::MarkDirty(const QRegion& modelRegion)
{
    const QRegion region = modelRegion & ModelBounds();
    if (region.isEmpty())
        return;
    m_dirty += region;
    // Where the window shows whole pixels it repaints just the region when
    // that leaves out enough of its box to pay for a copy per rectangle.
    QPoint shift;
    if (ShowsWholePixels(shift)) {
        const QRect box = region.boundingRect();
        qint64 nArea = 0;
        for (const QRect& rect : region)
            nArea += static_cast<qint64>(rect.width()) * rect.height();
        const qint64 nLeftOut = static_cast<qint64>(box.width()) * box.height() - nArea;
        viewport()->update(nLeftOut > kPixelsPerUpdateRect * region.rectCount() ? region.translated(shift)
                                                                                : QRegion(box.translated(shift)));
        return;
    }
    if (region.rectCount() > kMaxUpdateRects) {
        viewport()->update(ModelToClientRect(region.boundingRect()));
        return;
    }
    for (const QRect& rect : region)
        viewport()->update(ModelToClientRect(rect));
}

void CTintoveraViewBase::InvalidateModelRegion(const QRegion& modelRegion)
{
    if (GetDocument() == nullptr) {
        MarkDirty(modelRegion);
        return;
    }
    for (CView* pView : GetDocument()->GetViews()) {
        if (auto* pBase = dynamic_cast<CTintoveraViewBase*>(pView))
            pBase->MarkDirty(modelRegion);
    }
}

void CTintoveraViewBase::InvalidateAreaFill(int nArea)
{
    const CTemplateModel* pModel = GetModel();
    const CArea* pArea = pModel != nullptr ? pModel->GetArea(nArea) : nullptr;
    if (pArea == nullptr)
        return;
    QHash<QString, const QRegion*> regions;
    for (int i = 0; i < pModel->GetRegionCount(); ++i) {
        const CRegion* pRegion = pModel->GetRegion(i);
        regions.insert(pRegion->GetName(), &pRegion->GetRegion().GetRegion());
    }
    std::vector<QRegion> members;
    for (const QString& strMember : pArea->GetMembers())
        if (const QRegion* pRegion = regions.value(strMember))
            members.push_back(*pRegion);
    InvalidateModelRegion(UniteRegions(std::move(members)));
}

void CTintoveraViewBase::InvalidateModel()
{
    const auto invalidate = [](CTintoveraViewBase* pBase) {
        pBase->m_dirty = QRegion(pBase->ModelBounds());
        pBase->m_bRedrawPending = false;
        pBase->RepaintAll();
    };
    if (GetDocument() == nullptr) {
        invalidate(this);
        return;
    }
    for (CView* pView : GetDocument()->GetViews()) {
        if (auto* pBase = dynamic_cast<CTintoveraViewBase*>(pView))
            invalidate(pBase);
    }
}

void CTintoveraViewBase::RepaintAll()
{
    viewport()->update();
}

void CTintoveraViewBase::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    SetScrollSizes(QSize(100, 100), QSize(), QSize());
}

QPoint CTintoveraViewBase::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CTintoveraViewBase::SetRedraw()
{
    m_bRedrawPending = true;
}

void CTintoveraViewBase::InvalidateRegion(const QRegion& region, bool)
{
    // The model moved its pixels into the window as if at zoom 1; undo exactly that.
    const QPoint scroll = GetScrollPosition();
    const QPoint offset(Trunc(static_cast<float>(-scroll.x()) + m_fOffsetX),
                        Trunc(static_cast<float>(-scroll.y()) + m_fOffsetY));
    m_bRedrawPending = false;
    InvalidateModelRegion(region.translated(-offset));
}

void CTintoveraViewBase::InvalidateAll(bool)
{
    InvalidateModel();
}

QSize CTintoveraViewBase::GetClientSize() const
{
    return viewport()->size();
}

void CTintoveraViewBase::SetScrollSizes(const QSize& total, const QSize& page, const QSize& line)
{
    const QSize client = GetClientSize();
    SetUpScrollBar(horizontalScrollBar(), total.width(), client.width(), page.width(), line.width());
    SetUpScrollBar(verticalScrollBar(), total.height(), client.height(), page.height(), line.height());
}

void CTintoveraViewBase::RenderDirty(const QRegion& area)
{
    CTemplateModel* pModel = GetModel();
    const QRegion render = m_dirty & area;
    if (pModel == nullptr || m_backBuffer.isNull() || render.isEmpty())
        return;
    QPainter painter(&m_backBuffer);
    // Only the pixels asked for are drawn, as a full render would draw them.
    pModel->Render(painter, false, render);
    m_dirty -= render;
    m_reduced = QImage();
}

void CTintoveraViewBase::UpdateBackBuffer()
{
    if (m_bRedrawPending) {
        m_dirty = QRegion(ModelBounds());
        m_bRedrawPending = false;
    }
    RenderDirty(QRegion(ModelBounds()));
}

void CTintoveraViewBase::paintEvent(QPaintEvent* pEvent)
{
    const CTemplateModel* pModel = GetModel();
    // A model that changed its size without a load through this view.
    if (pModel != nullptr && !m_backBuffer.isNull()
        && (pModel->GetWidth() != m_nBackBufferWidth || pModel->GetHeight() != m_nBackBufferHeight))
        CreateBackBuffer(pModel->GetWidth(), pModel->GetHeight());
    if (m_bRedrawPending) {
        m_dirty = QRegion(ModelBounds());
        m_bRedrawPending = false;
    }
    const QRegion& exposed = pEvent->region();
    // A reduced picture is made from the whole back buffer.
    const bool bReduced = m_fZoomX < 1.0f || m_fZoomY < 1.0f;
    if (bReduced)
        UpdateBackBuffer();
    // Only what the window shows is brought up to date now; the rest stays
    // marked until it is scrolled into view.
    QRegion seen;
    QPoint shift;
    if (ShowsWholePixels(shift)) {
        seen = exposed.translated(-shift) & ModelBounds();
    } else {
        for (const QRect& rect : exposed)
            seen += ClientToModelRect(rect);
    }
    if (!(m_dirty & seen).isEmpty() && !m_scrollDirection.isNull()) {
        // Every render strokes each outline however little of it is asked
        // for, a few milliseconds on large templates: while scrolling, an
        // eighth of the window beyond the strip is rendered with it, so that
        // most steps find their strip ready. More at once would make the
        // step that renders it stutter.
        const QRect window = ClientToModelRect(viewport()->rect());
        const int dx = m_scrollDirection.x() * window.width() / kRenderAheadParts;
        const int dy = m_scrollDirection.y() * window.height() / kRenderAheadParts;
        seen += window.adjusted(std::min(dx, 0), std::min(dy, 0), std::max(dx, 0), std::max(dy, 0));
    }
    m_scrollDirection = QPoint();
    RenderDirty(seen);

    QPainter painter(viewport());
    QRegion white = exposed;
    if (!m_backBuffer.isNull()) {
        const QPointF topLeft = ModelToClient(QPointF(0, 0));
        const QPointF bottomRight = ModelToClient(QPointF(m_nBackBufferWidth, m_nBackBufferHeight));
        const QRect inner(QPoint(static_cast<int>(std::ceil(topLeft.x())), static_cast<int>(std::ceil(topLeft.y()))),
                          QPoint(static_cast<int>(std::floor(bottomRight.x())) - 1,
                                 static_cast<int>(std::floor(bottomRight.y())) - 1));
        white -= inner;
    }
    for (const QRect& rect : white)
        painter.fillRect(rect, Qt::white);
    if (!m_backBuffer.isNull() && bReduced) {
        DrawReduced(painter, exposed);
    } else if (!m_backBuffer.isNull()) {
        const QPoint scroll = GetScrollPosition();
        QTransform transform;
        transform.translate(m_fOffsetX - static_cast<float>(scroll.x()), m_fOffsetY - static_cast<float>(scroll.y()));
        transform.scale(m_fZoomX, m_fZoomY);
        painter.save();
        painter.setTransform(transform);
        // Magnified pixels stay sharp squares.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& rect : exposed) {
            const QRect source = ClientToModelRect(rect);
            if (!source.isEmpty())
                painter.drawImage(QRectF(source), m_backBuffer, QRectF(source));
        }
        painter.restore();
    }
    DrawOverlay(painter);
}

void CTintoveraViewBase::DrawReduced(QPainter& painter, const QRegion& exposed)
{
    // Each window pixel averages the model pixels below it, so that thin
    // lines do not vanish between the samples of a plain scaled draw.
    const QSize size(std::max(1, static_cast<int>(std::lround(m_nBackBufferWidth * m_fZoomX))),
                     std::max(1, static_cast<int>(std::lround(m_nBackBufferHeight * m_fZoomY))));
    if (m_reduced.size() != size)
        m_reduced = m_backBuffer.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPointF topLeft = ModelToClient(QPointF(0, 0));
    const QPoint origin(static_cast<int>(std::lround(topLeft.x())), static_cast<int>(std::lround(topLeft.y())));
    for (const QRect& rect : exposed) {
        const QRect source = rect.translated(-origin) & m_reduced.rect();
        if (!source.isEmpty())
            painter.drawImage(source.topLeft() + origin, m_reduced, source);
    }
}

void CTintoveraViewBase::DrawOverlay(QPainter&) {}

void CTintoveraViewBase::resizeEvent(QResizeEvent* pEvent)
{
    CView::resizeEvent(pEvent);
    UpdateScrollSizes();
}

void CTintoveraViewBase::scrollContentsBy(int dx, int dy)
{
    // What stays in the window is moved; only the uncovered strip is painted.
    m_scrollDirection = QPoint(dx < 0 ? 1 : (dx > 0 ? -1 : 0), dy < 0 ? 1 : (dy > 0 ? -1 : 0));
    viewport()->scroll(dx, dy);
}

bool CTintoveraViewBase::viewportEvent(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (HandlePanMouse(pEvent))
            return true;
        break;
    default:
        break;
    }
    return CView::viewportEvent(pEvent);
}

bool CTintoveraViewBase::HandlePanMouse(QEvent* pEvent)
{
    auto* pMouse = static_cast<QMouseEvent*>(pEvent);
    const Qt::MouseButton button = pMouse->button();
    if (pEvent->type() != QEvent::MouseButtonRelease) {
        // A release that never came (the mouse was taken elsewhere) ends what its press began.
        m_swallowed &= pMouse->buttons();
        if (IsPanning() && !pMouse->buttons().testFlag(m_panButton)) {
            m_panButton = Qt::NoButton;
            UpdateCursor();
        }
    }
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (IsPanning() || m_swallowed.testFlag(button))
            return true;
        // With Space held no press clicks, paints or zooms: it only drags.
        if (button == Qt::MiddleButton || m_bSpaceHeld) {
            m_swallowed |= button;
            if (button == Qt::MiddleButton || button == Qt::LeftButton) {
                m_panButton = button;
                m_panStart = pMouse->globalPosition();
                m_panScrollStart = GetScrollPosition();
                UpdateCursor();
            }
            return true;
        }
        return false;
    case QEvent::MouseMove:
        if (!IsPanning())
            return m_swallowed != Qt::NoButton;
        {
            const QPointF moved = pMouse->globalPosition() - m_panStart;
            horizontalScrollBar()->setValue(m_panScrollStart.x() - static_cast<int>(std::lround(moved.x())));
            verticalScrollBar()->setValue(m_panScrollStart.y() - static_cast<int>(std::lround(moved.y())));
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_swallowed.testFlag(button))
            return false;
        m_swallowed &= ~Qt::MouseButtons(button);
        if (button == m_panButton) {
            m_panButton = Qt::NoButton;
            UpdateCursor();
        }
        return true;
    default:
        return false;
    }
}

void CTintoveraViewBase::wheelEvent(QWheelEvent* pEvent)
{
    pEvent->accept();
    const QPoint angle = pEvent->angleDelta();
    if (pEvent->modifiers().testFlag(Qt::ControlModifier)) {
        const int nAngle = angle.y() != 0 ? angle.y() : angle.x();
        if (nAngle != 0)
            ZoomAbout(SnapZoom(m_fZoomX * std::pow(kZoomStep, nAngle / kWheelNotch)), pEvent->position());
        return;
    }
    QPoint delta = pEvent->pixelDelta();
    if (delta.isNull()) {
        // A notch moves as many lines as the desktop asks for, a line being
        // the scroll bar's step but never less than ten window pixels.
        const double dLines = QApplication::wheelScrollLines() / kWheelNotch;
        const int nStepX = std::max(horizontalScrollBar()->singleStep(), 10);
        const int nStepY = std::max(verticalScrollBar()->singleStep(), 10);
        delta = QPoint(static_cast<int>(std::lround(angle.x() * dLines * nStepX)),
                       static_cast<int>(std::lround(angle.y() * dLines * nStepY)));
    }
    // Shift turns the wheel sideways, unless the system has done so already.
    if (pEvent->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    ScrollBy(-delta);
}

void CTintoveraViewBase::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() != Qt::Key_Space) {
        CView::keyPressEvent(pEvent);
        return;
    }
    if (!pEvent->isAutoRepeat() && !m_bSpaceHeld) {
        m_bSpaceHeld = true;
        UpdateCursor();
    }
    pEvent->accept();
}

void CTintoveraViewBase::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() != Qt::Key_Space) {
        CView::keyReleaseEvent(pEvent);
        return;
    }
    if (!pEvent->isAutoRepeat()) {
        m_bSpaceHeld = false;
        UpdateCursor();
    }
    pEvent->accept();
}

void CTintoveraViewBase::focusOutEvent(QFocusEvent* pEvent)
{
    // The release of a Space held while the focus went elsewhere never comes here.
    m_bSpaceHeld = false;
    UpdateCursor();
    CView::focusOutEvent(pEvent);
}

void CTintoveraViewBase::UpdateCursor()
{
    if (IsPanning())
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (m_bSpaceHeld)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        ShowToolCursor();
}

void CTintoveraViewBase::ShowToolCursor()
{
    viewport()->unsetCursor();
}
