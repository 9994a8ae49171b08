/*
 * Tests the main frame's menus and toolbar: exact texts, order, enabled and checked states, and
 * status prompts. It also covers the numbered recent-file entries, the toolbar and status bar
 * toggles, and the banner between menu bar and toolbar. Further tests check the single help window
 * the frame owns, the signals for About and Connection setup, and a title that follows the active
 * MDI child. Every test builds its own CMainFrame over a fresh CRecentFileList of capacity 16, so
 * no state passes between tests. Menu items are looked up by their full text, shortcut part
 * included, through FindMenuAction, and MenuTexts from the test support lists a menu's entries.
 */
#include "app/BannerBar.h"
#include "app/ChildFrame.h"
#include "app/HelpWindow.h"
#include "app/MainFrame.h"
#include "app/TemplateFrame.h"
#include "settings/RecentFileList.h"
#include "support/AppIdentity.h"

#include "FrameTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include <functional>

using FrameFactory = std::function<QMdiSubWindow*()>;
// Registers the factory type so a std::function can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(FrameFactory)

namespace {

// Searches one level deep: each action of the menu bar must own a menu, and the first item whose
// text matches exactly, tab and shortcut included, is returned; null if none does.
QAction* FindMenuAction(const QMainWindow& frame, const QString& strText)
{
    for (const QAction* pMenuAction : frame.menuBar()->actions()) {
        for (QAction* pAction : pMenuAction->menu()->actions()) {
            if (pAction->text() == strText)
                return pAction;
        }
    }
    return nullptr;
}

} // namespace

// Receives the addresses the frame asks the desktop to open.
class CUrlCatcher : public QObject {
    Q_OBJECT

public slots:
    // Records each address handed to the desktop, in order.
    void Open(const QUrl& url) { m_urls.append(url); }

public:
    QList<QUrl> m_urls;
};

class TestMainFrame : public QObject {
    Q_OBJECT

private slots:
    void menuHasEveryItemInOrder();
    void commandStates_data();
    void commandStates();
    void toolbarButtonsInOrder();
    void recentFilesAreListedDisabled();
    void toolbarAndStatusBarToggle();
    void bannerSpansTheTopAboveTheToolbar();
    void helpOpensOneWindowInside();
    void applicationCommandsReachTheApplication();
    void titleFollowsTheActiveChildFrame_data();
    void titleFollowsTheActiveChildFrame();
};

void TestMainFrame::menuHasEveryItemInOrder()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    const QList<QAction*> menus = frame.menuBar()->actions();
    QStringList titles;
    for (const QAction* pAction : menus)
        titles.append(pAction->text());
    // Titles keep their ampersands, so the mnemonic letters are part of what is checked.
    QCOMPARE(titles, (QStringList { "&File", "&View", "&Help" }));

    // With an empty recent list the File menu holds one Recent File placeholder;
    // recentFilesAreListedDisabled shows the entries taking its place.
    QCOMPARE(MenuTexts(menus.at(0)->menu()),
             (QStringList { "&New mosavelle\tCtrl+N", "&Open...\tCtrl+O", "&Import drawing...", "-", "Recent File", "-",
                            "Connec&tion setup...", "&Download...", "-", "E&xit" }));
    QCOMPARE(MenuTexts(menus.at(1)->menu()), (QStringList { "&Toolbar", "&Status Bar", "&Areas" }));
    QCOMPARE(MenuTexts(menus.at(2)->menu()), (QStringList { "&Help...", "&Brevanto Mosavelle..." }));
}

void TestMainFrame::commandStates_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bEnabled");
    QTest::addColumn<bool>("bChecked");
    QTest::addColumn<QString>("strPrompt");

    // Commands that need documents or pickers are disabled in this program; the Areas panel shows from the start.
    QTest::newRow("new mosavelle") << "&New mosavelle\tCtrl+N" << false << false << "New Mosavelle";
    QTest::newRow("open") << "&Open...\tCtrl+O" << false << false << "Open an existing mosavelle";
    // An empty prompt means the action has no status tip.
    QTest::newRow("recent file") << "Recent File" << false << false << "";
    QTest::newRow("connection setup") << "Connec&tion setup..." << true << false << "";
    QTest::newRow("download") << "&Download..." << true << false << "";
    QTest::newRow("exit") << "E&xit" << true << false << "Quit the program";
    QTest::newRow("toolbar") << "&Toolbar" << true << true << "Show or hide the toolbar";
    QTest::newRow("status bar") << "&Status Bar" << true << true << "Show or hide the status bar";
    QTest::newRow("areas") << "&Areas" << true << true << "View groups";
    // Rows need not follow the menu's order; each is looked up by its text.
    QTest::newRow("import drawing") << "&Import drawing..." << false << false
                                    << "Make a new template from a DXF, WMF, EMF or SVG drawing";
    QTest::newRow("help") << "&Help..." << true << false << "";
    QTest::newRow("about") << "&Brevanto Mosavelle..." << true << false << "Show the program's name and version";
}

void TestMainFrame::commandStates()
{
    QFETCH(QString, strText);
    QFETCH(bool, bEnabled);
    QFETCH(bool, bChecked);
    QFETCH(QString, strPrompt);

    CRecentFileList recent(16);
    CMainFrame frame(recent);
    const QAction* pAction = FindMenuAction(frame, strText);
    QVERIFY(pAction != nullptr);
    QCOMPARE(pAction->isEnabled(), bEnabled);
    QCOMPARE(pAction->isChecked(), bChecked);
    QCOMPARE(pAction->statusTip(), strPrompt);
}

void TestMainFrame::toolbarButtonsInOrder()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    const QToolBar* pToolBar = frame.GetToolBar();
    // The toolbar's icon size is 16 by 15, and every button must have an icon at exactly that
    // size, checked per button so a failure names its tooltip.
    QCOMPARE(pToolBar->iconSize(), QSize(16, 15));

    QStringList tips;
    QStringList prompts;
    QStringList enabled;
    for (const QAction* pAction : pToolBar->actions()) {
        // Separators go into the tip list as "-" but not into the prompt or enabled lists, so
        // those hold six entries against nine.
        if (pAction->isSeparator()) {
            tips.append("-");
            continue;
        }
        tips.append(pAction->toolTip());
        prompts.append(pAction->statusTip());
        if (pAction->isEnabled())
            enabled.append(pAction->toolTip());
        QVERIFY2(pAction->icon().availableSizes().contains(QSize(16, 15)), qPrintable(pAction->toolTip()));
    }
    QCOMPARE(tips,
             (QStringList { "New Mosavelle", "-", "Open", "Save", "Export", "-", "About", "-", "Select template" }));
    QCOMPARE(prompts, (QStringList { "New Mosavelle", "Open an existing mosavelle", "Save the active document",
                                     "Export", "Show the program's name and version", "Select template" }));
    // With no document open only About can be used.
    QCOMPARE(enabled, QStringList { "About" });
}

void TestMainFrame::recentFilesAreListedDisabled()
{
    CRecentFileList recent(16);
    // Adds m12 first and m3 last, then R&D.ctp and a.clr; the newest comes first, so the menu
    // reads a.clr, R&D.ctp, then m3 up to m12, twelve entries in all.
    for (int i = 12; i >= 3; --i)
        recent.Add(QStringLiteral("/docs/m%1.clr").arg(i));
    recent.Add("/docs/R&D.ctp");
    recent.Add("/docs/a.clr");
    CMainFrame frame(recent);

    QMenu* pFileMenu = frame.menuBar()->actions().constFirst()->menu();
    QStringList texts = MenuTexts(pFileMenu);
    // Entries start at index 4, after the three commands and separator heading the menu. Numbers 1
    // to 9 get an ampersand, the tenth is 1&0 with the zero as its key, and the eleventh and
    // twelfth have none; the ampersand in R&D is doubled so it shows literally.
    QCOMPARE(texts.mid(4, 12),
             (QStringList { "&1 /docs/a.clr", "&2 /docs/R&&D.ctp", "&3 /docs/m3.clr", "&4 /docs/m4.clr",
                            "&5 /docs/m5.clr", "&6 /docs/m6.clr", "&7 /docs/m7.clr", "&8 /docs/m8.clr",
                            "&9 /docs/m9.clr", "1&0 /docs/m10.clr", "11 /docs/m11.clr", "12 /docs/m12.clr" }));
    // The separator that follows the last entry.
    QCOMPARE(texts.at(16), QString("-"));
    // Without documents to open them in, the entries cannot be chosen.
    for (const QAction* pAction : pFileMenu->actions().mid(4, 12))
        QVERIFY(!pAction->isEnabled());

    // A path added later shows the next time the menu opens.
    recent.Add("/docs/new.clr");
    // Emitting aboutToShow stands in for the user opening the menu, which must rebuild the entries
    // from the list.
    emit pFileMenu->aboutToShow();
    texts = MenuTexts(pFileMenu);
    QCOMPARE(texts.at(4), QString("&1 /docs/new.clr"));
    QCOMPARE(texts.at(17), QString("-"));
    // Ten fixed items, less the one Recent File placeholder counted among them, plus thirteen
    // entries gives 22; thirteen fits within the list's capacity of 16.
    QCOMPARE(texts.size(), 10 - 1 + 13);
}

void TestMainFrame::toolbarAndStatusBarToggle()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QAction* pToolBarAction = FindMenuAction(frame, "&Toolbar");
    QAction* pStatusBarAction = FindMenuAction(frame, "&Status Bar");
    // Both start shown and checked, so the first trigger hides each and clears its check mark.
    pToolBarAction->trigger();
    QVERIFY(!frame.GetToolBar()->isVisible());
    QVERIFY(!pToolBarAction->isChecked());
    pStatusBarAction->trigger();
    QVERIFY(!frame.statusBar()->isVisible());
    QVERIFY(!pStatusBarAction->isChecked());

    pToolBarAction->trigger();
    pStatusBarAction->trigger();
    QVERIFY(frame.GetToolBar()->isVisible());
    QVERIFY(frame.statusBar()->isVisible());

    // Hiding the toolbar some other way clears the check mark too.
    frame.GetToolBar()->hide();
    // The check mark follows the toolbar's visibility, not only the action's own state.
    QVERIFY(!pToolBarAction->isChecked());
}

void TestMainFrame::bannerSpansTheTopAboveTheToolbar()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.resize(900, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    const QRect banner = frame.GetBannerBar()->geometry();
    const QRect toolBar = frame.GetToolBar()->geometry();
    // Height 60 and the frame's full width, starting below the menu bar and ending above the
    // toolbar's top.
    QCOMPARE(banner.height(), 60);
    QCOMPARE(banner.width(), frame.width());
    QVERIFY(banner.top() >= frame.menuBar()->geometry().bottom());
    QVERIFY(banner.bottom() < toolBar.top());
    QCOMPARE(frame.GetBannerBar()->GetImageCount(), 3);
}

void TestMainFrame::helpOpensOneWindowInside()
{
    CUrlCatcher catcher;
    // Any file address handed to the desktop is recorded here and fails the final check.
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    // QPointer becomes null when the window is destroyed, which the check after the inner scope
    // relies on.
    QPointer<CHelpWindow> pHelp;
    {
        CRecentFileList recent(16);
        CMainFrame frame(recent);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        FindMenuAction(frame, "&Help...")->trigger();
        pHelp = CHelpWindow::Instance();
        QVERIFY(pHelp != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(pHelp));
        QCOMPARE(pHelp->CurrentPage(), CHelpWindow::HomeUrl());
        QVERIFY(pHelp->Browser()->toPlainText().contains(QLatin1String("Getting started")));
        // Help again, also after the window was closed, shows the same window.
        FindMenuAction(frame, "&Help...")->trigger();
        pHelp->close();
        FindMenuAction(frame, "&Help...")->trigger();
        QCOMPARE(CHelpWindow::Instance(), pHelp.data());
        QVERIFY(pHelp->isVisible());
        int nHelpWindows = 0;
        // Counts help windows among all top-level widgets; exactly one may exist.
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            nHelpWindows += qobject_cast<CHelpWindow*>(pWidget) != nullptr ? 1 : 0;
        QCOMPARE(nHelpWindows, 1);
    }
    // It goes with the main window, and nothing went to the desktop.
    QVERIFY(pHelp.isNull());
    // The handler is removed before the catcher is checked.
    QDesktopServices::unsetUrlHandler("file");
    QVERIFY(catcher.m_urls.isEmpty());
}

void TestMainFrame::applicationCommandsReachTheApplication()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    // Spies count emissions, so each menu command must emit only its own signal.
    QSignalSpy about(&frame, &CMainFrame::AboutRequested);
    QSignalSpy setup(&frame, &CMainFrame::ConnectionSetupRequested);
    FindMenuAction(frame, "&Brevanto Mosavelle...")->trigger();
    QCOMPARE(about.size(), 1);
    QCOMPARE(setup.size(), 0);
    FindMenuAction(frame, "Connec&tion setup...")->trigger();
    QCOMPARE(setup.size(), 1);

    frame.show();
    // The frame is shown first so that hiding it on Exit can be observed.
    FindMenuAction(frame, "E&xit")->trigger();
    QVERIFY(!frame.isVisible());
}

void TestMainFrame::titleFollowsTheActiveChildFrame_data()
{
    QTest::addColumn<FrameFactory>("makeFrame");
    // Both kinds of child frame must drive the title the same way.
    QTest::newRow("mosavelle frame") << FrameFactory([] { return new CChildFrame; });
    QTest::newRow("template frame") << FrameFactory([] { return new CTemplateFrame; });
}

void TestMainFrame::titleFollowsTheActiveChildFrame()
{
    QFETCH(FrameFactory, makeFrame);
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // QPointer lets the test see the child's deletion after close.
    QPointer<QMdiSubWindow> pChild = makeFrame();
    pChild->setWidget(new QWidget);
    pChild->setWindowTitle("Mosavelle1");
    frame.GetMdiArea()->addSubWindow(pChild);
    pChild->show();
    frame.GetMdiArea()->setActiveSubWindow(pChild);
    // Activation makes the frame title the application title, a dash and the child's title.
    QCOMPARE(frame.windowTitle(), ApplicationTitle() + " - Mosavelle1");

    pChild->setWindowTitle("Harbour.clr");
    // Renaming the active child updates the frame title at once.
    QCOMPARE(frame.windowTitle(), ApplicationTitle() + " - Harbour.clr");

    // Closing the child window destroys it, and the title loses the name.
    pChild->close();
    // Deletion after close is deferred; posting the DeferredDelete events now runs it without an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pChild.isNull());
    QCOMPARE(frame.windowTitle(), ApplicationTitle());
}

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
