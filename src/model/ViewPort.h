#pragma once

#include <QPoint>
#include <QSize>

class QRegion;

// The one view a model knows: where its picture sits in the window and how
// to ask for a repaint. Implemented by the views; tests script it.
class IViewPort {
public:
    virtual ~IViewPort() = default;
    virtual QPoint GetScrollPosition() const = 0;
    // Centring offsets of the picture in the window.
    virtual float GetOffsetX() const = 0;
    virtual float GetOffsetY() const = 0;
    // Makes the next paint render the model again.
    virtual void SetRedraw() = 0;
    virtual void InvalidateRegion(const QRegion& region, bool bErase) = 0;
    virtual void InvalidateAll(bool bErase) = 0;
    // False until the view has a window to show in.
    virtual bool HasWindow() const = 0;
    virtual QSize GetClientSize() const = 0;
    virtual void SetScrollSizes(const QSize& total, const QSize& page, const QSize& line) = 0;
};
