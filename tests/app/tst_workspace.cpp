/*
 * Starts CTintoveraApp repeatedly against a fresh folder that StartFreshIn prepares for each test.
 * It checks how the main window's place, maximised state, floating dock and tool bar are written
 * at exit and come back at the next InitInstance. It checks that document windows stay inside the
 * MDI viewport, how titles mark unsaved changes, and how the start panel, Ctrl+N and Print behave.
 * StoreLayout writes a layout from a bare CMainFrame before any app starts, so a test can begin
 * from a stored window place. WriteTiles makes a small mosavelle file to open.
 */
#include "app/MainFrame.h"
#include "app/StartPanel.h"
#include "app/TintoveraApp.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/Document.h"
#include "docview/TintoveraDoc.h"
#include "docview/View.h"
#include "model/TemplateModel.h"
#include "settings/FolderSettings.h"
#include "support/AppIdentity.h"

#include "CellTemplate.h"
#include "FrameTestSupport.h"
#include "ModalAnswerer.h"
#include "PickerAnswers.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <memory>

namespace {

// For example, QRect(60, 70, 640, 420) gives "(60,70 640x420)".
QString Describe(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Every document window lies wholly inside the visible part of the area.
bool AllInView(const QMdiArea* pArea, QString& strWhy)
{
    // The viewport's own rectangle, in the same coordinates as the sub-windows' geometry.
    const QRect view(QPoint(0, 0), pArea->viewport()->size());
    for (const QMdiSubWindow* pFrame : pArea->subWindowList()) {
        if (!view.contains(pFrame->geometry())) {
            // Only the first window found outside is described; strWhy is left as it was when all
            // fit.
            strWhy = pFrame->windowTitle() + QLatin1Char(' ') + Describe(pFrame->geometry())
                     + QStringLiteral(" outside ") + Describe(view);
            return false;
        }
    }
    return true;
}

QString SubWindowTitle(const CDocument* pDocument)
{
    // Walks up from the first view to the QMdiSubWindow that holds it; gives an empty title when
    // there is none.
    const QWidget* pWidget = pDocument->GetFirstView();
    while (pWidget != nullptr && qobject_cast<const QMdiSubWindow*>(pWidget) == nullptr)
        pWidget = pWidget->parentWidget();
    return pWidget != nullptr ? pWidget->windowTitle() : QString();
}

} // namespace

// The main window as the application starts it: its place and state kept
// between runs, the document windows inside the workspace, their titles,
// the start panel of the empty workspace and the keys of the File menu.
class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartMaximisedThenAsLeft();
    void maximisedWindowStaysMaximised();
    void floatingDockComesBackFloating();
    void layoutOffTheScreensComesBackOnOne();
    void documentWindowsStayInView_data();
    void documentWindowsStayInView();
    void documentOnTheCommandLineFitsARestoredWindow();
    void titlesMarkUnsavedChangesAndFollowSaveAs();
    void startPanelWhileNoDocumentIsOpen();
    void startPanelButtonsRunTheirCommands_data();
    void startPanelButtonsRunTheirCommands();
    void recentEntryOfTheStartPanelOpensItsFile();
    void ctrlNMakesANewMosavelle();
    void printIsInTheMosavelleFileMenu();

private:
    QString WriteTiles(const QString& strName) const;
    void StoreLayout(const QRect& geometry) const;

    // Replaced in init, which deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strOldCurrent;
    std::unique_ptr<CScriptedPrompter> m_pPrompter;
};

void TestWorkspace::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // Saved before StartFreshIn, so cleanup can return to it.
    m_strOldCurrent = QDir::currentPath();
    QVERIFY(StartFreshIn(*m_pDir));
    m_pPrompter = std::make_unique<CScriptedPrompter>();
}

void TestWorkspace::cleanup()
{
    m_pPrompter.reset();
    QDir::setCurrent(m_strOldCurrent);
}

QString TestWorkspace::WriteTiles(const QString& strName) const
{
    CScriptedPrompter prompter;
    CTemplateModel model;
    // A 2 x 1 template of 300 x 200 whose first area is solid red.
    BuildCellTemplate(model, QSize(300, 200), 2, 1);
    model.SetAreaImage(0, SolidTexture(qRgb(255, 0, 0)));
    const QString strPath = m_pDir->filePath(strName);
    // Canonical, so it can be compared with the paths the recent list and the documents hold;
    // empty when writing fails.
    return WriteModelFile(model, strPath) ? QFileInfo(strPath).canonicalFilePath() : QString();
}

// The layout a window at that place and size leaves in the settings.
void TestWorkspace::StoreLayout(const QRect& geometry) const
{
    // The frame is never shown: only its geometry matters to SaveLayout.
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.setGeometry(geometry);
    QSettings settings(RegistryRoot(), ApplicationTitle());
    frame.SaveLayout(settings);
}

void TestWorkspace::firstStartMaximisedThenAsLeft()
{
    // The place given to the window before exit; the second run must restore it exactly.
    const QRect left(60, 70, 640, 420);
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.isMaximized());
        // Un-maximised, it still takes most of the screen, in its middle.
        const QRect normal = frame.normalGeometry();
        const QRect screen = frame.screen()->availableGeometry();
        // For example, on a screen 1920 wide the normal width must be at least 1440.
        QVERIFY2(normal.width() >= screen.width() * 3 / 4 && normal.height() >= screen.height() * 3 / 4,
                 qPrintable(Describe(normal)));
        // Centred within one pixel, to allow for integer rounding.
        QVERIFY(qAbs(normal.center().x() - screen.center().x()) <= 1);
        frame.showNormal();
        frame.setGeometry(left);
        // Each trigger toggles its part off; both must stay hidden at the next start.
        frame.GetAction(Cmd::kAreas)->trigger();
        frame.GetAction(Cmd::kToolBar)->trigger();
        QVERIFY(frame.GetAreasDock()->isHidden());
        QVERIFY(frame.GetToolBar()->isHidden());
        app.ExitInstance();
    }
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(!frame.isMaximized());
    QCOMPARE(frame.geometry(), left);
    QVERIFY(frame.GetAreasDock()->isHidden());
    QVERIFY(!frame.GetAction(Cmd::kAreas)->isChecked());
    QVERIFY(frame.GetToolBar()->isHidden());
    app.ExitInstance();
}

void TestWorkspace::maximisedWindowStaysMaximised()
{
    StoreLayout(QRect(60, 70, 500, 400));
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        QVERIFY(!app.GetMainFrame()->isMaximized());
        app.GetMainFrame()->showMaximized();
        QTRY_VERIFY(app.GetMainFrame()->isMaximized());
        app.ExitInstance();
    }
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    QVERIFY(QTest::qWaitForWindowExposed(app.GetMainFrame()));
    QVERIFY(app.GetMainFrame()->isMaximized());
    app.ExitInstance();
}

void TestWorkspace::floatingDockComesBackFloating()
{
    // Left floating, and the program ended from its menu.
    QRect floated;
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        CMainFrame& frame = *app.GetMainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.GetAreasDock()->setFloating(true);
        frame.GetAreasDock()->move(40, 50);
        QVERIFY(QTest::qWaitForWindowExposed(frame.GetAreasDock()));
        floated = frame.GetAreasDock()->geometry();
        // The menu's Exit hides the frame; ExitInstance still writes the layout afterwards.
        frame.GetAction(Cmd::kExit)->trigger();
        QVERIFY(!frame.isVisible());
        app.ExitInstance();
    }
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QDockWidget* pDock = frame.GetAreasDock();
    QVERIFY(pDock->isFloating());
    QTRY_VERIFY(pDock->isVisible());
    QCOMPARE(pDock->geometry(), floated);
    QVERIFY(frame.GetAction(Cmd::kAreas)->isChecked());
    // Owned by the main window, so that the desktop keeps it above it.
    QCOMPARE(pDock->windowHandle()->transientParent(), frame.windowHandle());
    app.ExitInstance();
}

void TestWorkspace::layoutOffTheScreensComesBackOnOne()
{
    // Left on a screen that is gone: far beyond every screen there is now,
    // and larger than the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The origin lies 3000 pixels right of and 2000 below the primary screen, and the width is 400
    // more than the screen's.
    StoreLayout(QRect(screen.right() + 3000, screen.bottom() + 2000, screen.width() + 400, 300));
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The frame geometry, decorations included, must fit on the screen.
    QVERIFY2(screen.contains(frame.frameGeometry()), qPrintable(Describe(frame.frameGeometry())));
    app.ExitInstance();
}

void TestWorkspace::documentWindowsStayInView_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
}

void TestWorkspace::documentWindowsStayInView()
{
    QFETCH(QSize, frameSize);
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    frame.showNormal();
    frame.setGeometry(QRect(QPoint(0, 0), frameSize));
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QMdiArea* pArea = frame.GetMdiArea();
    QString strWhy;
    for (int i = 0; i < 5; ++i) {
        frame.GetAction(Cmd::kNewMosavelle)->trigger();
        // Checked after each new window, so the first one that lands outside is reported.
        QVERIFY2(AllInView(pArea, strWhy), qPrintable(strWhy));
    }
    QCOMPARE(pArea->subWindowList().size(), 5);

    frame.GetAction(Cmd::kCascade)->trigger();
    QVERIFY2(AllInView(pArea, strWhy), qPrintable(strWhy));
    // Cascaded: each one a step lower than the one before, every one large
    // enough to work in.
    const QList<QMdiSubWindow*> frames = pArea->subWindowList(QMdiArea::StackingOrder);
    // In stacking order the top window is last; the second one must lie lower than the first.
    QVERIFY(frames.at(1)->y() > frames.at(0)->y());
    const QSize view = pArea->viewport()->size();
    for (const QMdiSubWindow* pFrame : frames)
        QVERIFY2(pFrame->width() >= view.width() / 2 && pFrame->height() >= view.height() / 2,
                 qPrintable(Describe(pFrame->geometry())));
    // After cascading, the window on top is the active one.
    QCOMPARE(pArea->activeSubWindow(), frames.constLast());

    // The window made smaller takes its documents along.
    frame.resize(frameSize * 2 / 3);
    QTRY_VERIFY2(AllInView(pArea, strWhy), qPrintable(strWhy));
    app.GetDocManager()->CloseAllDocuments();
    app.ExitInstance();
}

void TestWorkspace::documentOnTheCommandLineFitsARestoredWindow()
{
    // The document opens before the window shows, at a size made for the
    // screen; the window then comes up smaller than the screen.
    StoreLayout(QRect(20, 40, 640, 480));
    const QString strPath = WriteTiles("Tiles.clr");
    CTintoveraApp app;
    QVERIFY(app.InitInstance({ strPath }));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.GetMdiArea()->subWindowList().size(), 1);
    QString strWhy;
    // The windows are fitted after the frame shows, so the check is polled.
    QTRY_VERIFY2(AllInView(frame.GetMdiArea(), strWhy), qPrintable(strWhy));
    app.ExitInstance();
}

void TestWorkspace::titlesMarkUnsavedChangesAndFollowSaveAs()
{
    const QString strPath = WriteTiles("Tiles.clr");
    CTintoveraApp app;
    QVERIFY(app.InitInstance({ strPath }));
    CMainFrame& frame = *app.GetMainFrame();
    CDocument* pDocument = app.GetDocManager()->GetActiveDocument();
    QVERIFY(pDocument != nullptr);
    const QString strPrefix = ApplicationTitle() + QStringLiteral(" - ");
    QCOMPARE(SubWindowTitle(pDocument), QStringLiteral("Tiles.clr"));
    QCOMPARE(frame.windowTitle(), strPrefix + "Tiles.clr");

    pDocument->SetModifiedFlag(true);
    // The asterisk goes on the document window's title and on the main window's title alike.
    QCOMPARE(SubWindowTitle(pDocument), QStringLiteral("Tiles.clr*"));
    QCOMPARE(frame.windowTitle(), strPrefix + "Tiles.clr*");

    // A second window of the document is marked alike.
    frame.GetAction(Cmd::kNewWindow)->trigger();
    QCOMPARE(pDocument->GetViews().size(), 2);
    // With two windows, the main title names the active one as ":2".
    QCOMPARE(frame.windowTitle(), strPrefix + "Tiles.clr:2*");

    CModalAnswerer answers;
    answers.Add(SaveAsName(QStringLiteral("Renamed")));
    frame.GetAction(Cmd::kSaveAs)->trigger();
    QCOMPARE(answers.ModalsSeen(), 1);
    QVERIFY(!pDocument->IsModified());
    const QString strRenamed =
        QFileInfo(g_folders.mosavellesFolder + QStringLiteral("Renamed.clr")).canonicalFilePath();
    QVERIFY(!strRenamed.isEmpty());
    // Save As renames both windows and clears the asterisk; the first keeps ":1".
    QCOMPARE(SubWindowTitle(pDocument), QStringLiteral("Renamed.clr:1"));
    QCOMPARE(frame.windowTitle(), strPrefix + "Renamed.clr:2");
    // The newest entry comes first, so the renamed file leads and the old path follows.
    QCOMPARE(app.GetRecentFileList().Entries().value(0), strRenamed);
    QCOMPARE(app.GetRecentFileList().Entries().value(1), strPath);

    // An untitled document is marked too.
    frame.GetAction(Cmd::kNewMosavelle)->trigger();
    CDocument* pNew = app.GetDocManager()->GetActiveDocument();
    QVERIFY(pNew != pDocument);
    pNew->SetModifiedFlag(true);
    QCOMPARE(frame.windowTitle(), strPrefix + pNew->GetTitle() + "*");
    // Cleared again, so no unsaved change is left at exit.
    pNew->SetModifiedFlag(false);
    app.ExitInstance();
}

void TestWorkspace::startPanelWhileNoDocumentIsOpen()
{
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CStartPanel* pPanel = frame.GetStartPanel();
    QVERIFY(pPanel != nullptr);
    QVERIFY(pPanel->isVisible());
    // The panel is a child of the MDI viewport, so it lies inside the workspace and not in a
    // window of its own.
    QCOMPARE(pPanel->parentWidget(), frame.GetMdiArea()->viewport());
    const QRect view(QPoint(0, 0), frame.GetMdiArea()->viewport()->size());
    QVERIFY(view.contains(pPanel->geometry()));
    for (const QPushButton* pButton : { pPanel->ImportButton(), pPanel->NewMosavelleButton(), pPanel->OpenButton() })
        QVERIFY2(pButton->isEnabled(), qPrintable(pButton->text()));

    QTest::mouseClick(pPanel->NewMosavelleButton(), Qt::LeftButton);
    QCOMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    QVERIFY(!pPanel->isVisible());
    // A second window of the same document keeps it hidden when the first goes.
    frame.GetAction(Cmd::kNewWindow)->trigger();
    // Closing one of two windows leaves the document open.
    frame.GetMdiArea()->subWindowList().constFirst()->close();
    // The closed window goes through deferred deletion, which must run before the list is counted.
    FlushDeletes();
    QCOMPARE(frame.GetMdiArea()->subWindowList().size(), 1);
    QVERIFY(!pPanel->isVisible());

    frame.GetAction(Cmd::kClose)->trigger();
    FlushDeletes();
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    QVERIFY(pPanel->isVisible());
    app.ExitInstance();
}

void TestWorkspace::startPanelButtonsRunTheirCommands_data()
{
    QTest::addColumn<QString>("strButton");
    QTest::addColumn<QString>("strWindowClass");
    // Matched against the button text exactly, mnemonic ampersand included.
    QTest::newRow("import") << "&Import a drawing..."
                            << "QFileDialog";
    QTest::newRow("open") << "&Open..."
                          << "CMosavellePicker";
}

void TestWorkspace::startPanelButtonsRunTheirCommands()
{
    QFETCH(QString, strButton);
    QFETCH(QString, strWindowClass);
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QPushButton* pButton = nullptr;
    for (QPushButton* pCandidate : frame.GetStartPanel()->findChildren<QPushButton*>())
        if (pCandidate->text() == strButton)
            pButton = pCandidate;
    QVERIFY(pButton != nullptr);
    QString strSeen;
    CModalAnswerer answers;
    answers.Add([&strSeen](QWidget* pModal) {
        // Closed rather than accepted, so nothing opens and the document list stays empty.
        strSeen = QString::fromLatin1(pModal->metaObject()->className());
        pModal->close();
    });
    QTest::mouseClick(pButton, Qt::LeftButton);
    QCOMPARE(strSeen, strWindowClass);
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    app.ExitInstance();
}

void TestWorkspace::recentEntryOfTheStartPanelOpensItsFile()
{
    const QString strTiles = WriteTiles("Tiles.clr");
    const QString strGone = m_pDir->filePath("Gone.clr");
    {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        CRecentFileList recent(16);
        // Added first, yet shown second: the list shows the most recently added entry first.
        recent.Add(strTiles);
        recent.Add(strGone);
        recent.WriteList(settings);
    }
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CStartPanel* pPanel = frame.GetStartPanel();
    QListWidget* pList = pPanel->RecentList();
    QVERIFY(pList->isVisible());
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->item(0)->text(), QStringLiteral("Gone.clr"));
    QCOMPARE(pList->item(1)->text(), QStringLiteral("Tiles.clr"));

    // A file that is gone is said and leaves the list.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualItemRect(pList->item(0)).center());
    QCOMPARE(m_pPrompter->m_messages.size(), 1);
    QCOMPARE(pList->count(), 1);
    QCOMPARE(app.GetRecentFileList().Entries(), QStringList { strTiles });

    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualItemRect(pList->item(0)).center());
    CDocument* pDocument = app.GetDocManager()->GetActiveDocument();
    QVERIFY(pDocument != nullptr);
    QCOMPARE(pDocument->GetPathName(), strTiles);
    QVERIFY(!pPanel->isVisible());
    app.ExitInstance();
}

void TestWorkspace::ctrlNMakesANewMosavelle()
{
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // The shortcut is shown in the action's text after a tab.
    QCOMPARE(frame.GetAction(Cmd::kNewMosavelle)->text(), QStringLiteral("&New mosavelle\tCtrl+N"));
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    QVERIFY(qobject_cast<CTintoveraDoc*>(app.GetDocManager()->GetActiveDocument()) != nullptr);
    // And again from the mosavelle's window.
    QTest::keyClick(app.GetDocManager()->GetActiveView(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(app.GetDocManager()->GetDocuments().size(), 2);
    app.ExitInstance();
}

void TestWorkspace::printIsInTheMosavelleFileMenu()
{
    const QString strPath = WriteTiles("Tiles.clr");
    CTintoveraApp app;
    QVERIFY(app.InitInstance({ strPath }));
    CMainFrame& frame = *app.GetMainFrame();
    const QStringList file = MenuTexts(Menu(frame, "&File"));
    const qsizetype nExport = file.indexOf("&Export...");
    QVERIFY(nExport >= 0);
    // Print comes directly after Export in the mosavelle's File menu.
    QCOMPARE(file.value(nExport + 1), QStringLiteral("&Print...\tCtrl+P"));
    QAction* pPrint = Menu(frame, "&File")->actions().at(nExport + 1);
    QVERIFY(pPrint->isEnabled());
    QCOMPARE(pPrint->statusTip(), QStringLiteral("Print the mosavelle"));

    bool bPrintDialog = false;
    CModalAnswerer answers;
    answers.Add([&bPrintDialog](QWidget* pModal) {
        bPrintDialog = qobject_cast<QPrintDialog*>(pModal) != nullptr;
        // Cancelled, so nothing is printed.
        static_cast<QDialog*>(pModal)->reject();
    });
    pPrint->trigger();
    QCOMPARE(answers.ModalsSeen(), 1);
    QVERIFY(bPrintDialog);
    app.ExitInstance();
}

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
