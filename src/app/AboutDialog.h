#pragma once

#include <QDialog>

// The About box: the program's icon, title and version.
class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* pParent = nullptr);
};
