#include "support/FolderWalk.h"

#include "support/FileMasks.h"
#include "support/PathParts.h"
#include "support/SafeFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Folder entries in name order, without "." and "..". A symbolic link to a
// folder is a folder (bIsLink tells it apart); the temporaries of unfinished
// writes are left out unless asked for.
struct FolderEntry {
    QString strName;
    bool bIsFolder;
    bool bIsLink;
};

QList<FolderEntry> ReadFolder(const QString& strFolder, const QString& strSearchMask, bool bWithTemporaries = false)
{
    const bool bAll = strSearchMask == QLatin1String("*.*") || strSearchMask == QLatin1String("*");
    // File searches ignore letter case, as on the file systems the masks come from.
    const QRegularExpression pattern(bAll ? QString()
                                          : QRegularExpression::wildcardToRegularExpression(
                                              strSearchMask, QRegularExpression::DefaultWildcardConversion),
                                     QRegularExpression::CaseInsensitiveOption);
    QList<FolderEntry> entries;
    const QFileInfoList infos = QDir(strFolder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (!bAll && !pattern.match(info.fileName()).hasMatch())
            continue;
        if (!bWithTemporaries && CSafeFileWriter::IsTemporaryName(info.fileName()))
            continue;
        entries.append({ info.fileName(), info.isDir(), info.isSymLink() });
    }
    return entries;
}

// The identity of a folder, links followed, to notice a link back into a
// folder the walk is inside of.
using FolderId = std::pair<dev_t, ino_t>;

bool GetFolderId(const QString& strFolder, FolderId& id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(strFolder).constData(), &st) != 0)
        return false;
    id = { st.st_dev, st.st_ino };
    return true;
}

QString WithSeparator(QString strPath)
{
    SetTrailingBackslash(strPath, true);
    return strPath;
}

QByteArray Native(const QString& strPath)
{
    return QFile::encodeName(strPath);
}

// A file without the owner's write permission counts as read-only and is kept,
// whoever asks (root included), as the catalogue folders expect.
bool RemoveFile(const QString& strPath)
{
    const QByteArray native = Native(strPath);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return false;
    }
    return ::unlink(native.constData()) == 0;
}

bool RemoveFolder(const QString& strPath)
{
    return ::rmdir(Native(strPath).constData()) == 0;
}

// Collects a folder's files and folders for deletion, folders before their
// contents. Links, to folders too, are collected as files: deleting one
// removes the link, never what it points to.
void CollectForDeletion(const QString& strFolder, QStringList& files, QStringList& folders)
{
    for (const FolderEntry& entry : ReadFolder(strFolder, QStringLiteral("*.*"), true)) {
        const QString strPath = strFolder + entry.strName;
        if (entry.bIsFolder && !entry.bIsLink) {
            folders.append(strPath);
            CollectForDeletion(strPath + QDir::separator(), files, folders);
        } else {
            files.append(strPath);
        }
    }
}

// Walks the folder's entries; inside holds the folders the walk is in, so
// that a link to one of them is reported but not entered again.
bool WalkEntries(const QString& strFolder, const FolderWalkCallback& callback, bool bNoRecurse, bool bSkipFiles,
                 bool bSkipFolders, bool bFullPaths, const QString& strMask, std::vector<FolderId>& inside)
{
    FolderId id;
    const bool bKnown = GetFolderId(strFolder, id);
    if (bKnown) {
        if (std::find(inside.begin(), inside.end(), id) != inside.end())
            return true;
        inside.push_back(id);
    }
    for (const FolderEntry& entry : ReadFolder(strFolder, strMask)) {
        const QString strReport = bFullPaths ? strFolder + entry.strName : entry.strName;
        if (entry.bIsFolder) {
            if (!bSkipFolders && callback && !callback(strReport, false))
                return false;
            if (!bNoRecurse
                && !WalkEntries(strFolder + entry.strName + QDir::separator(), callback, false, bSkipFiles,
                                bSkipFolders, bFullPaths, strMask, inside))
                return false;
        } else if (!bSkipFiles && callback && !callback(strReport, true)) {
            return false;
        }
    }
    if (bKnown)
        inside.pop_back();
    return true;
}

} // namespace

bool WalkFolder(const QString& strPath, const FolderWalkCallback& callback, bool bNoRecurse, bool bSkipFiles,
                bool bSkipFolders, bool bFullPaths, const QString& strMask)
{
    if (strPath.isEmpty())
        return false;
    const QFileInfo info(strPath);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!info.isDir()) {
        if (!bSkipFiles && callback)
            callback(strPath, true);
        return true;
    }
    std::vector<FolderId> inside;
    return WalkEntries(WithSeparator(strPath), callback, bNoRecurse, bSkipFiles, bSkipFolders, bFullPaths, strMask,
                       inside);
}

int CountFolderItems(const QString& strPath, int& nCount, bool bNoRecurse, bool bSkipFiles, bool bSkipFolders,
                     const QString& strMask)
{
    WalkFolder(
        strPath,
        [&nCount](const QString&, bool) {
            ++nCount;
            return true;
        },
        bNoRecurse, bSkipFiles, bSkipFolders, false, strMask);
    return nCount;
}

bool ListFolderFiles(const QString& strPath, QStringList* pFiles, QStringList* pFolders, bool bSkipFiles,
                     bool bSkipFolders, bool bFullPaths, const QString& strMaskList)
{
    const QString strFolder = WithSeparator(strPath);
    for (const FolderEntry& entry : ReadFolder(strFolder, QStringLiteral("*.*"))) {
        const QString strItem = bFullPaths ? strFolder + entry.strName : entry.strName;
        if (entry.bIsFolder) {
            if (pFolders != nullptr && !bSkipFolders)
                pFolders->append(strItem);
        } else if (pFiles != nullptr && !bSkipFiles && MatchFileMasks(entry.strName, strMaskList)) {
            pFiles->append(strItem);
        }
    }
    return true;
}

int DeleteFolderTree(const QString& strPath)
{
    QString strFolder = strPath;
    SetTrailingBackslash(strFolder, false);
    // A linked folder goes as a link.
    if (QFileInfo(strFolder).isSymLink())
        return ::unlink(Native(strFolder).constData()) == 0 ? 1 : 0;
    if (!QFileInfo(strFolder).isDir()) {
        errno = QFileInfo::exists(strFolder) ? ENOTDIR : ENOENT;
        return 0;
    }
    // Local lists: a deletion started from an event delivered during the walk
    // cannot disturb this one.
    QStringList files;
    QStringList folders;
    CollectForDeletion(WithSeparator(strFolder), files, folders);
    std::reverse(folders.begin(), folders.end());
    for (const QString& strFile : std::as_const(files)) {
        if (!RemoveFile(strFile))
            return 0;
    }
    for (const QString& strSub : std::as_const(folders)) {
        if (!RemoveFolder(strSub))
            return 0;
    }
    return RemoveFolder(strFolder) ? 1 : 0;
}
