#pragma once

#include <QString>

class CTemplateModel;
class QImage;

// Writes "tintovera-cli: FILE: reason" on standard error; returns exit status 1.
int Fail(const QString& strFile, const QString& strReason);

// Loads a template or mosavelle file into the model. False, after telling
// the user on standard error, when the file cannot be read as one.
bool LoadModelFile(const QString& strFile, CTemplateModel& model);

// Writes the model as a packed document file, through a temporary file that
// replaces the target only once complete. False after telling the user.
bool SaveModelFile(const QString& strFile, CTemplateModel& model);

// Writes a picture as PNG, replacing the target only once complete. False after telling the user.
bool SavePng(const QString& strFile, const QImage& image);
