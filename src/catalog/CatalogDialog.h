#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class CFolderTree;
class CThumbBrowser;
class QGridLayout;
class QMimeData;
class QPushButton;
class QTreeWidgetItem;

// What the catalogue dialogs share: a folder tree of one catalogue on the
// left and the files of the selected folder as thumbnails on the right, with
// folders created and deleted and files dropped on the tree.
//
// Each tree item keeps the real path of its folder; its text is for show
// only (lower-cased, first letter capital, for folders read from disk), so
// every file access goes through GetItemFolder.
class CCatalogDialog : public QDialog {
    Q_OBJECT
public:
    // The texts and rules of one dialog kind.
    struct TreeKind {
        QString strRootText;       // "Templates"
        QString strNewCaption;     // caption of the name dialog
        QString strNewLabel;       // label of the name dialog
        QString strProposal;       // "Folder%1": the proposal with the kind's counter
        QString strDeleteQuestion; // first question of Delete folder
        bool bOneLevel = false;    // groups: one level, new ones directly in the root folder
        // Where the kind keeps the folder selected when its dialog last
        // closed with OK; the next dialog starts there while it exists
        // inside the catalogue. Null: always at the top.
        QString* pLastFolder = nullptr;
    };

    CFolderTree* Tree() const { return m_pTree; }
    CThumbBrowser* Thumbnails() const { return m_pThumbs; }
    QTreeWidgetItem* RootItem() const { return m_pRootItem; }
    // The item expanded last (the root at first): the selection after Delete folder.
    QTreeWidgetItem* InsertionParent() const { return m_pInsertParent; }
    QString GetRootFolder() const { return m_strRootFolder; }
    // The folder of an item, ending with a separator; null stands for the root.
    QString GetItemFolder(const QTreeWidgetItem* pItem) const;
    // The folder of the selected item (the root folder when none is).
    QString GetSelectedFolder() const;
    // Selects the tree item of a folder inside the catalogue, opening the
    // items above it; false (and nothing selected) when there is no such folder.
    bool SelectFolder(const QString& strFolder);

    void done(int nResult) override;

protected:
    // nProposalCounter is the dialog kind's process-wide counter of name
    // dialog openings.
    CCatalogDialog(const QString& strRootFolder, const TreeKind& kind, int& nProposalCounter, QWidget* pParent);

    // Called by the dialog once its thumbnails exist: shows the root
    // folder's files and fills the tree.
    void InitCatalog(CThumbBrowser* pThumbs, const QString& strMask);
    // The tree and the thumbnails side by side, each with its row of buttons
    // below; the dialog adds its own rows under them. The dialog opens with
    // the thumbnail area at thumbsSize and can be resized: the thumbnails
    // take what the window gains or loses, and their cells reflow.
    QGridLayout* CreateCatalogLayout(CThumbBrowser* pThumbs, const QSize& thumbsSize,
                                     const QList<QPushButton*>& treeButtons, const QList<QPushButton*>& fileButtons);
    void ShowFolder(const QString& strFolder);

    void OnNewFolder();
    void OnDeleteFolder();
    // Copies files chosen in a file dialog into the selected folder, never
    // replacing one there, and shows that folder again.
    void OnAddFiles(const QStringList& strFilters, const QString& strDefaultSuffix);
    void OnDeleteFiles(const QString& strQuestion);

    bool AskYesNo(const QString& strQuestion);
    void ShowMessage(const QString& strText);
    void ShowSystemError(int nError);

private:
    void CollectSubfolders(const QString& strFolder);
    void FillChildren(QTreeWidgetItem* pParent);
    void RefillItem(QTreeWidgetItem* pItem);
    void ReleaseDescendants(QTreeWidgetItem* pItem);
    QTreeWidgetItem* InsertFolderItem(QTreeWidgetItem* pParent, const QString& strText, const QString& strFolder);
    void SetFolderIcon(QTreeWidgetItem* pItem, int nImage);

    void OnItemExpanded(QTreeWidgetItem* pItem);
    void OnItemCollapsed(QTreeWidgetItem* pItem);
    void OnCurrentItemChanged(QTreeWidgetItem* pCurrent);
    void OnFilesDropped(QTreeWidgetItem* pItem, const QMimeData* pData);

    QString m_strRootFolder;
    TreeKind m_kind;
    int& m_nProposalCounter;
    CFolderTree* m_pTree;
    CThumbBrowser* m_pThumbs = nullptr;
    QString m_strMask;
    QList<QIcon> m_icons;
    QTreeWidgetItem* m_pRootItem = nullptr;
    QTreeWidgetItem* m_pInsertParent = nullptr;
    QStringList m_strFolders;
    // Folder walks deliver waiting events; no second fill starts meanwhile.
    bool m_bFilling = false;
};
