#pragma once

#include <QList>

class CCmdTarget;
class CCmdUI;
class QMdiArea;

// Takes commands along their route: the active child frame's view, that
// view's document, the child frame, the main frame, the application. The
// first target on the route that has a command owns it, so the view wins
// over the document where both have it; its update rule decides whether the
// command is enabled, and a command no target has is disabled.
class CCommandRouter {
public:
    // The child frames live in pMdiArea; pMainFrame is the main frame's own target.
    CCommandRouter(const QMdiArea* pMdiArea, CCmdTarget* pMainFrame);

    // The last target on the route; none by default.
    void SetApplicationTarget(CCmdTarget* pTarget) { m_pApplicationTarget = pTarget; }

    // The targets of the route as it stands, first to last.
    QList<CCmdTarget*> Route() const;
    // Runs the command on the target that owns it, unless its rule disables
    // it. False when nothing ran.
    bool RunCommand(int nId) const;
    // Applies the rule of the target on route that owns ui's command. False,
    // leaving ui alone, when no target has it.
    static bool UpdateCommand(const QList<CCmdTarget*>& route, CCmdUI& ui);

private:
    const QMdiArea* m_pMdiArea;
    CCmdTarget* m_pMainFrame;
    CCmdTarget* m_pApplicationTarget = nullptr;
};
