#pragma once

#include <QStringList>

// `tintovera-cli download [--catalogue templates|textures|mosavelles]`:
// fetches the catalogues from their servers as the Download command does.
int RunDownloadCommand(const QStringList& args);

// `tintovera-cli send --catalogue NAME FILE...`: sends files of one local
// catalogue to its server as the Send to server dialog does.
int RunSendCommand(const QStringList& args);
