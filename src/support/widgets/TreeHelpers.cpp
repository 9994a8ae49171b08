/*
 * Walks a QTreeWidget through sibling and first-child links. ResolveStart turns the invisible root
 * into the first top-level item, and NextSibling finds siblings even for top-level items. Paths
 * are built from the column 0 texts, and the check helpers set column 0's check state.
 */
#include "support/widgets/TreeHelpers.h"

#include <QDir>
#include <QTreeWidget>

namespace {

QTreeWidgetItem* NextSibling(QTreeWidget* pTree, QTreeWidgetItem* pItem)
{
    // Top-level items have no parent(), so their siblings are looked up under the invisible root.
    QTreeWidgetItem* pParent = pItem->parent() != nullptr ? pItem->parent() : pTree->invisibleRootItem();
    const int nIndex = pParent->indexOfChild(pItem);
    // indexOfChild gives -1 for an item that is not a child; that case, like the last child,
    // returns null and ends the walk.
    return nIndex >= 0 && nIndex + 1 < pParent->childCount() ? pParent->child(nIndex + 1) : nullptr;
}

QTreeWidgetItem* ResolveStart(QTreeWidget* pTree, QTreeWidgetItem* pStart)
{
    if (pTree == nullptr)
        return nullptr;
    // A null tree ends the walk at once; in an empty tree topLevelItem(0) is null, so the loops do
    // not run.
    return pStart == pTree->invisibleRootItem() ? pTree->topLevelItem(0) : pStart;
}

Qt::CheckState CheckState(bool bChecked)
{
    return bChecked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

void ExpandTreeAll(QTreeWidget* pTree, QTreeWidgetItem* pStart)
{
    for (QTreeWidgetItem* pItem = ResolveStart(pTree, pStart); pItem != nullptr; pItem = NextSibling(pTree, pItem)) {
        if (pItem->childCount() > 0) {
            pItem->setExpanded(true);
            // Recursing on the first child is enough to reach every child, because that call walks
            // along its siblings.
            ExpandTreeAll(pTree, pItem->child(0));
        }
    }
}

void CollapseTreeAll(QTreeWidget* pTree, QTreeWidgetItem* pStart)
{
    for (QTreeWidgetItem* pItem = ResolveStart(pTree, pStart); pItem != nullptr; pItem = NextSibling(pTree, pItem)) {
        if (pItem->childCount() > 0) {
            // Children are collapsed before the item itself.
            CollapseTreeAll(pTree, pItem->child(0));
            pItem->setExpanded(false);
        }
    }
}

void ExpandTreeItem(QTreeWidget* pTree, QTreeWidgetItem* pItem)
{
    // The invisible root is never expanded, and neither is an item without children.
    if (pTree != nullptr && pItem != nullptr && pItem != pTree->invisibleRootItem() && pItem->childCount() > 0)
        pItem->setExpanded(true);
}

QString GetTreeItemPath(QTreeWidget* pTree, QTreeWidgetItem* pItem)
{
    if (pTree == nullptr || pItem == nullptr)
        return {};
    QString strPath = pItem->text(0);
    // Items "usr" > "local" > "bin" give "usr/local/bin", using the platform's separator.
    for (QTreeWidgetItem* pParent = pItem->parent(); pParent != nullptr; pParent = pParent->parent())
        strPath = pParent->text(0) + QDir::separator() + strPath;
    return strPath;
}

void SetTreeCheckDown(QTreeWidget* pTree, QTreeWidgetItem* pItem, bool bChecked)
{
    if (pTree == nullptr || pItem == nullptr)
        return;
    // Each child's subtree is set before the child itself, so the deepest items change first.
    for (int i = 0; i < pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = pItem->child(i);
        if (pChild->childCount() > 0)
            SetTreeCheckDown(pTree, pChild, bChecked);
        pChild->setCheckState(0, CheckState(bChecked));
    }
    // Passing the invisible root sets every item of the tree but not the root, which has no check
    // box.
    if (pItem != pTree->invisibleRootItem())
        pItem->setCheckState(0, CheckState(bChecked));
}

void SetTreeCheckUp(QTreeWidget* pTree, QTreeWidgetItem* pItem, bool bChecked)
{
    if (pTree == nullptr)
        return;
    // Stops after a top-level item, whose parent() is null, or at the invisible root.
    for (; pItem != nullptr && pItem != pTree->invisibleRootItem(); pItem = pItem->parent())
        pItem->setCheckState(0, CheckState(bChecked));
}
