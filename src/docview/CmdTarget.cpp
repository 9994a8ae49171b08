/*
 * Looks up commands by id in one hash, where each entry pairs a handler with an optional update
 * rule.
 */
#include "docview/CmdTarget.h"

bool CCmdTarget::OnCommand(int nId)
{
    const auto it = m_commands.constFind(nId);
    if (it == m_commands.constEnd())
        return false;
    // A copy: the handler may close the window that owns this target.
    const Handler handler = it->handler;
    handler();
    return true;
}

bool CCmdTarget::OnUpdateCommand(CCmdUI& ui)
{
    const auto it = m_commands.constFind(ui.GetId());
    if (it == m_commands.constEnd())
        return false;
    // With no rule, ui keeps its defaults: enabled, and no check mark set.
    if (it->rule)
        it->rule(ui);
    return true;
}

void CCmdTarget::AddCommand(int nId, Handler handler, UpdateRule rule)
{
    // QHash::insert replaces an entry that already exists, so registering an id again keeps only
    // the latest handler and rule.
    m_commands.insert(nId, { std::move(handler), std::move(rule) });
}
