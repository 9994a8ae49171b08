/*
 * Tests the template view: scroll sizes, centring, zoom limits, and mapping between model and
 * client points. It also checks the back buffer against a full render of the model. The mouse
 * tools are covered too: region toggling by click, gap closing, pen edits of the mask, and
 * rubber-band zoom. A test document owns one template model, and BuildGrid rasterises a grid of
 * rectangle and ellipse outlines into its mask. ShowView attaches a view and sizes its viewport
 * exactly. Input goes to the viewport through QTest or raw move events. Commands are read through
 * CCmdUI, and a recording host captures how the areas panel is attached.
 */
#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/Document.h"
#include "docview/TintoveraTemplateView.h"
#include "model/TemplateModel.h"
#include "settings/GapSetting.h"

#include "HelperChecks.h"
#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Cell size in outline coordinates. Model points add kMargin to these, so three 40-pixel columns
// give a model 3 * 40 + 2 * 10 = 140 wide, as scrollSizes checks.
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 30;
constexpr int kMargin = 10;

// Owns the model set to the template kind. GetModel returns the member, so the view and the test
// work on the same model.
class CTestDocument : public CDocument {
public:
    CTestDocument() { m_model.SetDocumentKind(CTemplateModel::kindTemplate); }
    CTemplateModel* GetModel() override { return &m_model; }

    CTemplateModel m_model;
};

// A grid of cells, each a rectangle with an ellipse inside, rasterized into
// the mask: the corner of a cell is one region, the ellipse's inside another.
// Without ellipses, a grid of the same size with other outlines.
[[nodiscard]] bool BuildGrid(CTemplateModel& model, int nColumns, int nRows, bool bEllipses = true)
{
    for (int j = 0; j < nRows; ++j) {
        for (int i = 0; i < nColumns; ++i) {
            auto pRect = std::make_unique<COutline>();
            pRect->GetPath().AddRectangle(QRectF(i * kCellWidth, j * kCellHeight, kCellWidth, kCellHeight));
            model.AppendOutline(std::move(pRect));
            if (!bEllipses)
                continue;
            auto pEllipse = std::make_unique<COutline>();
            pEllipse->GetPath().AddEllipse(QRectF(i * kCellWidth + 8, j * kCellHeight + 6, 24, 18));
            model.AppendOutline(std::move(pEllipse));
        }
    }
    HELPER_VERIFY(model.BuildMask(nColumns * kCellWidth, nRows * kCellHeight).Ok());
    return true;
}

// A point in the corner part of cell (i, j), and one inside its ellipse, in model pixels.
QPointF CellCorner(int i, int j)
{
    // 3.5 pixels in from the cell's top left, before the ellipse starts at (8, 6), so the point
    // falls in the corner region.
    return QPointF(kMargin + i * kCellWidth + 3.5, kMargin + j * kCellHeight + 3.5);
}

QPointF CellMiddle(int i, int j)
{
    // The cell's centre, (20, 15) past its corner, which is also the ellipse's centre.
    return QPointF(kMargin + i * kCellWidth + kCellWidth / 2.0, kMargin + j * kCellHeight + kCellHeight / 2.0);
}

// An 8 x 8 texture whose every pixel differs, and differs by seed.
QImage Texture(int nSeed)
{
    // Red depends on x and the seed, green on y, and blue on the seed. With seeds 1 and 2 no
    // channel passes 255; the largest red is 7 * 30 + 14 = 224.
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(x * 30 + nSeed * 7, y * 30, 90 + nSeed * 40));
    return image;
}

// Regions over the first six cells of the top row, each reaching across its
// cell's outlines, made one area with the texture.
void AddTexturedArea(CTemplateModel& model, const QImage& texture)
{
    // Each rectangle starts 4 pixels right of its cell and is 8 pixels taller, so it crosses the
    // cell's rectangle and ellipse outlines. All six are selected, made into the area fills, then
    // deselected. The texture is set on the last area.
    for (int i = 0; i < 6; ++i) {
        CRgn rgn;
        rgn.SetRegion(QRegion(kMargin + i * kCellWidth + 4, kMargin + 2, kCellWidth, kCellHeight + 8));
        auto pRegion = std::make_unique<CRegion>();
        pRegion->SetRegion(&rgn);
        pRegion->SetSelected(true);
        model.AppendRegion(std::move(pRegion));
    }
    model.CreateAreaFromSelection(QStringLiteral("fills"));
    model.DeselectAllRegions();
    model.SetAreaImage(model.GetAreaCount() - 1, texture);
}

// What is done to a template between its first render and a fill change.
enum Change { smoothLines, correctionMode, penStroke, otherTemplate };

QImage FullRender(CTemplateModel& model)
{
    // RGB16, the back buffer's format, so QImage comparisons with the buffer are exact.
    QImage image(model.GetWidth(), model.GetHeight(), QImage::Format_RGB16);
    QPainter painter(&image);
    model.Render(painter, false);
    return image;
}

// The view shown with a client area of exactly the size.
std::unique_ptr<CTintoveraTemplateView> ShowView(CTestDocument& document, const QSize& client)
{
    auto pView = std::make_unique<CTintoveraTemplateView>(&document);
    // The model's view is set before the initial update. Exposure is awaited, and null is returned
    // if it never comes. The view is then resized by the frame difference, so the viewport, not
    // the whole widget, measures exactly client.
    document.GetModel()->SetView(pView.get());
    pView->resize(client);
    pView->OnInitialUpdate();
    pView->show();
    if (!QTest::qWaitForWindowExposed(pView.get()))
        return nullptr;
    pView->resize(client + (pView->size() - pView->viewport()->size()));
    QCoreApplication::processEvents();
    return pView;
}

QPoint ToClient(const CTintoveraViewBase& view, const QPointF& modelPoint)
{
    // Truncates toward zero, so callers add 0.5 to a model pixel to land inside its zoomed square.
    const QPointF client = view.ModelToClient(modelPoint);
    return QPoint(static_cast<int>(client.x()), static_cast<int>(client.y()));
}

void Click(CTintoveraViewBase& view, const QPoint& client, Qt::MouseButton button = Qt::LeftButton)
{
    // Press and release at one point with no move between them.
    QTest::mousePress(view.viewport(), button, {}, client);
    QTest::mouseRelease(view.viewport(), button, {}, client);
}

// What the window system reports for a double click: press, release, double click, release.
void DoubleClick(CTintoveraViewBase& view, const QPoint& client)
{
    Click(view, client);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, client);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, client);
}

// A move with the buttons held, as the window system reports a drag.
void Drag(CTintoveraViewBase& view, const QPoint& client, Qt::MouseButtons buttons)
{
    // The button is NoButton and the held buttons are given, as a move event carries them. It is
    // sent straight to the viewport, so no mouse tracking is needed.
    QMouseEvent event(QEvent::MouseMove, client, view.viewport()->mapToGlobal(client), Qt::NoButton, buttons, {});
    QApplication::sendEvent(view.viewport(), &event);
}

struct CommandState {
    bool bEnabled;
    bool bChecked;
};

CommandState Update(CCmdTarget& target, int nId)
{
    // A fresh CCmdUI per query, so each result reflects only this update.
    CCmdUI ui(nId);
    target.OnUpdateCommand(ui);
    return { ui.IsEnabled(), ui.IsChecked() };
}

// Records every attach and remembers the last document. It reports no selected area.
class CRecordingPanelHost : public IAreasPanelHost {
public:
    struct Attach {
        CDocument* pDocument;
        CTemplateModel* pModel;
        CView* pView;
        bool bForce;
    };
    void AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce) override
    {
        m_attaches.append({ pDocument, pModel, pView, bForce });
        m_pDocument = pDocument;
    }
    int GetSelectedAreaIndex() const override { return -1; }
    CDocument* GetAreasPanelDocument() const override { return m_pDocument; }

    QList<Attach> m_attaches;
    CDocument* m_pDocument = nullptr;
};

} // namespace

class TestTemplateView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scrollSizes_data();
    void scrollSizes();
    void viewWithoutDocument();
    void backBufferFollowsTheModel();
    void pictureCentredWithWhiteMargins();
    void mappingBothWays();
    void zoomOut_data();
    void zoomOut();
    void zoomCommandRules_data();
    void zoomCommandRules();
    void toolCommandRules();
    void correctionModeAndSmoothLines();
    void clicksToggleAndCreateRegions();
    void clicksCloseGaps_data();
    void clicksCloseGaps();
    void clickOffersTheClosedCell_data();
    void clickOffersTheClosedCell();
    void doubleClicks();
    void pen_data();
    void pen();
    void penDrags();
    void penOutsideTheMask();
    void zoomRectangleCentres();
    void zoomReleaseWithoutMovement();
    void zoomHasALargest_data();
    void zoomHasALargest();
    void zoomToolStopsAtTheLargestZoom();
    void deselectAll();
    void deleteSelectedFromCache();
    void backBufferEqualsFullRender();
    void fillChangeAfterOutlineChanges_data();
    void fillChangeAfterOutlineChanges();
    void windowShowsTheModelAfterScrolling_data();
    void windowShowsTheModelAfterScrolling();
    void areasPanelFollowsFocus();
    void toolCursors();
};

// The 3 x 2 grid is 140 x 80. Unequal zooms fall back to 1.0. At 2.5 it is 350 x 200 and still
// fits. At 5.0 it is 700 x 400 and scrolls. The line step is ten model pixels at the zoom,
// truncated: 4.25 gives 42.5, so 42.
void TestTemplateView::scrollSizes_data()
{
    QTest::addColumn<float>("zoomX");
    QTest::addColumn<float>("zoomY");
    QTest::addColumn<float>("expectedZoom");
    QTest::addColumn<int>("lineStep");
    QTest::addColumn<bool>("scrolls");

    // The 3 x 2 grid is 140 x 80 pixels in a 400 x 300 client.
    QTest::newRow("1:1 centred") << 1.0f << 1.0f << 1.0f << 0 << false;
    QTest::newRow("0.9/2.0 gives 1.0") << 0.9f << 2.0f << 1.0f << 0 << false;
    QTest::newRow("2.0/0.5 gives 1.0") << 2.0f << 0.5f << 1.0f << 0 << false;
    QTest::newRow("2.5 still fits") << 2.5f << 2.5f << 2.5f << 0 << false;
    QTest::newRow("5.0 scrolls") << 5.0f << 5.0f << 5.0f << 50 << true;
    QTest::newRow("4.25 scrolls") << 4.25f << 4.25f << 4.25f << 42 << true;
}

void TestTemplateView::scrollSizes()
{
    QFETCH(float, zoomX);
    QFETCH(float, zoomY);
    QFETCH(float, expectedZoom);
    QFETCH(int, lineStep);
    QFETCH(bool, scrolls);

    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    QCOMPARE(document.m_model.GetWidth(), 140);
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    pView->SetZoom(zoomX, zoomY);
    pView->UpdateScrollSizes();
    QCoreApplication::processEvents();
    QCOMPARE(pView->GetZoomX(), expectedZoom);
    QCOMPARE(pView->GetZoomY(), expectedZoom);

    const QSize client = pView->GetClientSize();
    // Zoomed picture size. When it fits, it is centred: at 1.0 the offsets are (400 - 140) / 2 =
    // 130 and (300 - 80) / 2 = 110.
    const float fWidth = 140 * expectedZoom;
    const float fHeight = 80 * expectedZoom;
    QScrollBar* pH = pView->horizontalScrollBar();
    QScrollBar* pV = pView->verticalScrollBar();
    if (!scrolls) {
        QCOMPARE(client, QSize(400, 300));
        QCOMPARE(pView->GetOffsetX(), (400 - fWidth) / 2);
        QCOMPARE(pView->GetOffsetY(), (300 - fHeight) / 2);
        QCOMPARE(pH->maximum(), 0);
        QCOMPARE(pV->maximum(), 0);
        QVERIFY(!pH->isVisible());
        QVERIFY(!pV->isVisible());
        return;
    }
    // Once it scrolls, both bars show, the client shrinks, offsets are zero, each maximum is the
    // zoomed size less the client, and a page is the client.
    QVERIFY(pH->isVisible());
    QVERIFY(pV->isVisible());
    QVERIFY(client.width() < 400);
    QCOMPARE(pView->GetOffsetX(), 0.0f);
    QCOMPARE(pView->GetOffsetY(), 0.0f);
    QCOMPARE(pH->maximum(), static_cast<int>(fWidth) - client.width());
    QCOMPARE(pV->maximum(), static_cast<int>(fHeight) - client.height());
    QCOMPARE(pH->singleStep(), lineStep);
    QCOMPARE(pV->singleStep(), lineStep);
    QCOMPARE(pH->pageStep(), client.width());
    QCOMPARE(pV->pageStep(), client.height());
}

void TestTemplateView::viewWithoutDocument()
{
    // A view with no document: bars stay at zero range with unit steps, clicks and commands are
    // accepted, the zoom stays 1.0 and the window paints white.
    CTintoveraTemplateView view(nullptr);
    view.resize(200, 100);
    view.OnInitialUpdate();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.UpdateScrollSizes();
    for (QScrollBar* pBar : { view.horizontalScrollBar(), view.verticalScrollBar() }) {
        QCOMPARE(pBar->maximum(), 0);
        QCOMPARE(pBar->pageStep(), 1);
        QCOMPARE(pBar->singleStep(), 1);
    }
    // Clicks and commands without a document change nothing and do not fail.
    Click(view, QPoint(10, 10));
    QVERIFY(view.OnCommand(Cmd::kCorrectionMode));
    QVERIFY(view.OnCommand(Cmd::kZoomOut));
    QCOMPARE(view.GetZoomX(), 1.0f);
    const QImage shown = view.viewport()->grab().toImage();
    QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::white));
}

void TestTemplateView::backBufferFollowsTheModel()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    CTemplateModel& model = document.m_model;
    QVERIFY(BuildGrid(model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    // The back buffer is one model pixel per pixel, in RGB16.
    QCOMPARE(pView->GetBackBuffer().size(), QSize(140, 80));
    QCOMPARE(pView->GetBackBuffer().format(), QImage::Format_RGB16);

    // A larger template loaded into the model.
    model.Reset();
    QVERIFY(BuildGrid(model, 5, 4));
    // After reloading a 5 x 4 grid (220 x 140), RefreshAfterLoad resizes the buffer and recentres
    // it: (400 - 220) / 2 = 90 and (300 - 140) / 2 = 80.
    pView->RefreshAfterLoad();
    QCOMPARE(pView->GetBackBuffer().size(), QSize(220, 140));
    QCOMPARE(pView->GetOffsetX(), 90.0f);
    QCOMPARE(pView->GetOffsetY(), 80.0f);
    pView->UpdateBackBuffer();
    QCOMPARE(pView->GetBackBuffer(), FullRender(model));

    // A size no machine holds: no back buffer, a white window, no failure.
    pView->CreateBackBuffer(200000, 200000);
    QVERIFY(pView->GetBackBuffer().isNull());
    pView->UpdateBackBuffer();
    const QImage shown = pView->viewport()->grab().toImage();
    QCOMPARE(shown.pixelColor(200, 150), QColor(Qt::white));
}

void TestTemplateView::pictureCentredWithWhiteMargins()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    const QImage model = FullRender(document.m_model).convertToFormat(QImage::Format_RGB32);
    // Both zooms fit the 400 x 300 client (2.0 gives 280 x 160), so both have white margins on
    // every side.
    for (const float fZoom : { 1.0f, 2.0f }) {
        pView->SetZoom(fZoom, fZoom);
        pView->UpdateScrollSizes();
        const QImage shown = pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int nLeft = static_cast<int>(pView->GetOffsetX());
        const int nTop = static_cast<int>(pView->GetOffsetY());
        QVERIFY(nLeft > 0 && nTop > 0);
        // White around the picture.
        for (const QPoint& pt : { QPoint(0, 0), QPoint(nLeft - 1, 150), QPoint(200, nTop - 1), QPoint(399, 299),
                                  QPoint(nLeft + static_cast<int>(140 * fZoom) + 1, 150) })
            QCOMPARE(shown.pixelColor(pt), QColor(Qt::white));
        // Inside, each model pixel as a zoomed square.
        for (const QPoint& px : { QPoint(10, 10), QPoint(13, 13), QPoint(70, 40), QPoint(139, 79), QPoint(0, 0) }) {
            // Each model pixel is sampled at its centre, which must land inside its zoomed square
            // in the window.
            const QPoint client = ToClient(*pView, QPointF(px) + QPointF(0.5, 0.5));
            QCOMPARE(shown.pixelColor(client), model.pixelColor(px));
        }
    }
}

void TestTemplateView::mappingBothWays()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    // 12 x 10 cells make a 500 x 320 model. At zoom 2 it is 1000 x 640 and scrolls, so the offsets
    // are zero.
    QVERIFY(BuildGrid(document.m_model, 12, 10));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);
    pView->SetZoom(2.0f, 2.0f);
    pView->UpdateScrollSizes();
    pView->horizontalScrollBar()->setValue(35);
    pView->verticalScrollBar()->setValue(21);
    // Model (100, 50) times 2 is (200, 100), less the scroll (35, 21). The reverse divides: client
    // (0, 0) is (35 / 2, 21 / 2) = (17.5, 10.5).
    QCOMPARE(pView->ModelToClient(QPointF(100, 50)), QPointF(200 - 35, 100 - 21));
    QCOMPARE(pView->ClientToModel(QPointF(165, 79)), QPointF(100, 50));
    QCOMPARE(pView->ClientToModel(QPointF(0, 0)), QPointF(17.5, 10.5));
}

// Zoom out multiplies by five sixths but not below 1.0, and scales the scroll by new zoom over
// old, truncated. 1.1 gives 1.0 and 30 / 1.1 = 27.27, so 27. 3.0 gives 2.5 and 301 * 2.5 / 3 =
// 250.8, so 250.
void TestTemplateView::zoomOut_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<float>("expectedZoom");
    QTest::addColumn<int>("expectedScroll");

    QTest::newRow("1.1 gives 1.0") << 1.1f << 30 << 1.0f << 27;
    // 1.2f / 1.0f lies a little above 1.2.
    QTest::newRow("1.2 gives 1.0") << 1.2f << 30 << 1.0f << 24;
    QTest::newRow("2.0 by a sixth") << 2.0f << 100 << static_cast<float>(2.0f * 0.8333333333333334) << 83;
    QTest::newRow("3.0 by a sixth") << 3.0f << 301 << 2.5f << 250;
}

void TestTemplateView::zoomOut()
{
    QFETCH(float, zoom);
    QFETCH(int, scroll);
    QFETCH(float, expectedZoom);
    QFETCH(int, expectedScroll);

    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 12, 10));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);
    // Zoom commands are only enabled in correction mode, as zoomCommandRules shows.
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    pView->SetZoom(zoom, zoom);
    pView->UpdateScrollSizes();
    pView->horizontalScrollBar()->setValue(scroll);
    pView->verticalScrollBar()->setValue(scroll);
    QCOMPARE(pView->GetScrollPosition(), QPoint(scroll, scroll));
    QVERIFY(pView->OnCommand(Cmd::kZoomOut));
    QCOMPARE(pView->GetZoomX(), expectedZoom);
    QCOMPARE(pView->GetZoomY(), expectedZoom);
    QCOMPARE(pView->GetScrollPosition(), QPoint(expectedScroll, expectedScroll));
}

void TestTemplateView::zoomCommandRules_data()
{
    QTest::addColumn<bool>("correction");
    QTest::addColumn<float>("zoom");
    QTest::addColumn<bool>("zoomOut");
    QTest::addColumn<bool>("oneToOne");

    QTest::newRow("normal mode, zoomed") << false << 2.0f << false << false;
    QTest::newRow("correction, 1.0") << true << 1.0f << false << false;
    QTest::newRow("correction, 1.0001") << true << 1.0001f << true << true;
    QTest::newRow("correction, 2.0") << true << 2.0f << true << true;
}

void TestTemplateView::zoomCommandRules()
{
    QFETCH(bool, correction);
    QFETCH(float, zoom);
    QFETCH(bool, zoomOut);
    QFETCH(bool, oneToOne);

    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);
    document.m_model.SetCorrectionMode(correction);
    pView->SetZoom(zoom, zoom);
    QCOMPARE(Update(*pView, Cmd::kZoomOut).bEnabled, zoomOut);
    QCOMPARE(Update(*pView, Cmd::kZoomOneToOne).bEnabled, oneToOne);
    if (oneToOne) {
        QVERIFY(pView->OnCommand(Cmd::kZoomOneToOne));
        QCOMPARE(pView->GetZoomX(), 1.0f);
        QCOMPARE(pView->GetZoomY(), 1.0f);
        // At 1.0 one-to-one is disabled again.
        QVERIFY(!Update(*pView, Cmd::kZoomOneToOne).bEnabled);
    }
}

void TestTemplateView::toolCommandRules()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);

    // In normal mode the pen and zoom tools are off. Deselect-all is enabled with no regions,
    // delete-from-cache waits for a selection, smooth lines start checked and correction mode
    // unchecked.
    QVERIFY(!Update(*pView, Cmd::kPen).bEnabled);
    QVERIFY(!Update(*pView, Cmd::kZoomIn).bEnabled);
    QVERIFY(Update(*pView, Cmd::kDeselectAllRegions).bEnabled);
    QVERIFY(!Update(*pView, Cmd::kDeleteSelectedFromCache).bEnabled);
    QVERIFY(Update(*pView, Cmd::kSmoothLines).bChecked);
    QVERIFY(!Update(*pView, Cmd::kCorrectionMode).bChecked);

    Click(*pView, ToClient(*pView, CellCorner(0, 0)));
    QVERIFY(Update(*pView, Cmd::kDeleteSelectedFromCache).bEnabled);

    // In correction mode the pen and zoom tools are enabled and exclusive: choosing one unchecks
    // the other.
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QCOMPARE(Update(*pView, Cmd::kPen).bEnabled, true);
    QCOMPARE(Update(*pView, Cmd::kPen).bChecked, false);
    QVERIFY(pView->OnCommand(Cmd::kPen));
    QCOMPARE(Update(*pView, Cmd::kPen).bChecked, true);
    QCOMPARE(Update(*pView, Cmd::kZoomIn).bChecked, false);
    QVERIFY(pView->OnCommand(Cmd::kZoomIn));
    QCOMPARE(pView->GetCurrentTool(), &pView->GetZoomTool());
    QCOMPARE(Update(*pView, Cmd::kPen).bChecked, false);
    QCOMPARE(Update(*pView, Cmd::kZoomIn).bChecked, true);

    // The tool stays while correction mode goes off and on again.
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(!Update(*pView, Cmd::kZoomIn).bEnabled);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QCOMPARE(pView->GetCurrentTool(), &pView->GetZoomTool());

    // Without a document the rules say nothing.
    CTintoveraTemplateView orphan(nullptr);
    // Without a document the update is handled but leaves the command enabled and its check
    // untouched.
    CCmdUI ui(Cmd::kZoomOut);
    QVERIFY(orphan.OnUpdateCommand(ui));
    QVERIFY(ui.IsEnabled());
    QVERIFY(!ui.IsCheckSet());
}

void TestTemplateView::correctionModeAndSmoothLines()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 12, 10));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);
    const CTemplateModel& model = document.m_model;

    // The command run, and the smooth-lines and correction states expected after it.
    struct Step {
        int nCommand;
        bool bSmooth;
        bool bCorrection;
    };
    // The two modes exclude each other: turning on correction mode turns smooth lines off, and
    // turning on smooth lines ends correction mode. Turning either off leaves the other off.
    const Step steps[] = {
        { Cmd::kCorrectionMode, false, true }, { Cmd::kCorrectionMode, false, false },
        { Cmd::kSmoothLines, true, false },    { Cmd::kSmoothLines, false, false },
        { Cmd::kCorrectionMode, false, true }, { Cmd::kSmoothLines, true, false },
        { Cmd::kCorrectionMode, false, true }, { Cmd::kSmoothLines, true, false },
        { Cmd::kSmoothLines, false, false },   { Cmd::kCorrectionMode, false, true },
    };
    for (const Step& step : steps) {
        // The zoom is set to 2.0 before every command, and each of them resets it to 1.0.
        pView->SetZoom(2.0f, 2.0f);
        pView->UpdateScrollSizes();
        QVERIFY(pView->OnCommand(step.nCommand));
        QCOMPARE(model.IsSmoothLines(), step.bSmooth);
        QCOMPARE(model.IsCorrectionMode(), step.bCorrection);
        QCOMPARE(pView->GetZoomX(), 1.0f);
        QCOMPARE(pView->GetZoomY(), 1.0f);
        QCOMPARE(Update(*pView, Cmd::kSmoothLines).bChecked, step.bSmooth);
        QCOMPARE(Update(*pView, Cmd::kCorrectionMode).bChecked, step.bCorrection);
    }
}

void TestTemplateView::clicksToggleAndCreateRegions()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    const CTemplateModel& model = document.m_model;

    // A click in a cell corner makes one selected region holding the corner but not the ellipse's
    // inside, and marks the document changed.
    Click(*pView, ToClient(*pView, CellCorner(1, 0)));
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(model.GetRegion(0)->IsSelected());
    QVERIFY(model.GetRegion(0)->GetRegion().PtInRegion(static_cast<int>(CellCorner(1, 0).x()),
                                                       static_cast<int>(CellCorner(1, 0).y())));
    QVERIFY(!model.GetRegion(0)->GetRegion().PtInRegion(static_cast<int>(CellMiddle(1, 0).x()),
                                                        static_cast<int>(CellMiddle(1, 0).y())));
    QVERIFY(document.IsModified());

    document.SetModifiedFlag(false);
    // A second click a little away but inside the same region toggles it off instead of making
    // another region.
    Click(*pView, ToClient(*pView, CellCorner(1, 0)) + QPoint(2, 1));
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(!model.GetRegion(0)->IsSelected());
    QVERIFY(document.IsModified());

    // The ellipse's inside is a separate region, so this click adds a second one.
    Click(*pView, ToClient(*pView, CellMiddle(1, 0)));
    QCOMPARE(model.GetRegionCount(), 2);
    QVERIFY(model.GetRegion(1)->IsSelected());

    // Right clicks and clicks in the white margin change nothing.
    Click(*pView, ToClient(*pView, CellMiddle(2, 1)), Qt::RightButton);
    Click(*pView, QPoint(2, 2));
    QCOMPARE(model.GetRegionCount(), 2);

    // In correction mode without a tool a click does nothing.
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    Click(*pView, ToClient(*pView, CellMiddle(2, 1)));
    QCOMPARE(model.GetRegionCount(), 2);
}

// Without a gap size the fill leaks through the gap into the next cell; a gap size of 2 closes it.
void TestTemplateView::clicksCloseGaps_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("leaks");
    QTest::newRow("no gap size") << 0 << true;
    QTest::newRow("gap size 2") << 2 << false;
}

// The gap size of the settings applies to the view's clicks.
void TestTemplateView::clicksCloseGaps()
{
    QFETCH(int, gap);
    QFETCH(bool, leaks);
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    // A gap of two pixels in the line between cells (1, 0) and (2, 0), at the
    // height of their ellipses' middles.
    CMonoBitmap& mask = document.m_model.GetMask();
    // The line between cells (1, 0) and (2, 0) is at x = 10 + 80 = 90. Pixels 86 to 94 at y 25 and
    // 26 are whitened. The neighbouring ellipses span 58 to 82 and 98 to 122, so only the wall is
    // opened.
    const int nWall = kMargin + 2 * kCellWidth;
    for (int y = kMargin + kCellHeight / 2; y < kMargin + kCellHeight / 2 + 2; ++y) {
        for (int x = nWall - 4; x <= nWall + 4; ++x)
            mask.SetWhite(x, y, true);
    }
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    // The global gap size is set only around the click and reset to 0 at once, so later tests see
    // none.
    g_nGapSize = gap;
    Click(*pView, ToClient(*pView, CellCorner(1, 0)));
    g_nGapSize = 0;
    const CTemplateModel& model = document.m_model;
    QCOMPARE(model.GetRegionCount(), 1);
    const CRgn& rgn = model.GetRegion(0)->GetRegion();
    QVERIFY(rgn.PtInRegion(static_cast<int>(CellCorner(1, 0).x()), static_cast<int>(CellCorner(1, 0).y())));
    QCOMPARE(rgn.PtInRegion(static_cast<int>(CellCorner(2, 0).x()), static_cast<int>(CellCorner(2, 0).y())), leaks);
}

// With no gap size, no question is asked and the click toggles. Yes replaces the region with the
// closed cell, still selected. No only toggles it. Cancel leaves it selected and the document
// unmodified.
void TestTemplateView::clickOffersTheClosedCell_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("modified");
    QTest::newRow("no gap size: a toggle") << 0 << MessageAnswer::Yes << false << false << false << true;
    QTest::newRow("replace") << 2 << MessageAnswer::Yes << true << true << true << true;
    QTest::newRow("keep: a toggle") << 2 << MessageAnswer::No << true << false << false << true;
    QTest::newRow("cancel: nothing") << 2 << MessageAnswer::Cancel << true << false << true << false;
}

// A region that leaked through a gap before gaps were closed, clicked again
// with a gap size set: the question, and the closed cell in its place.
void TestTemplateView::clickOffersTheClosedCell()
{
    QFETCH(int, gap);
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, selected);
    QFETCH(bool, modified);
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    // The gap of clicksCloseGaps, between cells (1, 0) and (2, 0).
    CMonoBitmap& mask = document.m_model.GetMask();
    const int nWall = kMargin + 2 * kCellWidth;
    for (int y = kMargin + kCellHeight / 2; y < kMargin + kCellHeight / 2 + 2; ++y) {
        for (int x = nWall - 4; x <= nWall + 4; ++x)
            mask.SetWhite(x, y, true);
    }
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    const CTemplateModel& model = document.m_model;
    // A point in the corner of cell (2, 0), which the leaked region holds and the closed cell must
    // not.
    const QPoint across(static_cast<int>(CellCorner(2, 0).x()), static_cast<int>(CellCorner(2, 0).y()));
    Click(*pView, ToClient(*pView, CellCorner(1, 0)));
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(model.GetRegion(0)->GetRegion().PtInRegion(across.x(), across.y()));
    const QString strName = model.GetRegion(0)->GetName();
    // The flag is cleared so the check below shows whether the answered click changed anything.
    document.SetModifiedFlag(false);

    g_nGapSize = gap;
    prompter.m_answers = { answer };
    // Asked on the release: a question opened by the press would take the
    // release from the view.
    const QPoint again = ToClient(*pView, CellCorner(1, 0)) + QPoint(1, 1);
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, again);
    QCOMPARE(prompter.m_messages.size(), 0);
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, again);
    g_nGapSize = 0;
    QCOMPARE(prompter.m_messages.size(), asked ? 1 : 0);
    if (asked) {
        // The question offers Yes, No and Cancel and names the gap size in pixels.
        QCOMPARE(prompter.m_messages.first().buttons, MessageButtons::YesNoCancel);
        QVERIFY(prompter.m_messages.first().strText.contains(QStringLiteral("2 pixels")));
    }
    QCOMPARE(model.GetRegionCount(), 1);
    const CRegion* pRegion = model.GetRegion(0);
    QCOMPARE(pRegion->GetRegion().PtInRegion(across.x(), across.y()), !closed);
    QVERIFY(pRegion->GetRegion().PtInRegion(static_cast<int>(CellCorner(1, 0).x()),
                                            static_cast<int>(CellCorner(1, 0).y())));
    // The replacement keeps the region's name, so only its shape changes.
    QCOMPARE(pRegion->GetName(), strName);
    QCOMPARE(pRegion->IsSelected(), selected);
    QCOMPARE(document.IsModified(), modified);

    // The closed cell is a region like any other: the next click toggles it, unasked.
    if (closed) {
        g_nGapSize = gap;
        Click(*pView, ToClient(*pView, CellCorner(1, 0)));
        g_nGapSize = 0;
        // Still one message: the closed cell no longer leaks, so there is nothing to ask.
        QCOMPARE(prompter.m_messages.size(), 1);
        QVERIFY(!model.GetRegion(0)->IsSelected());
    }
}

void TestTemplateView::doubleClicks()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    const CTemplateModel& model = document.m_model;

    // A new cell: made selected by the press, deselected by the double click.
    DoubleClick(*pView, ToClient(*pView, CellCorner(0, 1)));
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(!model.GetRegion(0)->IsSelected());
    // An existing region keeps its selection.
    Click(*pView, ToClient(*pView, CellCorner(0, 1)));
    QVERIFY(model.GetRegion(0)->IsSelected());
    DoubleClick(*pView, ToClient(*pView, CellCorner(0, 1)));
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(model.GetRegion(0)->IsSelected());
}

// The left button paints black and the right paints white, whatever the pixel held. Each case runs
// at zooms 1, 4 and 2.5.
void TestTemplateView::pen_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("startWhite");
    QTest::addColumn<bool>("endWhite");

    for (const float fZoom : { 1.0f, 4.0f, 2.5f }) {
        const QByteArray zoom = QByteArray::number(fZoom);
        QTest::newRow("left on white, " + zoom) << fZoom << int(Qt::LeftButton) << true << false;
        QTest::newRow("left on black, " + zoom) << fZoom << int(Qt::LeftButton) << false << false;
        QTest::newRow("right on black, " + zoom) << fZoom << int(Qt::RightButton) << false << true;
        QTest::newRow("right on white, " + zoom) << fZoom << int(Qt::RightButton) << true << true;
    }
}

void TestTemplateView::pen()
{
    QFETCH(float, zoom);
    QFETCH(int, button);
    QFETCH(bool, startWhite);
    QFETCH(bool, endWhite);

    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 12, 10));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(pView->OnCommand(Cmd::kPen));
    CMonoBitmap& mask = document.m_model.GetMask();
    // A white pixel inside cell (2, 1), or a black one on its left line.
    QPoint pixel = CellCorner(2, 1).toPoint();
    if (!startWhite) {
        pixel = QPoint(kMargin + 2 * kCellWidth - 2, 50);
        while (mask.IsWhite(pixel.x(), pixel.y()) && pixel.x() < kMargin + 2 * kCellWidth + 2)
            pixel.rx()++;
    }
    pView->SetZoom(zoom, zoom);
    pView->UpdateScrollSizes();
    // Scrolls so the pixel sits near (117, 83) in the client. At zoom 1 that asks for a negative
    // scroll, so the check allows no horizontal scroll there.
    pView->horizontalScrollBar()->setValue(static_cast<int>(pixel.x() * zoom) - 117);
    pView->verticalScrollBar()->setValue(static_cast<int>(pixel.y() * zoom) - 83);
    QVERIFY(zoom == 1.0f || pView->GetScrollPosition().x() > 0);
    QCOMPARE(mask.IsWhite(pixel.x(), pixel.y()), startWhite);
    const QImage before = mask.GetImage().copy();

    const QPoint client = ToClient(*pView, QPointF(pixel) + QPointF(0.5, 0.5));
    QTest::mousePress(pView->viewport(), Qt::MouseButton(button), {}, client);
    // The mask changes on the press itself and marks the document modified. The release clears
    // both button states of the pen.
    QCOMPARE(mask.IsWhite(pixel.x(), pixel.y()), endWhite);
    QVERIFY(document.IsModified());
    QTest::mouseRelease(pView->viewport(), Qt::MouseButton(button), {}, client);
    QVERIFY(!pView->GetPenTool().IsLeftDown());
    QVERIFY(!pView->GetPenTool().IsRightDown());
    // No other pixel changed.
    QImage expected = before;
    // Mono mask pixels take index 1 for white and 0 for black, and only the pressed pixel may
    // differ.
    expected.setPixel(pixel, endWhite ? 1 : 0);
    QCOMPARE(mask.GetImage(), expected);
    // And the window shows it.
    QCoreApplication::processEvents();
    const QImage shown = pView->viewport()->grab().toImage();
    QCOMPARE(shown.pixelColor(client), endWhite ? QColor(Qt::white) : QColor(Qt::black));
}

void TestTemplateView::penDrags()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(pView->OnCommand(Cmd::kPen));
    pView->SetZoom(2.0f, 2.0f);
    pView->UpdateScrollSizes();
    const CMonoBitmap& mask = document.m_model.GetMask();
    const QImage before = mask.GetImage().copy();

    // A left drag draws at each reported position; a move without a button draws nothing.
    const QList<QPoint> stroke = { QPoint(14, 14), QPoint(15, 14), QPoint(17, 15) };
    Drag(*pView, ToClient(*pView, QPointF(20.5, 20.5)), Qt::NoButton);
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, QPointF(13.5, 13.5)));
    for (const QPoint& px : stroke)
        Drag(*pView, ToClient(*pView, QPointF(px) + QPointF(0.5, 0.5)), Qt::LeftButton);
    // The right button pressed too: still black while the left is down.
    QTest::mousePress(pView->viewport(), Qt::RightButton, {}, ToClient(*pView, QPointF(18.5, 16.5)));
    // The right press paints its own pixel 18, 16 white.
    QVERIFY(mask.IsWhite(18, 16));
    // With both buttons held the move paints 19, 16 black, so the left button wins.
    Drag(*pView, ToClient(*pView, QPointF(19.5, 16.5)), Qt::LeftButton | Qt::RightButton);
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, QPointF(19.5, 16.5)));
    // Only the right button: white.
    Drag(*pView, ToClient(*pView, QPointF(14.5, 14.5)), Qt::RightButton);
    QTest::mouseRelease(pView->viewport(), Qt::RightButton, {}, ToClient(*pView, QPointF(14.5, 14.5)));
    Drag(*pView, ToClient(*pView, QPointF(21.5, 21.5)), Qt::NoButton);

    QImage expected = before;
    for (const QPoint& px : { QPoint(13, 13), QPoint(15, 14), QPoint(17, 15), QPoint(19, 16) })
        expected.setPixel(px, 0);
    expected.setPixel(QPoint(18, 16), 1);
    expected.setPixel(QPoint(14, 14), 1);
    QCOMPARE(mask.GetImage(), expected);
}

void TestTemplateView::penOutsideTheMask()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(pView->OnCommand(Cmd::kPen));
    const QImage before = document.m_model.GetMask().GetImage().copy();
    // Clicks in the white margins, outside the mask, change no mask pixel and leave the margin
    // white. The document is still reported modified.
    for (const QPoint& client : { QPoint(1, 1), QPoint(399, 299), QPoint(1, 150), QPoint(200, 299) })
        Click(*pView, client);
    QCOMPARE(document.m_model.GetMask().GetImage(), before);
    QVERIFY(document.IsModified());
    QCoreApplication::processEvents();
    QCOMPARE(pView->viewport()->grab().toImage().pixelColor(1, 1), QColor(Qt::white));
}

void TestTemplateView::zoomRectangleCentres()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    // 20 x 20 cells make an 820 x 620 model, wider and taller than the client at zoom 1, so the
    // scroll to (50, 40) takes effect.
    QVERIFY(BuildGrid(document.m_model, 20, 20));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(pView->OnCommand(Cmd::kZoomIn));
    pView->horizontalScrollBar()->setValue(50);
    pView->verticalScrollBar()->setValue(40);

    // Half the width and a quarter of the height: the smaller ratio is 2.
    const QPoint start(120, 90);
    // 200 wide is half of 400 and 75 tall is a quarter of 300, so the ratios are 2 and 4 and the
    // zoom takes the smaller, 2.
    const QPoint end(320, 165);
    const QPointF middle = pView->ClientToModel(QPointF(220, 127.5));
    const QImage before = pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, start);
    Drag(*pView, QPoint(200, 130), Qt::LeftButton);
    // The rubber band is the press point to the latest drag point.
    QCOMPARE(pView->GetZoomTool().GetShownRubberBand(), QRect(QPoint(120, 90), QPoint(200, 130)));
    // A dotted line: every other pixel of the edge inverted, the rest as it was.
    const QImage during = pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool bOnlyInvertedOrKept = true;
    // Tells whether a pixel changed, and records any change that is not an exact colour inversion.
    // Comparing neighbours along the top and right edges checks that changed pixels alternate.
    const auto inverted = [&](int x, int y) {
        const QRgb was = before.pixel(x, y) & 0xFFFFFF;
        const QRgb is = during.pixel(x, y) & 0xFFFFFF;
        bOnlyInvertedOrKept = bOnlyInvertedOrKept && (is == was || is == (~was & 0xFFFFFF));
        return is != was;
    };
    for (int x = 120; x < 200; ++x)
        QVERIFY(inverted(x, 90) != inverted(x + 1, 90));
    for (int y = 90; y < 130; ++y)
        QVERIFY(inverted(200, y) != inverted(200, y + 1));
    QVERIFY(bOnlyInvertedOrKept);
    // Inside the band the window is untouched.
    QCOMPARE(during.pixel(160, 110), before.pixel(160, 110));
    Drag(*pView, end, Qt::LeftButton);
    QCOMPARE(pView->GetZoomTool().GetShownRubberBand(), QRect(start, end));
    QCoreApplication::processEvents();
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, end);
    // Releasing clears the band and zooms.
    QVERIFY(pView->GetZoomTool().GetShownRubberBand().isNull());

    QCOMPARE(pView->GetZoomX(), 2.0f);
    QCOMPARE(pView->GetZoomY(), 2.0f);
    // The dragged rectangle fills the window's width, centred.
    const QPointF shown = pView->ModelToClient(middle);
    QVERIFY2(qAbs(shown.x() - 200) <= 1 && qAbs(shown.y() - 150) <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(shown.x()).arg(shown.y())));
    // Its top left corner (model pixel 170, 130) at the window's left edge, a quarter down.
    const QPointF corner = pView->ModelToClient(QPointF(50 + 120, 40 + 90));
    QVERIFY(qAbs(corner.x()) <= 1 && qAbs(corner.y() - 75) <= 1);
}

void TestTemplateView::zoomReleaseWithoutMovement()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 20, 20));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(pView->OnCommand(Cmd::kZoomIn));
    pView->SetZoom(1.5f, 1.5f);
    pView->UpdateScrollSizes();
    pView->horizontalScrollBar()->setValue(30);
    pView->verticalScrollBar()->setValue(20);

    // A release at the press point keeps the zoom, the scroll and an empty band.
    Click(*pView, QPoint(100, 100));
    QCOMPARE(pView->GetZoomX(), 1.5f);
    QCOMPARE(pView->GetZoomY(), 1.5f);
    QCOMPARE(pView->GetScrollPosition(), QPoint(30, 20));
    QVERIFY(pView->GetZoomTool().GetShownRubberBand().isNull());

    // A drag along one axis still zooms by the other.
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    Drag(*pView, QPoint(100, 175), Qt::LeftButton);
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, QPoint(100, 175));
    QCOMPARE(pView->GetZoomX(), 6.0f);
}

// The largest zoom is 64, lowered so the zoomed width stays within 2^24 pixels. An 800 x 600
// drawing is 820 x 620 and gets 64. A 300000-wide drawing is 300020 wide and gets 16777216 /
// 300020.
void TestTemplateView::zoomHasALargest_data()
{
    QTest::addColumn<QSize>("drawing");
    QTest::addColumn<float>("largest");
    QTest::newRow("a template of common size") << QSize(800, 600) << 64.0f;
    // 64 times this would be more than 2^24 pixels wide.
    QTest::newRow("a very wide template") << QSize(300000, 20) << 16777216.0f / 300020.0f;
}

void TestTemplateView::zoomHasALargest()
{
    QFETCH(QSize, drawing);
    QFETCH(float, largest);
    CScriptedPrompter prompter;
    CTestDocument document;
    auto pFrame = std::make_unique<COutline>();
    pFrame->GetPath().AddRectangle(QRectF(QPointF(0, 0), QSizeF(drawing)));
    document.m_model.AppendOutline(std::move(pFrame));
    QVERIFY(document.m_model.BuildMask(drawing.width(), drawing.height()).Ok());
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    QCOMPARE(pView->GetMaxZoom(), largest);
    // Asked for far more, along one axis or both, the view goes no further.
    for (const QPointF& asked : { QPointF(1e9, 1e9), QPointF(1e30, 2.0), QPointF(largest * 2, largest * 2) }) {
        pView->SetZoom(float(asked.x()), float(asked.y()));
        pView->UpdateScrollSizes();
        const QSize client = pView->GetClientSize();
        QCOMPARE(pView->GetZoomX(), largest);
        QCOMPARE(pView->GetZoomY(), std::min(float(asked.y()), largest));
        QCOMPARE(pView->horizontalScrollBar()->maximum(),
                 static_cast<int>(float(document.m_model.GetWidth()) * largest) - client.width());
        QVERIFY(pView->horizontalScrollBar()->maximum() <= 16777216);
    }
    // Below the largest the zoom is as asked.
    pView->SetZoom(largest - 1, largest - 1);
    QCOMPARE(pView->GetZoomX(), largest - 1);
}

void TestTemplateView::zoomToolStopsAtTheLargestZoom()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 20, 20));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY(pView->OnCommand(Cmd::kZoomIn));
    // Each drag is a tiny rectangle in the window's middle, which asks for a
    // hundred times the zoom: the view stops at its largest and stays there,
    // showing the rectangle's middle in the window's middle every time.
    const QPoint start(198, 148);
    // A 4 x 3 rectangle asks for 400 / 4 = 100 times the zoom, which is capped at 64 for this 820
    // x 620 model.
    const QPoint end(202, 151);
    for (int i = 0; i < 5; ++i) {
        // The rectangle's middle in model pixels, before the drag, to check it is centred after
        // the zoom.
        const QPointF middle = pView->ClientToModel(QPointF(200, 149.5));
        QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, start);
        Drag(*pView, end, Qt::LeftButton);
        QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(pView->GetZoomX(), 64.0f);
        QCOMPARE(pView->GetZoomY(), 64.0f);
        const QSize client = pView->GetClientSize();
        QCOMPARE(pView->horizontalScrollBar()->maximum(), 820 * 64 - client.width());
        QCOMPARE(pView->verticalScrollBar()->maximum(), 620 * 64 - client.height());
        const QPointF shown = pView->ModelToClient(middle);
        QVERIFY2(qAbs(shown.x() - client.width() / 2.0) <= 1 && qAbs(shown.y() - client.height() / 2.0) <= 1,
                 qPrintable(QStringLiteral("drag %1: %2, %3").arg(i).arg(shown.x()).arg(shown.y())));
    }
}

void TestTemplateView::deselectAll()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    Click(*pView, ToClient(*pView, CellCorner(0, 0)));
    Click(*pView, ToClient(*pView, CellMiddle(2, 1)));
    QCoreApplication::processEvents();
    const QPoint corner = ToClient(*pView, CellCorner(0, 0));
    // Selected regions show red in the window.
    QCOMPARE(pView->viewport()->grab().toImage().pixelColor(corner), QColor(255, 0, 0));
    document.SetModifiedFlag(false);

    // Deselect-all keeps both regions and paints them white again, without marking the document
    // modified.
    QVERIFY(pView->OnCommand(Cmd::kDeselectAllRegions));
    QCOMPARE(document.m_model.CountSelectedRegions(), 0);
    QCOMPARE(document.m_model.GetRegionCount(), 2);
    QVERIFY(!document.IsModified());
    QCoreApplication::processEvents();
    QCOMPARE(pView->viewport()->grab().toImage().pixelColor(corner), QColor(Qt::white));
    QCOMPARE(pView->viewport()->grab().toImage().pixelColor(ToClient(*pView, CellMiddle(2, 1))), QColor(Qt::white));
}

void TestTemplateView::deleteSelectedFromCache()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(400, 300));
    QVERIFY(pView);
    // Cell (0, 0) is selected; cell (1, 0) is clicked twice, so it exists but is not selected,
    // leaving one selected region.
    Click(*pView, ToClient(*pView, CellCorner(0, 0)));
    Click(*pView, ToClient(*pView, CellCorner(1, 0)));
    Click(*pView, ToClient(*pView, CellCorner(1, 0)));
    QCOMPARE(document.m_model.CountSelectedRegions(), 1);
    document.SetModifiedFlag(false);

    // Only the selected region goes, and the command is disabled afterwards.
    QVERIFY(pView->OnCommand(Cmd::kDeleteSelectedFromCache));
    QCOMPARE(document.m_model.GetRegionCount(), 1);
    QVERIFY(!document.m_model.GetRegion(0)->IsSelected());
    // The file keeps the regions: their deletion is a change to save.
    QVERIFY(document.IsModified());
    QVERIFY(!Update(*pView, Cmd::kDeleteSelectedFromCache).bEnabled);
    QCoreApplication::processEvents();
    QCOMPARE(pView->viewport()->grab().toImage().pixelColor(ToClient(*pView, CellCorner(0, 0))), QColor(Qt::white));
}

void TestTemplateView::backBufferEqualsFullRender()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    CTemplateModel& model = document.m_model;
    QVERIFY(BuildGrid(model, 16, 12));
    auto pView = ShowView(document, QSize(300, 220));
    QVERIFY(pView);
    // A second view of the document, scrolled elsewhere, the model not knowing it.
    CTintoveraTemplateView second(&document);
    second.resize(250, 200);
    second.OnInitialUpdate();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    second.horizontalScrollBar()->setValue(200);
    second.verticalScrollBar()->setValue(150);

    int nStep = 0;
    // After each group of actions, both views' back buffers are refreshed and must equal a fresh
    // full render of the model. The steps are counted so the test proves all ten checks ran.
    const auto check = [&] {
        ++nStep;
        QCoreApplication::processEvents();
        for (CTintoveraTemplateView* pShown : { pView.get(), &second }) {
            pShown->UpdateBackBuffer();
            if (pShown->GetBackBuffer() != FullRender(model))
                return false;
        }
        return true;
    };
    const auto click = [&](const QPointF& modelPoint) { Click(*pView, ToClient(*pView, modelPoint)); };

    // Clicks with smooth (antialiased) outlines, some out of view after scrolling.
    click(CellCorner(0, 0));
    click(CellMiddle(1, 0));
    click(CellCorner(2, 1));
    QVERIFY2(check(), "clicks");
    pView->horizontalScrollBar()->setValue(150);
    pView->verticalScrollBar()->setValue(100);
    click(CellCorner(5, 4));
    click(CellMiddle(5, 4));
    click(CellCorner(5, 4));
    QVERIFY2(check(), "clicks after scrolling");
    pView->horizontalScrollBar()->setValue(0);
    pView->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    click(CellCorner(1, 1));
    QVERIFY2(check(), "click beside a region out of view");

    // Area commands as the document and the panel run them.
    model.CreateAreaFromSelection(QStringLiteral("Left"));
    QImage texture(8, 8, QImage::Format_RGB32);
    texture.fill(QColor(20, 120, 200));
    texture.setPixel(3, 3, qRgb(250, 250, 0));
    model.SetAreaImage(0, texture);
    CRgn before;
    model.GetSelectionRgn(before);
    model.DeselectAllRegions();
    pView->SetRedraw();
    pView->InvalidateRegion(before.GetRegion(), true);
    QVERIFY2(check(), "area with a fill");
    QVERIFY(pView->OnCommand(Cmd::kDeselectAllRegions));
    click(CellMiddle(0, 0));
    QVERIFY(pView->OnCommand(Cmd::kDeleteSelectedFromCache));
    QVERIFY2(check(), "deselect and delete");

    // Pen strokes in correction mode, zoomed and scrolled.
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QVERIFY2(check(), "correction mode");
    QVERIFY(pView->OnCommand(Cmd::kPen));
    pView->SetZoom(3.0f, 3.0f);
    pView->UpdateScrollSizes();
    pView->horizontalScrollBar()->setValue(90);
    pView->verticalScrollBar()->setValue(60);
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    for (int i = 0; i < 30; ++i)
        Drag(*pView, QPoint(40 + i * 3, 40 + i * 2), Qt::LeftButton);
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, QPoint(130, 100));
    QTest::mousePress(pView->viewport(), Qt::RightButton, {}, QPoint(60, 70));
    for (int i = 0; i < 20; ++i)
        Drag(*pView, QPoint(60 + i * 4, 70), Qt::RightButton);
    QTest::mouseRelease(pView->viewport(), Qt::RightButton, {}, QPoint(140, 70));
    QVERIFY2(check(), "pen strokes");

    // Zooms with the zoom tool and back, then smooth lines and clicks again.
    QVERIFY(pView->OnCommand(Cmd::kZoomIn));
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    Drag(*pView, QPoint(80, 60), Qt::LeftButton);
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, QPoint(80, 60));
    QVERIFY(pView->GetZoomX() > 3.0f);
    QVERIFY(pView->OnCommand(Cmd::kZoomOut));
    QVERIFY(pView->OnCommand(Cmd::kPen));
    Click(*pView, QPoint(100, 100), Qt::RightButton);
    Click(*pView, QPoint(150, 120));
    QVERIFY2(check(), "zoomed pen");
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    click(CellMiddle(3, 2));
    click(CellCorner(3, 3));
    QVERIFY2(check(), "after correction mode");
    // This switches smooth lines off, since correction mode has just ended and left them on.
    QVERIFY(pView->OnCommand(Cmd::kSmoothLines));
    click(CellCorner(2, 3));
    QVERIFY2(check(), "without smooth lines");
    QCOMPARE(nStep, 10);
}

// Each row lists what happens to the template before its area's texture is changed, as Change
// values.
void TestTemplateView::fillChangeAfterOutlineChanges_data()
{
    QTest::addColumn<QList<int>>("changes");
    QTest::newRow("none") << QList<int> {};
    QTest::newRow("smooth lines off") << QList<int> { smoothLines };
    QTest::newRow("smooth lines off and on again") << QList<int> { smoothLines, smoothLines };
    QTest::newRow("pen edits in correction mode, then smooth lines")
        << QList<int> { correctionMode, penStroke, smoothLines };
    QTest::newRow("another template of the same size") << QList<int> { otherTemplate };
    QTest::newRow("smooth lines off, another template, on again")
        << QList<int> { smoothLines, otherTemplate, smoothLines };
}

void TestTemplateView::fillChangeAfterOutlineChanges()
{
    QFETCH(QList<int>, changes);
    CScriptedPrompter prompter;
    // The other template: the same size and fills, rectangles only.
    QByteArray other;
    {
        CTemplateModel otherModel;
        QVERIFY(BuildGrid(otherModel, 8, 6, false));
        AddTexturedArea(otherModel, Texture(1));
        other = StoreBytes(otherModel);
    }
    CTestDocument document;
    CTemplateModel& model = document.m_model;
    QVERIFY(BuildGrid(model, 8, 6));
    AddTexturedArea(model, Texture(1));
    // Smaller than the template: part of each change is rendered out of view.
    auto pView = ShowView(document, QSize(200, 150));
    QVERIFY(pView);
    pView->UpdateBackBuffer();
    bool bOther = false;
    for (const int nChange : changes) {
        switch (nChange) {
        case smoothLines:
            QVERIFY(pView->OnCommand(Cmd::kSmoothLines));
            break;
        case correctionMode:
            QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
            break;
        case penStroke:
            QVERIFY(pView->OnCommand(Cmd::kPen));
            for (const QPointF& point : { CellMiddle(0, 0), CellCorner(1, 0), CellMiddle(2, 1) })
                Click(*pView, ToClient(*pView, point));
            break;
        case otherTemplate:
            // As the document loads a file into its model.
            QCOMPARE(LoadBytes(model, other), 0);
            pView->RefreshAfterLoad();
            bOther = true;
            break;
        }
        QCoreApplication::processEvents();
        pView->UpdateBackBuffer();
    }
    // The fill change under test: a new texture and a redraw of just that area's fill.
    model.SetAreaImage(0, Texture(2));
    pView->InvalidateAreaFill(0);
    QCoreApplication::processEvents();
    pView->UpdateBackBuffer();

    // The same template made at once and rendered for the first time.
    CTemplateModel fresh;
    if (bOther) {
        QCOMPARE(LoadBytes(fresh, other), 0);
    } else {
        QVERIFY(BuildGrid(fresh, 8, 6));
        AddTexturedArea(fresh, Texture(1));
    }
    // The fresh model takes the mask, with any pen edits, and both modes from the changed one, so
    // only the path of redrawing differs.
    fresh.GetMask() = model.GetMask();
    fresh.SetSmoothLines(model.IsSmoothLines());
    fresh.SetCorrectionMode(model.IsCorrectionMode());
    fresh.SetAreaImage(0, Texture(2));
    const QImage expected = FullRender(fresh);
    // Both the view's buffer and a full render of the changed model must match a first render of
    // the fresh one.
    QCOMPARE(pView->GetBackBuffer(), expected);
    QCOMPARE(FullRender(model), expected);
}

void TestTemplateView::windowShowsTheModelAfterScrolling_data()
{
    QTest::addColumn<float>("zoom");
    QTest::newRow("1:1") << 1.0f;
    QTest::newRow("zoom 3") << 3.0f;
}

void TestTemplateView::windowShowsTheModelAfterScrolling()
{
    QFETCH(float, zoom);
    CScriptedPrompter prompter;
    CTestDocument document;
    CTemplateModel& model = document.m_model;
    QVERIFY(BuildGrid(model, 16, 12));
    auto pView = ShowView(document, QSize(300, 220));
    QVERIFY(pView);
    // Four regions are toggled on the model directly, spread so that scrolling brings them into
    // and out of view.
    for (const QPointF& cell : { CellCorner(0, 0), CellMiddle(2, 1), CellCorner(4, 3), CellCorner(9, 7) })
        model.ToggleRegionAt(static_cast<float>(cell.x()), static_cast<float>(cell.y()));
    pView->SetZoom(zoom, zoom);
    pView->UpdateScrollSizes();
    QCoreApplication::processEvents();
    // Line by line, as the arrows of the scroll bars move it, then a page.
    for (int i = 0; i < 24; ++i) {
        QScrollBar* pBar = i % 3 == 0 ? pView->horizontalScrollBar() : pView->verticalScrollBar();
        pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
    }
    pView->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCoreApplication::processEvents();
    const QPoint scroll = pView->GetScrollPosition();
    QVERIFY(scroll.x() > 0 && scroll.y() > 0);

    const QImage expected = FullRender(model).convertToFormat(QImage::Format_RGB32);
    // What the window holds after the scrolls moved it, not a fresh paint.
    const QPoint corner = pView->viewport()->mapTo(pView.get(), QPoint(0, 0));
    const QImage shown = pView->screen()
                             ->grabWindow(pView->winId(), corner.x(), corner.y(), 300, 220)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(300, 220));
    const int nZoom = static_cast<int>(zoom);
    int nWrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // No offsets apply, as 16 x 12 cells (660 x 380) exceed the client. Client x maps to
            // model pixel (x + scroll) / zoom in integer division: at zoom 3, x = 0 with scroll 30
            // is model 10.
            const QPoint px((x + scroll.x()) / nZoom, (y + scroll.y()) / nZoom);
            nWrong += shown.pixel(x, y) != expected.pixel(px) ? 1 : 0;
        }
    }
    QCOMPARE(nWrong, 0);
}

void TestTemplateView::areasPanelFollowsFocus()
{
    CRecordingPanelHost host;
    // The host is global, so it is cleared at the end, before this stack object goes.
    SetAreasPanelHost(&host);
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    {
        auto pView = ShowView(document, QSize(300, 200));
        QVERIFY(pView);
        auto pOther = std::make_unique<CTintoveraTemplateView>(&document);
        // Creating the second view may attach the panel, so the record is cleared before the focus
        // test.
        host.m_attaches.clear();
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(pView.get(), &focusIn);
        QCOMPARE(host.m_attaches.size(), 1);
        QCOMPARE(host.m_attaches[0].pDocument, &document);
        QCOMPARE(host.m_attaches[0].pModel, &document.m_model);
        QCOMPARE(host.m_attaches[0].pView, pView.get());
        // Focus attaches the panel to the view's document, model and view, without forcing.
        QCOMPARE(host.m_attaches[0].bForce, false);
        // A view of another document going leaves the panel alone.
        CTestDocument otherDocument;
        {
            CTintoveraTemplateView unrelated(&otherDocument);
        }
        QCOMPARE(host.m_attaches.size(), 1);
        // The model is handed on when the view it knows goes.
        pView.reset();
        // When the view the model knows is destroyed, the model moves to the document's other
        // view, and the panel is attached to nothing.
        QCOMPARE(document.m_model.GetView(), pOther.get());
        QCOMPARE(host.m_attaches.size(), 2);
        QCOMPARE(host.m_attaches[1].pDocument, nullptr);
        QCOMPARE(host.m_attaches[1].pModel, nullptr);
        QCOMPARE(host.m_attaches[1].pView, nullptr);
        pOther.reset();
        // The last view going leaves the model without a view and records no further attach.
        QCOMPARE(document.m_model.GetView(), nullptr);
        QCOMPARE(host.m_attaches.size(), 2);
    }
    SetAreasPanelHost(nullptr);
}

void TestTemplateView::toolCursors()
{
    CScriptedPrompter prompter;
    CTestDocument document;
    QVERIFY(BuildGrid(document.m_model, 3, 2));
    auto pView = ShowView(document, QSize(300, 200));
    QVERIFY(pView);
    // The arrow shows in normal mode and in correction mode with no tool chosen.
    QCOMPARE(pView->viewport()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QCOMPARE(pView->viewport()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(pView->OnCommand(Cmd::kPen));
    // The pen and zoom tools use different bitmap cursors; the zoom cursor's hot spot is (11, 11).
    QCOMPARE(pView->viewport()->cursor().shape(), Qt::BitmapCursor);
    const QImage pen = pView->viewport()->cursor().pixmap().toImage();
    QVERIFY(pView->OnCommand(Cmd::kZoomIn));
    QCOMPARE(pView->viewport()->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(pView->viewport()->cursor().pixmap().toImage() != pen);
    QCOMPARE(pView->viewport()->cursor().hotSpot(), QPoint(11, 11));
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QCOMPARE(pView->viewport()->cursor().shape(), Qt::ArrowCursor);

    // Correction mode is the document's: another view of it follows.
    CTintoveraTemplateView other(&document);
    // The pen is chosen here while correction mode is off, so the arrow stays until the mode is
    // switched on from the first view. The pen cursor's hot spot is (1, 30).
    QVERIFY(other.OnCommand(Cmd::kPen));
    QCOMPARE(other.viewport()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(pView->OnCommand(Cmd::kCorrectionMode));
    QCOMPARE(other.viewport()->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(other.viewport()->cursor().hotSpot(), QPoint(1, 30));
}

QTEST_MAIN(TestTemplateView)
#include "tst_templateview.moc"
