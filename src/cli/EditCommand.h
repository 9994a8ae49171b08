#pragma once

#include <QStringList>

// `tintovera-cli edit FILE ACTION... -o OUT`: applies the actions in order to
// the model of FILE and writes it to OUT. Returns the exit status (0; 1 when a
// file cannot be read or written or an action cannot be done; 2 on a usage error).
int RunEditCommand(const QStringList& args);
