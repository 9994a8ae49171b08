#pragma once

#include <QDialog>
#include <QSizeF>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSettings;

// Asks for the pixel size of a new template, offering standard sizes, and
// remembers the last accepted size in the settings.
class CMosavelleSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMosavelleSizeDlg(QSettings& settings, QWidget* pParent = nullptr);

    // Proposes a size of the drawing's proportions, its longer side as long
    // as the longer side of the size proposed so far, and shows "Keep
    // proportions" checked: then typing one side sets the other, and a
    // standard size gives the largest size of those proportions inside it.
    // An empty size changes nothing.
    void SetDrawingSize(const QSizeF& drawingSize);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    QComboBox* SizeList() const { return m_pSizeList; }
    QLineEdit* WidthEdit() const { return m_pWidthEdit; }
    QLineEdit* HeightEdit() const { return m_pHeightEdit; }
    QCheckBox* KeepProportionsCheck() const { return m_pKeepProportions; }

    void accept() override;

private:
    void OnSelectSize(int nIndex);
    void ShowSize();
    bool IsKeepingProportions() const;
    void OnWidthEdited();
    void OnHeightEdited();

    QSettings& m_settings;
    QComboBox* m_pSizeList;
    QLineEdit* m_pWidthEdit;
    QLineEdit* m_pHeightEdit;
    QCheckBox* m_pKeepProportions;
    double m_dAspectRatio = 0; // the drawing's width / height; 0 when there is no drawing
    int m_nHeight = 0;
    bool m_bSizeStored = false; // the user chose a size before
    int m_nWidth = 0;
};
