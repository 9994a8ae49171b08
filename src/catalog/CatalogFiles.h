#pragma once

#include "support/Result.h"

#include <QString>

// Deletes a file of a catalogue (a template, texture or mosavelle). A
// failure carries the system's text for why, for the caller to show.
CResult<void> DeleteCatalogFile(const QString& strPath);
