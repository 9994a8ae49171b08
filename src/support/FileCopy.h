#pragma once

#include <QString>

// Copies a file into a folder (path with or without trailing separator) under
// its own name and returns true when the whole copy now exists there, written
// out to disk (a move may then delete the source). With bReplace an existing
// file of that name is replaced in one step (see CSafeFileWriter), so a
// failed copy leaves the old file whole; without it an existing file is kept
// and false returned. A file is never copied onto itself. On failure the
// system error is left for GetLastSystemError (EIO when the copy could not be
// written whole). pstrTarget, when given, receives the target path.
bool CopyFileIntoFolder(const QString& strFile, const QString& strFolder, bool bReplace, QString* pstrTarget = nullptr);
