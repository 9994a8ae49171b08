/*
 * Checks undo and redo of template and mosavelle documents from end to end. UndoFixture writes
 * cell templates into a temporary catalogue and opens them through a CDocManager into a shown MDI
 * area. The tests then drive the program's own views with mouse events and commands. After each
 * action they check the document's CUndoHistory count, the serialized model state from ModelState
 * and a fresh render of the model. CRecordingPanel registers itself as the global Areas panel host
 * while it lives. Each test declares it, and the scripted prompter, before the fixture, so both
 * exist while documents open and outlive them.
 */
#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraDoc.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"
#include "docview/TintoveraView.h"
#include "settings/FolderSettings.h"
#include "settings/GapSetting.h"
#include "settings/RecentFileList.h"

#include "CellTemplate.h"
#include "ModalAnswerer.h"
#include "ModelTestSupport.h"
#include "PickerAnswers.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the documents ask of the Areas panel.
class CRecordingPanel : public IAreasPanelHost {
public:
    // Registering in the constructor and clearing in the destructor means only one recording panel
    // should be alive at a time, and it must outlive any document that may call it.
    CRecordingPanel() { SetAreasPanelHost(this); }
    ~CRecordingPanel() override { SetAreasPanelHost(nullptr); }
    void AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView*, bool) override
    {
        m_pDocument = pDocument;
        // Keeps the area count of the model seen at the last attach, or -1 when attached with no
        // model. The first test reads it to see whether the panel last saw the model before or
        // after the area it created.
        m_nAreas = pModel != nullptr ? pModel->GetAreaCount() : -1;
    }
    // Hands back whatever the test put in m_nSelected, so a test chooses which area the area
    // commands act on.
    int GetSelectedAreaIndex() const override { return m_nSelected; }
    CDocument* GetAreasPanelDocument() const override { return m_pDocument; }

    CDocument* m_pDocument = nullptr;
    int m_nAreas = -1;
    int m_nSelected = -1;
};

// Templates and mosavelles in an MDI area with the program's own views,
// over catalogue folders of their own.
struct UndoFixture {
    // Members are built in declaration order, so the temporary directory, the MDI area and the
    // recent list all exist before the manager that is given pointers to the last two.
    UndoFixture()
        : manager(&area, &recent)
    {
        // Makes the two catalogue subfolders inside the temporary directory and points the global
        // folder settings at them, so each fixture works over an empty catalogue of its own.
        for (const char* pszName : { "templates", "mosavelles" })
            QDir(dir.path()).mkdir(QString::fromLatin1(pszName));
        g_folders.templatesFolder = Path(QStringLiteral("templates/"));
        g_folders.mosavellesFolder = Path(QStringLiteral("mosavelles/"));
        // One template per extension, each with its own document, sub-window and view factory; the
        // tests open ".ctp" files as CTintoveraTemplateDoc and ".clr" files as CTintoveraDoc.
        manager.AddDocTemplate(std::make_unique<CDocTemplate>(
            QStringLiteral(".ctp"), 131, [] { return new CTintoveraTemplateDoc; }, [] { return new QMdiSubWindow; },
            [](CDocument* pDocument) { return new CTintoveraTemplateView(pDocument); }));
        manager.AddDocTemplate(std::make_unique<CDocTemplate>(
            QStringLiteral(".clr"), 129, [] { return new CTintoveraDoc; }, [] { return new QMdiSubWindow; },
            [](CDocument* pDocument) { return new CTintoveraView(pDocument); }));
        // The area is shown at a fixed size so that opened views have a visible viewport for the
        // mouse events and client-coordinate mapping the tests use.
        area.resize(900, 700);
        area.show();
    }

    // Relative names such as "templates/Cells.ctp" are joined under the temporary directory,
    // inside the folders made in the constructor.
    QString Path(const QString& strRelative) const { return dir.path() + QLatin1Char('/') + strRelative; }
    // A file of a cell template of 3 x 2 cells, coloured when given colours.
    QString WriteCells(const QString& strRelative, const QSize& size, const QList<QRgb>& colours = {}) const
    {
        CScriptedPrompter prompter;
        CTemplateModel model;
        BuildCellTemplate(model, size, 3, 2);
        // Colour i goes to area i, so the two colours given in the last test fill areas 0 and 1;
        // an empty list sets no area image at all.
        for (int i = 0; i < colours.size(); ++i)
            model.SetAreaImage(i, SolidTexture(colours.at(i)));
        // Gives the full path on success and an empty string when writing fails, which callers
        // test with isEmpty or by checking the opened document for null.
        return WriteModelFile(model, Path(strRelative)) ? Path(strRelative) : QString();
    }
    // A cells template of 300 x 200, open in a window.
    CModelDocument* OpenCells() { return Open(WriteCells(QStringLiteral("templates/Cells.ctp"), QSize(300, 200))); }
    // The cells template open in correction mode, the pen in hand.
    CTintoveraTemplateView* OpenCellsWithPen()
    {
        // Null when the file could not be written or opened; callers check for that before using
        // the view.
        CModelDocument* pDocument = OpenCells();
        if (pDocument == nullptr)
            return nullptr;
        auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
        // Switching to correction mode is one history step and picking the pen is not: the stroke
        // test's second undo leaves correction mode with the pen still the current tool.
        pView->OnCommand(Cmd::kCorrectionMode);
        pView->OnCommand(Cmd::kPen);
        return pView;
    }
    CModelDocument* Open(const QString& strPath)
    {
        // qobject_cast yields null both when nothing opens and when what opens is not a
        // CModelDocument.
        return qobject_cast<CModelDocument*>(manager.OpenDocumentFile(strPath));
    }

    QTemporaryDir dir;
    QMdiArea area;
    CRecentFileList recent { 16 };
    CDocManager manager;
};

// Renders the whole model at 1:1 into a 16-bit image, the reference the view's back buffer must
// equal after each undo or redo.
QImage FullRender(CTemplateModel& model)
{
    QImage image(model.GetWidth(), model.GetHeight(), QImage::Format_RGB16);
    QPainter painter(&image);
    model.Render(painter, false);
    return image;
}

// The client point the view maps back to the model pixel.
QPoint ToClient(const CTintoveraViewBase& view, const QPoint& modelPixel)
{
    // Truncation rather than rounding keeps a mapped point such as 49.9 on client pixel 49, inside
    // the pixel that maps back to the model pixel.
    const QPointF client = view.ModelToClient(modelPixel);
    return QPoint(static_cast<int>(client.x()), static_cast<int>(client.y()));
}

// A move with the buttons held, as the window system reports a drag.
void Drag(CTintoveraViewBase& view, const QPoint& client, Qt::MouseButtons buttons)
{
    // Qt::NoButton as the changed button and the held buttons in the mask make this a drag;
    // sendEvent delivers it before the next line runs.
    QMouseEvent event(QEvent::MouseMove, client, view.viewport()->mapToGlobal(client), Qt::NoButton, buttons, {});
    QApplication::sendEvent(view.viewport(), &event);
}

void Release(CTintoveraViewBase& view, const QPoint& client, Qt::MouseButton button, Qt::MouseButtons stillDown)
{
    // button is the one going up and stillDown the buttons held after it, so a test can release
    // the left button while the right stays down.
    QMouseEvent event(QEvent::MouseButtonRelease, client, view.viewport()->mapToGlobal(client), button, stillDown, {});
    QApplication::sendEvent(view.viewport(), &event);
}

bool Enabled(CCmdTarget& target, int nId)
{
    // A command the target does not handle counts as disabled here, as does one that is handled
    // but left off.
    CCmdUI ui(nId);
    return target.OnUpdateCommand(ui) && ui.IsEnabled();
}

} // namespace

class TestUndoDoc : public QObject {
    Q_OBJECT

private slots:
    void templateActionsAreStepsUndoneToTheStart();
    void modifiedFlagReturnsWithTheSavedState();
    void strokeIsOneStepFromPressToLastRelease();
    void strokeAfterADoubleClickIsOneStep();
    void clickReleasedDuringItsFillIsOneStep();
    void closingALeakedRegionIsOneStep();
    void selectTemplateIsUndone();
};

// Thirteen user actions, each expected to add exactly one history step and change the model, are
// then all undone back to the opening state and all redone, with the model state and the view's
// picture checked at every step.
void TestUndoDoc::templateActionsAreStepsUndoneToTheStart()
{
    CScriptedPrompter prompter;
    CRecordingPanel panel;
    UndoFixture fixture;
    auto* pDocument = qobject_cast<CTintoveraTemplateDoc*>(fixture.OpenCells());
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    CTemplateModel& model = *pDocument->GetModel();
    const CUndoHistory& history = pDocument->GetHistory();
    // A freshly opened document has nothing to undo or redo.
    QVERIFY(!Enabled(*pDocument, Cmd::kUndo));
    QVERIFY(!Enabled(*pDocument, Cmd::kRedo));

    // Clicks take model pixel coordinates and map them through the view, so they land on the
    // intended cells whatever the view's zoom and scroll.
    const auto click = [pView](int x, int y) {
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, { x, y }));
    };
    // Each user action, through the view and the commands as the user gives them.
    const QList<std::pair<QString, std::function<void()>>> actions {
        { "click a cell", [&] { click(50, 50); } },
        { "click beside its region", [&] { click(12, 30); } },
        { "create an area",
          [&] {
              // The prompter answers the name question that area creation asks.
              prompter.m_areaNames = { QStringLiteral("Left") };
              pDocument->OnCommand(Cmd::kCreateAreaFromSelection);
          } },
        { "click another cell", [&] { click(150, 140); } },
        { "add to the area",
          [&] {
              // Index 6 is the area just created, since the cells template starts with six: the
              // panel counts 6 areas after everything is undone and 7 after it is redone.
              panel.m_nSelected = 6;
              pDocument->OnCommand(Cmd::kAddSelectionToArea);
          } },
        { "remove from areas", [&] { pDocument->OnCommand(Cmd::kRemoveSelectionFromAreas); } },
        { "delete from cache", [&] { pView->OnCommand(Cmd::kDeleteSelectedFromCache); } },
        { "click a third cell", [&] { click(250, 50); } },
        { "deselect all", [&] { pView->OnCommand(Cmd::kDeselectAllRegions); } },
        { "correction mode",
          [&] {
              pView->OnCommand(Cmd::kCorrectionMode);
              pView->OnCommand(Cmd::kPen);
          } },
        { "pen stroke",
          [&] {
              QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, { 20, 55 }));
              // One drag move per pixel from x 21 to 89 along row 55, then the release at 90, all
              // of which must still be a single step.
              for (int x = 21; x < 90; ++x)
                  Drag(*pView, ToClient(*pView, QPoint(x, 55)), Qt::LeftButton);
              QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, { 90, 55 }));
          } },
        { "smooth lines", [&] { pView->OnCommand(Cmd::kSmoothLines); } },
        { "smooth lines off", [&] { pView->OnCommand(Cmd::kSmoothLines); } },
    };
    // states[0] is the opening state and states[i + 1] the state after action i, so undoing action
    // i must bring back states[i] and redoing it states[i + 1].
    QList<QByteArray> states { ModelState(model) };
    for (const auto& [strName, action] : actions) {
        const int nBefore = history.GetCount();
        action();
        QVERIFY2(history.GetCount() == nBefore + 1, qPrintable(strName));
        const QByteArray state = ModelState(model);
        // Each state is compared only with the one before it, so "smooth lines off" may equal the
        // state before "smooth lines".
        QVERIFY2(state != states.last(), qPrintable(strName));
        states.append(state);
    }
    QVERIFY(Enabled(*pDocument, Cmd::kUndo));
    QVERIFY(!Enabled(*pDocument, Cmd::kRedo));

    // Undoes from the last action back to the first, one command per action.
    for (int i = int(actions.size()) - 1; i >= 0; --i) {
        pDocument->OnCommand(Cmd::kUndo);
        QVERIFY2(ModelState(model) == states.at(i), qPrintable(QStringLiteral("undo of ") + actions.at(i).first));
        // The view shows the model as it now is.
        pView->UpdateBackBuffer();
        // The back buffer must equal a fresh render, so undo has to refresh what the view draws,
        // not just the model.
        QVERIFY2(pView->GetBackBuffer() == FullRender(model), qPrintable(actions.at(i).first));
    }
    QVERIFY(!Enabled(*pDocument, Cmd::kUndo));
    // The opening state is the saved one, so undoing everything clears the modified flag.
    QVERIFY(!pDocument->IsModified());
    // With the area's creation undone, the panel was last attached with six areas in the model.
    QCOMPARE(panel.m_nAreas, 6);
    for (int i = 0; i < int(actions.size()); ++i) {
        pDocument->OnCommand(Cmd::kRedo);
        QVERIFY2(ModelState(model) == states.at(i + 1), qPrintable(QStringLiteral("redo of ") + actions.at(i).first));
        pView->UpdateBackBuffer();
        QVERIFY2(pView->GetBackBuffer() == FullRender(model), qPrintable(actions.at(i).first));
    }
    // Every step has been redone, so nothing is left to redo and the document is modified again
    // with its seven areas.
    QVERIFY(!Enabled(*pDocument, Cmd::kRedo));
    QCOMPARE(panel.m_nAreas, 7);
    QVERIFY(pDocument->IsModified());
}

// Steps through save, undo, redo, an unmarked deselect and a branch, checking after each that the
// modified flag follows the saved position.
void TestUndoDoc::modifiedFlagReturnsWithTheSavedState()
{
    CScriptedPrompter prompter;
    UndoFixture fixture;
    CModelDocument* pDocument = fixture.OpenCells();
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    const auto click = [pView](int x, int y) {
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, { x, y }));
    };
    QVERIFY(!pDocument->IsModified());
    click(50, 50);
    QVERIFY(pDocument->IsModified());
    // Saving makes the state after the first click the saved one.
    pDocument->OnCommand(Cmd::kSave);
    QVERIFY(!pDocument->IsModified());
    click(150, 50);
    QVERIFY(pDocument->IsModified());
    // Undoing the second click returns to the saved state; undoing the first goes past it, and
    // redo brings it back.
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(!pDocument->IsModified());
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(pDocument->IsModified());
    pDocument->OnCommand(Cmd::kRedo);
    QVERIFY(!pDocument->IsModified());
    // Deselecting marks nothing, and neither does its undo.
    pView->OnCommand(Cmd::kDeselectAllRegions);
    QVERIFY(!pDocument->IsModified());
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(!pDocument->IsModified());
    // The undone deselect brings back the selection made by the first click.
    QCOMPARE(pDocument->GetModel()->CountSelectedRegions(), 1);
    // A new action after an undo past the saved state leaves it out of reach.
    pDocument->OnCommand(Cmd::kUndo);
    click(250, 150);
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(pDocument->IsModified());
    QVERIFY(Enabled(*pDocument, Cmd::kRedo));
}

// A stroke stays open while any button is down, and the pen and the right button share one step
// from the first press to the last release.
void TestUndoDoc::strokeIsOneStepFromPressToLastRelease()
{
    CScriptedPrompter prompter;
    UndoFixture fixture;
    CTintoveraTemplateView* pView = fixture.OpenCellsWithPen();
    QVERIFY(pView != nullptr);
    auto* pDocument = dynamic_cast<CModelDocument*>(pView->GetDocument());
    CTemplateModel& model = *pDocument->GetModel();
    // A detached copy, so later edits to the mask cannot change the snapshot.
    const QImage maskBefore = model.GetMask().GetImage().copy();
    const int nSteps = pDocument->GetHistory().GetCount();

    // Left draws, the right button joins and erases, and the step ends when both are up.
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, ToClient(*pView, { 30, 40 }));
    for (int x = 31; x < 60; ++x)
        Drag(*pView, ToClient(*pView, QPoint(x, 40)), Qt::LeftButton);
    // The right button goes down while the left is still held, joining the same stroke.
    QTest::mousePress(pView->viewport(), Qt::RightButton, Qt::NoModifier, ToClient(*pView, { 10, 50 }));
    // Mid-stroke, Undo is off even though the correction-mode step is already in the history.
    QVERIFY(!Enabled(*pDocument, Cmd::kUndo));
    // Releasing the left with the right still down pushes no step.
    Release(*pView, ToClient(*pView, { 10, 50 }), Qt::LeftButton, Qt::RightButton);
    QCOMPARE(pDocument->GetHistory().GetCount(), nSteps);
    Drag(*pView, ToClient(*pView, { 10, 51 }), Qt::RightButton);
    // The last button up ends the stroke and pushes exactly one step.
    Release(*pView, ToClient(*pView, { 10, 51 }), Qt::RightButton, Qt::NoButton);
    QCOMPARE(pDocument->GetHistory().GetCount(), nSteps + 1);
    // The left drag drew the line through (45, 40) and the right press made (10, 50) white.
    QVERIFY(!model.GetMask().IsWhite(45, 40));
    QVERIFY(model.GetMask().IsWhite(10, 50));
    QVERIFY(model.GetMask().GetImage() != maskBefore);
    QVERIFY(Enabled(*pDocument, Cmd::kUndo));

    // One undo restores the whole mask, the drawn and the erased pixels alike.
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(model.GetMask().GetImage() == maskBefore);
    // The correction switch is still there to undo: only the stroke went.
    QVERIFY(model.IsCorrectionMode());
    pView->UpdateBackBuffer();
    QVERIFY(pView->GetBackBuffer() == FullRender(model));
    // The second undo takes back the correction-mode switch, while the pen stays the current tool
    // because choosing it was never a step.
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(!model.IsCorrectionMode());
    QVERIFY(pView->GetCurrentTool() == &pView->GetPenTool());
}

// The first press and release make one stroke, a dot at (30, 40), and the double click's press
// carried on as a drag makes a second.
void TestUndoDoc::strokeAfterADoubleClickIsOneStep()
{
    CScriptedPrompter prompter;
    UndoFixture fixture;
    CTintoveraTemplateView* pView = fixture.OpenCellsWithPen();
    QVERIFY(pView != nullptr);
    auto* pDocument = dynamic_cast<CModelDocument*>(pView->GetDocument());
    const int nSteps = pDocument->GetHistory().GetCount();
    // What the window system reports: press, release, double click, release;
    // here the double click's press goes on as a drag.
    const QPoint start = ToClient(*pView, { 30, 40 });
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseRelease(pView->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, start);
    for (int x = 31; x < 50; ++x)
        Drag(*pView, ToClient(*pView, { x, 40 }), Qt::LeftButton);
    Release(*pView, ToClient(*pView, { 50, 40 }), Qt::LeftButton, Qt::NoButton);
    // Two steps: the dot and the drag.
    QCOMPARE(pDocument->GetHistory().GetCount(), nSteps + 2);
    QVERIFY(!pDocument->GetModel()->GetMask().IsWhite(49, 40));
    // Undo removes only the dragged line, leaving the dot from the first press.
    pDocument->OnCommand(Cmd::kUndo);
    QVERIFY(pDocument->GetModel()->GetMask().IsWhite(49, 40));
    QVERIFY(!pDocument->GetModel()->GetMask().IsWhite(30, 40));
}

// A quick click's release waits behind its press: the fill delivers no
// events, so the release comes once the press has made the region and ends
// nothing of it.
void TestUndoDoc::clickReleasedDuringItsFillIsOneStep()
{
    CScriptedPrompter prompter;
    UndoFixture fixture;
    CModelDocument* pDocument = fixture.OpenCells();
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    CTemplateModel& model = *pDocument->GetModel();
    // The cell under the click is taken out of the cache, so the click makes it again.
    const QPoint point = ToClient(*pView, { 30, 40 });
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, point);
    pView->OnCommand(Cmd::kDeleteSelectedFromCache);
    const QByteArray before = ModelState(model);
    const int nRegions = model.GetRegionCount();
    // The release is posted and waits in the queue, while the press is sent at once and makes the
    // region before the release is handled.
    QCoreApplication::postEvent(pView->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, point,
                                                                   pView->viewport()->mapToGlobal(point),
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(model.GetRegionCount(), nRegions + 1);
    // Delivering the release after the region exists must not open or split a step: one undo
    // returns to the state before the press.
    QCoreApplication::sendPostedEvents(pView->viewport());
    pDocument->OnCommand(Cmd::kUndo);
    QCOMPARE(model.GetRegionCount(), nRegions);
    QCOMPARE(ModelState(model), before);
    pView->UpdateBackBuffer();
    QVERIFY(pView->GetBackBuffer() == FullRender(model));
}

// A region that leaked through a gap, replaced by its closed cell on a click
// with a gap size set: one step, undone to the leaked region and redone.
void TestUndoDoc::closingALeakedRegionIsOneStep()
{
    CScriptedPrompter prompter;
    UndoFixture fixture;
    // The cells template with a doorway of three pixels between the first two cells.
    CTemplateModel source;
    BuildCellTemplate(source, QSize(300, 200), 3, 2);
    // Rows 20 to 22 are made white from x 99 to 107, cutting a doorway three pixels high through
    // the wall between the first two cells.
    for (int y = 20; y < 23; ++y)
        for (int x = 99; x <= 107; ++x)
            source.GetMask().SetWhite(x, y, true);
    const QString strPath = fixture.Path(QStringLiteral("templates/Doorway.ctp"));
    QVERIFY(WriteModelFile(source, strPath));
    CModelDocument* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    CTemplateModel& model = *pDocument->GetModel();
    const CUndoHistory& history = pDocument->GetHistory();
    const QPoint point = ToClient(*pView, { 12, 30 });
    // Without a gap size the fill runs through the doorway, so the newest region also covers (150,
    // 30) in the second cell.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, point);
    const int nLeaked = model.GetRegionCount() - 1;
    QVERIFY(model.GetRegion(nLeaked)->GetRegion().PtInRegion(150, 30));
    const QByteArray leaked = ModelState(model);
    const int nSteps = history.GetCount();

    // A gap size of 4, larger than the three-pixel doorway, with the prompter answering Yes to the
    // one question the click asks.
    g_nGapSize = 4;
    prompter.m_answers = { MessageAnswer::Yes };
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, point);
    // The gap size is a global, so it is put back to 0 right after the click.
    g_nGapSize = 0;
    QCOMPARE(prompter.m_messages.size(), 1);
    // The closing is one step, and the region count is unchanged: the leaked region is replaced at
    // the same index by one that covers (12, 30) and not (150, 30).
    QCOMPARE(history.GetCount(), nSteps + 1);
    QCOMPARE(model.GetRegionCount(), nLeaked + 1);
    QVERIFY(!model.GetRegion(nLeaked)->GetRegion().PtInRegion(150, 30));
    QVERIFY(model.GetRegion(nLeaked)->GetRegion().PtInRegion(12, 30));
    const QByteArray closed = ModelState(model);
    pView->UpdateBackBuffer();
    QVERIFY(pView->GetBackBuffer() == FullRender(model));

    // Undo restores the leaked region exactly and redo the closed one, each with a matching
    // picture in the view.
    pDocument->OnCommand(Cmd::kUndo);
    QCOMPARE(ModelState(model), leaked);
    pView->UpdateBackBuffer();
    QVERIFY(pView->GetBackBuffer() == FullRender(model));
    pDocument->OnCommand(Cmd::kRedo);
    QCOMPARE(ModelState(model), closed);
    pView->UpdateBackBuffer();
    QVERIFY(pView->GetBackBuffer() == FullRender(model));
}

void TestUndoDoc::selectTemplateIsUndone()
{
    CScriptedPrompter prompter;
    CRecordingPanel panel;
    UndoFixture fixture;
    // Grid.ctp, 320 x 240, is the only file in the templates folder for the picker to offer.
    QVERIFY(!fixture.WriteCells(QStringLiteral("templates/Grid.ctp"), QSize(320, 240)).isEmpty());
    // A 500 x 400 mosavelle whose area 0 is red and area 1 blue.
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.Open(fixture.WriteCells(
        QStringLiteral("mosavelles/Old.clr"), QSize(500, 400), { qRgb(255, 0, 0), qRgb(0, 0, 255) })));
    QVERIFY(pDocument != nullptr);
    CTemplateModel& model = *pDocument->GetModel();
    auto* pView = dynamic_cast<CTintoveraView*>(pDocument->GetFirstView());
    const QByteArray before = ModelState(model);
    // Keeps area 1's fill colour, to check that undo brings back the fill as well as the state.
    const QRgb blue = model.GetArea(1)->GetFillImage()->pixel(0, 0);

    // Queues the answer for the file dialog the command opens; no pending answers left afterwards
    // shows that the dialog came up and took it.
    CModalAnswerer answers;
    answers.Add(PickFirstFile(true));
    pDocument->OnCommand(Cmd::kSelectTemplate);
    QCOMPARE(answers.Pending(), 0);
    // The model now has the grid's width.
    QCOMPARE(model.GetWidth(), 320);
    const QByteArray after = ModelState(model);
    QVERIFY(after != before);

    // Undo brings back the 500 x 400 model with its fills, unmodified, and attaches the panel to
    // this document again.
    pDocument->OnCommand(Cmd::kUndo);
    QCOMPARE(ModelState(model), before);
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(model.GetArea(1)->GetFillImage()->pixel(0, 0), blue);
    pView->UpdateBackBuffer();
    QCOMPARE(pView->GetBackBuffer().size(), QSize(500, 400));
    QVERIFY(pView->GetBackBuffer() == FullRender(model));
    QCOMPARE(panel.m_pDocument, pDocument);

    // Redo reapplies the grid template and marks the document modified, all without any message to
    // the user.
    pDocument->OnCommand(Cmd::kRedo);
    QCOMPARE(ModelState(model), after);
    QVERIFY(pDocument->IsModified());
    pView->UpdateBackBuffer();
    QCOMPARE(pView->GetBackBuffer().size(), QSize(320, 240));
    QVERIFY(prompter.m_messages.isEmpty());
}

QTEST_MAIN(TestUndoDoc)
#include "tst_undodoc.moc"
