#pragma once

#include "docview/CmdUI.h"

#include <QHash>

#include <functional>

// Something that handles commands: a view, a document, a frame or the
// application. Each command is registered with its handler and, next to it,
// its update rule; a command without a rule is always enabled. The command
// router (CommandRouter.h) takes a command to the first target on its way
// that has it: active view, its document, child frame, main frame,
// application.
class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CCmdUI&)>;

    virtual ~CCmdTarget() = default;

    // Runs the handler; false when this target has no such command.
    virtual bool OnCommand(int nId);
    // Applies the update rule; false when this target has no such command.
    virtual bool OnUpdateCommand(CCmdUI& ui);
    bool HasCommand(int nId) const { return m_commands.contains(nId); }

protected:
    void AddCommand(int nId, Handler handler, UpdateRule rule = {});

private:
    struct Entry {
        Handler handler;
        UpdateRule rule;
    };
    QHash<int, Entry> m_commands;
};
