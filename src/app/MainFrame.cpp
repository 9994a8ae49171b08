#include "app/MainFrame.h"

#include "app/BannerBar.h"
#include "app/HelpWindow.h"
#include "app/LockKeyIndicators.h"
#include "app/MainFrameCommands.h"
#include "catalog/TextureGroupsDlg.h"
#include "docview/AreasPanel.h"
#include "docview/CloseGapsDlg.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/Document.h"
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
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

namespace {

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
    QIcon icon(QStringLiteral(":/icons/tintovera32.png"));
    icon.addFile(QStringLiteral(":/icons/tintovera64.png"));
    setWindowIcon(icon);
    setCentralWidget(m_pMdiArea);
    setAcceptDrops(true);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    CreateActions();
    RegisterCommands();
    CreateMenus();
    CreateBars();
    ShowMenus(kMenuNoDocument);
    UpdateFrameTitle();

    SetAreasPanelHost(this);
    SetCommandUpdateHandler([this] { UpdateCommands(); });
    // Input may change what the rules read (a click selects a region): the
    // states are evaluated again after each.
    qApp->installEventFilter(this);
    OnAreas();
    UpdateCommands();
}

CMainFrame::~CMainFrame()
{
    // The MDI area reports its windows going while this window is half gone.
    disconnect(m_pMdiArea, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    SetCommandUpdateHandler({});
    if (GetAreasPanelHost() == this)
        SetAreasPanelHost(nullptr);
    delete m_pAreasPanel;
    m_pAreasPanel = nullptr;
}

void CMainFrame::CreateActions()
{
    for (const CommandSpec& command : MainFrameCommands()) {
        const QString strText = tr(command.pszText);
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
        if (command.bWindowKeys)
            addAction(pAction);
        const int nId = command.nId;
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
        CCloseGapsDlg dialog(g_nGapSize, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        g_nGapSize = dialog.GetGapSize();
        QSettings settings(RegistryRoot(), ApplicationTitle());
        WriteGapSize(settings, g_nGapSize);
    });
    AddCommand(Cmd::kHelp, [this] { OnHelpFile(); });
    AddCommand(Cmd::kTexturesGroups, [this] { OnTexturesGroups(); });
    AddCommand(
        Cmd::kAreas, [this] { OnAreas(); },
        [this](CCmdUI& ui) { ui.SetCheck(m_pAreasPanel != nullptr && m_pAreasPanel->isVisible()); });
    // Hidden by the user, not merely not shown yet.
    AddCommand(
        Cmd::kToolBar, [this] { m_pToolBar->setVisible(m_pToolBar->isHidden()); },
        [this](CCmdUI& ui) { ui.SetCheck(!m_pToolBar->isHidden()); });
    AddCommand(
        Cmd::kStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
        [this](CCmdUI& ui) { ui.SetCheck(!statusBar()->isHidden()); });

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
    AddCommand(Cmd::kCascade, [this] { m_pMdiArea->cascadeSubWindows(); });
    AddCommand(Cmd::kTile, [this] { m_pMdiArea->tileSubWindows(); });
    AddCommand(Cmd::kArrangeIcons, [this] { OnArrangeIcons(); });
}

void CMainFrame::CreateMenus()
{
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
            if (m_recentFilesEnd.contains(pMenu))
                connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
            connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
            menus.append(pMenu);
        }
        m_menus.insert(menuSet.nMenuId, menus);
    }
}

void CMainFrame::ShowMenus(int nMenuId)
{
    if (!m_menus.contains(nMenuId))
        nMenuId = kMenuNoDocument;
    if (nMenuId == m_nMenuId)
        return;
    m_nMenuId = nMenuId;
    menuBar()->clear();
    const QList<QMenu*>& menus = m_menus.value(nMenuId);
    for (QMenu* pMenu : menus)
        menuBar()->addMenu(pMenu);
    m_pFileMenu = menus.constFirst();
    UpdateRecentFileMenu();
}

void CMainFrame::CreateBars()
{
    m_pBannerBar = new CBannerBar(this);
    addToolBar(Qt::TopToolBarArea, m_pBannerBar);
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
    qDeleteAll(m_recentFileActions);
    m_recentFileActions.clear();
    if (m_pFileMenu == nullptr)
        return;
    const QStringList& entries = m_recentFiles.Entries();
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
    const QList<CCmdTarget*> route = m_router.Route();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        CCmdUI ui(it.key());
        const bool bFound = CCommandRouter::UpdateCommand(route, ui);
        QAction* pAction = it.value();
        pAction->setEnabled(bFound && ui.IsEnabled());
        if (ui.IsCheckSet()) {
            pAction->setCheckable(true);
            pAction->setChecked(ui.IsChecked());
        } else if (pAction->isCheckable()) {
            pAction->setChecked(false);
        }
    }
}

void CMainFrame::AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce)
{
    if (m_pAreasPanel != nullptr)
        m_pAreasPanel->SetDocument(pDocument, pModel, pView, bForce);
}

int CMainFrame::GetSelectedAreaIndex() const
{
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

void CMainFrame::PlaceAreasPanel()
{
    if (m_pAreasPanel == nullptr)
        return;
    // The desktop may still size a window it has been asked to show
    // maximised: the panel goes to the corner again once it is on the screen.
    m_bPlaceAreasPanel = windowHandle() == nullptr || !windowHandle()->isExposed();
    // The client area as the desktop sees it: below the menu bar, which
    // lies inside this window here.
    QRect client = rect();
    if (const QWidget* pMenu = menuWidget(); pMenu != nullptr && pMenu->isVisible())
        client.setTop(pMenu->geometry().bottom() + 1);
    const QPoint topRight = mapToGlobal(client.topRight());
    const int nWidth = m_pAreasPanel->frameGeometry().width();
    m_pAreasPanel->move(topRight.x() - nWidth + 1, topRight.y());
    // The main window, not its tool window, starts with the keyboard, so
    // that the focused document view fills the panel.
    if (!m_bPlaceAreasPanel)
        activateWindow();
}

void CMainFrame::OnAreas()
{
    if (m_pAreasPanel == nullptr) {
        m_pAreasPanel = new CAreasPanel(this);
        // Esc and the close box hide it without a command: the mark follows.
        connect(m_pAreasPanel, &QDialog::finished, this, &CMainFrame::UpdateCommands);
        const QMdiSubWindow* pFrame = m_pMdiArea->activeSubWindow();
        const auto* pView = pFrame != nullptr ? qobject_cast<CView*>(pFrame->widget()) : nullptr;
        CDocument* pDocument = pView != nullptr ? pView->GetDocument() : nullptr;
        if (pDocument != nullptr && pDocument->GetModel() != nullptr)
            AttachAreasPanel(pDocument, pDocument->GetModel(), pDocument->GetFirstView(), false);
    }
    m_pAreasPanel->setVisible(!m_pAreasPanel->isVisible());
}

void CMainFrame::OnHelpFile()
{
    CHelpWindow::Open(this);
}

void CMainFrame::OnDownload()
{
    std::vector<DownloadJob> jobs;
    for (const Catalogue catalogue : { Catalogue::templates, Catalogue::textures, Catalogue::mosavelles })
        jobs.push_back(MakeDownloadJob(catalogue, g_connection, g_folders));
    CDownloadDialog dialog(std::move(jobs));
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
        pFrame->move(x, m_pMdiArea->viewport()->height() - size.height());
        x += size.width();
    }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pWindow)
{
    disconnect(m_activeTitleConnection);
    if (pWindow != nullptr)
        m_activeTitleConnection = connect(pWindow, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    const auto* pView = pWindow != nullptr ? qobject_cast<CView*>(pWindow->widget()) : nullptr;
    const CDocument* pDocument = pView != nullptr ? pView->GetDocument() : nullptr;
    ShowMenus(pDocument != nullptr && pDocument->GetDocTemplate() != nullptr ? pDocument->GetDocTemplate()->GetMenuId()
                                                                             : kMenuNoDocument);
    UpdateFrameTitle();
    UpdateCommands();
}

void CMainFrame::UpdateFrameTitle()
{
    const QMdiSubWindow* pActive = m_pMdiArea->activeSubWindow();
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
    QMainWindow::closeEvent(pEvent);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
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
        if (m_bPlaceAreasPanel && pWatched == windowHandle() && windowHandle()->isExposed())
            PlaceAreasPanel();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}
