#include "app/TemplateFrame.h"

CTemplateFrame::CTemplateFrame(QWidget* pParent)
    : QMdiSubWindow(pParent)
{
    // A closed child window is gone, as its document's view is.
    setAttribute(Qt::WA_DeleteOnClose);
}
