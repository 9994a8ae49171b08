#pragma once

#include <functional>

// Asks for the enable and check states of every command (menus and toolbar)
// to be evaluated again soon. Whatever changes state that an update rule
// reads calls it; many calls in one turn of the event loop cost one update.
void RequestCommandUpdate();

// The main window installs the update it runs; null removes it.
void SetCommandUpdateHandler(std::function<void()> handler);
