/*
 * Checks undo and redo of region selection in a template view, both through keys and through the
 * Edit menu's actions. UndoWindowFixture builds a shown CMainFrame whose CDocManager works over
 * the frame's MDI area with a template document type, and points the templates folder into a
 * temporary folder. OpenCells writes a 3 x 2 cell template to a file and opens it through that
 * manager. Each click on a cell is expected to add one step to the document's history, which the
 * keys and actions then walk back and forth.
 */
#include "app/MainFrame.h"
#include "app/TemplateFrame.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"
#include "settings/FolderSettings.h"
#include "settings/RecentFileList.h"

#include "CellTemplate.h"
#include "FrameTestSupport.h"
#include "ScriptedPrompter.h"
#include "TemplateDocType.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The main window over a template of 3 x 2 cells, opened from its file.
struct UndoWindowFixture {
    // manager is built from frame and recent, which are declared before it and so are already
    // constructed here; reordering the members below would break this.
    UndoWindowFixture()
        : manager(frame.GetMdiArea(), &recent)
    {
        QDir(dir.path()).mkdir(QStringLiteral("templates"));
        // Ends with a slash, in the form the settings keep for folders.
        g_folders.templatesFolder = dir.path() + QStringLiteral("/templates/");
        AddTemplateDocType(manager);
        frame.SetDocManager(&manager);
        frame.resize(1000, 700);
        frame.show();
    }

    // Returns null when the file can't be written, or when the document that opens is not a
    // CTintoveraTemplateDoc.
    CTintoveraTemplateDoc* OpenCells()
    {
        CTemplateModel model;
        // The test expects a click at model point (50, 50) to select region 0 and one at (150, 50)
        // to select region 1.
        BuildCellTemplate(model, QSize(300, 200), 3, 2);
        const QString strPath = dir.path() + QStringLiteral("/templates/Cells.ctp");
        if (!WriteModelFile(model, strPath))
            return nullptr;
        return qobject_cast<CTintoveraTemplateDoc*>(manager.OpenDocumentFile(strPath));
    }

    QTemporaryDir dir;
    CRecentFileList recent { 16 };
    CMainFrame frame { recent };
    CDocManager manager;
};

// Types the key into the widget once the commands' states are up to date,
// as they are when the user gets to type.
void Type(QWidget* pWidget, QKeyCombination key)
{
    // Without this step, an action disabled before the click might still be disabled, and the key
    // would do nothing.
    QCoreApplication::processEvents();
    QTest::keyClick(pWidget, key.key(), key.keyboardModifiers());
}

} // namespace

class TestUndoWindows : public QObject {
    Q_OBJECT

private slots:
    void keysUndoAndRedoClicks_data();
    void keysUndoAndRedoClicks();
    void editMenuFollowsTheHistory();
};

void TestUndoWindows::keysUndoAndRedoClicks_data()
{
    QTest::addColumn<QKeyCombination>("undoKey");
    QTest::addColumn<QKeyCombination>("redoKey");
    // Both pairs of keys must work, so each row runs the whole sequence.
    QTest::newRow("Ctrl+Z, Ctrl+Y") << QKeyCombination(Qt::ControlModifier, Qt::Key_Z)
                                    << QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    QTest::newRow("Alt+Backspace, Ctrl+Shift+Z") << QKeyCombination(Qt::AltModifier, Qt::Key_Backspace)
                                                 << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

void TestUndoWindows::keysUndoAndRedoClicks()
{
    QFETCH(QKeyCombination, undoKey);
    QFETCH(QKeyCombination, redoKey);
    CScriptedPrompter prompter;
    UndoWindowFixture fixture;
    // Key presses reach the shortcuts only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    CTintoveraTemplateDoc* pDocument = fixture.OpenCells();
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    // Gives the view focus, so the typed keys go to its window.
    pView->setFocus();
    const CTemplateModel& model = *pDocument->GetModel();

    // ModelToClient turns model coordinates into viewport pixels, so the click hits the same cell
    // whatever the view's scale or scroll.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, pView->ModelToClient(QPointF(50, 50)).toPoint());
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, pView->ModelToClient(QPointF(150, 50)).toPoint());
    QCOMPARE(model.CountSelectedRegions(), 2);
    QVERIFY(pDocument->IsModified());

    Type(pView->viewport(), undoKey);
    QCOMPARE(model.CountSelectedRegions(), 1);
    QVERIFY(model.GetRegion(0)->IsSelected());
    Type(pView->viewport(), undoKey);
    QCOMPARE(model.CountSelectedRegions(), 0);
    // Undoing every step returns to the saved state, so the modified mark goes away.
    QVERIFY(!pDocument->IsModified());
    // Nothing left to undo: the key does nothing more.
    Type(pView->viewport(), undoKey);
    // A third undo keeps the history at position 0 instead of going below it.
    QCOMPARE(pDocument->GetHistory().GetPosition(), 0);

    Type(pView->viewport(), redoKey);
    QCOMPARE(model.CountSelectedRegions(), 1);
    QVERIFY(pDocument->IsModified());
    Type(pView->viewport(), redoKey);
    QCOMPARE(model.CountSelectedRegions(), 2);
    QVERIFY(model.GetRegion(1)->IsSelected());
}

void TestUndoWindows::editMenuFollowsTheHistory()
{
    CScriptedPrompter prompter;
    UndoWindowFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.frame));
    QAction* pUndo = fixture.frame.GetAction(Cmd::kUndo);
    QAction* pRedo = fixture.frame.GetAction(Cmd::kRedo);
    // The Edit menu exists only while a template document is open.
    QVERIFY(Menu(fixture.frame, QStringLiteral("&Edit")) == nullptr);

    CTintoveraTemplateDoc* pDocument = fixture.OpenCells();
    QVERIFY(pDocument != nullptr);
    QMenu* pEdit = Menu(fixture.frame, QStringLiteral("&Edit"));
    QVERIFY(pEdit != nullptr);
    QCOMPARE(pEdit->actions(), (QList<QAction*> { pUndo, pRedo }));
    // Emitting aboutToShow runs the update of the enabled states without opening the menu.
    emit pEdit->aboutToShow();
    QVERIFY(!pUndo->isEnabled());
    QVERIFY(!pRedo->isEnabled());

    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, pView->ModelToClient(QPointF(50, 50)).toPoint());
    // The states are updated later through the event loop, hence QTRY.
    QTRY_VERIFY(pUndo->isEnabled());
    QVERIFY(!pRedo->isEnabled());

    pUndo->trigger();
    QCOMPARE(pDocument->GetModel()->CountSelectedRegions(), 0);
    QTRY_VERIFY(!pUndo->isEnabled());
    QVERIFY(pRedo->isEnabled());
    pRedo->trigger();
    QCOMPARE(pDocument->GetModel()->CountSelectedRegions(), 1);
    QTRY_VERIFY(pUndo->isEnabled());
    QVERIFY(!pRedo->isEnabled());
}

QTEST_MAIN(TestUndoWindows)
#include "tst_undowindows.moc"
