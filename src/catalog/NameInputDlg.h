#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The small modal dialog in which a new folder or group is named. The caller
// sets caption, label and text before running it and reads the text on OK.
class CNameInputDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNameInputDlg(QWidget* pParent = nullptr);

    void SetCaption(const QString& strCaption) { m_strCaption = strCaption; }
    void SetLabel(const QString& strLabel) { m_strLabel = strLabel; }
    void SetText(const QString& strText) { m_strText = strText; }
    QString GetText() const { return m_strText; }

    QLineEdit* NameEdit() const { return m_pEdit; }
    QLabel* Label() const { return m_pLabel; }

    void accept() override;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QString m_strCaption;
    QString m_strText;
    QString m_strLabel;
    QLabel* m_pLabel;
    QLineEdit* m_pEdit;
};
