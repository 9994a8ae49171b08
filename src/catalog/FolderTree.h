#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>

class QMimeData;

// The folder tree of the catalogue dialogs. During a drag the item under the
// cursor carries a drop highlight, a look of its own that leaves the
// selection alone; a drop of local files is reported to the dialog, which
// copies them into that item's folder.
class CFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderTree(QWidget* pParent = nullptr);

    // The item under the drag (null outside a drag or over no item).
    QTreeWidgetItem* GetDropItem() const;
    bool IsDropHighlighted(const QTreeWidgetItem* pItem) const;

signals:
    // Local files were dropped on pItem (null: over no item). The data is
    // valid only during the call.
    void FilesDropped(QTreeWidgetItem* pItem, const QMimeData* pData);

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void SetDropItem(QTreeWidgetItem* pItem);
    static void AcceptAsMove(QDropEvent* pEvent);

    // Persistent, so an item deleted during the drag is never touched.
    QPersistentModelIndex m_dropIndex;
};
