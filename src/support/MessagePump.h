#pragma once

// Delivers every event waiting for the calling thread, so that the window
// stays alive during long work on the user-interface thread. Callers must
// tolerate re-entry from the events it delivers.
void PumpWaitingMessages();
