#include "support/FileCopy.h"

#include "support/PathParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

bool IsSameFile(const QString& strA, const QString& strB)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(strA).constData(), &a) != 0 || ::stat(QFile::encodeName(strB).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool CopyFileIntoFolder(const QString& strFile, const QString& strFolder, bool bReplace, QString* pstrTarget)
{
    QString strTarget = strFolder;
    SetTrailingBackslash(strTarget, true);
    strTarget += QFileInfo(strFile).fileName();
    if (pstrTarget)
        *pstrTarget = strTarget;

    const QFileInfo source(strFile);
    if (!source.isFile()) {
        errno = source.exists() ? EISDIR : ENOENT;
        return false;
    }
    if (QFileInfo::exists(strTarget)) {
        if (IsSameFile(strFile, strTarget)) {
            errno = EEXIST;
            return false;
        }
        if (!bReplace) {
            errno = EEXIST;
            return false;
        }
    }

    QFile in(strFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes beside the target and renames over it on commit.
    QSaveFile out(strTarget);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 nRead = in.read(buffer, sizeof buffer);
        if (nRead < 0) {
            out.cancelWriting();
            return false;
        }
        if (nRead == 0)
            break;
        if (out.write(buffer, nRead) != nRead) {
            out.cancelWriting();
            return false;
        }
    }
    if (!bReplace && QFileInfo::exists(strTarget)) {
        // Someone made the file meanwhile: keep theirs.
        out.cancelWriting();
        errno = EEXIST;
        return false;
    }
    return out.commit();
}
