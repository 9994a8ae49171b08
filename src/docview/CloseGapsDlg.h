#pragma once

#include <QDialog>

class QSpinBox;

// Asks for the widest gap in the lines that a region click closes, in
// pixels; 0 closes none.
class CCloseGapsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCloseGapsDlg(int nGap, QWidget* pParent = nullptr);

    int GetGapSize() const;
    QSpinBox* GapSpin() const { return m_pGapSpin; }

private:
    QSpinBox* m_pGapSpin;
};
