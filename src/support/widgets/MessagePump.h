#pragma once

// Delivers every event waiting for the calling thread, so that the window
// stays alive during long work on the user-interface thread. Callers must
// tolerate re-entry from the events it delivers.
void PumpWaitingMessages();

// The same for the steps of long loops: delivers only when the last delivery
// on this thread is at least kPumpIntervalMs ago, so the window still
// repaints at frame rate while a step costs a clock read, not a poll of the
// event sources.
void PumpWaitingMessagesByTime();
inline constexpr int kPumpIntervalMs = 15;
