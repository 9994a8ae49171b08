/*
 * A folder catalogue dialog: a tree of the folders under a root on the left, and a thumbnail
 * browser on the right showing the current folder's files that match a mask. Each tree item keeps
 * its folder path, ending in a separator, under a user role. Subfolders are read lazily: an item
 * with subfolders gets an empty placeholder child so it can expand, expanding refills it from
 * disk, and collapsing empties it back to a placeholder. m_bFilling blocks the expand and collapse
 * handlers, and the folder commands, while the code itself changes the tree. InitCatalog must run
 * before the browser is used; until then m_pThumbs is null.
 */
#include "catalog/CatalogDialog.h"

#include "catalog/DialogUnits.h"
#include "catalog/FileDragData.h"
#include "catalog/FolderTree.h"
#include "catalog/NameInputDlg.h"
#include "catalog/ThumbBrowser.h"
#include "support/AppIdentity.h"
#include "support/FileCopy.h"
#include "support/FolderWalk.h"
#include "support/PathParts.h"
#include "support/StringSplit.h"
#include "support/SystemError.h"
#include "support/widgets/ShellIconList.h"
#include "support/widgets/TreeHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Item data role that holds the folder path; placeholders leave it empty.
constexpr int kFolderRole = Qt::UserRole;
constexpr int kCellSide = 100; // of the thumbnail cells, in pixels

// All folder paths are kept in the form SetTrailingBackslash gives them, so equality and
// startsWith tests between them match whole folder names.
QString WithSeparator(QString strPath)
{
    SetTrailingBackslash(strPath, true);
    return strPath;
}

// True also when pItem is pAncestor itself; false for a null pItem.
bool IsInside(const QTreeWidgetItem* pItem, const QTreeWidgetItem* pAncestor)
{
    for (const QTreeWidgetItem* p = pItem; p != nullptr; p = p->parent())
        if (p == pAncestor)
            return true;
    return false;
}

// A name that would make a nested folder, a folder outside the catalogue or
// no folder at all.
bool IsUsableFolderName(const QString& strName)
{
    // Both '/' and the platform separator are refused, so one name makes exactly one folder level
    // under the parent.
    return !strName.isEmpty() && strName != QLatin1String(".") && strName != QLatin1String("..")
           && !strName.contains(QLatin1Char('/')) && !strName.contains(QDir::separator());
}

} // namespace

// The proposal counter is held by reference, so new-folder proposals keep counting in the caller's
// variable across dialogs.
CCatalogDialog::CCatalogDialog(const QString& strRootFolder, const TreeKind& kind, int& nProposalCounter,
                               QWidget* pParent)
    : QDialog(pParent)
    , m_strRootFolder(WithSeparator(strRootFolder))
    , m_kind(kind)
    , m_nProposalCounter(nProposalCounter)
    , m_pTree(new CFolderTree(this))
{
    connect(m_pTree, &QTreeWidget::itemExpanded, this, &CCatalogDialog::OnItemExpanded);
    connect(m_pTree, &QTreeWidget::itemCollapsed, this, &CCatalogDialog::OnItemCollapsed);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &CCatalogDialog::OnCurrentItemChanged);
    connect(m_pTree, &CFolderTree::FilesDropped, this, &CCatalogDialog::OnFilesDropped);
}

// Walks up to the nearest item with a path, so a placeholder under "…/Red/" yields "…/Red/"; a
// null item yields the root folder.
QString CCatalogDialog::GetItemFolder(const QTreeWidgetItem* pItem) const
{
    // Placeholder children carry no folder; they stand for their parent's.
    for (const QTreeWidgetItem* p = pItem; p != nullptr; p = p->parent()) {
        const QString strFolder = p->data(0, kFolderRole).toString();
        if (!strFolder.isEmpty())
            return strFolder;
    }
    return m_strRootFolder;
}

QString CCatalogDialog::GetSelectedFolder() const
{
    return GetItemFolder(m_pTree->currentItem());
}

void CCatalogDialog::InitCatalog(CThumbBrowser* pThumbs, const QString& strMask)
{
    m_pThumbs = pThumbs;
    m_strMask = strMask;
    // Square cells of kCellSide pixels, which CreateCatalogLayout's minimum size also assumes.
    m_pThumbs->SetCellSize(kCellSide, kCellSide);
    m_pThumbs->EnableDragDrop(true);
    m_pThumbs->SetMultiSelect(true);
    m_pThumbs->LoadFolder(m_strRootFolder, m_strMask);

    CreateShellIconList(m_icons, false);
    {
        // Set for the whole block, so the expand signal from ExpandTreeItem does not refill the
        // root a second time; the rollback restores the old value on leaving.
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        m_pRootItem = InsertFolderItem(nullptr, m_kind.strRootText, m_strRootFolder);
        // m_pInsertParent follows the item filled last.
        m_pInsertParent = m_pRootItem;
        // CollectSubfolders fills m_strFolders and FillChildren reads it, so the two must run in
        // this order for the same folder.
        CollectSubfolders(m_strRootFolder);
        FillChildren(m_pRootItem);
        ExpandTreeItem(m_pTree, m_pRootItem);
    }
    // The designed size, which a first showing would cut to two thirds of a small screen.
    resize(sizeHint().boundedTo(screen()->availableGeometry().size()));

    // A folder deleted or moved away since leaves the dialog at the top.
    if (m_kind.pLastFolder != nullptr && !m_kind.pLastFolder->isEmpty()
        && WithSeparator(*m_kind.pLastFolder) != m_strRootFolder)
        SelectFolder(*m_kind.pLastFolder);
}

// Opens the tree from the root down to the folder, reading each level from disk on the way;
// returns false when the folder is outside the root, not a directory, or not reached.
bool CCatalogDialog::SelectFolder(const QString& strFolder)
{
    const QString strWanted = WithSeparator(strFolder);
    if (m_pRootItem == nullptr || !strWanted.startsWith(m_strRootFolder) || !QFileInfo(strWanted).isDir())
        return false;
    QTreeWidgetItem* pItem = m_pRootItem;
    while (GetItemFolder(pItem) != strWanted) {
        // Opening an item reads its subfolders from the disk.
        if (!m_kind.bOneLevel && !pItem->isExpanded())
            pItem->setExpanded(true);
        QTreeWidgetItem* pNext = nullptr;
        // A child whose path is a prefix of the wanted one lies on the way; trailing separators
        // keep "…/Red/" from matching "…/Reddish/", and placeholders with no path are skipped.
        for (int i = 0; i < pItem->childCount() && pNext == nullptr; ++i) {
            const QString strChild = pItem->child(i)->data(0, kFolderRole).toString();
            if (!strChild.isEmpty() && strWanted.startsWith(strChild))
                pNext = pItem->child(i);
        }
        // No child on the way, e.g. a deeper folder in one-level mode, where items are never
        // opened.
        if (pNext == nullptr)
            return false;
        pItem = pNext;
    }
    m_pTree->setCurrentItem(pItem);
    m_pTree->scrollToItem(pItem);
    return true;
}

void CCatalogDialog::done(int nResult)
{
    // The remembered folder changes only when the dialog is accepted.
    if (nResult == QDialog::Accepted && m_kind.pLastFolder != nullptr)
        *m_kind.pLastFolder = GetSelectedFolder();
    QDialog::done(nResult);
}

// Row 0 holds the tree and the thumbnails; row 1 holds a button row under each of them.
QGridLayout* CCatalogDialog::CreateCatalogLayout(CThumbBrowser* pThumbs, const QSize& thumbsSize,
                                                 const QList<QPushButton*>& treeButtons,
                                                 const QList<QPushButton*>& fileButtons)
{
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(DialogX(7), DialogY(7), DialogX(7), DialogY(7));
    pLayout->setHorizontalSpacing(DialogX(5));
    m_pTree->setMinimumWidth(DialogX(149));
    m_pTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // At least a row of two cells; the window starts at the designed size.
    pThumbs->SetPreferredSize(thumbsSize);
    // The minimum fits two cells across plus a vertical scroll bar and the frame on both sides,
    // and one cell down: with a frame of 1 and a 16-pixel scroll bar that is 218 by 102.
    const int nFrame = 2 * pThumbs->frameWidth();
    pThumbs->setMinimumSize(2 * kCellSide + pThumbs->verticalScrollBar()->sizeHint().width() + nFrame,
                            kCellSide + nFrame);
    pThumbs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pLayout->addWidget(m_pTree, 0, 0);
    pLayout->addWidget(pThumbs, 0, 1);
    pLayout->setRowStretch(0, 1);
    // Only the thumbnail column takes extra width; the tree keeps its preferred width.
    pLayout->setColumnStretch(1, 1);
    setSizeGripEnabled(true);
    // Column 0 gets the tree buttons and column 1 the file buttons, each row pushed left by a
    // stretch.
    const QList<QPushButton*>* pRows[] = { &treeButtons, &fileButtons };
    for (int nColumn = 0; nColumn < 2; ++nColumn) {
        auto* pRow = new QHBoxLayout;
        for (QPushButton* pButton : *pRows[nColumn])
            pRow->addWidget(pButton);
        pRow->addStretch();
        pLayout->addLayout(pRow, 1, nColumn);
    }
    return pLayout;
}

void CCatalogDialog::ShowFolder(const QString& strFolder)
{
    // Does nothing before InitCatalog has set the browser.
    if (m_pThumbs == nullptr)
        return;
    m_pThumbs->LoadFolder(strFolder, m_strMask);
    m_pThumbs->viewport()->update();
}

QTreeWidgetItem* CCatalogDialog::InsertFolderItem(QTreeWidgetItem* pParent, const QString& strText,
                                                  const QString& strFolder)
{
    // A null parent makes a top-level item.
    auto* pItem = pParent != nullptr ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(m_pTree);
    pItem->setText(0, strText);
    pItem->setData(0, kFolderRole, WithSeparator(strFolder));
    SetFolderIcon(pItem, kClosedFolderImage);
    return pItem;
}

void CCatalogDialog::SetFolderIcon(QTreeWidgetItem* pItem, int nImage)
{
    // An index outside the list gives an empty icon.
    pItem->setIcon(0, m_icons.value(nImage));
}

void CCatalogDialog::CollectSubfolders(const QString& strFolder)
{
    m_strFolders.clear();
    // Replaces m_strFolders with the paths WalkFolder reports for strFolder; the flag arguments
    // are passed as WalkFolder takes them.
    WalkFolder(
        strFolder,
        [this](const QString& strPath, bool) {
            m_strFolders.append(strPath);
            return true;
        },
        true, true, false, true);
}

void CCatalogDialog::FillChildren(QTreeWidgetItem* pParent)
{
    // Shown and sorted in lower case, as the catalogue always listed them;
    // the real path stays with the item.
    QStringList strFolders = m_strFolders;
    // Ordered by lower-case name, with ties broken by exact comparison, so "Blue" comes before
    // "blue" and the order is always the same.
    std::sort(strFolders.begin(), strFolders.end(), [](const QString& strA, const QString& strB) {
        const int nCompare = QString::compare(strA.toLower(), strB.toLower(), Qt::CaseSensitive);
        return nCompare != 0 ? nCompare < 0 : strA < strB;
    });
    for (const QString& strFolder : strFolders) {
        // E.g. a folder "RED tones" is shown as "Red tones".
        QString strText = QFileInfo(strFolder).fileName().toLower();
        CapitalizeFirst(strText);
        QTreeWidgetItem* pItem = InsertFolderItem(pParent, strText, strFolder);
        // One-level trees get no placeholders, so their items never expand.
        if (m_kind.bOneLevel)
            continue;
        int nCount = 0;
        // A placeholder is added only when the folder has subfolders by CountFolderItems; the
        // count itself is not used.
        if (CountFolderItems(WithSeparator(strFolder), nCount, true, true, false) > 0)
            pItem->addChild(new QTreeWidgetItem); // a placeholder: the item shows an expand button
    }
}

// Before an item's children are deleted, the current item and m_pInsertParent are moved off them
// onto the item, so neither points at a deleted item.
void CCatalogDialog::ReleaseDescendants(QTreeWidgetItem* pItem)
{
    QTreeWidgetItem* pCurrent = m_pTree->currentItem();
    if (pCurrent != nullptr && pCurrent != pItem && IsInside(pCurrent, pItem))
        m_pTree->setCurrentItem(pItem);
    if (m_pInsertParent != pItem && IsInside(m_pInsertParent, pItem))
        m_pInsertParent = pItem;
}

// Re-reads the item's subfolders from disk and rebuilds its children, marking it open.
void CCatalogDialog::RefillItem(QTreeWidgetItem* pItem)
{
    ReleaseDescendants(pItem);
    qDeleteAll(pItem->takeChildren());
    CollectSubfolders(GetItemFolder(pItem));
    m_pInsertParent = pItem;
    SetFolderIcon(pItem, kOpenFolderImage);
    FillChildren(pItem);
}

void CCatalogDialog::OnItemExpanded(QTreeWidgetItem* pItem)
{
    // Ignored in one-level mode and while the code itself fills the tree.
    if (m_kind.bOneLevel || m_bFilling)
        return;
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    RefillItem(pItem);
}

void CCatalogDialog::OnItemCollapsed(QTreeWidgetItem* pItem)
{
    if (m_kind.bOneLevel || m_bFilling)
        return;
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    // An item without children keeps none, so a folder found empty on expanding stays without an
    // expand button.
    if (pItem->childCount() > 0) {
        // Emptied, so the next expansion reads the disk again.
        ReleaseDescendants(pItem);
        qDeleteAll(pItem->takeChildren());
        pItem->addChild(new QTreeWidgetItem);
    }
    SetFolderIcon(pItem, kClosedFolderImage);
}

void CCatalogDialog::OnCurrentItemChanged(QTreeWidgetItem* pCurrent)
{
    if (pCurrent != nullptr)
        ShowFolder(GetItemFolder(pCurrent));
}

void CCatalogDialog::OnFilesDropped(QTreeWidgetItem* pItem, const QMimeData* pData)
{
    CopyDroppedFiles(pData, GetItemFolder(pItem));
}

void CCatalogDialog::OnNewFolder()
{
    if (m_bFilling)
        return;
    CNameInputDlg nameDialog(this);
    nameDialog.SetCaption(m_kind.strNewCaption);
    nameDialog.SetLabel(m_kind.strNewLabel);
    // The counter moves on at every opening, even when the dialog is cancelled.
    nameDialog.SetText(m_kind.strProposal.arg(m_nProposalCounter++));
    if (nameDialog.exec() != QDialog::Accepted)
        return;

    const QString strName = nameDialog.GetText();
    if (!IsUsableFolderName(strName)) {
        ShowMessage(tr("A folder name cannot be empty, \".\" or \"..\", and cannot contain \"/\"."));
        return;
    }
    // One-level trees always add at the root; otherwise under the current item, or the root when
    // there is none.
    QTreeWidgetItem* pParent = m_kind.bOneLevel ? m_pRootItem : m_pTree->currentItem();
    if (pParent == nullptr)
        pParent = m_pRootItem;
    // The parent path ends in a separator, so appending the name gives the new folder's path.
    const QString strFolder = GetItemFolder(pParent) + strName;
    // The 0777 mode is reduced by the process umask.
    if (::mkdir(QFile::encodeName(strFolder).constData(), 0777) != 0) {
        ShowSystemError(GetLastSystemError());
        return;
    }

    QTreeWidgetItem* pItem = nullptr;
    // A collapsed parent is refilled from disk first, so the new folder comes in with its siblings
    // and the later expansion, blocked by m_bFilling, does not replace it.
    if (!m_kind.bOneLevel && !pParent->isExpanded()) {
        // Selecting a child opens its parent; fill the parent from disk first,
        // so that opening it does not replace the new item.
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        RefillItem(pParent);
        pParent->setExpanded(true);
        const QString strWanted = WithSeparator(strFolder);
        for (int i = 0; i < pParent->childCount() && pItem == nullptr; ++i)
            if (pParent->child(i)->data(0, kFolderRole).toString() == strWanted)
                pItem = pParent->child(i);
    }
    // An expanded parent or a one-level tree gets the item added at the end, not in sorted place.
    if (pItem == nullptr)
        pItem = InsertFolderItem(pParent, strName, strFolder);
    // The name is shown as typed, not lower-cased as in FillChildren.
    pItem->setText(0, strName);
    m_pTree->setCurrentItem(pItem);
}

void CCatalogDialog::OnDeleteFolder()
{
    if (m_bFilling)
        return;
    QTreeWidgetItem* pItem = m_pTree->currentItem();
    // Nothing selected, or the root, cannot be deleted.
    if (pItem == nullptr || pItem == m_pRootItem) {
        ShowMessage(tr("The top folder of the catalogue cannot be deleted. Select one of its folders."));
        return;
    }
    // Two confirmations are needed before anything on disk is removed.
    if (!AskYesNo(m_kind.strDeleteQuestion) || !AskYesNo(tr("Are you sure?")))
        return;
    // A result of 0 means the deletion failed, and the tree is left as it was.
    if (DeleteFolderTree(GetItemFolder(pItem)) == 0) {
        ShowSystemError(GetLastSystemError());
        return;
    }

    // The item expanded last may lie inside the deleted one: then its parent
    // takes the selection.
    QTreeWidgetItem* pSelect = m_kind.bOneLevel ? m_pRootItem : m_pInsertParent;
    // If the item to select lies inside the deleted one, its parent takes the selection instead.
    if (pSelect == nullptr || IsInside(pSelect, pItem))
        pSelect = pItem->parent();
    // m_pInsertParent must not be left pointing into the item about to be deleted.
    if (IsInside(m_pInsertParent, pItem))
        m_pInsertParent = pSelect;
    // The selection moves before the delete, so the tree's current item never refers to the
    // deleted item.
    m_pTree->setCurrentItem(pSelect);
    delete pItem;
}

void CCatalogDialog::OnAddFiles(const QStringList& strFilters, const QString& strDefaultSuffix)
{
    QFileDialog fileDialog(this, tr("Open"));
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The user may pick several existing files at once.
    fileDialog.setFileMode(QFileDialog::ExistingFiles);
    fileDialog.setNameFilters(strFilters);
    fileDialog.setDefaultSuffix(strDefaultSuffix);
    if (fileDialog.exec() != QDialog::Accepted)
        return;
    // The target is the folder selected when the file dialog closes.
    const QString strFolder = GetSelectedFolder();
    for (const QString& strFile : fileDialog.selectedFiles())
        CopyFileIntoFolder(strFile, strFolder, false); // an existing file is kept, silently
    // Reloads the browser so the copied files appear.
    ShowFolder(strFolder);
}

void CCatalogDialog::OnDeleteFiles(const QString& strQuestion)
{
    if (m_pThumbs != nullptr && AskYesNo(strQuestion))
        m_pThumbs->DeleteSelected();
}

bool CCatalogDialog::AskYesNo(const QString& strQuestion)
{
    // Yes is the default button; any other answer counts as no.
    return QMessageBox::question(this, ApplicationTitle(), strQuestion, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
           == QMessageBox::Yes;
}

void CCatalogDialog::ShowMessage(const QString& strText)
{
    QMessageBox::warning(this, ApplicationTitle(), strText, QMessageBox::Ok);
}

void CCatalogDialog::ShowSystemError(int nError)
{
    QString strText;
    // The system's text for the error number is shown in the standard warning box.
    GetSystemErrorText(nError, strText);
    ShowMessage(strText);
}
