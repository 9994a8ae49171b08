#pragma once

#include <QMdiSubWindow>

// The MDI child window that holds a view of a mosavelle document.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit CChildFrame(QWidget* pParent = nullptr);
};
