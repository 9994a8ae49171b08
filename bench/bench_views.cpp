// The template view, driven offscreen as a user drives it, each case against
// a view that renders the whole model into its back buffer and draws the
// whole window on every paint (the plain way), on the same model in the same run:
// - BM_ScrollStep: a scroll step of a 1600 x 1000 window over an 8000 x 6000
//   template with 2,000 regions (a third of them selected, outlines smooth),
//   downwards through parts not seen before, until the window is painted
//   (the slowest step as well as the average);
// - BM_ClickNewRegion: a click that makes a region of a 4096 x 4096 single
//   cell, from the press until the selection is painted;
// - BM_PenStroke: a pen stroke of 100 mouse moves at zoom 4 on the 8000 x 6000
//   template, each move until it is painted.
// Times are per step (scroll step, click, pen move); the reference runs fewer
// steps, each costing a full render.
#include "docview/CommandIds.h"
#include "docview/Document.h"
#include "docview/TintoveraTemplateView.h"
#include "model/TemplateModel.h"
#include "model/ViewPort.h"

#include "BenchTiming.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Viewport size both views are made to end up with; ShowView and ShowReference add the window's
// frame and scroll bar margins on top of it.
const QSize kClient(1600, 1000);

// Smallest document the view accepts: it owns the model and hands it out through GetModel, so the
// benchmarks fill m_model directly before a view is shown.
class CBenchDocument : public CDocument {
public:
    CBenchDocument() { m_model.SetDocumentKind(CTemplateModel::kindTemplate); }
    CTemplateModel* GetModel() override { return &m_model; }

    CTemplateModel m_model;
};

// The plain view: every paint renders the whole model at 1:1 into the back
// buffer and draws all of it through the zoom, every scroll repaints the window.
class CFullRenderView : public QAbstractScrollArea, public IViewPort {
public:
    // The back buffer is allocated once at the model's width and height and never resized, so the
    // model must have its final size before this view is built.
    explicit CFullRenderView(CTemplateModel& model)
        : m_model(model)
        , m_backBuffer(model.GetWidth(), model.GetHeight(), QImage::Format_RGB16)
    {
    }

    void SetZoom(float fZoom)
    {
        m_fZoom = fZoom;
        UpdateScrollSizes();
    }
    // Ranges are the zoomed model size less the viewport, clamped at zero. For example, a model
    // 8000 wide at zoom 4 gives 32000 - 1600, a range of 0 to 30400. The single step is ten model
    // pixels in screen units, 40 at zoom 4.
    void UpdateScrollSizes()
    {
        const QSize client = GetClientSize();
        const int nWidth = static_cast<int>(m_model.GetWidth() * m_fZoom);
        const int nHeight = static_cast<int>(m_model.GetHeight() * m_fZoom);
        horizontalScrollBar()->setRange(0, std::max(0, nWidth - client.width()));
        verticalScrollBar()->setRange(0, std::max(0, nHeight - client.height()));
        verticalScrollBar()->setSingleStep(static_cast<int>(m_fZoom * 10));
    }
    // Maps a viewport point to a model pixel by adding the scroll and dividing by the zoom,
    // truncated. For example, (305, 203) with scroll (12000, 9000) at zoom 4 gives pixel (3076,
    // 2300). bBlack true clears the white bit.
    void PaintPixel(const QPointF& point, bool bBlack)
    {
        const QPoint scroll = GetScrollPosition();
        const int px = static_cast<int>((point.x() + scroll.x()) / m_fZoom);
        const int py = static_cast<int>((point.y() + scroll.y()) / m_fZoom);
        m_model.GetMask().SetWhite(px, py, !bBlack);
        // The whole viewport is invalidated, so the next paint renders the full model again.
        viewport()->update();
    }

    QPoint GetScrollPosition() const override
    {
        return { horizontalScrollBar()->value(), verticalScrollBar()->value() };
    }
    // Zero offsets: the model is drawn from the viewport origin with no centring.
    float GetOffsetX() const override { return 0; }
    float GetOffsetY() const override { return 0; }
    // SetRedraw and SetScrollSizes do nothing here; the scroll ranges come only from
    // UpdateScrollSizes.
    void SetRedraw() override {}
    // The bool flag is ignored; invalidation only queues a viewport repaint.
    void InvalidateRegion(const QRegion& region, bool) override { viewport()->update(region); }
    void InvalidateAll(bool) override { viewport()->update(); }
    bool HasWindow() const override { return true; }
    QSize GetClientSize() const override { return viewport()->size(); }
    void SetScrollSizes(const QSize&, const QSize&, const QSize&) override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        {
            // Every paint renders the entire model at 1:1, whatever part is visible. The inner
            // scope ends this painter before the buffer is drawn onto the viewport.
            QPainter render(&m_backBuffer);
            m_model.Render(render, false);
        }
        QPainter painter(viewport());
        const QPoint scroll = GetScrollPosition();
        // Translating before scaling keeps the scroll offset in screen pixels while the image is
        // drawn in model pixels.
        painter.translate(-scroll.x(), -scroll.y());
        painter.scale(m_fZoom, m_fZoom);
        painter.drawImage(0, 0, m_backBuffer);
    }

private:
    // Held by reference, so the model must outlive the view.
    CTemplateModel& m_model;
    QImage m_backBuffer;
    float m_fZoom = 1.0f;
};

// 2,000 cells of 160 x 150 in an 8000 x 6000 template, a rectangle outline
// and a region each, every third region selected.
void BuildLargeTemplate(CTemplateModel& model)
{
    // 50 x 40 gives 2,000 cells over 7980 x 5980, so each cell is 159.6 x 149.5 model pixels and
    // the outlines start at 0.
    constexpr int kColumns = 50;
    constexpr int kRows = 40;
    constexpr int kWidth = 8000 - 20;
    constexpr int kHeight = 6000 - 20;
    const double dCellW = double(kWidth) / kColumns;
    const double dCellH = double(kHeight) / kRows;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            auto pOutline = std::make_unique<COutline>();
            pOutline->GetPath().AddRectangle(QRectF(i * dCellW, j * dCellH, dCellW, dCellH));
            model.AppendOutline(std::move(pOutline));
        }
    }
    model.BuildMask(kWidth, kHeight);
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            // Each edge is truncated from the fractional cell size, so neighbouring cells share an
            // edge value. For example, i = 1 gives left 169 and right 329; after the 2-pixel inset
            // the cell runs from 171 to 327. The 10 is half the 20 taken off each size.
            const int nLeft = 10 + static_cast<int>(i * dCellW);
            const int nTop = 10 + static_cast<int>(j * dCellH);
            const int nRight = 10 + static_cast<int>((i + 1) * dCellW);
            const int nBottom = 10 + static_cast<int>((j + 1) * dCellH);
            const QRect cell(QPoint(nLeft + 2, nTop + 2), QPoint(nRight - 2, nBottom - 2));
            QRegion region(cell);
            // Cuts a notch a third of the width wide and a quarter of the height high out of the
            // top middle, so no region is a plain rectangle.
            region -= QRegion(cell.left() + cell.width() / 3, cell.top(), cell.width() / 3, cell.height() / 4);
            CRgn rgn;
            rgn.SetRegion(region);
            auto pRegion = std::make_unique<CRegion>();
            pRegion->SetRegion(&rgn);
            // (i + j) % 3 == 0 picks every third cell along each diagonal, about a third of all
            // cells.
            pRegion->SetSelected((i + j) % 3 == 0);
            model.AppendRegion(std::move(pRegion));
        }
    }
}

// One rectangle: a single cell of 4096 x 4096 with its border line.
void BuildSingleCell(CTemplateModel& model)
{
    auto pOutline = std::make_unique<COutline>();
    // The outline and the mask are both 4076, 20 less than the 4096 cell, the same margin as the
    // large template.
    pOutline->GetPath().AddRectangle(QRectF(0, 0, 4076, 4076));
    model.AppendOutline(std::move(pOutline));
    model.BuildMask(4076, 4076);
}

std::unique_ptr<CTintoveraTemplateView> ShowView(CBenchDocument& document)
{
    // The model is pointed at the view before OnInitialUpdate. Only once the view is shown and
    // events are processed is its frame known, so the second resize adds the window-minus-viewport
    // difference to leave a viewport of exactly kClient.
    auto pView = std::make_unique<CTintoveraTemplateView>(&document);
    document.m_model.SetView(pView.get());
    pView->resize(kClient);
    pView->OnInitialUpdate();
    pView->show();
    QCoreApplication::processEvents();
    pView->resize(kClient + (pView->size() - pView->viewport()->size()));
    QCoreApplication::processEvents();
    return pView;
}

std::unique_ptr<CFullRenderView> ShowReference(CTemplateModel& model)
{
    auto pView = std::make_unique<CFullRenderView>(model);
    pView->resize(kClient);
    pView->show();
    QCoreApplication::processEvents();
    pView->resize(kClient + (pView->size() - pView->viewport()->size()));
    // The scroll ranges depend on the viewport size, so they are computed again after the final
    // resize.
    pView->UpdateScrollSizes();
    QCoreApplication::processEvents();
    return pView;
}

void Send(QWidget* pWidget, QEvent::Type type, const QPoint& point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // sendEvent runs the handler at once; the caller's processEvents then delivers the paints it
    // queued. The modifiers are empty.
    QMouseEvent event(type, point, pWidget->mapToGlobal(point), button, buttons, {});
    QApplication::sendEvent(pWidget, &event);
}

void Report(benchmark::State& state, double dOurs, int nOurs, double dReference, int nReference)
{
    // Both times are averaged per step, and the manual iteration time is our per-step time.
    // speedup is reference over ours; for example, 80 ms against 2 ms gives 40.
    const double dOursMs = dOurs / nOurs * 1000;
    const double dReferenceMs = dReference / nReference * 1000;
    state.SetIterationTime(dOurs / nOurs);
    state.counters["ours_ms"] = dOursMs;
    state.counters["reference_ms"] = dReferenceMs;
    state.counters["speedup"] = dReferenceMs / dOursMs;
}

void BM_ScrollStep(benchmark::State& state)
{
    CBenchDocument document;
    BuildLargeTemplate(document.m_model);
    constexpr int kSteps = 400;
    constexpr int kReferenceSteps = 10;
    for (auto _ : state) {
        auto pView = ShowView(document);
        // The start position and its first repaint are processed before timing, so setup paints
        // are not counted.
        pView->verticalScrollBar()->setValue(100);
        QCoreApplication::processEvents();
        QScrollBar* pBar = pView->verticalScrollBar();
        double dOurs = 0;
        double dSlowest = 0;
        for (int i = 0; i < kSteps; ++i) {
            const double dStep = Seconds([&] {
                pBar->setValue(pBar->value() + pBar->singleStep());
                QCoreApplication::processEvents();
            });
            dOurs += dStep;
            dSlowest = std::max(dSlowest, dStep);
        }
        // The slowest step is taken from our view's steps only.
        state.counters["slowest_ms"] = dSlowest * 1000;
        // Our view is destroyed before the reference is shown, and the model is pointed at the
        // reference so that the model's invalidations reach it.
        pView.reset();
        auto pReference = ShowReference(document.m_model);
        document.m_model.SetView(pReference.get());
        QScrollBar* pReferenceBar = pReference->verticalScrollBar();
        pReferenceBar->setValue(100);
        QCoreApplication::processEvents();
        // The reference's ten steps are timed as one block and divided later in Report.
        const double dReference = Seconds([&] {
            for (int i = 0; i < kReferenceSteps; ++i) {
                pReferenceBar->setValue(pReferenceBar->value() + pReferenceBar->singleStep());
                QCoreApplication::processEvents();
            }
        });
        // The model's view pointer is cleared before the reference is destroyed at the end of the
        // iteration.
        document.m_model.SetView(nullptr);
        Report(state, dOurs, kSteps, dReference, kReferenceSteps);
    }
}

void BM_ClickNewRegion(benchmark::State& state)
{
    CBenchDocument document;
    BuildSingleCell(document.m_model);
    CTemplateModel& model = document.m_model;
    constexpr int kClicks = 10;
    constexpr int kReferenceClicks = 5;
    const QPoint point(800, 500);
    for (auto _ : state) {
        auto pView = ShowView(document);
        pView->horizontalScrollBar()->setValue(1000);
        pView->verticalScrollBar()->setValue(1000);
        QCoreApplication::processEvents();
        double dOurs = 0;
        for (int i = 0; i < kClicks; ++i) {
            dOurs += Seconds([&] {
                Send(pView->viewport(), QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
                Send(pView->viewport(), QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
                QCoreApplication::processEvents();
            });
            // Each click must leave exactly one region, and it must be selected; otherwise the run
            // is marked an error.
            if (model.GetRegionCount() != 1 || !model.GetRegion(0)->IsSelected())
                state.SkipWithError("the click made no selected region");
            // Deleting the region outside the timed part means every click starts from a model
            // with no region.
            pView->OnCommand(Cmd::kDeleteSelectedFromCache);
            QCoreApplication::processEvents();
        }
        pView.reset();
        auto pReference = ShowReference(model);
        model.SetView(pReference.get());
        pReference->horizontalScrollBar()->setValue(1000);
        pReference->verticalScrollBar()->setValue(1000);
        QCoreApplication::processEvents();
        double dReference = 0;
        for (int i = 0; i < kReferenceClicks; ++i) {
            dReference += Seconds([&] {
                // The reference drives the model directly instead of through mouse events;
                // processEvents then delivers the full-render paint.
                model.ToggleRegionAt(point.x(), point.y());
                QCoreApplication::processEvents();
            });
            model.DeleteSelectedRegions();
            QCoreApplication::processEvents();
        }
        model.SetView(nullptr);
        Report(state, dOurs, kClicks, dReference, kReferenceClicks);
    }
}

void BM_PenStroke(benchmark::State& state)
{
    CBenchDocument document;
    BuildLargeTemplate(document.m_model);
    constexpr int kMoves = 100;
    constexpr int kReferenceMoves = 10;
    // A diagonal stroke, a new model pixel at each move.
    const auto movePoint = [](int i) { return QPoint(300 + i * 5, 200 + i * 3); };
    for (auto _ : state) {
        auto pView = ShowView(document);
        // Correction mode and the pen are chosen first, then zoom 4. The scroll sizes are updated
        // so that 12000 and 9000 fall inside the ranges, which is model position 3000, 2250.
        pView->OnCommand(Cmd::kCorrectionMode);
        pView->OnCommand(Cmd::kPen);
        pView->SetZoom(4.0f, 4.0f);
        pView->UpdateScrollSizes();
        pView->horizontalScrollBar()->setValue(12000);
        pView->verticalScrollBar()->setValue(9000);
        QCoreApplication::processEvents();
        QWidget* pViewport = pView->viewport();
        // The press is sent before timing starts, so only the moves are measured. Moves carry
        // NoButton as the changed button with LeftButton held.
        Send(pViewport, QEvent::MouseButtonPress, movePoint(0), Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        const double dOurs = Seconds([&] {
            for (int i = 1; i <= kMoves; ++i) {
                Send(pViewport, QEvent::MouseMove, movePoint(i), Qt::NoButton, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
        });
        // The release ends the stroke outside the timed part, before the view is destroyed.
        Send(pViewport, QEvent::MouseButtonRelease, movePoint(kMoves), Qt::LeftButton, Qt::NoButton);
        pView.reset();

        auto pReference = ShowReference(document.m_model);
        pReference->SetZoom(4.0f);
        pReference->horizontalScrollBar()->setValue(12000);
        pReference->verticalScrollBar()->setValue(9000);
        QCoreApplication::processEvents();
        const double dReference = Seconds([&] {
            for (int i = 1; i <= kReferenceMoves; ++i) {
                // false makes each pixel black, the pen's effect.
                pReference->PaintPixel(movePoint(i), false);
                QCoreApplication::processEvents();
            }
        });
        Report(state, dOurs, kMoves, dReference, kReferenceMoves);
    }
}

} // namespace

// Each benchmark runs once and builds its own views; the reported time is the per-step time set in
// Report.
BENCHMARK(BM_ScrollStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickNewRegion)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenStroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#include "BenchWidgetsMain.h"
