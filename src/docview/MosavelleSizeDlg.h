#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSettings;

// Asks for the pixel size of a new template, offering standard sizes, and
// remembers the last accepted size in the settings.
class CMosavelleSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMosavelleSizeDlg(QSettings& settings, QWidget* pParent = nullptr);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    QComboBox* SizeList() const { return m_pSizeList; }
    QLineEdit* WidthEdit() const { return m_pWidthEdit; }
    QLineEdit* HeightEdit() const { return m_pHeightEdit; }

    void accept() override;

private:
    void OnSelectSize(int nIndex);
    void ShowSize();

    QSettings& m_settings;
    QComboBox* m_pSizeList;
    QLineEdit* m_pWidthEdit;
    QLineEdit* m_pHeightEdit;
    int m_nHeight = 0;
    int m_nWidth = 0;
};
