/*
 * The default handlers only record which button is down and where it was pressed; a move does
 * nothing, and a cursor is set only when the tool has one.
 */
#include "docview/ViewTool.h"

#include <QWidget>

CViewTool::CViewTool(CTintoveraTemplateView* pView)
    : m_pView(pView)
{
}

void CViewTool::OnRButtonUp(const QPointF&)
{
    m_bRightDown = false;
}

void CViewTool::OnRButtonDown(const QPointF& point)
{
    m_bRightDown = true;
    m_startPoint = point;
}

bool CViewTool::OnSetCursor(QWidget* pWidget)
{
    if (!m_cursor)
        return false;
    pWidget->setCursor(*m_cursor);
    return true;
}

void CViewTool::OnMouseMove(const QPointF&) {}

void CViewTool::OnLButtonUp(const QPointF&)
{
    m_bLeftDown = false;
}

void CViewTool::OnLButtonDown(const QPointF& point)
{
    m_bLeftDown = true;
    m_startPoint = point;
}
