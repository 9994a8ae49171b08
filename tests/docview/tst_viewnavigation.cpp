/*
 * Tests scrolling, zooming and panning in the template and mosavelle views without a document
 * manager. Each Fixture builds an 820 x 620 grid of 8 x 6 cells into a bare CTestDocument and
 * shows one view with a 300 x 200 viewport. The tests send wheel, mouse and key events or view
 * commands. They compare scroll bar values, zoom factors and the model-to-client mapping with
 * numbers worked out from those sizes. Pixel checks grab the viewport and compare it with a full
 * render of the model.
 */
#include "docview/CommandIds.h"
#include "docview/Document.h"
#include "docview/TintoveraTemplateView.h"
#include "docview/TintoveraView.h"
#include "model/TemplateModel.h"

#include "CellTemplate.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// The picture is 820 x 620 pixels: 8 x 6 cells of 100 x 100 with a region
// inside each, in margins of 10.
constexpr int kWidth = 820;
constexpr int kHeight = 620;
constexpr int kColumns = 8;
constexpr int kRows = 6;
// The viewport size the fixture gives the view, not counting its frame.
const QSize kClient(300, 200);

// Chooses the view class the fixture builds, and with it the model's document kind.
enum ViewKind { templateView, mosavelleView };

class CTestDocument : public CDocument {
public:
    // The model's kind is set before the fixture builds the cells into it.
    explicit CTestDocument(int nKind) { m_model.SetDocumentKind(nKind); }
    CTemplateModel* GetModel() override { return &m_model; }

    CTemplateModel m_model;
};

struct Fixture {
    // Members are destroyed in reverse order, so the view goes before the document it points to.
    explicit Fixture(int nViewKind)
        : document(nViewKind == templateView ? CTemplateModel::kindTemplate : CTemplateModel::kindMosavelle)
    {
        BuildCellTemplate(document.m_model, QSize(kWidth, kHeight), kColumns, kRows);
        if (nViewKind == templateView)
            pView = std::make_unique<CTintoveraTemplateView>(&document);
        else
            pView = std::make_unique<CTintoveraView>(&document);
        // The model is given its view before the first layout.
        document.m_model.SetView(pView.get());
        pView->resize(kClient);
        pView->OnInitialUpdate();
        pView->show();
        // Geometry and grabs need an exposed window, so every test checks bShown first.
        bShown = QTest::qWaitForWindowExposed(pView.get());
        // After showing, the frame and scroll bar space is known: if the widget is 300 x 200 with
        // a 283 x 183 viewport, it grows to 317 x 217, so the viewport itself becomes kClient.
        pView->resize(kClient + (pView->size() - pView->viewport()->size()));
        QCoreApplication::processEvents();
    }
    CTintoveraViewBase& View() { return *pView; }
    QScrollBar* H() { return pView->horizontalScrollBar(); }
    QScrollBar* V() { return pView->verticalScrollBar(); }

    CScriptedPrompter prompter;
    CTestDocument document;
    std::unique_ptr<CTintoveraViewBase> pView;
    bool bShown = false;
};

// Converted to RGB32 so its colours compare directly with a grabbed viewport converted the same
// way.
QImage FullRender(CTemplateModel& model)
{
    QImage image(model.GetWidth(), model.GetHeight(), QImage::Format_RGB16);
    QPainter painter(&image);
    model.Render(painter, false);
    return image.convertToFormat(QImage::Format_RGB32);
}

// A wheel event with only an angle delta, sent at once so the view sees the given modifiers such
// as Ctrl or Shift.
void SendWheel(CTintoveraViewBase& view, const QPoint& client, const QPoint& angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(client, view.viewport()->mapToGlobal(client), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

void SendMouse(CTintoveraViewBase& view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint& client)
{
    QMouseEvent event(type, client, view.viewport()->mapToGlobal(client), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// Where a part of the bar is drawn, in the bar's own coordinates.
QRect BarPart(const QScrollBar& bar, QStyle::SubControl part)
{
    // The option is filled from the bar's current range, position and steps, so the style reports
    // where it draws the part in the bar's own pixels.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

QRect ThumbRect(const QScrollBar& bar)
{
    return BarPart(bar, QStyle::SC_ScrollBarSlider);
}

// Drags the thumb by its middle to the far end of its groove.
void DragThumbToEnd(QScrollBar& bar)
{
    // From the thumb's middle to 50 pixels past the bar's far end in four moves, so the bar clamps
    // to its maximum.
    const QPoint start = ThumbRect(bar).center();
    const QPoint end =
        bar.orientation() == Qt::Vertical ? QPoint(start.x(), bar.height() + 50) : QPoint(bar.width() + 50, start.y());
    QTest::mousePress(&bar, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 4; ++i) {
        QMouseEvent move(QEvent::MouseMove, start + (end - start) * i / 4,
                         bar.mapToGlobal(start + (end - start) * i / 4), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&bar, &move);
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, end);
}

bool Enabled(CCmdTarget& target, int nId)
{
    CCmdUI ui(nId);
    // Reads only the enabled state, whatever OnUpdateCommand returns.
    target.OnUpdateCommand(ui);
    return ui.IsEnabled();
}

} // namespace

class TestViewNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scrollBarsShowTheWindow_data();
    void scrollBarsShowTheWindow();
    void thumbStandsOutFromItsTrack_data();
    void thumbStandsOutFromItsTrack();
    void wheelScrolls_data();
    void wheelScrolls();
    void ctrlWheelZoomsAboutThePointer_data();
    void ctrlWheelZoomsAboutThePointer();
    void zoomCommands_data();
    void zoomCommands();
    void zoomCommandLimits();
    void reducedPictureKeepsThinLines();
    void dragsPan_data();
    void dragsPan();
    void spaceDragDoesNotEdit_data();
    void spaceDragDoesNotEdit();
    void regionClicksAtAnyZoom_data();
    void regionClicksAtAnyZoom();
    void correctionModeZoomRulesAfterViewZoom();
};

void TestViewNavigation::scrollBarsShowTheWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("zoom");
    // Two view kinds at four zooms each, all large enough for both scroll bars at 300 x 200.
    for (const int nKind : { templateView, mosavelleView }) {
        const QByteArray name = nKind == templateView ? "template " : "mosavelle ";
        for (const float fZoom : { 0.5f, 1.0f, 2.0f, 3.5f })
            QTest::newRow(name + QByteArray::number(fZoom)) << nKind << fZoom;
    }
}

void TestViewNavigation::scrollBarsShowTheWindow()
{
    QFETCH(int, kind);
    QFETCH(float, zoom);
    Fixture fixture(kind);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    // Zooming about (0, 0) keeps the picture's top left at the window's top left.
    view.ZoomAbout(zoom, QPointF(0, 0));
    QCoreApplication::processEvents();
    QCOMPARE(view.GetZoomX(), zoom);

    // Each thumb shows the window's part of the picture, from the top left.
    const QSize client = view.GetClientSize();
    // For example, at zoom 0.5 the picture is 410 x 310, still larger than the window on both
    // sides, so both bars show.
    const QSize zoomed(static_cast<int>(kWidth * zoom), static_cast<int>(kHeight * zoom));
    QVERIFY(zoomed.width() > client.width() && zoomed.height() > client.height());
    for (QScrollBar* pBar : { fixture.H(), fixture.V() }) {
        const bool bVertical = pBar->orientation() == Qt::Vertical;
        const int nClient = bVertical ? client.height() : client.width();
        const int nZoomed = bVertical ? zoomed.height() : zoomed.width();
        QVERIFY(pBar->isVisible());
        QCOMPARE(pBar->minimum(), 0);
        QCOMPARE(pBar->value(), 0);
        // The page is the window's length and the range the rest, so at zoom 2 with a
        // 300-pixel-wide window the horizontal maximum is 1640 - 300 = 1340.
        QCOMPARE(pBar->pageStep(), nClient);
        QCOMPARE(pBar->maximum(), nZoomed - nClient);
        const QRect thumb = ThumbRect(*pBar);
        // At the start of its groove, near the bar's top or left end.
        QVERIFY2((bVertical ? thumb.top() : thumb.left()) < (bVertical ? pBar->height() : pBar->width()) / 4,
                 "thumb at the start");
    }
    QCOMPARE(view.ModelToClient(QPointF(0, 0)), QPointF(0, 0));

    // Dragging the thumbs to their ends shows the bottom right of the picture.
    DragThumbToEnd(*fixture.V());
    DragThumbToEnd(*fixture.H());
    QCOMPARE(fixture.V()->value(), fixture.V()->maximum());
    QCOMPARE(fixture.H()->value(), fixture.H()->maximum());
    const QPointF bottomRight = view.ModelToClient(QPointF(kWidth, kHeight));
    // Integer scroll positions leave the edge within one zoomed pixel of the window's corner.
    QVERIFY2(std::abs(bottomRight.x() - client.width()) < zoom && std::abs(bottomRight.y() - client.height()) < zoom,
             qPrintable(QStringLiteral("picture ends at %1, %2").arg(bottomRight.x()).arg(bottomRight.y())));
    // Below 1:1 a window pixel covers several model pixels, so no single model pixel is expected
    // there.
    if (zoom < 1.0f)
        return;
    const QImage model = FullRender(fixture.document.m_model);
    const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint& pt : { QPoint(5, 5), QPoint(client.width() - 2, client.height() - 2), QPoint(150, 100) }) {
        // Each window pixel is mapped at its centre and truncated to the model pixel it shows.
        const QPointF px = view.ClientToModel(QPointF(pt) + QPointF(0.5, 0.5));
        QCOMPARE(shown.pixelColor(pt), model.pixelColor(static_cast<int>(px.x()), static_cast<int>(px.y())));
    }
}

void TestViewNavigation::thumbStandsOutFromItsTrack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("orientation");
    QTest::newRow("template, vertical") << int(templateView) << int(Qt::Vertical);
    QTest::newRow("template, horizontal") << int(templateView) << int(Qt::Horizontal);
    QTest::newRow("mosavelle, vertical") << int(mosavelleView) << int(Qt::Vertical);
    QTest::newRow("mosavelle, horizontal") << int(mosavelleView) << int(Qt::Horizontal);
}

void TestViewNavigation::thumbStandsOutFromItsTrack()
{
    QFETCH(int, kind);
    QFETCH(int, orientation);
    Fixture fixture(kind);
    QVERIFY(fixture.bShown);
    QScrollBar* pBar = orientation == Qt::Vertical ? fixture.V() : fixture.H();
    const bool bVertical = orientation == Qt::Vertical;
    // The window shows a third of the picture's length, from its middle on.
    fixture.View().ZoomAbout(kClient.width() * 3.0f / kWidth, QPointF(0, 0));
    QCoreApplication::processEvents();
    // Halfway along, the thumb should sit in the middle of its groove.
    pBar->setValue(pBar->maximum() / 2);
    const QImage image = pBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect thumb = ThumbRect(*pBar);
    const QRect groove = BarPart(*pBar, QStyle::SC_ScrollBarGroove);

    // As long as the shown part, where the shown part is.
    const double dShown = double(pBar->pageStep()) / (pBar->maximum() + pBar->pageStep());
    const int nGroove = bVertical ? groove.height() : groove.width();
    const int nThumb = bVertical ? thumb.height() : thumb.width();
    QVERIFY2(std::abs(nThumb - dShown * nGroove) <= 6, qPrintable(QStringLiteral("%1 of %2").arg(nThumb).arg(nGroove)));
    const int nMiddle = bVertical ? thumb.center().y() - groove.top() : thumb.center().x() - groove.left();
    QVERIFY(std::abs(nMiddle - nGroove / 2) <= 6);

    // Darker than the track on either side of it, so that it reads as the thumb.
    const auto grey = [&image, bVertical](int nAlong) {
        return bVertical ? qGray(image.pixel(image.width() / 2, nAlong))
                         : qGray(image.pixel(nAlong, image.height() / 2));
    };
    const int nThumbGrey = grey(bVertical ? thumb.center().y() : thumb.center().x());
    const int nBefore = grey(bVertical ? (groove.top() + thumb.top()) / 2 : (groove.left() + thumb.left()) / 2);
    const int nAfter = grey(bVertical ? (thumb.bottom() + groove.bottom()) / 2 : (thumb.right() + groove.right()) / 2);
    // The thumb must be more than 40 grey levels darker than the track on both sides.
    QVERIFY2(nThumbGrey + 40 < nBefore && nThumbGrey + 40 < nAfter,
             qPrintable(QStringLiteral("thumb %1, track %2 and %3").arg(nThumbGrey).arg(nBefore).arg(nAfter)));
}

void TestViewNavigation::wheelScrolls_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("direction");

    for (const int nKind : { templateView, mosavelleView }) {
        const QByteArray name = nKind == templateView ? "template, " : "mosavelle, ";
        // A negative vertical angle scrolls down, Shift turns the vertical wheel sideways, and a
        // sideways wheel scrolls sideways with or without Shift.
        QTest::newRow(name + "down") << nKind << QPoint(0, -120) << int(Qt::NoModifier) << QPoint(0, 1);
        QTest::newRow(name + "up") << nKind << QPoint(0, 120) << int(Qt::NoModifier) << QPoint(0, -1);
        QTest::newRow(name + "shift, down") << nKind << QPoint(0, -120) << int(Qt::ShiftModifier) << QPoint(1, 0);
        QTest::newRow(name + "shift, up") << nKind << QPoint(0, 120) << int(Qt::ShiftModifier) << QPoint(-1, 0);
        QTest::newRow(name + "sideways") << nKind << QPoint(-120, 0) << int(Qt::NoModifier) << QPoint(1, 0);
        QTest::newRow(name + "shift, sideways") << nKind << QPoint(-120, 0) << int(Qt::ShiftModifier) << QPoint(1, 0);
    }
}

void TestViewNavigation::wheelScrolls()
{
    QFETCH(int, kind);
    QFETCH(QPoint, angle);
    QFETCH(int, modifiers);
    QFETCH(QPoint, direction);
    Fixture fixture(kind);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    // The scroll sizes are updated for zoom 2 before the bars are set to their middles, leaving
    // room to move either way.
    view.SetZoom(2.0f, 2.0f);
    view.UpdateScrollSizes();
    fixture.H()->setValue(fixture.H()->maximum() / 2);
    fixture.V()->setValue(fixture.V()->maximum() / 2);
    const QPoint before = view.GetScrollPosition();

    SendWheel(view, QPoint(100, 80), angle, Qt::KeyboardModifiers(modifiers));
    const QPoint moved = view.GetScrollPosition() - before;
    // Along one axis, by more than a pixel and less than a window.
    QCOMPARE(QPoint(moved.x() > 0 ? 1 : (moved.x() < 0 ? -1 : 0), moved.y() > 0 ? 1 : (moved.y() < 0 ? -1 : 0)),
             direction);
    const int nMoved = std::abs(moved.x() + moved.y());
    // At least 10 pixels and less than the window's shorter side.
    QVERIFY(nMoved >= 10 && nMoved < std::min(view.GetClientSize().width(), view.GetClientSize().height()));
    QCOMPARE(view.GetZoomX(), 2.0f);

    // The wheel stops at the picture's edge.
    for (int i = 0; i < 200; ++i)
        SendWheel(view, QPoint(100, 80), angle * 3, Qt::KeyboardModifiers(modifiers));
    const QPoint end = view.GetScrollPosition();
    if (direction.x() != 0)
        QCOMPARE(end.x(), direction.x() > 0 ? fixture.H()->maximum() : 0);
    else
        QCOMPARE(end.y(), direction.y() > 0 ? fixture.V()->maximum() : 0);
}

void TestViewNavigation::ctrlWheelZoomsAboutThePointer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("startZoom");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<float>("expectedZoom");

    for (const int nKind : { templateView, mosavelleView }) {
        const QByteArray name = nKind == templateView ? "template, " : "mosavelle, ";
        // Each 120 units multiplies the zoom by √2: 1 → 1.414, 240 from 1 → 2, -120 from 4 →
        // 2.828, and 60 from 2 → 2 × 2^(1/4) ≈ 2.378.
        QTest::newRow(name + "in from 1") << nKind << 1.0f << 120 << QPoint(200, 150) << 1.4142135f;
        QTest::newRow(name + "two notches in") << nKind << 1.0f << 240 << QPoint(40, 30) << 2.0f;
        QTest::newRow(name + "out from 4") << nKind << 4.0f << -120 << QPoint(250, 20) << 2.828427f;
        QTest::newRow(name + "half a notch") << nKind << 2.0f << 60 << QPoint(120, 170) << 2.3784142f;
    }
}

void TestViewNavigation::ctrlWheelZoomsAboutThePointer()
{
    QFETCH(int, kind);
    QFETCH(float, startZoom);
    QFETCH(int, angle);
    QFETCH(QPoint, pointer);
    QFETCH(float, expectedZoom);
    Fixture fixture(kind);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    view.ZoomAbout(startZoom, QPointF(0, 0));
    fixture.H()->setValue(fixture.H()->maximum() / 3);
    fixture.V()->setValue(fixture.V()->maximum() / 3);
    // The model point under the pointer before the zoom, which must stay under it.
    const QPointF under = view.ClientToModel(pointer);

    SendWheel(view, pointer, QPoint(0, angle), Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(view.GetZoomX(), expectedZoom));
    QCOMPARE(view.GetZoomY(), view.GetZoomX());
    // The same picture point stays under the pointer, to half a window pixel.
    const QPointF now = view.ModelToClient(under);
    QVERIFY2(std::abs(now.x() - pointer.x()) <= 0.5 && std::abs(now.y() - pointer.y()) <= 0.5,
             qPrintable(QStringLiteral("moved to %1, %2").arg(now.x()).arg(now.y())));
}

void TestViewNavigation::zoomCommands_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<float>("expectedZoom");

    for (const int nKind : { templateView, mosavelleView }) {
        const QByteArray name = nKind == templateView ? "template, " : "mosavelle, ";
        // Zoom in and out step by √2, so two steps in make 2 and one step back makes 1.414.
        QTest::newRow(name + "in") << nKind << QList<int> { Cmd::kViewZoomIn } << 1.4142135f;
        QTest::newRow(name + "in twice") << nKind << QList<int> { Cmd::kViewZoomIn, Cmd::kViewZoomIn } << 2.0f;
        QTest::newRow(name + "in, in, out")
            << nKind << QList<int> { Cmd::kViewZoomIn, Cmd::kViewZoomIn, Cmd::kViewZoomOut } << 1.4142135f;
        QTest::newRow(name + "in, 1:1") << nKind << QList<int> { Cmd::kViewZoomIn, Cmd::kViewZoomActual } << 1.0f;
        // 300 x 200 over 820 x 620 pixels, without scroll bars.
        // Below zero: the picture's height in the window without scroll bars.
        QTest::newRow(name + "fit") << nKind << QList<int> { Cmd::kViewZoomIn, Cmd::kViewZoomFit } << -1.0f;
        QTest::newRow(name + "out") << nKind << QList<int> { Cmd::kViewZoomOut } << 0.70710677f;
        // Four steps out would reach 0.25, below the fit zoom of at least 200 / 620 ≈ 0.32, so the
        // zoom stops at fit.
        QTest::newRow(name + "out stops at fit")
            << nKind << QList<int> { Cmd::kViewZoomOut, Cmd::kViewZoomOut, Cmd::kViewZoomOut, Cmd::kViewZoomOut }
            << -1.0f;
    }
}

void TestViewNavigation::zoomCommands()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, commands);
    QFETCH(float, expectedZoom);
    Fixture fixture(kind);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    // The middle of the window stays where it is.
    fixture.H()->setValue(100);
    fixture.V()->setValue(120);
    const QSize whole = view.maximumViewportSize();
    // The fit zoom is the unbarred height over 620, and must be less than the width ratio so that
    // height is what limits it.
    if (expectedZoom < 0) {
        expectedZoom = static_cast<float>(whole.height()) / kHeight;
        QVERIFY(expectedZoom < static_cast<float>(whole.width()) / kWidth);
    }

    for (const int nCommand : commands) {
        const QPointF middle = QRectF(view.viewport()->rect()).center();
        const QPointF under = view.ClientToModel(middle);
        QVERIFY(view.OnCommand(nCommand));
        // Unless the picture's edge holds it back.
        const QPoint scroll = view.GetScrollPosition();
        // The middle is checked only while the scroll lies strictly inside its range; at an edge,
        // clamping moves the point.
        if (scroll.x() > 0 && scroll.x() < fixture.H()->maximum() && scroll.y() > 0
            && scroll.y() < fixture.V()->maximum()) {
            const QPointF now = view.ModelToClient(under);
            QVERIFY2(std::abs(now.x() - middle.x()) <= 0.5 && std::abs(now.y() - middle.y()) <= 0.5,
                     qPrintable(QStringLiteral("%1, %2").arg(now.x()).arg(now.y())));
        }
        QCoreApplication::processEvents();
    }
    QVERIFY2(qFuzzyCompare(view.GetZoomX(), expectedZoom), qPrintable(QString::number(view.GetZoomX())));
    QCOMPARE(view.GetZoomY(), view.GetZoomX());
    if (commands.last() == Cmd::kViewZoomFit) {
        // The whole picture, as large as the window allows, centred.
        QVERIFY(!fixture.H()->isVisible());
        QVERIFY(!fixture.V()->isVisible());
        QCOMPARE(view.GetClientSize(), whole);
        QCOMPARE(view.GetOffsetY(), 0.0f);
        // At fit the height fills the window, so the top offset is 0 and the picture is centred
        // across: (width - 820 × zoom) / 2.
        QCOMPARE(view.GetOffsetX(), (whole.width() - kWidth * view.GetZoomX()) / 2);
    }
}

void TestViewNavigation::zoomCommandLimits()
{
    Fixture fixture(mosavelleView);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    // At the starting 1:1, "actual size" is off; at fit, zooming out is off, since fit is the
    // lowest zoom here.
    QVERIFY(!Enabled(view, Cmd::kViewZoomActual));
    QVERIFY(Enabled(view, Cmd::kViewZoomFit));
    QVERIFY(Enabled(view, Cmd::kViewZoomOut));
    QVERIFY(view.OnCommand(Cmd::kViewZoomFit));
    QVERIFY(!Enabled(view, Cmd::kViewZoomOut));
    QVERIFY(Enabled(view, Cmd::kViewZoomActual));
    // Forty steps in reach the maximum zoom and stop there.
    for (int i = 0; i < 40; ++i)
        QVERIFY(view.OnCommand(Cmd::kViewZoomIn));
    QCOMPARE(view.GetZoomX(), view.GetMaxZoom());
    QVERIFY(!Enabled(view, Cmd::kViewZoomIn));
    QVERIFY(Enabled(view, Cmd::kViewZoomOut));

    // Without a document the commands are there and off.
    CTintoveraView orphan(nullptr);
    QVERIFY(!Enabled(orphan, Cmd::kViewZoomIn));
    QVERIFY(!Enabled(orphan, Cmd::kViewZoomFit));
    QVERIFY(orphan.OnCommand(Cmd::kViewZoomFit));
    QCOMPARE(orphan.GetZoomX(), 1.0f);
}

void TestViewNavigation::reducedPictureKeepsThinLines()
{
    // One-pixel lines every 100 pixels at about a third of their size:
    // every line stays visible, where picking every third pixel loses most.
    Fixture fixture(mosavelleView);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    QVERIFY(view.OnCommand(Cmd::kViewZoomFit));
    QCoreApplication::processEvents();
    QVERIFY(view.GetZoomX() < 0.4f);
    const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Row 60 lies inside the first row of cells, across the vertical borders.
    const int y = static_cast<int>(view.ModelToClient(QPointF(0, 60)).y());
    for (int i = 0; i <= kColumns; ++i) {
        // The borders are expected at x = 10, 110, …, 810, nine lines; the darkest of three
        // neighbouring window pixels must show each one.
        const int x = static_cast<int>(view.ModelToClient(QPointF(10 + i * 100, 0)).x());
        int nDarkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            nDarkest = std::min(nDarkest, qGray(shown.pixel(x + dx, y)));
        QVERIFY2(nDarkest < 230, qPrintable(QStringLiteral("line %1 shows as %2").arg(i).arg(nDarkest)));
    }
}

void TestViewNavigation::dragsPan_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("space");

    QTest::newRow("template, middle button") << int(templateView) << false;
    QTest::newRow("template, space") << int(templateView) << true;
    QTest::newRow("mosavelle, middle button") << int(mosavelleView) << false;
    QTest::newRow("mosavelle, space") << int(mosavelleView) << true;
}

void TestViewNavigation::dragsPan()
{
    QFETCH(int, kind);
    QFETCH(bool, space);
    Fixture fixture(kind);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    // Scrolled to (100, 100), with room to pan either way.
    fixture.H()->setValue(100);
    fixture.V()->setValue(100);
    const Qt::MouseButton button = space ? Qt::LeftButton : Qt::MiddleButton;
    const Qt::CursorShape idle = view.viewport()->cursor().shape();

    if (space) {
        QTest::keyPress(&view, Qt::Key_Space);
        QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
        // The key repeats while held; the hand stays.
        QTest::keyPress(&view, Qt::Key_Space, {}, -1);
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(&view, &repeat);
        QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
    }
    // The press starts panning and shows the closed hand.
    SendMouse(view, QEvent::MouseButtonPress, button, button, QPoint(150, 100));
    QVERIFY(view.IsPanning());
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ClosedHandCursor);
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, button, QPoint(130, 90));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, button, QPoint(90, 60));
    // The picture follows the hand.
    QCOMPARE(view.GetScrollPosition(), QPoint(160, 140));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, button, QPoint(200, 150));
    // (200, 150) is (50, 50) from the press, giving (100 - 50, 100 - 50) = (50, 50).
    QCOMPARE(view.GetScrollPosition(), QPoint(50, 50));
    SendMouse(view, QEvent::MouseButtonRelease, button, Qt::NoButton, QPoint(200, 150));
    QVERIFY(!view.IsPanning());
    // With Space still down, the hand stays open after the release; otherwise the cursor is back
    // to its idle shape.
    QCOMPARE(view.viewport()->cursor().shape(), space ? Qt::OpenHandCursor : idle);
    // Moves after the release leave the picture where it is.
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(10, 10));
    QCOMPARE(view.GetScrollPosition(), QPoint(50, 50));
    if (space) {
        QTest::keyRelease(&view, Qt::Key_Space);
        QCOMPARE(view.viewport()->cursor().shape(), idle);
    }
}

void TestViewNavigation::spaceDragDoesNotEdit_data()
{
    QTest::addColumn<bool>("correction");
    QTest::newRow("region click") << false;
    QTest::newRow("pen") << true;
}

void TestViewNavigation::spaceDragDoesNotEdit()
{
    QFETCH(bool, correction);
    Fixture fixture(templateView);
    QVERIFY(fixture.bShown);
    auto& view = static_cast<CTintoveraTemplateView&>(fixture.View());
    CTemplateModel& model = fixture.document.m_model;
    if (correction) {
        QVERIFY(view.OnCommand(Cmd::kCorrectionMode));
        QVERIFY(view.OnCommand(Cmd::kPen));
    }
    const QImage mask = model.GetMask().GetImage();
    const QPoint cell = view.ModelToClient(QPointF(60, 60)).toPoint();

    // With Space held, left clicks, a double click and a right click must select nothing, leave
    // the mask alone and not mark the document.
    QTest::keyPress(&view, Qt::Key_Space);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    // A double click as the window system reports it: press, release, double click, release.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, cell);
    QTest::keyRelease(&view, Qt::Key_Space);
    QCOMPARE(model.CountSelectedRegions(), 0);
    QCOMPARE(model.GetMask().GetImage(), mask);
    QVERIFY(!fixture.document.IsModified());

    // Without Space the same press edits.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    if (correction)
        QVERIFY(model.GetMask().GetImage() != mask);
    else
        QCOMPARE(model.CountSelectedRegions(), 1);
}

void TestViewNavigation::regionClicksAtAnyZoom_data()
{
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    QTest::newRow("0.5") << 0.5f << 3 << 2;
    QTest::newRow("1") << 1.0f << 1 << 1;
    QTest::newRow("2") << 2.0f << 4 << 3;
    QTest::newRow("3.25") << 3.25f << 6 << 5;
    // Zoom 0 means the fit command rather than a factor.
    QTest::newRow("fit") << 0.0f << 7 << 0;
}

void TestViewNavigation::regionClicksAtAnyZoom()
{
    QFETCH(float, zoom);
    QFETCH(int, column);
    QFETCH(int, row);
    Fixture fixture(templateView);
    QVERIFY(fixture.bShown);
    CTintoveraViewBase& view = fixture.View();
    CTemplateModel& model = fixture.document.m_model;
    if (zoom == 0.0f)
        QVERIFY(view.OnCommand(Cmd::kViewZoomFit));
    else
        view.ZoomAbout(zoom, QPointF(0, 0));
    // The cell's middle brought into the window; clicks a few pixels off it.
    const QPointF cellMiddle(10 + column * 100 + 50, 10 + row * 100 + 50);
    const QPointF client = view.ModelToClient(cellMiddle);
    // Scrolls so the cell's middle lands near window point (150, 100).
    fixture.H()->setValue(fixture.H()->value() + static_cast<int>(client.x()) - 150);
    fixture.V()->setValue(fixture.V()->value() + static_cast<int>(client.y()) - 100);
    // 30 pixels right of and above the middle, still inside the cell.
    const QPoint click = view.ModelToClient(cellMiddle + QPointF(30, -30)).toPoint();
    QVERIFY(view.viewport()->rect().contains(click));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, click);
    QCOMPARE(model.CountSelectedRegions(), 1);
    // Regions are numbered row by row, so column 3, row 2 is region 2 × 8 + 3 = 19.
    QVERIFY(model.GetRegion(row * kColumns + column)->IsSelected());
    // What the window shows there is the selection's red.
    QCoreApplication::processEvents();
    // Pixels are compared only from 1:1 up, where each window pixel shows one model pixel.
    if (view.GetZoomX() >= 1.0f) {
        const QImage shown = view.viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(click), FullRender(model).pixelColor(view.ClientToModel(click).toPoint()));
    }
}

void TestViewNavigation::correctionModeZoomRulesAfterViewZoom()
{
    Fixture fixture(templateView);
    QVERIFY(fixture.bShown);
    auto& view = static_cast<CTintoveraTemplateView&>(fixture.View());
    QVERIFY(view.OnCommand(Cmd::kCorrectionMode));
    // The whole picture below 1:1: the Template menu's zoom out has nothing to undo, its 1:1 has.
    QVERIFY(view.OnCommand(Cmd::kViewZoomFit));
    QVERIFY(view.GetZoomX() < 1.0f);
    QVERIFY(!Enabled(view, Cmd::kZoomOut));
    QVERIFY(Enabled(view, Cmd::kZoomOneToOne));
    QVERIFY(view.OnCommand(Cmd::kZoomOneToOne));
    QCOMPARE(view.GetZoomX(), 1.0f);
    // The View menu's zoom in is undone by the Template menu's zoom out, step by step down to 1.
    QVERIFY(view.OnCommand(Cmd::kViewZoomIn));
    QVERIFY(Enabled(view, Cmd::kZoomOut));
    QVERIFY(view.OnCommand(Cmd::kZoomOut));
    // The Template menu's zoom out multiplies by 0.8333 here: 1.4142 × 0.8333 ≈ 1.179; the next
    // step stops at 1 rather than going below.
    QVERIFY(qFuzzyCompare(view.GetZoomX(), static_cast<float>(1.4142135f * 0.8333333333333334)));
    QVERIFY(view.OnCommand(Cmd::kZoomOut));
    QCOMPARE(view.GetZoomX(), 1.0f);
    // Leaving correction mode still goes back to 1:1.
    QVERIFY(view.OnCommand(Cmd::kViewZoomIn));
    // The toggle that leaves correction mode sets both axes back to 1.
    QVERIFY(view.OnCommand(Cmd::kCorrectionMode));
    QCOMPARE(view.GetZoomX(), 1.0f);
    QCOMPARE(view.GetZoomY(), 1.0f);
    // The zoom tool's rubber band works from a reduced picture too.
    QVERIFY(view.OnCommand(Cmd::kCorrectionMode));
    // Back in correction mode with the zoom tool, then fitted below 1:1.
    QVERIFY(view.OnCommand(Cmd::kZoomIn));
    QVERIFY(view.OnCommand(Cmd::kViewZoomFit));
    const float fFit = view.GetZoomX();
    // A rubber band 75 x 50 window pixels, a quarter of kClient on each side, so the zoom grows
    // fourfold from fit.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(125, 100));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(125, 100));
    QVERIFY(qFuzzyCompare(view.GetZoomX(), 4.0f * fFit));
}

QTEST_MAIN(TestViewNavigation)
#include "tst_viewnavigation.moc"
