#pragma once

#include <QCursor>
#include <QPointF>

#include <optional>

class CTintoveraTemplateView;
class QWidget;

// A mouse tool of the template view in correction mode. The base keeps the
// button state and where the last press was; Qt's implicit mouse grab holds
// the mouse for the view from a press to its release.
class CViewTool {
public:
    explicit CViewTool(CTintoveraTemplateView* pView);
    virtual ~CViewTool() = default;
    CViewTool(const CViewTool&) = delete;
    CViewTool& operator=(const CViewTool&) = delete;

    virtual void OnRButtonUp(const QPointF& point);
    virtual void OnRButtonDown(const QPointF& point);
    // Shows the tool's cursor on the widget; false when the tool has none.
    virtual bool OnSetCursor(QWidget* pWidget);
    virtual void OnMouseMove(const QPointF& point);
    virtual void OnLButtonUp(const QPointF& point);
    virtual void OnLButtonDown(const QPointF& point);

    bool IsLeftDown() const { return m_bLeftDown; }
    bool IsRightDown() const { return m_bRightDown; }

protected:
    CTintoveraTemplateView* m_pView;
    std::optional<QCursor> m_cursor;
    QPointF m_lastPoint;
    bool m_bRectShown = false;
    bool m_bLeftDown = false;
    bool m_bRightDown = false;
    QPointF m_startPoint;
};
