/*
 * Sends posted events, then processes pending ones; without an application object it does nothing.
 */
#include "support/MessagePump.h"

#include <QCoreApplication>

void PumpWaitingMessages()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
