#include "support/widgets/MessagePump.h"

#include <QCoreApplication>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Time of the last delivery on this thread; the first call always delivers.
thread_local Clock::time_point t_lastPump {};

} // namespace

void PumpWaitingMessages()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    t_lastPump = Clock::now();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PumpWaitingMessagesByTime()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    if (Clock::now() - t_lastPump < std::chrono::milliseconds(kPumpIntervalMs))
        return;
    PumpWaitingMessages();
}
