#pragma once

#include "model/FileNotice.h"

#include <QString>

class CTemplateModel;
class QImage;

// Writes "tintovera-cli: FILE: reason" on standard error; returns exit status 1.
int Fail(const QString& strFile, const QString& strReason);

// Writes each notice as "tintovera-cli: FILE: text" on standard error; returns how many there were.
int TellNotices(const QString& strFile, const FileNotices& notices);

// Loads a template or mosavelle file into the model. False, after telling
// the user on standard error, when the file cannot be read as one.
bool LoadModelFile(const QString& strFile, CTemplateModel& model);

// Writes the model as a packed document file, through a temporary file that
// replaces the target only once complete. False after telling the user. What
// the save has to tell while it goes on (a fill that cannot be stored) is
// told naming strToldFile (strFile when empty) and counted into *pnNotices.
bool SaveModelFile(const QString& strFile, CTemplateModel& model, const QString& strToldFile = {},
                   int* pnNotices = nullptr);

// Writes a picture as PNG, replacing the target only once complete. False after telling the user.
bool SavePng(const QString& strFile, const QImage& image);
