/*
 * Builds the main window: an MDI area as the central widget, one set of QActions shared by the
 * File, View and Help menus and the toolbar, a banner bar above the toolbar, and a status bar. The
 * constructor must create the actions before the menus and bars, since both add the actions it
 * made. The recent-file entries are rebuilt from the shared list whenever the File menu is about
 * to open, inserted before a marker separator. The window title follows the active document window
 * through one connection, which is moved to each newly activated subwindow.
 */
#include "app/widgets/MainFrame.h"

#include "app/AppIdentity.h"
#include "app/widgets/BannerBar.h"
#include "app/widgets/LockKeyIndicators.h"
#include "app/RecentFileList.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace {

// Sets the status-bar prompt and the tooltip, the two halves of a command's
// description.
void Describe(QAction* pAction, const QString& strPrompt, const QString& strTip)
{
    // The status tip appears in the status bar while the command is pointed at; the tooltip
    // appears over its toolbar button.
    pAction->setStatusTip(strPrompt);
    pAction->setToolTip(strTip);
}

QIcon ToolIcon(const char* pszName)
{
    // The name maps to a resource path, e.g. "open" becomes ":/toolbar/open.png".
    return QIcon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(pszName)));
}

// Menu text for the entry at nIndex, counted from 0.
QString RecentFileText(int nIndex, const QString& strPath)
{
    // Entries 1 to 9 get their digit as mnemonic ("&1"), entry 10 gets its 0 ("1&0"), and from 11
    // on the number has no mnemonic, e.g. index 10 gives "11".
    const int nNumber = nIndex + 1;
    QString strKey = QString::number(nNumber);
    if (nNumber < 10)
        strKey.prepend(QLatin1Char('&'));
    else if (nNumber == 10)
        strKey = QStringLiteral("1&0");
    QString strShown = QDir::toNativeSeparators(strPath);
    // A single '&' in the path would be read as a mnemonic marker, so it is doubled to show
    // literally, e.g. "A&B" becomes "A&&B".
    strShown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return strKey + QLatin1Char(' ') + strShown;
}

} // namespace

// The recent-file list is held by reference, so it must outlive the window.
CMainFrame::CMainFrame(const CRecentFileList& recentFiles, QWidget* pParent)
    : QMainWindow(pParent)
    , m_recentFiles(recentFiles)
    , m_pMdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    QIcon icon(QStringLiteral(":/icons/tintovera32.png"));
    icon.addFile(QStringLiteral(":/icons/tintovera64.png"));
    setWindowIcon(icon);
    setCentralWidget(m_pMdiArea);
    // Connected before any subwindow exists, so the first activation already moves the title
    // connection.
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    // Menus and bars only add actions, so the actions must exist first; the title is set last,
    // when the MDI area is empty and the plain program title applies.
    CreateActions();
    CreateMenus();
    CreateBars();
    UpdateFrameTitle();
}

void CMainFrame::CreateActions()
{
    // Commands whose documents, pickers, panel and server exchange are not
    // part of the program yet stay disabled.
    m_pNewMosavelleAction = new QAction(ToolIcon("newmosavelle"), tr("&New mosavelle\tCtrl+N"), this);
    Describe(m_pNewMosavelleAction, tr("New Mosavelle"), tr("New Mosavelle"));
    m_pNewMosavelleAction->setEnabled(false);

    m_pOpenAction = new QAction(ToolIcon("open"), tr("&Open...\tCtrl+O"), this);
    Describe(m_pOpenAction, tr("Open an existing mosavelle"), tr("Open"));
    // The text after the tab in each caption only shows a key in the menu; this call is what binds
    // Ctrl+O, and it does nothing while the action is disabled.
    m_pOpenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_pOpenAction->setEnabled(false);

    m_pSaveAction = new QAction(ToolIcon("save"), tr("&Save\tCtrl+S"), this);
    Describe(m_pSaveAction, tr("Save the active document"), tr("Save"));
    m_pSaveAction->setEnabled(false);

    m_pExportAction = new QAction(ToolIcon("export"), tr("Export..."), this);
    Describe(m_pExportAction, tr("Export"), tr("Export"));
    m_pExportAction->setEnabled(false);

    m_pConnectionSetupAction = new QAction(tr("Connec&tion setup..."), this);
    // The frame only forwards the command; whoever connects to the signal shows the dialog.
    connect(m_pConnectionSetupAction, &QAction::triggered, this, &CMainFrame::ConnectionSetupRequested);

    m_pDownloadAction = new QAction(tr("&Download..."), this);
    m_pDownloadAction->setEnabled(false);

    m_pExitAction = new QAction(tr("E&xit"), this);
    Describe(m_pExitAction, tr("Quit the program"), tr("Exit"));
    // Closing the main window ends QApplication::exec() under Qt's default rule of quitting when
    // the last window closes.
    connect(m_pExitAction, &QAction::triggered, this, &QWidget::close);

    m_pToolBarAction = new QAction(tr("&Toolbar"), this);
    Describe(m_pToolBarAction, tr("Show or hide the toolbar"), tr("Toggle Toolbar"));
    // Its link to the toolbar is made in CreateBars, once the toolbar exists.
    m_pToolBarAction->setCheckable(true);

    m_pStatusBarAction = new QAction(tr("&Status Bar"), this);
    Describe(m_pStatusBarAction, tr("Show or hide the status bar"), tr("Toggle Status Bar"));
    m_pStatusBarAction->setCheckable(true);

    m_pAreasAction = new QAction(tr("Areas"), this);
    Describe(m_pAreasAction, tr("View groups"), tr("View groups"));
    m_pAreasAction->setCheckable(true);
    m_pAreasAction->setEnabled(false);

    m_pHelpAction = new QAction(tr("&Help..."), this);
    connect(m_pHelpAction, &QAction::triggered, this, &CMainFrame::OnHelpFile);

    m_pAboutAction = new QAction(ToolIcon("about"), tr("&Brevanto Mosavelle..."), this);
    Describe(m_pAboutAction, tr("Show the program's name and version"), tr("About"));
    connect(m_pAboutAction, &QAction::triggered, this, &CMainFrame::AboutRequested);

    m_pSelectTemplateAction = new QAction(ToolIcon("selecttemplate"), tr("Select template..."), this);
    Describe(m_pSelectTemplateAction, tr("Select template"), tr("Select template"));
    m_pSelectTemplateAction->setEnabled(false);
}

void CMainFrame::CreateMenus()
{
    m_pFileMenu = menuBar()->addMenu(tr("&File"));
    m_pFileMenu->addAction(m_pNewMosavelleAction);
    m_pFileMenu->addAction(m_pOpenAction);
    m_pFileMenu->addSeparator();
    // The recent-file entries go between this separator and the one before it.
    m_pRecentFilesEnd = m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(m_pConnectionSetupAction);
    m_pFileMenu->addAction(m_pDownloadAction);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(m_pExitAction);
    // Filled once now; the aboutToShow connection refreshes it so later changes to the list
    // appear.
    UpdateRecentFileMenu();
    connect(m_pFileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);

    QMenu* pViewMenu = menuBar()->addMenu(tr("&View"));
    pViewMenu->addAction(m_pToolBarAction);
    pViewMenu->addAction(m_pStatusBarAction);
    pViewMenu->addAction(m_pAreasAction);

    QMenu* pHelpMenu = menuBar()->addMenu(tr("&Help"));
    pHelpMenu->addAction(m_pHelpAction);
    pHelpMenu->addAction(m_pAboutAction);
}

void CMainFrame::CreateBars()
{
    // The banner is added first and followed by a break, so the toolbar starts a row of its own
    // below it.
    m_pBannerBar = new CBannerBar(this);
    addToolBar(Qt::TopToolBarArea, m_pBannerBar);
    addToolBarBreak(Qt::TopToolBarArea);

    m_pToolBar = new QToolBar(tr("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->addAction(m_pNewMosavelleAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pOpenAction);
    m_pToolBar->addAction(m_pSaveAction);
    m_pToolBar->addAction(m_pExportAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pAboutAction);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(m_pSelectTemplateAction);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    // Checked before connecting, so this does not reach the toolbar's setVisible.
    m_pToolBarAction->setChecked(true);
    connect(m_pToolBarAction, &QAction::toggled, m_pToolBar, &QWidget::setVisible);
    // Links both ways, so hiding the toolbar from its context menu clears the menu check;
    // setChecked with an unchanged value emits no toggled, so the pair does not loop.
    connect(m_pToolBar, &QToolBar::visibilityChanged, m_pToolBarAction, &QAction::setChecked);

    // The idle text is a widget of the status bar, so prompts cover it while
    // a command is pointed at and it comes back afterwards.
    m_pIdleMessage = new QLabel(tr("Ready"), this);
    // Stretch 1 gives the label the leftover width.
    statusBar()->addWidget(m_pIdleMessage, 1);
    // A permanent widget sits at the right and is not covered by temporary messages.
    statusBar()->addPermanentWidget(new CLockKeyIndicators(this));
    m_pStatusBarAction->setChecked(true);
    connect(m_pStatusBarAction, &QAction::toggled, statusBar(), &QWidget::setVisible);
}

void CMainFrame::UpdateRecentFileMenu()
{
    // Deleting a QAction removes it from the menu, so the old entries disappear before new ones
    // are inserted.
    qDeleteAll(m_recentFileActions);
    m_recentFileActions.clear();
    // Opening a document is not part of the program yet, so the entries are
    // listed but disabled.
    const QStringList& entries = m_recentFiles.Entries();
    // An empty list still shows one disabled "Recent File" line.
    if (entries.isEmpty()) {
        m_recentFileActions.append(new QAction(tr("Recent File"), this));
    } else {
        for (int i = 0; i < entries.size(); ++i) {
            auto* pAction = new QAction(RecentFileText(i, entries.at(i)), this);
            pAction->setStatusTip(tr("Open this document"));
            m_recentFileActions.append(pAction);
        }
    }
    // Each action is inserted just before the separator, so the entries keep list order, index 0
    // on top.
    for (QAction* pAction : std::as_const(m_recentFileActions)) {
        pAction->setEnabled(false);
        m_pFileMenu->insertAction(m_pRecentFilesEnd, pAction);
    }
}

void CMainFrame::AttachAreasPanel(CDocument*, CTemplateModel*, CView*, bool)
{
}

int CMainFrame::GetSelectedAreaIndex() const
{
    return -1;
}

CDocument* CMainFrame::GetAreasPanelDocument() const
{
    return nullptr;
}

void CMainFrame::RefreshTextureGroups()
{
}

void CMainFrame::PlaceAreasPanel()
{
}

QString CMainFrame::HelpFilePath()
{
    // The page is looked up in a help folder beside the executable, e.g. "/opt/app/bin" gives
    // "/opt/app/bin/help/mosavelle.html".
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/mosavelle.html");
}

void CMainFrame::OnHelpFile()
{
    // A help page that cannot be opened is not reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFilePath()));
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pWindow)
{
    // Drops the link to the previously active subwindow, so only the active one's title changes
    // update the frame; disconnecting an empty connection does nothing.
    disconnect(m_activeTitleConnection);
    // Null when no subwindow is active; then no new link is made.
    if (pWindow != nullptr)
        m_activeTitleConnection = connect(pWindow, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    // E.g. an active window titled "Template1" gives "<program title> - Template1"; no active
    // window or an empty title gives the program title alone.
    const QMdiSubWindow* pActive = m_pMdiArea->activeSubWindow();
    if (pActive == nullptr || pActive->windowTitle().isEmpty())
        setWindowTitle(ApplicationTitle());
    else
        setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + pActive->windowTitle());
}
