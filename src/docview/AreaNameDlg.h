#pragma once

#include <QDialog>

class QLineEdit;

// The small modal dialog in which the user names a new area. The caller
// gives the proposal the edit starts with; OK takes the text as it stands.
class CAreaNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAreaNameDlg(const QString& strProposal, QWidget* pParent = nullptr);

    QString GetName() const;
    QLineEdit* NameEdit() const { return m_pNameEdit; }

private:
    QLineEdit* m_pNameEdit;
};
