#pragma once

class QMdiArea;
class QMdiSubWindow;

// Moves the document window, and shrinks it where it must, so that it lies
// wholly inside the visible part of its MDI area. Maximised and minimised
// windows are left as they are.
void KeepSubWindowInView(QMdiSubWindow* pFrame);
// The same for every window of the area.
void KeepSubWindowsInView(QMdiArea* pArea);
// Lays the windows out overlapping, each one a title bar lower and further
// right than the last, every one of them wholly inside the visible area.
void CascadeSubWindowsInView(QMdiArea* pArea);
