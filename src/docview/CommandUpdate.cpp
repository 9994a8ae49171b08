/*
 * Collapses update requests into one queued call, using a pending flag that the queued call
 * clears.
 */
#include "docview/CommandUpdate.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

std::function<void()> g_updateHandler;
bool g_bUpdatePending = false;

} // namespace

void RequestCommandUpdate()
{
    // Nothing is queued while no handler is installed, while a call is already pending, or before
    // the application object exists.
    if (!g_updateHandler || g_bUpdatePending || QCoreApplication::instance() == nullptr)
        return;
    g_bUpdatePending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // The flag is cleared before the handler runs, so a request made during the update queues
        // a new update instead of being lost.
        g_bUpdatePending = false;
        if (g_updateHandler)
            g_updateHandler();
    });
}

void SetCommandUpdateHandler(std::function<void()> handler)
{
    g_updateHandler = std::move(handler);
}
