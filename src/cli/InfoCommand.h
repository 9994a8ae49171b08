#pragma once

#include <QString>

// `tintovera-cli info FILE`: prints what a template or mosavelle file holds
// as one JSON object. Returns the exit status (0, or 1 for a bad file).
int RunInfoCommand(const QString& strFile);
