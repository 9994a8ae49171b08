#include "docview/SubWindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace {

bool IsPlaced(const QMdiSubWindow* pFrame)
{
    return !pFrame->isMaximized() && !pFrame->isMinimized() && !pFrame->isHidden();
}

} // namespace

void KeepSubWindowInView(QMdiSubWindow* pFrame)
{
    QMdiArea* pArea = pFrame != nullptr ? pFrame->mdiArea() : nullptr;
    // An area not shown yet has no size of its own to keep to.
    if (pArea == nullptr || !pArea->isVisible() || !IsPlaced(pFrame))
        return;
    const QSize view = pArea->viewport()->size();
    if (view.isEmpty())
        return;
    QRect geometry = pFrame->geometry();
    const QSize minimum = pFrame->minimumSizeHint().expandedTo(pFrame->minimumSize());
    // A window too large for the area gets the area's size, never less than
    // it can be drawn at.
    geometry.setSize(geometry.size().boundedTo(view).expandedTo(minimum.boundedTo(view)));
    geometry.moveLeft(std::clamp(geometry.left(), 0, std::max(0, view.width() - geometry.width())));
    geometry.moveTop(std::clamp(geometry.top(), 0, std::max(0, view.height() - geometry.height())));
    if (geometry != pFrame->geometry())
        pFrame->setGeometry(geometry);
}

void KeepSubWindowsInView(QMdiArea* pArea)
{
    for (QMdiSubWindow* pFrame : pArea->subWindowList())
        KeepSubWindowInView(pFrame);
}

void CascadeSubWindowsInView(QMdiArea* pArea)
{
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* pFrame : pArea->subWindowList(QMdiArea::StackingOrder))
        if (!pFrame->isHidden() && !pFrame->isMinimized())
            frames.append(pFrame);
    const QSize view = pArea->viewport()->size();
    if (frames.isEmpty() || view.isEmpty() || !pArea->isVisible())
        return;
    const int nStep = std::max(8, pArea->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frames.constFirst()));
    const int nCount = static_cast<int>(frames.size());
    // The windows share the area less the steps, but keep at least two
    // thirds of it; where the steps run out of room they start over at the
    // top-left corner.
    const QSize size(std::max(view.width() * 2 / 3, view.width() - nStep * (nCount - 1)),
                     std::max(view.height() * 2 / 3, view.height() - nStep * (nCount - 1)));
    const int nRoomX = view.width() - size.width();
    const int nRoomY = view.height() - size.height();
    for (int i = 0; i < nCount; ++i) {
        QMdiSubWindow* pFrame = frames.at(i);
        if (pFrame->isMaximized())
            pFrame->showNormal();
        const int nOffset = nStep * i;
        const int x = nRoomX > 0 ? nOffset % (nRoomX + 1) : 0;
        const int y = nRoomY > 0 ? nOffset % (nRoomY + 1) : 0;
        pFrame->setGeometry(QRect(QPoint(x, y), size));
        KeepSubWindowInView(pFrame);
        pFrame->raise();
    }
    pArea->setActiveSubWindow(frames.constLast());
}
