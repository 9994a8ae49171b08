/*
 * Copies one file into a folder under its own name, writing through CSafeFileWriter so that the
 * target appears only when the copy is complete. Failures return false with errno set: ENOENT or
 * EISDIR for a bad source, EEXIST for a target that is kept, and EIO for a failed read or write.
 * When the source cannot be opened, false is returned without errno being set here.
 */
#include "support/FileCopy.h"

#include "support/PathParts.h"
#include "support/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Compares device and inode, so two different paths to one file count as the same; a failed stat
// on either path counts as different.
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
    // The target path is reported even when the copy fails, so callers can name it in a message.
    if (pstrTarget)
        *pstrTarget = strTarget;

    const QFileInfo source(strFile);
    if (!source.isFile()) {
        errno = source.exists() ? EISDIR : ENOENT;
        return false;
    }
    if (QFileInfo::exists(strTarget)) {
        // Copying a file onto itself is refused even when bReplace is set.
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
    // The copy reaches the target only complete and on disk, so a move may
    // delete its source once this returns true.
    CSafeFileWriter out(strTarget);
    const auto Failed = [&out] {
        out.Discard();
        errno = EIO;
        return false;
    };
    if (!out.Open())
        return Failed();
    // Reads and writes in 64 KiB chunks.
    char buffer[65536];
    for (;;) {
        const qint64 nRead = in.read(buffer, sizeof buffer);
        if (nRead < 0)
            return Failed();
        if (nRead == 0)
            break;
        if (out.Device().write(buffer, nRead) != nRead)
            return Failed();
    }
    // A zero-length read before the end means reading stopped early, so the copy is incomplete.
    if (!in.atEnd())
        return Failed();
    // The target is checked again just before commit, because it may have appeared while the copy
    // ran.
    if (!bReplace && QFileInfo::exists(strTarget)) {
        // Someone made the file meanwhile: keep theirs.
        out.Discard();
        errno = EEXIST;
        return false;
    }
    // A failed commit also discards the copy and reports EIO.
    return out.Commit() ? true : Failed();
}
