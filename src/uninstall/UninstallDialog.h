#pragma once

#include "uninstall/UninstallLog.h"

#include <QDialog>

class CUninstaller;
class QLabel;
class QProgressBar;
class QPushButton;

// The one window of Uninstall: what it will remove, "&Uninstall" and
// "E&xit". The About box is offered by a button at the bottom left, since
// there is no window menu to hold it.
class CUninstallDialog : public QDialog {
    Q_OBJECT
public:
    CUninstallDialog(const CUninstallLog& log, QString strProgramPath, QWidget* pParent = nullptr);

    // The removal script left by the removal; empty before it or when none
    // could be created.
    QString GetScriptPath() const { return m_strScriptPath; }
    bool HasRemoved() const { return m_bRemoved; }

private:
    void OnUninstall();
    void OnAbout();
    // "Uninstall complete!", or the entries that stay and why.
    void ShowOutcome(const CUninstaller& uninstaller);

    const CUninstallLog& m_log;
    QString m_strProgramPath;
    QString m_strScriptPath;
    bool m_bRemoved = false;
    QLabel* m_pTitle = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pUninstall = nullptr;
};
