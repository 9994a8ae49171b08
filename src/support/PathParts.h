#pragma once

#include <QString>

// Parts of a local path, split the way the runtime splits drive, folder,
// name and extension. Where there are no drive letters the drive is empty.
QString GetPathTitle(const QString& strPath); // name without folder and extension
QString GetPathExt(const QString& strPath);   // extension with its dot, or empty
QString GetPathDir(const QString& strPath);   // folder part without the drive, with trailing separator
QString GetPathDrive(const QString& strPath); // "C:" or empty

// The path with the extension of its file name (from the name's last dot on;
// a dot in a folder name does not count) replaced by strExt, or strExt
// appended when the name has none.
QString ReplacePathExt(const QString& strPath, const QString& strExt);

// Trims white space at the right end; then either appends one native
// separator (unless empty or already there) or removes one trailing separator.
void SetTrailingBackslash(QString& str, bool bAdd);
