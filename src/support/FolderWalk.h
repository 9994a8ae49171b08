#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Called for each item a walk reports: its path (full or bare name) and
// whether it is a file. Returning false stops the walk.
using FolderWalkCallback = std::function<bool(const QString& strPath, bool bIsFile)>;

// Walks a folder (path ending with a separator) in name order, folders before
// their contents, reporting entries that match the search mask ("*.*" matches
// everything). A symbolic link to a folder is a folder and is walked into,
// unless it leads back into a folder the walk is inside of (then it is
// reported but not entered). The temporaries of unfinished writes (see
// CSafeFileWriter) are never reported. A path naming a file reports that
// file once. Returns false for an empty or missing path or when the callback
// asked to stop.
bool WalkFolder(const QString& strPath, const FolderWalkCallback& callback, bool bNoRecurse, bool bSkipFiles,
                bool bSkipFolders, bool bFullPaths, const QString& strMask = QStringLiteral("*.*"));

// Adds the number of items WalkFolder would report to nCount and returns it.
int CountFolderItems(const QString& strPath, int& nCount, bool bNoRecurse, bool bSkipFiles, bool bSkipFolders,
                     const QString& strMask = QStringLiteral("*.*"));

// Lists one folder without recursion: subfolders into pFolders, files that
// match the mask list into pFiles (either list may be null). Always true.
bool ListFolderFiles(const QString& strPath, QStringList* pFiles, QStringList* pFolders, bool bSkipFiles,
                     bool bSkipFolders, bool bFullPaths, const QString& strMaskList = QString());

// Deletes a folder tree (path ending with a separator), files first, then
// folders innermost first, then the folder itself. Never deletes through a
// symbolic link: a linked folder inside the tree, or the path itself when it
// is one, loses only its link. Stops at the first item that cannot be
// removed (a read-only file is one) and returns 0, leaving the system error
// as it is; nonzero when everything was removed.
int DeleteFolderTree(const QString& strPath);
