#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Helpers for trees whose items stand for folders. Where an item is the
// start of a walk, the tree's invisible root item stands for its first
// top-level item.

// Expands every item that has children, from the start item along its
// following siblings and down through first children.
void ExpandTreeAll(QTreeWidget* pTree, QTreeWidgetItem* pStart);
// Visits the same items, collapsing each after its children.
void CollapseTreeAll(QTreeWidget* pTree, QTreeWidgetItem* pStart);
// Expands a real item that has children.
void ExpandTreeItem(QTreeWidget* pTree, QTreeWidgetItem* pItem);
// The texts of the item and its ancestors joined with separators, top-most first.
QString GetTreeItemPath(QTreeWidget* pTree, QTreeWidgetItem* pItem);
// Sets the check box of every descendant (deepest first), then of the item.
void SetTreeCheckDown(QTreeWidget* pTree, QTreeWidgetItem* pItem, bool bChecked);
// Sets the check box of the item and of each ancestor up to the top level.
void SetTreeCheckUp(QTreeWidget* pTree, QTreeWidgetItem* pItem, bool bChecked);
