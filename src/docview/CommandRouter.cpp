/*
 * Builds the chain of targets again on every call from the MDI area's active child frame, so the
 * route follows the focus without any stored state. RunCommand and UpdateCommand both walk that
 * chain from first to last.
 */
#include "docview/CommandRouter.h"

#include "docview/CmdTarget.h"
#include "docview/CmdUI.h"
#include "docview/Document.h"
#include "docview/View.h"

#include <QMdiArea>
#include <QMdiSubWindow>

CCommandRouter::CCommandRouter(const QMdiArea* pMdiArea, CCmdTarget* pMainFrame)
    : m_pMdiArea(pMdiArea)
    , m_pMainFrame(pMainFrame)
{
}

QList<CCmdTarget*> CCommandRouter::Route() const
{
    QList<CCmdTarget*> route;
    // With no active child frame, the route holds only the main frame and, if one is set, the
    // application.
    if (QMdiSubWindow* pFrame = m_pMdiArea->activeSubWindow()) {
        if (auto* pView = qobject_cast<CView*>(pFrame->widget())) {
            route.append(pView);
            if (pView->GetDocument() != nullptr)
                route.append(pView->GetDocument());
        }
        // The frame joins the route only if its class also derives from CCmdTarget. A plain
        // QMdiSubWindow is skipped.
        if (auto* pFrameTarget = dynamic_cast<CCmdTarget*>(pFrame))
            route.append(pFrameTarget);
    }
    route.append(m_pMainFrame);
    if (m_pApplicationTarget != nullptr)
        route.append(m_pApplicationTarget);
    return route;
}

bool CCommandRouter::RunCommand(int nId) const
{
    for (CCmdTarget* pTarget : Route()) {
        if (pTarget->HasCommand(nId)) {
            // A disabled command does nothing, even when reached by its shortcut.
            CCmdUI ui(nId);
            // The first target that has the id decides alone. If its rule disables the command,
            // later targets are never asked, so a disabled view command hides a document handler
            // with the same id.
            pTarget->OnUpdateCommand(ui);
            // Because of the short circuit, OnCommand never runs when the rule disabled the
            // command.
            return ui.IsEnabled() && pTarget->OnCommand(nId);
        }
    }
    return false;
}

bool CCommandRouter::UpdateCommand(const QList<CCmdTarget*>& route, CCmdUI& ui)
{
    for (CCmdTarget* pTarget : route) {
        // OnUpdateCommand returns false only when the target lacks the id, so the first target
        // that has it stops the search, whether or not it has a rule.
        if (pTarget->OnUpdateCommand(ui))
            return true;
    }
    return false;
}
