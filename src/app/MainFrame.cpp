/*
 * Builds and runs the main MDI window. The constructor turns the command table into QActions wired
 * to RouteCommand, builds one menu list per menu set, adds the banner, toolbar and status bar,
 * then the Areas dock and the start panel. Commands go through m_router to the targets on the
 * active route, and UpdateCommands asks that same route for every action's enabled and checked
 * state after each command, menu opening, input release and window activation. The active child
 * window picks which menu set is shown, and the start panel covers the workspace whenever no child
 * window is visible.
 */
#include "app/MainFrame.h"

#include "app/BannerBar.h"
#include "app/HelpWindow.h"
#include "app/LockKeyIndicators.h"
#include "app/MainFrameCommands.h"
#include "app/StartPanel.h"
#include "catalog/TextureGroupsDlg.h"
#include "docview/AreasPanel.h"
#include "docview/CloseGapsDlg.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/Document.h"
#include "docview/SubWindowPlacement.h"
#include "docview/View.h"
#include "server/widgets/DownloadDialog.h"
#include "server/widgets/SendToServerDialog.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "settings/GapSetting.h"
#include "settings/RecentFileList.h"
#include "support/AppIdentity.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

// Numbers the entry from one with an accelerator: entries 1 to 9 get "&1" to "&9", the tenth gets
// "1&0" so 0 is its key, and later entries get none. Ampersands in the path are doubled so they
// show rather than mark a key; for example, index 0 and "a&b.mos" give "&1 a&&b.mos".
QString RecentFileText(int nIndex, const QString& strPath)
{
    const int nNumber = nIndex + 1;
    QString strKey = QString::number(nNumber);
    if (nNumber < 10)
        strKey.prepend(QLatin1Char('&'));
    else if (nNumber == 10)
        strKey = QStringLiteral("1&0");
    QString strShown = QDir::toNativeSeparators(strPath);
    strShown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return strKey + QLatin1Char(' ') + strShown;
}

// The local files among dropped addresses.
QStringList DroppedFiles(const QMimeData* pData)
{
    QStringList files;
    if (pData == nullptr || !pData->hasUrls())
        return files;
    // Addresses that are not local files, such as web links, are skipped.
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace

CMainFrame::CMainFrame(CRecentFileList& recentFiles, QWidget* pParent)
    : QMainWindow(pParent)
    , m_recentFiles(recentFiles)
    , m_pMdiArea(new QMdiArea(this))
    , m_router(m_pMdiArea, this)
{
    setObjectName(QStringLiteral("MainFrame"));
    // The 64-pixel image is added to the same icon, so larger sizes have an image of their own.
    QIcon icon(QStringLiteral(":/icons/tintovera32.png"));
    icon.addFile(QStringLiteral(":/icons/tintovera64.png"));
    setWindowIcon(icon);
    setCentralWidget(m_pMdiArea);
    setAcceptDrops(true);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    // The actions must exist first: commands, menus and bars all look them up by id in m_actions.
    CreateActions();
    RegisterCommands();
    CreateMenus();
    CreateBars();
    // With nothing open, the no-document menus are shown.
    ShowMenus(kMenuNoDocument);
    UpdateFrameTitle();

    SetAreasPanelHost(this);
    SetCommandUpdateHandler([this] { UpdateCommands(); });
    // Input may change what the rules read (a click selects a region): the
    // states are evaluated again after each.
    qApp->installEventFilter(this);
    // The dock and the start panel come after the filter is installed. UpdateCommands runs last,
    // so every action and start-panel button begins in the right state.
    CreateAreasDock();
    CreateStartPanel();
    UpdateCommands();
}

CMainFrame::~CMainFrame()
{
    // The MDI area reports its windows going while this window is half gone.
    disconnect(m_pMdiArea, nullptr, this, nullptr);
    disconnect(m_pAreasDock, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    SetCommandUpdateHandler({});
    // The host is cleared only while it is still this frame, so a host registered since then is
    // kept.
    if (GetAreasPanelHost() == this)
        SetAreasPanelHost(nullptr);
    // Deleting the panel takes it out of its scroll area, so the later deletion of the dock does
    // not reach it again.
    delete m_pAreasPanel;
    m_pAreasPanel = nullptr;
}

void CMainFrame::CreateActions()
{
    for (const CommandSpec& command : MainFrameCommands()) {
        const QString strText = tr(command.pszText);
        // A command with an icon name loads it from the toolbar resources; the others get text
        // only.
        auto* pAction = command.pszIcon != nullptr
                            ? new QAction(QIcon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(command.pszIcon))),
                                          strText, this)
                            : new QAction(strText, this);
        // The status-bar prompt and the tooltip, the two halves of a command's description.
        if (command.pszPrompt != nullptr) {
            pAction->setStatusTip(tr(command.pszPrompt));
            pAction->setToolTip(tr(command.pszTip));
        }
        if (!command.keys.isEmpty())
            pAction->setShortcuts(command.keys);
        // Window-wide keys are added to the frame itself, so their shortcuts work even when the
        // action is in no visible menu or toolbar.
        if (command.bWindowKeys)
            addAction(pAction);
        const int nId = command.nId;
        // Each action only reports its id; RouteCommand finds the handler, so the same action
        // serves whichever target is active.
        connect(pAction, &QAction::triggered, this, [this, nId] { RouteCommand(nId); });
        m_actions.insert(nId, pAction);
    }
}

void CMainFrame::RegisterCommands()
{
    AddCommand(Cmd::kExit, [this] { close(); });
    AddCommand(Cmd::kConnectionSetup, [this] { emit ConnectionSetupRequested(); });
    AddCommand(Cmd::kDownload, [this] { OnDownload(); });
    AddCommand(Cmd::kSendToServer, [this] { OnSendToServer(); });
    AddCommand(Cmd::kAbout, [this] { emit AboutRequested(); });
    AddCommand(Cmd::kCloseGaps, [this] {
        // The dialog starts from the current gap size. Only OK stores the new size, both in
        // g_nGapSize and in the settings under the application's registry key.
        CCloseGapsDlg dialog(g_nGapSize, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        g_nGapSize = dialog.GetGapSize();
        QSettings settings(RegistryRoot(), ApplicationTitle());
        WriteGapSize(settings, g_nGapSize);
    });
    AddCommand(Cmd::kHelp, [this] { OnHelpFile(); });
    AddCommand(Cmd::kTexturesGroups, [this] { OnTexturesGroups(); });
    // The Areas mark is checked while the dock is not hidden.
    AddCommand(
        Cmd::kAreas, [this] { OnAreas(); }, [this](CCmdUI& ui) { ui.SetCheck(!m_pAreasDock->isHidden()); });
    // Hidden by the user, not merely not shown yet.
    AddCommand(
        Cmd::kToolBar, [this] { m_pToolBar->setVisible(m_pToolBar->isHidden()); },
        [this](CCmdUI& ui) { ui.SetCheck(!m_pToolBar->isHidden()); });
    AddCommand(
        Cmd::kStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
        [this](CCmdUI& ui) { ui.SetCheck(!statusBar()->isHidden()); });

    // Commands that need an active document share this rule: they are disabled without a document
    // manager or without an active document.
    const auto hasDocument = [this](CCmdUI& ui) {
        ui.Enable(m_pDocManager != nullptr && m_pDocManager->GetActiveDocument() != nullptr);
    };
    AddCommand(
        Cmd::kNewWindow,
        [this] {
            if (m_pDocManager != nullptr)
                m_pDocManager->CreateNewWindow(m_pDocManager->GetActiveDocument());
        },
        hasDocument);
    AddCommand(Cmd::kCascade, [this] { CascadeSubWindowsInView(m_pMdiArea); });
    AddCommand(Cmd::kTile, [this] { m_pMdiArea->tileSubWindows(); });
    AddCommand(Cmd::kArrangeIcons, [this] { OnArrangeIcons(); });
}

void CMainFrame::CreateMenus()
{
    // Every menu set is built up front as its own list of QMenus; ShowMenus swaps the lists into
    // the bar.
    for (const MenuSetSpec& menuSet : MainFrameMenuSets()) {
        QList<QMenu*> menus;
        for (const MenuSpec& menu : menuSet.menus) {
            auto* pMenu = new QMenu(tr(menu.pszTitle), this);
            for (const int nItem : menu.items) {
                if (nItem == kSeparatorItem)
                    pMenu->addSeparator();
                else if (nItem == kRecentFilesItem)
                    m_recentFilesEnd.insert(pMenu, pMenu->addSeparator());
                else
                    pMenu->addAction(m_actions.value(nItem));
            }
            // Only a menu that holds that marker rebuilds its recent list when it opens.
            if (m_recentFilesEnd.contains(pMenu))
                connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
            // Every menu refreshes the action states before it shows.
            connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
            menus.append(pMenu);
        }
        m_menus.insert(menuSet.nMenuId, menus);
    }
}

void CMainFrame::ShowMenus(int nMenuId)
{
    // An unknown menu id falls back to the no-document menus.
    if (!m_menus.contains(nMenuId))
        nMenuId = kMenuNoDocument;
    // Nothing changes when that set is already shown, so an activation that keeps the same set
    // does not rebuild the bar.
    if (nMenuId == m_nMenuId)
        return;
    m_nMenuId = nMenuId;
    // clear only takes the menus out of the bar; they stay children of the frame and are reused.
    menuBar()->clear();
    const QList<QMenu*>& menus = m_menus.value(nMenuId);
    for (QMenu* pMenu : menus)
        menuBar()->addMenu(pMenu);
    // The first menu of each set is taken as the File menu, where the recent entries go.
    m_pFileMenu = menus.constFirst();
    UpdateRecentFileMenu();
}

void CMainFrame::CreateBars()
{
    m_pBannerBar = new CBannerBar(this);
    addToolBar(Qt::TopToolBarArea, m_pBannerBar);
    // The break puts the toolbar on a row below the banner.
    addToolBarBreak(Qt::TopToolBarArea);

    m_pToolBar = new QToolBar(tr("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setIconSize(QSize(16, 15));
    for (const int nItem : MainFrameToolBar()) {
        if (nItem == kSeparatorItem)
            m_pToolBar->addSeparator();
        else
            m_pToolBar->addAction(m_actions.value(nItem));
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    connect(m_pToolBar, &QToolBar::visibilityChanged, this, &CMainFrame::UpdateCommands);

    // The idle text is a widget of the status bar, so prompts cover it while
    // a command is pointed at and it comes back afterwards.
    m_pIdleMessage = new QLabel(tr("Ready"), this);
    statusBar()->addWidget(m_pIdleMessage, 1);
    statusBar()->addPermanentWidget(new CLockKeyIndicators(this));
}

void CMainFrame::SetDocManager(CDocManager* pDocManager)
{
    m_pDocManager = pDocManager;
    // Recent entries are enabled only when a document manager is set, so they are rebuilt when it
    // changes.
    UpdateRecentFileMenu();
    UpdateCommands();
}

void CMainFrame::SetApplicationTarget(CCmdTarget* pTarget)
{
    m_router.SetApplicationTarget(pTarget);
    UpdateCommands();
}

void CMainFrame::UpdateRecentFileMenu()
{
    // Deleting the old entries also removes them from whichever menu held them. This runs each
    // time a menu with recent files shows and each time the menu set changes.
    qDeleteAll(m_recentFileActions);
    m_recentFileActions.clear();
    if (m_pFileMenu == nullptr)
        return;
    const QStringList& entries = m_recentFiles.Entries();
    // An empty list shows one disabled placeholder entry.
    if (entries.isEmpty()) {
        auto* pAction = new QAction(tr("Recent File"), this);
        pAction->setEnabled(false);
        m_recentFileActions.append(pAction);
    } else {
        for (int i = 0; i < entries.size(); ++i) {
            auto* pAction = new QAction(RecentFileText(i, entries.at(i)), this);
            pAction->setStatusTip(tr("Open this document"));
            pAction->setEnabled(m_pDocManager != nullptr);
            const QString strPath = entries.at(i);
            connect(pAction, &QAction::triggered, this, [this, strPath] {
                // An entry whose file no longer opens leaves the list; the
                // menu is built again the next time it shows.
                if (m_pDocManager != nullptr && m_pDocManager->OpenDocumentFile(strPath) == nullptr)
                    m_recentFiles.Remove(strPath);
            });
            m_recentFileActions.append(pAction);
        }
    }
    for (QAction* pAction : std::as_const(m_recentFileActions))
        m_pFileMenu->insertAction(m_recentFilesEnd.value(m_pFileMenu), pAction);
}

bool CMainFrame::RouteCommand(int nId)
{
    const bool bHandled = m_router.RunCommand(nId);
    // The command may have changed what the rules read; a checkable action
    // has just flipped its own mark, which its rule now sets right.
    UpdateCommands();
    return bHandled;
}

void CMainFrame::UpdateCommands()
{
    // The route is taken once and then asked about every action.
    const QList<CCmdTarget*> route = m_router.Route();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        CCmdUI ui(it.key());
        const bool bFound = CCommandRouter::UpdateCommand(route, ui);
        QAction* pAction = it.value();
        // An id that no target on the route handles is disabled.
        pAction->setEnabled(bFound && ui.IsEnabled());
        // A rule that sets a check makes the action checkable. An action that was checkable but
        // whose rule now sets no check is unchecked and stays checkable.
        if (ui.IsCheckSet()) {
            pAction->setCheckable(true);
            pAction->setChecked(ui.IsChecked());
        } else if (pAction->isCheckable()) {
            pAction->setChecked(false);
        }
    }
    // Its buttons are those commands.
    if (m_pStartPanel != nullptr)
        UpdateStartPanel();
}

void CMainFrame::AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce)
{
    // Before CreateAreasDock, or after the destructor, there is no panel and the call does
    // nothing.
    if (m_pAreasPanel != nullptr)
        m_pAreasPanel->SetDocument(pDocument, pModel, pView, bForce);
}

int CMainFrame::GetSelectedAreaIndex() const
{
    // -1 means there is no panel, and so no selection.
    return m_pAreasPanel != nullptr ? m_pAreasPanel->GetSelectedArea() : -1;
}

CDocument* CMainFrame::GetAreasPanelDocument() const
{
    return m_pAreasPanel != nullptr ? m_pAreasPanel->GetDocument() : nullptr;
}

void CMainFrame::RefreshTextureGroups()
{
    if (m_pAreasPanel != nullptr)
        m_pAreasPanel->RefreshGroups();
}

void CMainFrame::CreateAreasDock()
{
    m_pAreasPanel = new CAreasPanel;
    // The panel keeps the size it asks for; a smaller dock scrolls it.
    auto* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setWidget(m_pAreasPanel);
    // The minimum width leaves room for a vertical scroll bar beside the panel's preferred width.
    pScroll->setMinimumWidth(m_pAreasPanel->sizeHint().width()
                             + pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    m_pAreasDock = new QDockWidget(m_pAreasPanel->windowTitle(), this);
    m_pAreasDock->setObjectName(QStringLiteral("AreasDock"));
    // The dock can be closed, moved and floated, but it docks only at the left or right edge.
    m_pAreasDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                              | QDockWidget::DockWidgetFloatable);
    m_pAreasDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_pAreasDock->setWidget(pScroll);
    addDockWidget(Qt::RightDockWidgetArea, m_pAreasDock);
    // Hidden by its own close button as well as by the command: the mark follows.
    connect(m_pAreasDock, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommands);
}

void CMainFrame::OnAreas()
{
    // isHidden counts only explicit hiding, so a dock that is not visible only because the window
    // is minimised still counts as shown.
    if (m_pAreasDock->isHidden()) {
        m_pAreasDock->show();
        m_pAreasDock->raise();
    } else {
        m_pAreasDock->hide();
    }
    UpdateCommands();
}

void CMainFrame::CreateStartPanel()
{
    // As a child of the workspace viewport, the panel is placed in viewport coordinates inside the
    // workspace.
    m_pStartPanel = new CStartPanel(m_pMdiArea->viewport());
    connect(m_pStartPanel, &CStartPanel::CommandRequested, this, &CMainFrame::RouteCommand);
    connect(m_pStartPanel, &CStartPanel::RecentFileRequested, this, [this](const QString& strPath) {
        // As the File menu's entry: a file that no longer opens leaves the list.
        if (m_pDocManager != nullptr && m_pDocManager->OpenDocumentFile(strPath) == nullptr) {
            m_recentFiles.Remove(strPath);
            // Both lists are rebuilt at once here, because the panel stays visible.
            UpdateRecentFileMenu();
            UpdateStartPanel();
        }
    });
    // The area's windows come and go as children of its viewport, whose
    // events the application-wide filter sees.
    UpdateStartPanel();
}

void CMainFrame::UpdateStartPanel()
{
    const QWidget* pViewport = m_pMdiArea->viewport();
    // A window closed but not yet deleted is gone already.
    bool bEmpty = true;
    for (const QObject* pChild : pViewport->children()) {
        const auto* pFrame = qobject_cast<const QMdiSubWindow*>(pChild);
        // Any visible child frame makes the workspace non-empty; children that are not frames,
        // such as the panel itself, do not count.
        bEmpty = bEmpty && (pFrame == nullptr || pFrame->isHidden());
    }
    if (bEmpty) {
        // The list is replaced only when it differs, so repeated updates leave an unchanged list
        // as it is.
        if (m_pStartPanel->GetRecentFiles() != m_recentFiles.Entries())
            m_pStartPanel->SetRecentFiles(m_recentFiles.Entries());
        // The buttons copy the enabled state of the actions they stand for, as UpdateCommands has
        // just set it.
        m_pStartPanel->ImportButton()->setEnabled(GetAction(Cmd::kImportDrawing)->isEnabled());
        m_pStartPanel->NewMosavelleButton()->setEnabled(GetAction(Cmd::kNewMosavelle)->isEnabled());
        m_pStartPanel->OpenButton()->setEnabled(GetAction(Cmd::kOpen)->isEnabled());
        m_pStartPanel->RecentList()->setEnabled(m_pDocManager != nullptr);
        // Centred in the workspace, at most the size it asks for.
        const QSize size = m_pStartPanel->sizeHint()
                               .expandedTo(QSize(m_pStartPanel->fontMetrics().averageCharWidth() * 50, 0))
                               .boundedTo(pViewport->size() - QSize(16, 16));
        const QSize room = pViewport->size() - size;
        m_pStartPanel->setGeometry(QRect(QPoint(room.width() / 2, room.height() / 2), size));
    }
    m_pStartPanel->setVisible(bEmpty);
}

void CMainFrame::SaveLayout(QSettings& settings) const
{
    settings.setValue(QStringLiteral("MainWindowGeometry"), saveGeometry());
    settings.setValue(QStringLiteral("MainWindowState"), saveState());
}

bool CMainFrame::RestoreLayout(QSettings& settings)
{
    const QByteArray geometry = settings.value(QStringLiteral("MainWindowGeometry")).toByteArray();
    // Without stored geometry, or when Qt rejects it, nothing is restored, including the state,
    // and false is returned.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        return false;
    restoreState(settings.value(QStringLiteral("MainWindowState")).toByteArray());
    KeepOnScreen();
    // Bars and dock hidden as they were: their marks follow.
    UpdateCommands();
    return true;
}

void CMainFrame::KeepOnScreen()
{
    // A maximised or full-screen window is left where the window system put it.
    if (isMaximized() || isFullScreen())
        return;
    // The frame the desktop adds is known once the window shows; before,
    // a title bar's worth is left for it.
    const QRect inner = geometry();
    QRect outer = frameGeometry();
    if (outer == inner)
        outer.setTop(inner.top() - style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // The frame margins are the differences between the two rectangles; for example, an inner top
    // of 30 and an outer top of 0 give a top margin of 30.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // The screen that holds most of the window; a window on none goes to
    // the primary screen.
    const QScreen* pScreen = nullptr;
    qint64 nBest = 0;
    for (const QScreen* pCandidate : QGuiApplication::screens()) {
        const QRect common = pCandidate->availableGeometry().intersected(outer);
        // The area is computed as qint64, so large screens cannot overflow int.
        const qint64 nArea = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (nArea > nBest) {
            nBest = nArea;
            pScreen = pCandidate;
        }
    }
    if (pScreen == nullptr)
        pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    const QRect room = pScreen->availableGeometry();
    QRect placed = outer;
    placed.setSize(outer.size().boundedTo(room.size()));
    // The size is bounded first, so the clamp's upper limit is never below its lower one. Example:
    // a room spanning 0 to 1919 and a width of 800 allow a left edge from 0 to 1120.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
    // The frame is taken off again, since setGeometry places the inner area.
    placed = placed.marginsRemoved(frame);
    // Geometry that is unchanged is not set again.
    if (placed != inner)
        setGeometry(placed);
}

void CMainFrame::OnHelpFile()
{
    CHelpWindow::Open(this);
}

void CMainFrame::OnDownload()
{
    std::vector<DownloadJob> jobs;
    // One job for each catalogue, built from the current connection and folder settings.
    for (const Catalogue catalogue : { Catalogue::templates, Catalogue::textures, Catalogue::mosavelles })
        jobs.push_back(MakeDownloadJob(catalogue, g_connection, g_folders));
    CDownloadDialog dialog(std::move(jobs), this);
    // Only a download that ended on its own refreshes the groups, not Cancel.
    connect(&dialog, &CDownloadDialog::Finished, this, &CMainFrame::RefreshTextureGroups);
    dialog.exec();
}

void CMainFrame::OnSendToServer()
{
    CSendToServerDialog dialog({ MakeSendJob(Catalogue::templates, g_connection, g_folders),
                                 MakeSendJob(Catalogue::textures, g_connection, g_folders),
                                 MakeSendJob(Catalogue::mosavelles, g_connection, g_folders) });
    dialog.exec();
}

void CMainFrame::OnTexturesGroups()
{
    CTextureGroupsDlg dialog(this);
    dialog.exec();
    // The groups are refreshed whatever the dialog returned.
    RefreshTextureGroups();
}

void CMainFrame::OnArrangeIcons()
{
    // Minimised windows in a row along the bottom, from the left.
    int x = 0;
    for (QMdiSubWindow* pFrame : m_pMdiArea->subWindowList()) {
        if (!pFrame->isMinimized())
            continue;
        const QSize size = pFrame->size();
        // Example: two minimised 160x30 windows in a 600-high viewport go to (0, 570) and (160,
        // 570).
        pFrame->move(x, m_pMdiArea->viewport()->height() - size.height());
        x += size.width();
    }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pWindow)
{
    // Only the active window's title changes are followed, so the earlier connection is dropped
    // first.
    disconnect(m_activeTitleConnection);
    if (pWindow != nullptr)
        m_activeTitleConnection = connect(pWindow, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    const auto* pView = pWindow != nullptr ? qobject_cast<CView*>(pWindow->widget()) : nullptr;
    const CDocument* pDocument = pView != nullptr ? pView->GetDocument() : nullptr;
    // The document's template chooses the menu set; no view, document or template means the
    // no-document menus.
    ShowMenus(pDocument != nullptr && pDocument->GetDocTemplate() != nullptr ? pDocument->GetDocTemplate()->GetMenuId()
                                                                             : kMenuNoDocument);
    UpdateFrameTitle();
    UpdateCommands();
}

void CMainFrame::UpdateFrameTitle()
{
    const QMdiSubWindow* pActive = m_pMdiArea->activeSubWindow();
    // With no active window, or one without a title, only the application title shows.
    if (pActive == nullptr || pActive->windowTitle().isEmpty())
        setWindowTitle(ApplicationTitle());
    else
        setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + pActive->windowTitle());
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // Each modified document is asked first; Cancel keeps the program running.
    if (m_pDocManager != nullptr && !m_pDocManager->CloseAllDocuments()) {
        pEvent->ignore();
        return;
    }
    // Closing is emitted only after every document has agreed to close, before the window itself
    // closes.
    emit Closing();
    QMainWindow::closeEvent(pEvent);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // A drag is accepted only with a document manager and at least one local file.
    if (m_pDocManager != nullptr && !DroppedFiles(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QStringList files = DroppedFiles(pEvent->mimeData());
    if (m_pDocManager == nullptr || files.isEmpty())
        return;
    pEvent->acceptProposedAction();
    activateWindow();
    for (const QString& strPath : files)
        m_pDocManager->OpenDocumentFile(strPath);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        RequestCommandUpdate();
        break;
    case QEvent::Expose:
        // A floating dock shown with the window may reach the screen first,
        // and a desktop then stacks the window over it.
        if (pWatched == windowHandle() && windowHandle()->isExposed() && m_pAreasDock->isFloating()
            && m_pAreasDock->isVisible())
            m_pAreasDock->raise();
        break;
    case QEvent::KeyPress:
        // The panel is a dialog of its own: in the dock Esc must not hide it
        // and leave the dock empty.
        if (pWatched == m_pAreasPanel && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape)
            return true;
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        if (m_pStartPanel != nullptr && pWatched == m_pMdiArea->viewport())
            UpdateStartPanel();
        break;
    case QEvent::Show:
    case QEvent::Resize:
        // Windows placed before the area showed get their room once it has it.
        if (m_pStartPanel != nullptr && pWatched == m_pMdiArea->viewport()) {
            UpdateStartPanel();
            KeepSubWindowsInView(m_pMdiArea);
        }
        break;
    default:
        break;
    }
    // Events are passed on unchanged; only Escape on the Areas panel is consumed above.
    return QMainWindow::eventFilter(pWatched, pEvent);
}
