#pragma once

#include "support/Progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// A small modeless window with two lines of text and a smooth bar, shown by
// long work on the user-interface thread. Changes are painted at once, since
// the owner keeps the thread busy, the bar's at most every 15 ms (and at its
// end) so that a step stays cheap. A step with nothing to do (an empty range)
// shows an empty bar. Its Cancel button stays disabled unless the owner
// runs work that can stop (a worker's job) and enables it.
class CProgressDialog : public QDialog, public IProgress {
    Q_OBJECT
public:
    explicit CProgressDialog(QWidget* pParent = nullptr);

    // Centres on the parent (or the screen), shows and paints at once.
    void ShowCentred();
    void SetLines(const QString& strLine1, const QString& strLine2);

    void SetText(const QString& strLine1) override;
    void SetRange(int nLow, int nHigh) override;
    void SetStep(int nStep) override;
    void SetPos(int nPos) override;
    void StepIt() override;

    QString m_strLine1;
    QString m_strLine2;

    QLabel* Line1Label() const { return m_pLine1; }
    QLabel* Line2Label() const { return m_pLine2; }
    QProgressBar* ProgressBar() const { return m_pProgress; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    void ShowLines();
    void ShowPos();
    bool HasRange() const { return m_nHigh > m_nLow; }

    QProgressBar* m_pProgress;
    QLabel* m_pLine1;
    QLabel* m_pLine2;
    QPushButton* m_pCancel;
    int m_nStep = 10;
    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
    qint64 m_nLastPaintMs = -1;
};
