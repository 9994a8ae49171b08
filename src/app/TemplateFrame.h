#pragma once

#include <QMdiSubWindow>

// The MDI child window that holds a view of a template document.
class CTemplateFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit CTemplateFrame(QWidget* pParent = nullptr);
};
