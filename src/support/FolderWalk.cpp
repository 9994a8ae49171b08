#include "support/FolderWalk.h"

#include "support/FileMasks.h"
#include "support/PathParts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folder entries in name order, without "." and "..". Symbolic links count as files.
struct FolderEntry {
    QString strName;
    bool bIsFolder;
};

QList<FolderEntry> ReadFolder(const QString& strFolder, const QString& strSearchMask)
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
        entries.append({ info.fileName(), info.isDir() && !info.isSymLink() });
    }
    return entries;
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

} // namespace

bool WalkFolder(const QString& strPath, const FolderWalkCallback& callback, bool bNoRecurse, bool bSkipFiles,
                bool bSkipFolders, bool bFullPaths, const QString& strMask)
{
    if (strPath.isEmpty())
        return false;
    const QFileInfo info(strPath);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!info.isDir() || info.isSymLink()) {
        if (!bSkipFiles && callback)
            callback(strPath, true);
        return true;
    }
    const QString strFolder = WithSeparator(strPath);
    for (const FolderEntry& entry : ReadFolder(strFolder, strMask)) {
        const QString strReport = bFullPaths ? strFolder + entry.strName : entry.strName;
        if (entry.bIsFolder) {
            if (!bSkipFolders && callback && !callback(strReport, false))
                return false;
            if (!bNoRecurse
                && !WalkFolder(strFolder + entry.strName + QDir::separator(), callback, false, bSkipFiles, bSkipFolders,
                               bFullPaths, strMask))
                return false;
        } else if (!bSkipFiles && callback && !callback(strReport, true)) {
            return false;
        }
    }
    return true;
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
    // Local lists: a deletion started from an event delivered during the walk
    // cannot disturb this one.
    QStringList files;
    QStringList folders;
    WalkFolder(
        strPath,
        [&files, &folders](const QString& strItem, bool bIsFile) {
            (bIsFile ? files : folders).append(strItem);
            return true;
        },
        false, false, false, true);
    std::reverse(folders.begin(), folders.end());
    for (const QString& strFile : std::as_const(files)) {
        if (!RemoveFile(strFile))
            return 0;
    }
    for (const QString& strFolder : std::as_const(folders)) {
        if (!RemoveFolder(strFolder))
            return 0;
    }
    QString strFolder = strPath;
    SetTrailingBackslash(strFolder, false);
    return RemoveFolder(strFolder) ? 1 : 0;
}
