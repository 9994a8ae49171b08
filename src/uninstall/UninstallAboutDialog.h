#pragma once

#include <QDialog>

// "About Uninstall": the icon, the version and OK.
class CUninstallAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CUninstallAboutDialog(QWidget* pParent = nullptr);
};
