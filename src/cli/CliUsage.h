#pragma once

#include <QString>

// The text of `tintovera-cli --help`.
extern const char* const kCliUsage;

// Writes the message and a pointer to --help on standard error; returns exit status 2.
int UsageError(const QString& strMessage);
