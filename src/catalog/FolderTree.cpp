#include "catalog/FolderTree.h"

#include "catalog/FileDragData.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPalette>

namespace {

// Marks the highlighted item, so its look can be told from one set by others.
constexpr int kDropHighlightRole = Qt::UserRole + 100;

} // namespace

CFolderTree::CFolderTree(QWidget* pParent)
    : QTreeWidget(pParent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

QTreeWidgetItem* CFolderTree::GetDropItem() const
{
    return m_dropIndex.isValid() ? itemFromIndex(m_dropIndex) : nullptr;
}

bool CFolderTree::IsDropHighlighted(const QTreeWidgetItem* pItem) const
{
    return pItem != nullptr && pItem->data(0, kDropHighlightRole).toBool();
}

void CFolderTree::SetDropItem(QTreeWidgetItem* pItem)
{
    QTreeWidgetItem* pOld = GetDropItem();
    if (pOld == pItem)
        return;
    if (pOld != nullptr) {
        pOld->setData(0, kDropHighlightRole, QVariant());
        pOld->setData(0, Qt::BackgroundRole, QVariant());
        pOld->setData(0, Qt::ForegroundRole, QVariant());
    }
    if (pItem != nullptr) {
        pItem->setData(0, kDropHighlightRole, true);
        pItem->setBackground(0, palette().brush(QPalette::Highlight));
        pItem->setForeground(0, palette().brush(QPalette::HighlightedText));
    }
    m_dropIndex = pItem != nullptr ? QPersistentModelIndex(indexFromItem(pItem)) : QPersistentModelIndex();
}

void CFolderTree::AcceptAsMove(QDropEvent* pEvent)
{
    // A move lets a thumbnail control of ours delete the sources it knows
    // were copied; other sources may offer a copy only.
    if (pEvent->possibleActions() & Qt::MoveAction)
        pEvent->setDropAction(Qt::MoveAction);
    else
        pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}

void CFolderTree::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (DroppedLocalFiles(pEvent->mimeData()).isEmpty()) {
        pEvent->ignore();
        return;
    }
    AcceptAsMove(pEvent);
}

void CFolderTree::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (DroppedLocalFiles(pEvent->mimeData()).isEmpty()) {
        SetDropItem(nullptr);
        pEvent->ignore();
        return;
    }
    SetDropItem(itemAt(pEvent->position().toPoint()));
    AcceptAsMove(pEvent);
}

void CFolderTree::dragLeaveEvent(QDragLeaveEvent* pEvent)
{
    SetDropItem(nullptr);
    pEvent->accept();
}

void CFolderTree::dropEvent(QDropEvent* pEvent)
{
    QTreeWidgetItem* pItem = itemAt(pEvent->position().toPoint());
    const QMimeData* pData = pEvent->mimeData();
    if (DroppedLocalFiles(pData).isEmpty()) {
        SetDropItem(nullptr);
        pEvent->ignore();
        return;
    }
    // Accepted before the report, so the source sees the move once the
    // copies it is told about exist.
    AcceptAsMove(pEvent);
    emit FilesDropped(pItem, pData);
    SetDropItem(nullptr);
}
