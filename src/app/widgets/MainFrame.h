#pragma once

#include <QList>
#include <QMainWindow>
#include <QMetaObject>

class CBannerBar;
class CRecentFileList;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

class CDocument;
class CTemplateModel;
class CView;

// The program's main window: menu bar, banner, toolbar, status bar and the
// MDI area that holds the document windows. The application object answers
// the commands that belong to it through the signals below.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(const CRecentFileList& recentFiles, QWidget* pParent = nullptr);

    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    CBannerBar* GetBannerBar() const { return m_pBannerBar; }
    QToolBar* GetToolBar() const { return m_pToolBar; }

    // Rebuilds the recent-file entries of the File menu from the list.
    void UpdateRecentFileMenu();

    // Areas panel services for the documents and views. The panel is created
    // by the "Areas" command; while it does not exist they do nothing and
    // answer "none".
    //
    // Shows the document with its model in the panel, through the given view.
    // Without bForce a call for the document already shown is ignored; null
    // for all three detaches the panel.
    void AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce);
    // The index of the area selected in the panel's list, or -1.
    int GetSelectedAreaIndex() const;
    // The document the panel shows, or null.
    CDocument* GetAreasPanelDocument() const;
    // Makes the panel reload its texture groups from the textures folder.
    void RefreshTextureGroups();
    // Moves the panel, keeping its size, into the top-right corner of the
    // client area; called once after the window is first shown.
    void PlaceAreasPanel();

    // The program's help page, shipped beside the executable.
    static QString HelpFilePath();

signals:
    void AboutRequested();
    void ConnectionSetupRequested();

private:
    void CreateActions();
    void CreateMenus();
    void CreateBars();
    void OnHelpFile();
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    void UpdateFrameTitle();

    const CRecentFileList& m_recentFiles;
    QMdiArea* m_pMdiArea;
    CBannerBar* m_pBannerBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pIdleMessage = nullptr;

    QAction* m_pNewMosavelleAction = nullptr;
    QAction* m_pOpenAction = nullptr;
    QAction* m_pSaveAction = nullptr;
    QAction* m_pExportAction = nullptr;
    QAction* m_pConnectionSetupAction = nullptr;
    QAction* m_pDownloadAction = nullptr;
    QAction* m_pExitAction = nullptr;
    QAction* m_pToolBarAction = nullptr;
    QAction* m_pStatusBarAction = nullptr;
    QAction* m_pAreasAction = nullptr;
    QAction* m_pHelpAction = nullptr;
    QAction* m_pAboutAction = nullptr;
    QAction* m_pSelectTemplateAction = nullptr;

    QMenu* m_pFileMenu = nullptr;
    // The recent-file entries sit just before this separator.
    QAction* m_pRecentFilesEnd = nullptr;
    QList<QAction*> m_recentFileActions;
    QMetaObject::Connection m_activeTitleConnection;
};
