#pragma once

#include "support/MessagePump.h"

// Delivers waiting events by time from loops whose steps take well under a
// microsecond: the clock is read only at every 256th step, so the check
// costs less than the steps while the window still repaints at frame rate.
// The first step always checks.
class CStepPump {
public:
    void Step()
    {
        if ((m_nSteps++ & 0xFFu) == 0)
            PumpWaitingMessagesByTime();
    }

private:
    unsigned m_nSteps = 0;
};
