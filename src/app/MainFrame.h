#pragma once

#include "docview/AreasPanelHost.h"
#include "docview/CmdTarget.h"
#include "docview/CommandRouter.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>

class CAreasPanel;
class CBannerBar;
class CDocManager;
class CRecentFileList;
class CStartPanel;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSettings;
class QToolBar;

class CDocument;
class CTemplateModel;
class CView;

// The program's main window: menu bar, banner, toolbar, status bar and the
// MDI area that holds the document windows. Menus and toolbar share one
// action per command, made from the command table (MainFrameCommands.h); a
// command goes to the first target on its route that has it (active view,
// its document, the child frame, this frame, the application) and is
// disabled where none has it. The menus are those of the active document's
// type (128 without a document, 129 for mosavelles, 131 for templates).
class CMainFrame : public QMainWindow, public CCmdTarget, public IAreasPanelHost {
    Q_OBJECT

public:
    static constexpr int kMenuNoDocument = 128;
    static constexpr int kMenuMosavelle = 129;
    static constexpr int kMenuTemplate = 131;

    explicit CMainFrame(CRecentFileList& recentFiles, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    CBannerBar* GetBannerBar() const { return m_pBannerBar; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    // The action of a command id, shared by menus and toolbar; null for none.
    QAction* GetAction(int nId) const { return m_actions.value(nId); }
    // The menu set shown now: kMenuNoDocument, kMenuMosavelle or kMenuTemplate.
    int GetMenuId() const { return m_nMenuId; }

    // Documents open through this manager: recent entries, dropped files,
    // new windows and the save prompts at exit. Without one those commands
    // stay disabled.
    void SetDocManager(CDocManager* pDocManager);
    CDocManager* GetDocManager() const { return m_pDocManager; }
    // The last target on the command route.
    void SetApplicationTarget(CCmdTarget* pTarget);

    // Rebuilds the recent-file entries of the File menu from the list.
    void UpdateRecentFileMenu();
    // Evaluates every command's update rule along the route now.
    void UpdateCommands();
    // Runs the command on the first target of the route that has it.
    bool RouteCommand(int nId);

    // Areas panel services for the documents and views. The panel lives in
    // a dock on the right of this window from the window's creation; the
    // "Areas" command shows and hides the dock.
    void AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce) override;
    int GetSelectedAreaIndex() const override;
    CDocument* GetAreasPanelDocument() const override;
    // Makes the panel reload its texture groups from the textures folder.
    void RefreshTextureGroups();
    CAreasPanel* GetAreasPanel() const { return m_pAreasPanel; }
    QDockWidget* GetAreasDock() const { return m_pAreasDock; }
    // Shown in the empty workspace while no document is open.
    CStartPanel* GetStartPanel() const { return m_pStartPanel; }

    // The window's place, size and state, with its bars and the dock, as the
    // user left them; kept in the settings.
    void SaveLayout(QSettings& settings) const;
    // Gives the window the layout SaveLayout kept, on a screen present now;
    // false, with nothing changed, when the settings keep none.
    bool RestoreLayout(QSettings& settings);
    // Moves the window, and shrinks it where it must, onto the screen that
    // holds most of it (the primary one when none does).
    void KeepOnScreen();

signals:
    // The window is about to close, its documents closed: it still shows
    // as the user left it.
    void Closing();
    void AboutRequested();
    void ConnectionSetupRequested();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateActions();
    void RegisterCommands();
    void CreateMenus();
    void CreateBars();
    void ShowMenus(int nMenuId);
    void CreateAreasDock();
    void CreateStartPanel();
    void UpdateStartPanel();
    void OnAreas();
    void OnHelpFile();
    void OnTexturesGroups();
    void OnDownload();
    void OnSendToServer();
    void OnArrangeIcons();
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    void UpdateFrameTitle();

    CRecentFileList& m_recentFiles;
    QMdiArea* m_pMdiArea;
    CDocManager* m_pDocManager = nullptr;
    CCommandRouter m_router;
    CBannerBar* m_pBannerBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pIdleMessage = nullptr;
    CAreasPanel* m_pAreasPanel = nullptr;
    QDockWidget* m_pAreasDock = nullptr;
    CStartPanel* m_pStartPanel = nullptr;

    QHash<int, QAction*> m_actions;
    QHash<int, QList<QMenu*>> m_menus;
    int m_nMenuId = 0;
    QMenu* m_pFileMenu = nullptr;
    // In each File menu the recent-file entries sit just before this separator.
    QHash<QMenu*, QAction*> m_recentFilesEnd;
    QList<QAction*> m_recentFileActions;
    QMetaObject::Connection m_activeTitleConnection;
};
