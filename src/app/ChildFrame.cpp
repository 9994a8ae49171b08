#include "app/ChildFrame.h"

CChildFrame::CChildFrame(QWidget* pParent)
    : QMdiSubWindow(pParent)
{
    // A closed child window is gone, as its document's view is.
    setAttribute(Qt::WA_DeleteOnClose);
}
