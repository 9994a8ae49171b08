/*
 * Confines removals to one cleaned, absolute installation folder. PiecesBelow splits an entry into
 * the pieces below that folder and rejects relative paths and any "..". Refusal explains a
 * rejection and uses lstat to report an in-between folder that is a symbolic link. Remove repeats
 * the containment check, then walks down from a descriptor of the installation folder with openat
 * and O_NOFOLLOW, and removes the last piece with unlinkat. ENOENT is reported as missing rather
 * than as failure.
 */
#include "uninstall/InstallFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of use.
class CDescriptor {
public:
    // Takes ownership of the descriptor; a negative value means there is none to close.
    explicit CDescriptor(int nFd)
        : m_nFd(nFd)
    {
    }
    ~CDescriptor()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_nFd; }
    // Closes the old descriptor before adopting the new one, so a walk down a path holds only one
    // at a time.
    void Reset(int nFd)
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = nFd;
    }

private:
    int m_nFd;
};

// Converts the C library's text for the error number from the local 8-bit encoding.
QString ErrorText(int nError)
{
    return QString::fromLocal8Bit(std::strerror(nError));
}

} // namespace

CInstallFolder::CInstallFolder(const QString& strFolder)
{
    // The root would put every file of the system below it.
    const QString strClean = QDir::cleanPath(strFolder);
    // "/opt/app/" becomes "/opt/app"; a relative path, "/", or "/opt/.." (which cleans to "/")
    // leaves the folder empty, and then every entry is refused.
    if (QDir::isAbsolutePath(strClean) && strClean != QLatin1String("/") && !strClean.contains(QChar(0)))
        m_strFolder = strClean;
}

bool CInstallFolder::PiecesBelow(const QString& strEntry, QStringList& pieces) const
{
    if (m_strFolder.isEmpty() || !QDir::isAbsolutePath(strEntry))
        return false;
    // "a/../b" is what the system resolves through "a": such an entry could
    // name a place other than the one it seems to.
    const QStringList all = strEntry.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Checked on the raw entry, because cleanPath would fold "a/../b" into "b" and hide it.
    if (all.contains(QLatin1String("..")))
        return false;
    const QString strClean = QDir::cleanPath(strEntry);
    if (strClean == m_strFolder) {
        pieces.clear();
        return true;
    }
    // Adding "/" keeps "/opt/app2/x" from counting as below "/opt/app".
    if (!strClean.startsWith(m_strFolder + QLatin1Char('/')))
        return false;
    // "/opt/app/share/doc/readme" gives "share", "doc", "readme".
    pieces = strClean.mid(m_strFolder.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return true;
}

QString CInstallFolder::Refusal(const QString& strEntry, bool bFolder) const
{
    if (m_strFolder.isEmpty())
        return QStringLiteral("the log names no installation folder");
    if (strEntry.contains(QChar(0)))
        return QStringLiteral("the entry holds a null character");
    QStringList pieces;
    // An entry for a file that names the installation folder itself is refused as well.
    if (!PiecesBelow(strEntry, pieces) || (pieces.isEmpty() && !bFolder))
        return QStringLiteral("outside the installation folder %1").arg(m_strFolder);
    QString strPath = m_strFolder;
    // Only the folders before the last piece are checked, so the last piece may itself be a link.
    // A piece that lstat cannot find is not a refusal.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        strPath += QLatin1Char('/') + pieces.at(i);
        struct stat info {};
        if (::lstat(QFile::encodeName(strPath).constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return QStringLiteral("reached through the linked folder %1").arg(strPath);
    }
    return QString();
}

CInstallFolder::Removal CInstallFolder::Remove(const QString& strEntry, bool bFolder, QString& strError) const
{
    QStringList pieces;
    if (!PiecesBelow(strEntry, pieces) || (pieces.isEmpty() && !bFolder)) {
        strError = Refusal(strEntry, bFolder);
        return Removal::failed;
    }
    const auto fail = [&strError](int nError) {
        if (nError == ENOENT)
            return Removal::missing;
        strError = ErrorText(nError);
        return Removal::failed;
    };
    if (pieces.isEmpty())
        return ::rmdir(QFile::encodeName(m_strFolder).constData()) == 0 ? Removal::removed : fail(errno);
    CDescriptor folder(::open(QFile::encodeName(m_strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return fail(errno);
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QByteArray piece = QFile::encodeName(pieces.at(i));
        // O_NOFOLLOW makes a link that stands where a folder should be fail to open, instead of
        // being followed.
        const int nNext = ::openat(folder.Get(), piece.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nNext < 0) {
            const int nError = errno;
            // A link where a folder should be is never gone through.
            struct stat info {};
            // Nothing is looked at when the piece is missing; for other errors, fstatat without
            // following links tells whether the piece is a link.
            if (nError != ENOENT && ::fstatat(folder.Get(), piece.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(info.st_mode)) {
                strError = QStringLiteral("reached through a linked folder");
                return Removal::failed;
            }
            return fail(nError);
        }
        folder.Reset(nNext);
    }
    const QByteArray last = QFile::encodeName(pieces.constLast());
    // With AT_REMOVEDIR, unlinkat removes only an empty folder; without it, only a non-folder.
    if (::unlinkat(folder.Get(), last.constData(), bFolder ? AT_REMOVEDIR : 0) != 0)
        return fail(errno);
    return Removal::removed;
}
