/*
 * Tests the areas panel as the main window hosts it: where its dock sits, how it floats, hides and
 * comes back, how it follows the focused template document, and how each template's texture groups
 * are chosen through the menu and undone. HostFixture builds a shown main window with a document
 * manager for ".ctp" files. It also points the global g_folders at template and texture folders
 * inside a temporary folder. Open writes a packed body to a file there and opens it through the
 * manager. Focus activates a document's view the way a click would.
 */
#include "app/MainFrame.h"
#include "app/TemplateFrame.h"
#include "catalog/TextureBrowser.h"
#include "docview/AreaListBox.h"
#include "docview/AreasPanel.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TemplateGroupsDlg.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"
#include "settings/FolderSettings.h"
#include "settings/RecentFileList.h"

#include "CellTemplate.h"
#include "FrameTestSupport.h"
#include "ModalAnswerer.h"
#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"
#include "TemplateDocType.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// Gives the items in order, so a whole combo box can be compared with one list.
QStringList ComboTexts(const QComboBox* pCombo)
{
    QStringList texts;
    for (int i = 0; i < pCombo->count(); ++i)
        texts.append(pCombo->itemText(i));
    return texts;
}

// Answers the texture groups dialog: checks or unchecks the rows as the
// keyboard does (the row made current, then Space) and clicks the button.
CModalAnswerer::Answer AnswerGroups(const QList<int>& rows, const QString& strButton)
{
    // Any other modal window is closed instead of answered, so an unexpected dialog ends the wait
    // and the caller's modal counts show it.
    return [rows, strButton](QWidget* pModal) {
        auto* pDialog = qobject_cast<CTemplateGroupsDlg*>(pModal);
        if (pDialog == nullptr) {
            pModal->close();
            return;
        }
        QListWidget* pList = pDialog->GroupList();
        // The list needs the focus for the Space key to reach the current row.
        pList->setFocus();
        for (const int nRow : rows) {
            pList->setCurrentRow(nRow);
            QTest::keyClick(pList, Qt::Key_Space);
        }
        CModalAnswerer::ClickButton(pDialog, strButton);
    };
}

QStringList ListTexts(const QListWidget* pList)
{
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts.append(pList->item(i)->text());
    return texts;
}

// The main window with a document manager for template files and working
// folders of its own, shown.
struct HostFixture {
    // The members are built in their declared order (dir, recent, frame, manager), so the frame
    // exists before its workspace is handed to the manager.
    HostFixture()
        : manager(frame.GetMdiArea(), &recent)
    {
        for (const char* pszName : { "templates", "textures" })
            QDir(dir.path()).mkdir(QString::fromLatin1(pszName));
        // g_folders is shared by the whole program, so each fixture points it at its own folders.
        // The trailing slash lets tests append names directly.
        g_folders.templatesFolder = dir.path() + QStringLiteral("/templates/");
        g_folders.texturesFolder = dir.path() + QStringLiteral("/textures/");
        AddTemplateDocType(manager);
        frame.SetDocManager(&manager);
        frame.resize(1000, 700);
        frame.show();
    }

    CTintoveraTemplateDoc* Open(const QString& strName, const QByteArray& body)
    {
        const QString strPath = dir.path() + QLatin1Char('/') + strName;
        QFile file(strPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(Packed(body));
        file.close();
        // Returns null when the manager opens nothing or opens something other than a template
        // document.
        return qobject_cast<CTintoveraTemplateDoc*>(manager.OpenDocumentFile(strPath));
    }
    // Gives the keyboard focus to the document's first view, as a click on it would.
    static void Focus(CDocument* pDocument)
    {
        QWidget* pView = pDocument->GetFirstView();
        auto* pFrame = qobject_cast<QMdiSubWindow*>(pView->parentWidget());
        // The subwindow is activated first, so the main window treats this document as the active
        // one before the view takes the focus.
        pFrame->mdiArea()->setActiveSubWindow(pFrame);
        pView->setFocus(Qt::MouseFocusReason);
    }
    CAreasPanel* Panel() const { return frame.GetAreasPanel(); }
    QAction* Action(int nId) const { return frame.GetAction(nId); }

    // The members are destroyed in reverse order, so the temporary folder goes only after the
    // manager and the frame are gone.
    QTemporaryDir dir;
    CRecentFileList recent { 16 };
    CMainFrame frame { recent };
    CDocManager manager;
};

} // namespace

class TestAreasPanelHost : public QObject {
    Q_OBJECT

private slots:
    void dockedOnTheRightOfTheMainWindow();
    void floatingDockStaysAboveTheMainWindow();
    void hiddenAndShownAgain_data();
    void hiddenAndShownAgain();
    void focusedViewShowsItsDocument();
    void closingTheLastViewEmptiesThePanel();
    void newAreaIsListedAtOnce();
    void texturesGroupsRefreshesThePanel();
    void templateChoosesItsGroupsThroughTheMenu();
    void twoTemplatesKeepTheirOwnGroups();
};

void TestAreasPanelHost::dockedOnTheRightOfTheMainWindow()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    CAreasPanel* pPanel = frame.GetAreasPanel();
    QDockWidget* pDock = frame.GetAreasDock();
    QVERIFY(pPanel != nullptr && pDock != nullptr);
    QVERIFY(pDock->isAncestorOf(pPanel));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Areas"));
    QCOMPARE(frame.dockWidgetArea(pDock), Qt::RightDockWidgetArea);
    // The dock must offer all three features: closing, moving and floating.
    QVERIFY(pDock->features().testFlags(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                        | QDockWidget::DockWidgetFloatable));
    QVERIFY(frame.GetAction(Cmd::kAreas)->isChecked());
    frame.resize(900, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(pPanel->isVisible());
    // Inside the main window, right of the workspace.
    QCOMPARE(pPanel->window(), &frame);
    // The dock lies right of the workspace, and its right edge is within 10 pixels of the window's
    // edge.
    QVERIFY(pDock->geometry().left() > frame.GetMdiArea()->geometry().right());
    QVERIFY(pDock->geometry().right() >= frame.width() - 10);

    // The user widens it by its edge; the workspace gives the room.
    const int nWidth = pDock->width();
    const int nWorkspace = frame.GetMdiArea()->width();
    // The layout applies the new width later, hence the waiting compare that follows.
    frame.resizeDocks({ pDock }, { nWidth + 80 }, Qt::Horizontal);
    QTRY_COMPARE(pDock->width(), nWidth + 80);
    QCOMPARE(frame.GetMdiArea()->width(), nWorkspace - 80);
}

void TestAreasPanelHost::floatingDockStaysAboveTheMainWindow()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.resize(900, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QDockWidget* pDock = frame.GetAreasDock();
    pDock->setFloating(true);
    QVERIFY(QTest::qWaitForWindowExposed(pDock));
    // A tool window of the main window: the desktop keeps it above its owner.
    QVERIFY(pDock->isWindow());
    QCOMPARE(pDock->windowType(), Qt::Tool);
    QCOMPARE(pDock->parentWidget(), &frame);
    // A transient parent set to the main window's handle is what keeps the floating dock above it.
    QCOMPARE(pDock->windowHandle()->transientParent(), frame.windowHandle());
    QVERIFY(frame.GetAreasPanel()->isVisible());

    QAction* pAreas = frame.GetAction(Cmd::kAreas);
    pAreas->trigger();
    QVERIFY(!pDock->isVisible());
    QVERIFY(!pAreas->isChecked());
    // A second trigger brings the dock back still floating, so hiding does not dock it again.
    pAreas->trigger();
    QVERIFY(pDock->isVisible());
    QVERIFY(pDock->isFloating());
    QVERIFY(pAreas->isChecked());
}

void TestAreasPanelHost::hiddenAndShownAgain_data()
{
    // Each row names how the panel is dismissed and whether that hides the dock. Esc is expected
    // to leave the dock shown.
    QTest::addColumn<QString>("strHow");
    QTest::addColumn<bool>("bHides");
    QTest::newRow("Areas command") << "command" << true;
    QTest::newRow("close button of the dock") << "close button" << true;
    QTest::newRow("Esc in the areas") << "escape areas" << false;
    QTest::newRow("Esc in the textures") << "escape textures" << false;
}

void TestAreasPanelHost::hiddenAndShownAgain()
{
    QFETCH(QString, strHow);
    QFETCH(bool, bHides);
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QPointer<CAreasPanel> pPanel = frame.GetAreasPanel();
    QDockWidget* pDock = frame.GetAreasDock();
    QVERIFY(pPanel->isVisible());
    QAction* pAreas = frame.GetAction(Cmd::kAreas);
    QVERIFY(pAreas->isEnabled());
    QVERIFY(pAreas->isChecked());

    if (strHow == "command") {
        pAreas->trigger();
    } else if (strHow == "close button") {
        // "qt_dockwidget_closebutton" is the object name Qt gives the dock's close button.
        auto* pClose = pDock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
        QVERIFY(pClose != nullptr);
        QTest::mouseClick(pClose, Qt::LeftButton);
    } else if (strHow == "escape areas") {
        QTest::keyClick(pPanel->GetAreaList(), Qt::Key_Escape);
    } else {
        QTest::keyClick(pPanel->GetTextureBrowser(), Qt::Key_Escape);
    }
    QVERIFY(!pPanel.isNull());
    QCOMPARE(pDock->isVisible(), !bHides);
    // Esc leaves no empty dock behind.
    QVERIFY(pPanel->isVisible() || bHides);
    QCOMPARE(pAreas->isChecked(), !bHides);
    if (!bHides)
        return;

    pAreas->trigger();
    QCOMPARE(frame.GetAreasPanel(), pPanel.data());
    QVERIFY(pDock->isVisible());
    QVERIFY(pPanel->isVisible());
    QVERIFY(pAreas->isChecked());
}

void TestAreasPanelHost::focusedViewShowsItsDocument()
{
    CScriptedPrompter prompter;
    HostFixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    CTintoveraTemplateDoc* pRose = fixture.Open(QStringLiteral("Rose.ctp"), RichBody());
    CTintoveraTemplateDoc* pCells = fixture.Open(QStringLiteral("Cells.ctp"), TwoCellBody());
    QVERIFY(pRose != nullptr && pCells != nullptr);

    const struct {
        CTintoveraTemplateDoc* pDocument;
        QStringList areas;
    } steps[] = { { pRose, { "Sky", "Sea" } }, { pCells, {} }, { pRose, { "Sky", "Sea" } } };
    for (const auto& step : steps) {
        HostFixture::Focus(step.pDocument);
        QCOMPARE(fixture.frame.GetAreasPanelDocument(), step.pDocument);
        QCOMPARE(fixture.Panel()->GetModel(), step.pDocument->GetModel());
        QCOMPARE(ListTexts(fixture.Panel()->GetAreaList()), step.areas);
    }
}

void TestAreasPanelHost::closingTheLastViewEmptiesThePanel()
{
    CScriptedPrompter prompter;
    HostFixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    // Rose names stone and wood, but only stone exists here, so one group is listed before the
    // close.
    QDir(fixture.dir.path()).mkdir(QStringLiteral("textures/stone"));
    CTintoveraTemplateDoc* pRose = fixture.Open(QStringLiteral("Rose.ctp"), RichBody());
    QVERIFY(pRose != nullptr);
    HostFixture::Focus(pRose);
    QCOMPARE(fixture.Panel()->GetAreaList()->count(), 2);
    QCOMPARE(fixture.Panel()->GetGroupList()->count(), 1);

    fixture.Action(Cmd::kClose)->trigger();
    FlushDeletes();
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    QCOMPARE(fixture.frame.GetAreasPanelDocument(), nullptr);
    QCOMPARE(fixture.Panel()->GetAreaList()->count(), 0);
    QCOMPARE(fixture.Panel()->GetGroupList()->count(), 0);
    // With no document, no area is selected, and the index reads -1.
    QCOMPARE(fixture.frame.GetSelectedAreaIndex(), -1);
}

void TestAreasPanelHost::newAreaIsListedAtOnce()
{
    CScriptedPrompter prompter;
    // The prompter's name list supplies the name the new area receives, as the area list later
    // shows.
    prompter.m_areaNames = { QStringLiteral("Left wing") };
    HostFixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    CTintoveraTemplateDoc* pCells = fixture.Open(QStringLiteral("Cells.ctp"), TwoCellBody());
    QVERIFY(pCells != nullptr);
    HostFixture::Focus(pCells);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pCells->GetFirstView());
    // The model point (5.5, 5.5) is converted to view coordinates, so the click lands inside one
    // region and selects it.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pView->ModelToClient(QPointF(5.5, 5.5)).toPoint());
    QCOMPARE(pCells->GetModel()->CountSelectedRegions(), 1);
    // Commands are enabled from the current state only when UpdateCommands runs, so it is called
    // before each command is triggered or checked.
    fixture.frame.UpdateCommands();
    fixture.Action(Cmd::kCreateAreaFromSelection)->trigger();
    QCOMPARE(pCells->GetModel()->GetAreaCount(), 1);
    CAreaListBox* pList = fixture.Panel()->GetAreaList();
    QCOMPARE(ListTexts(pList), QStringList { "Left wing" });

    // The document's area commands take the area picked in the panel.
    QAction* pAddToArea = fixture.Action(Cmd::kAddSelectionToArea);
    fixture.frame.UpdateCommands();
    QVERIFY(!pAddToArea->isEnabled());
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pList->visualItemRect(pList->item(0)).center());
    QCOMPARE(fixture.frame.GetSelectedAreaIndex(), 0);
    // Picking the area enables the command only after events are processed, hence the waiting
    // check.
    QTRY_VERIFY(pAddToArea->isEnabled());
}

void TestAreasPanelHost::texturesGroupsRefreshesThePanel()
{
    CScriptedPrompter prompter;
    HostFixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    CTintoveraTemplateDoc* pRose = fixture.Open(QStringLiteral("Rose.ctp"), RichBody());
    QVERIFY(pRose != nullptr);
    HostFixture::Focus(pRose);
    // Neither of Rose's groups exists in the textures folder yet, so the group list starts empty.
    QCOMPARE(fixture.Panel()->GetGroupList()->count(), 0);

    // A group the template allows appears while the dialog is open.
    CModalAnswerer answers;
    const QString strTextures = fixture.dir.path() + QStringLiteral("/textures");
    // The answer creates "wood" while the dialog is still open, then closes it. The panel then
    // lists wood, so the command refreshed it after the dialog.
    answers.Add([&strTextures](QWidget* pModal) {
        QDir(strTextures).mkdir(QStringLiteral("wood"));
        pModal->close();
    });
    fixture.Action(Cmd::kTexturesGroups)->trigger();
    QCOMPARE(answers.ModalsSeen(), 1);
    QComboBox* pGroups = fixture.Panel()->GetGroupList();
    QCOMPARE(pGroups->count(), 1);
    QCOMPARE(pGroups->itemText(0), QStringLiteral("wood"));
}

void TestAreasPanelHost::templateChoosesItsGroupsThroughTheMenu()
{
    CScriptedPrompter prompter;
    HostFixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    for (const char* pszGroup : { "glass", "stone", "wood" })
        QVERIFY(QDir(g_folders.texturesFolder).mkdir(QString::fromLatin1(pszGroup)));
    // A template made in the program names no group: it offers them all.
    CTintoveraTemplateDoc* pCells = fixture.Open(QStringLiteral("Cells.ctp"), TwoCellBody());
    QVERIFY(pCells != nullptr);
    HostFixture::Focus(pCells);
    QComboBox* pGroups = fixture.Panel()->GetGroupList();
    const QStringList all { "glass", "stone", "wood" };
    QCOMPARE(ComboTexts(pGroups), all);

    // Template, Texture groups...: glass and stone checked, OK.
    QAction* pCommand = fixture.Action(Cmd::kTemplateTextureGroups);
    QString strMenu;
    for (QAction* pTop : fixture.frame.menuBar()->actions())
        if (pTop->menu() != nullptr && pTop->menu()->actions().contains(pCommand))
            strMenu = pTop->text().remove(QLatin1Char('&'));
    // Mnemonic ampersands are removed, so a menu titled "&Template" compares as "Template".
    QCOMPARE(strMenu, QStringLiteral("Template"));
    fixture.frame.UpdateCommands();
    QVERIFY(pCommand->isEnabled());
    CModalAnswerer answers;
    // Cells starts with all three groups offered. Toggling rows 0 and 1 leaves glass and stone,
    // and the panel lists only those.
    answers.Add(AnswerGroups({ 0, 1 }, QStringLiteral("&OK")));
    pCommand->trigger();
    QCOMPARE(answers.Pending(), 0);
    const QStringList chosen { "glass", "stone" };
    QCOMPARE(ComboTexts(pGroups), chosen);
    QVERIFY(pCells->IsModified());

    // Undo brings back all three groups and clears the modified flag; redo restores the choice and
    // the flag.
    fixture.Action(Cmd::kUndo)->trigger();
    QCOMPARE(ComboTexts(pGroups), all);
    QVERIFY(!pCells->IsModified());
    fixture.Action(Cmd::kRedo)->trigger();
    QCOMPARE(ComboTexts(pGroups), chosen);
    QVERIFY(pCells->IsModified());

    // Cancel changes nothing.
    answers.Add(AnswerGroups({ 2 }, QStringLiteral("&Cancel")));
    pCommand->trigger();
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(ComboTexts(pGroups), chosen);
    // After Cancel the history still holds the single step from the OK.
    QCOMPARE(pCells->GetHistory().GetCount(), 1);

    // Saved, closed and opened again: the same groups.
    const QString strPath = pCells->GetPathName();
    fixture.Action(Cmd::kSave)->trigger();
    QVERIFY(!pCells->IsModified());
    fixture.Action(Cmd::kClose)->trigger();
    FlushDeletes();
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    // Closing the document also empties the group list.
    QCOMPARE(pGroups->count(), 0);
    auto* pReopened = qobject_cast<CTintoveraTemplateDoc*>(fixture.manager.OpenDocumentFile(strPath));
    QVERIFY(pReopened != nullptr);
    // The main window is active again once the dialogs have gone.
    fixture.frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    HostFixture::Focus(pReopened);
    QCOMPARE(fixture.frame.GetAreasPanelDocument(), pReopened);
    QCOMPARE(ComboTexts(pGroups), chosen);
}

void TestAreasPanelHost::twoTemplatesKeepTheirOwnGroups()
{
    CScriptedPrompter prompter;
    HostFixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));
    for (const char* pszGroup : { "glass", "stone", "wood" })
        QVERIFY(QDir(g_folders.texturesFolder).mkdir(QString::fromLatin1(pszGroup)));
    // Each texture lies in one group: blue in glass, red in stone, none in wood. So Rose (stone,
    // wood) browses only red.png and Cells (glass) only blue.png.
    QVERIFY(SolidTexture(qRgb(0, 0, 255)).save(g_folders.texturesFolder + QStringLiteral("glass/blue.png")));
    QVERIFY(SolidTexture(qRgb(255, 0, 0)).save(g_folders.texturesFolder + QStringLiteral("stone/red.png")));
    // Rose names stone and wood; Cells names none, then glass.
    CTintoveraTemplateDoc* pRose = fixture.Open(QStringLiteral("Rose.ctp"), RichBody());
    CTintoveraTemplateDoc* pCells = fixture.Open(QStringLiteral("Cells.ctp"), TwoCellBody());
    QVERIFY(pRose != nullptr && pCells != nullptr);
    CModalAnswerer answers;
    HostFixture::Focus(pCells);
    // Row 0 is glass, so Cells ends with glass alone while Rose keeps its own two groups.
    answers.Add(AnswerGroups({ 0 }, QStringLiteral("&OK")));
    fixture.Action(Cmd::kTemplateTextureGroups)->trigger();
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(pRose->GetModel()->GetStrings(), (QStringList { "stone", "wood" }));
    QCOMPARE(pCells->GetModel()->GetStrings(), QStringList { "glass" });
    // The main window is active again once the dialog has gone.
    fixture.frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.frame));

    QComboBox* pGroups = fixture.Panel()->GetGroupList();
    const CTextureBrowser* pBrowser = fixture.Panel()->GetTextureBrowser();
    const struct {
        CTintoveraTemplateDoc* pDocument;
        QStringList groups;
        QString strTexture;
    } steps[] = { { pRose, { "stone", "wood" }, "red.png" },
                  { pCells, { "glass" }, "blue.png" },
                  { pRose, { "stone", "wood" }, "red.png" } };
    for (const auto& step : steps) {
        HostFixture::Focus(step.pDocument);
        QCOMPARE(fixture.frame.GetAreasPanelDocument(), step.pDocument);
        // The browser holds exactly one texture each time, which shows the textures follow the
        // focused document's groups.
        QCOMPARE(ComboTexts(pGroups), step.groups);
        QCOMPARE(pBrowser->GetCount(), 1);
        QCOMPARE(QFileInfo(pBrowser->GetDisplayPath(0)).fileName(), step.strTexture);
    }
    // Undoing in the other document leaves the panel on the one it shows.
    pCells->OnEditUndo();
    QCOMPARE(pCells->GetModel()->GetStrings(), QStringList());
    QCOMPARE(ComboTexts(pGroups), (QStringList { "stone", "wood" }));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAreasPanelHost)
#include "tst_areaspanelhost.moc"
