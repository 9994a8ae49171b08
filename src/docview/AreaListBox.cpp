/*
 * Sets up the list widget of the Areas panel and the delegate that paints its rows. Items hold
 * only the area names as text. The delegate takes each row's fill picture from the model set on
 * the list, by row index, so the item order must match the model's area order. Each row is a fill
 * swatch on the left and the name on a highlight-aware background to its right. GetSwatchRect lets
 * callers repaint just the swatch after a fill changes.
 */
#include "docview/AreaListBox.h"

#include "model/TemplateModel.h"

#include <QAbstractItemDelegate>
#include <QPainter>

namespace {

// Draws an item as the area's swatch and name; no focus rectangle.
class CAreaItemDelegate : public QAbstractItemDelegate {
public:
    explicit CAreaItemDelegate(CAreaListBox* pList)
        : QAbstractItemDelegate(pList)
        , m_pList(pList)
    {
    }

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int nIndex = index.row();
        // Rows outside the list's item count are not painted at all.
        if (nIndex < 0 || nIndex >= m_pList->count())
            return;
        const QRect item = option.rect;
        pPainter->save();
        const CTemplateModel* pModel = m_pList->GetModel();
        const CArea* pArea = pModel != nullptr ? pModel->GetArea(nIndex) : nullptr;
        const QImage* pFill = pArea != nullptr ? pArea->GetFillImage() : nullptr;
        // Without a usable fill the swatch is left unpainted and shows the list's background.
        if (pFill != nullptr && !pFill->isNull()) {
            // A pixel of the list's background stays around the swatch; the
            // texture is shown as it is, not scaled.
            const QRect swatch(QPoint(item.left() + 1, item.top() + 1),
                               QPoint(item.left() + CAreaListBox::kSwatchWidth - 2, item.bottom() - 1));
            pPainter->setClipRect(swatch, Qt::IntersectClip);
            // The texture's top-left corner is drawn uncropped at its own scale, clipped to the
            // swatch. The swatch runs from left+1 to left+48, which is 48 pixels wide, and is item
            // height minus 2 high: 23 pixels for a 25-pixel item. A smaller texture leaves the
            // rest of the swatch empty.
            pPainter->drawImage(swatch.topLeft(), *pFill, QRect(QPoint(0, 0), swatch.size()));
        }
        pPainter->restore();

        pPainter->save();
        // The name's background and text start after the full 50-pixel swatch column.
        const QRect text = item.adjusted(CAreaListBox::kSwatchWidth, 0, 0, 0);
        const bool bSelected = option.state.testFlag(QStyle::State_Selected);
        // The system's colours whether or not the panel is the active window.
        const QPalette& palette = option.palette;
        pPainter->setClipRect(text, Qt::IntersectClip);
        pPainter->fillRect(text, palette.color(QPalette::Active, bSelected ? QPalette::Highlight : QPalette::Base));
        pPainter->setPen(palette.color(QPalette::Active, bSelected ? QPalette::HighlightedText : QPalette::Text));
        pPainter->setFont(QFont(QStringLiteral("Arial"), 8));
        pPainter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           index.data(Qt::DisplayRole).toString());
        pPainter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Width follows the viewport, so every row spans the visible list; with uniform item sizes
        // this hint is taken for every row.
        return { m_pList->viewport()->width(), CAreaListBox::kItemHeight };
    }

private:
    CAreaListBox* m_pList;
};

} // namespace

CAreaListBox::CAreaListBox(QWidget* pParent)
    : QListWidget(pParent)
{
    // Single selection is what lets GetCurSel report just the first selected item.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new CAreaItemDelegate(this));
}

int CAreaListBox::GetCurSel() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    // With no selection the result is -1, which callers pass on as "no area picked".
    return selected.isEmpty() ? -1 : row(selected.constFirst());
}

QRect CAreaListBox::GetSwatchRect(int nIndex) const
{
    const QListWidgetItem* pItem = item(nIndex);
    if (pItem == nullptr)
        return {};
    // visualItemRect is in viewport coordinates, so the result can be handed straight to
    // viewport()->update().
    QRect rect = visualItemRect(pItem);
    rect.setWidth(kSwatchWidth);
    return rect;
}
