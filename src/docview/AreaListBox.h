#pragma once

#include <QListWidget>

class CTemplateModel;

// The area list of the Areas panel: one item per area of the model, in the
// model's order, each 25 pixels high, drawn as a swatch of the area's fill
// beside the area's name. One area is picked at a time.
class CAreaListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 25;
    static constexpr int kSwatchWidth = 50;

    explicit CAreaListBox(QWidget* pParent = nullptr);

    // The model whose fills the swatches show; not owned, null for none.
    void SetModel(const CTemplateModel* pModel) { m_pModel = pModel; }
    const CTemplateModel* GetModel() const { return m_pModel; }

    // The selected item's index, or -1.
    int GetCurSel() const;
    // The swatch part of an item in viewport coordinates: the item's left 50 pixels.
    QRect GetSwatchRect(int nIndex) const;

private:
    const CTemplateModel* m_pModel = nullptr;
};
