#include "support/SafeFileWriter.h"

#include "support/WorkControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Temporaries are hidden and end in a suffix no catalogue mask asks for.
const QLatin1String kTemporaryPrefix(".tintovera-");
const QLatin1String kTemporarySuffix(".part");
constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 16;
// How often a pipe without a reader is tried again.
constexpr std::chrono::milliseconds kPipeRetry(20);

QByteArray Native(const QString& strPath)
{
    return QFile::encodeName(strPath);
}

QString SystemText(int nError)
{
    return QString::fromLocal8Bit(std::strerror(nError));
}

QString Shown(const QString& strPath)
{
    return QDir::toNativeSeparators(strPath);
}

// The path with every symbolic link of its last part followed: the file a
// write through the link reaches. Empty, with nError set, for a loop.
QString FollowLinks(const QString& strPath, int& nError)
{
    QString strCurrent = QFileInfo(strPath).absoluteFilePath();
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(Native(strCurrent).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return strCurrent;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t nLength = ::readlink(Native(strCurrent).constData(), link.data(), link.size());
        if (nLength < 0) {
            nError = errno;
            return {};
        }
        link.truncate(nLength);
        const QString strLink = QFile::decodeName(link);
        strCurrent = QDir::cleanPath(QDir::isAbsolutePath(strLink)
                                         ? strLink
                                         : QFileInfo(strCurrent).absolutePath() + QLatin1Char('/') + strLink);
    }
    nError = ELOOP;
    return {};
}

// Writes all bytes, going on after interruptions. 0 or the error.
int WriteAll(int nFd, const char* pData, qint64 nSize)
{
    while (nSize > 0) {
        const ssize_t nWritten = ::write(nFd, pData, static_cast<size_t>(nSize));
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        pData += nWritten;
        nSize -= nWritten;
    }
    return 0;
}

// Copies everything from one descriptor, read from its start, into the
// other at its position. 0 or the error.
int CopyAll(int nFrom, int nTo)
{
    if (::lseek(nFrom, 0, SEEK_SET) < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t nRead = ::read(nFrom, buffer, sizeof buffer);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (nRead == 0)
            return 0;
        if (const int nError = WriteAll(nTo, buffer, nRead))
            return nError;
    }
}

// While it lives, a write into a pipe whose reader went fails with EPIPE
// instead of ending the program.
class CPipeSignalGuard {
public:
    CPipeSignalGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_bWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~CPipeSignalGuard()
    {
        // Our own SIGPIPE is taken before the old mask comes back.
        if (!m_bWasPending) {
            const timespec noWait {};
            while (sigtimedwait(&m_pipe, nullptr, &noWait) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    CPipeSignalGuard(const CPipeSignalGuard&) = delete;
    CPipeSignalGuard& operator=(const CPipeSignalGuard&) = delete;

private:
    sigset_t m_pipe {};
    sigset_t m_old {};
    bool m_bWasPending = false;
};

// Whether the open descriptor is still the file of that name.
bool IsNamedBy(int nFd, const QString& strPath)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(nFd, &open) == 0 && ::lstat(Native(strPath).constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

QString RandomPart()
{
    return QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36);
}

// Each folder is swept of stale temporaries once per process.
void SweepOnce(const QString& strFolder)
{
    static QMutex mutex;
    static QSet<QString> swept;
    {
        const QMutexLocker locker(&mutex);
        if (swept.contains(strFolder))
            return;
        swept.insert(strFolder);
    }
    CSafeFileWriter::RemoveStaleTemporaries(strFolder);
}

// The folder where a file that cannot go beside its target waits: the
// user's cache folder, else the temporary folder.
QString StagingFolder()
{
    const QString strCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!strCache.isEmpty() && QDir().mkpath(strCache) && QFileInfo(strCache).isWritable())
        return strCache;
    return QDir::tempPath();
}

void SyncFolder(const QString& strFolder)
{
    const int nFd = ::open(Native(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd >= 0) {
        // Some file systems cannot sync a folder; the rename is done anyway.
        ::fsync(nFd);
        ::close(nFd);
    }
}

} // namespace

CSafeFileWriter::CSafeFileWriter(const QString& strTarget)
    : m_strTarget(strTarget)
{
}

CSafeFileWriter::~CSafeFileWriter()
{
    Discard();
}

bool CSafeFileWriter::IsTemporaryName(const QString& strFileName)
{
    return strFileName.startsWith(kTemporaryPrefix) && strFileName.endsWith(kTemporarySuffix);
}

int CSafeFileWriter::RemoveStaleTemporaries(const QString& strFolder)
{
    int nRemoved = 0;
    const QStringList names = QDir(strFolder).entryList({ kTemporaryPrefix + QLatin1Char('*') + kTemporarySuffix },
                                                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& strName : names) {
        const QString strPath = QDir(strFolder).filePath(strName);
        const int nFd = ::open(Native(strPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (nFd < 0)
            continue;
        struct stat st {};
        // A running writer holds the lock; one that was killed no longer does.
        if (::fstat(nFd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(nFd, LOCK_EX | LOCK_NB) == 0
            && IsNamedBy(nFd, strPath) && ::unlink(Native(strPath).constData()) == 0)
            ++nRemoved;
        ::close(nFd);
    }
    return nRemoved;
}

CFailure CSafeFileWriter::Failure(const QString& strWhy, FailureKind kind) const
{
    return CFailure(kind, strWhy);
}

bool CSafeFileWriter::IsOpen() const
{
    return m_pFile && m_pFile->isOpen();
}

QIODevice& CSafeFileWriter::Device()
{
    return *m_pFile;
}

CResult<void> CSafeFileWriter::Open()
{
    Discard();
    int nError = 0;
    m_strFinal = FollowLinks(m_strTarget, nError);
    if (m_strFinal.isEmpty())
        return Failure(SystemText(nError), FailureKind::Invalid);
    const QString strFolder = QFileInfo(m_strFinal).absolutePath();
    struct stat st {};
    if (::stat(Native(m_strFinal).constData(), &st) != 0) {
        if (errno != ENOENT)
            return Failure(SystemText(errno));
        if (!QFileInfo(strFolder).isDir())
            return Failure(QStringLiteral("The folder %1 does not exist").arg(Shown(strFolder)), FailureKind::Invalid);
        m_bExisting = false;
        m_mode = Mode::Replace;
        return OpenTemporaryBeside();
    }
    if (S_ISDIR(st.st_mode))
        return Failure(QStringLiteral("It is a folder"), FailureKind::Invalid);
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        if (::access(Native(m_strFinal).constData(), W_OK) != 0)
            return Failure(SystemText(errno));
        m_mode = Mode::Stream;
        return OpenStaging();
    }
    if (!S_ISREG(st.st_mode))
        return Failure(QStringLiteral("It is neither a file nor a pipe nor a character device"), FailureKind::Invalid);
    // A file without any write permission was made read-only on purpose:
    // that counts for root too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Failure(QStringLiteral("The file is read-only"));
    if (::access(Native(m_strFinal).constData(), W_OK) != 0)
        return Failure(QStringLiteral("The file is read-only (%1)").arg(SystemText(errno)));
    m_bExisting = true;
    m_mode = Mode::Replace;
    return OpenTemporaryBeside();
}

CResult<void> CSafeFileWriter::OpenTemporaryBeside()
{
    const QString strFolder = QFileInfo(m_strFinal).absolutePath();
    SweepOnce(strFolder);
    struct stat old {};
    const bool bOld = m_bExisting && ::stat(Native(m_strFinal).constData(), &old) == 0;
    for (int i = 0; i < kNameAttempts; ++i) {
        const QString strTemporary = strFolder + QLatin1Char('/') + kTemporaryPrefix + RandomPart() + kTemporarySuffix;
        const int nFd = ::open(Native(strTemporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (nFd < 0) {
            const int nError = errno;
            if (nError == EEXIST)
                continue;
            if ((nError == EACCES || nError == EPERM || nError == EROFS) && m_bExisting) {
                // The folder takes no new file, but the file itself can be written.
                m_mode = Mode::InPlace;
                return OpenStaging();
            }
            if (nError == EACCES || nError == EPERM || nError == EROFS)
                return Failure(QStringLiteral("The folder %1 does not allow new files (%2)")
                                   .arg(Shown(strFolder), SystemText(nError)));
            return Failure(
                QStringLiteral("No file can be made in the folder %1 (%2)").arg(Shown(strFolder), SystemText(nError)));
        }
        // The lock tells a sweep that this temporary is alive. A sweep that
        // took the name between open and lock has removed it: take another.
        const bool bLocked = ::flock(nFd, LOCK_EX | LOCK_NB) == 0;
        if ((!bLocked && errno == EWOULDBLOCK) || !IsNamedBy(nFd, strTemporary)) {
            ::close(nFd);
            continue;
        }
        if (bOld) {
            ::fchmod(nFd, old.st_mode & 07777);
            // Only root may give the file to another owner; others keep theirs.
            if (::fchown(nFd, old.st_uid, old.st_gid) != 0)
                errno = 0;
        }
        m_nFd = nFd;
        m_strTemporary = strTemporary;
        m_pFile = std::make_unique<QFile>();
        if (!m_pFile->open(nFd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            const QString strWhy = m_pFile->errorString();
            Discard();
            return Failure(strWhy);
        }
        return {};
    }
    return Failure(QStringLiteral("No free name for a temporary file in the folder %1").arg(Shown(strFolder)));
}

CResult<void> CSafeFileWriter::OpenStaging()
{
    // QTemporaryFile adds its own random part to the name.
    auto pStaging = std::make_unique<QTemporaryFile>(StagingFolder() + QStringLiteral("/tintovera-staging"));
    if (!pStaging->open())
        return Failure(QStringLiteral("No temporary file can be made: %1").arg(pStaging->errorString()));
    m_pFile = std::move(pStaging);
    return {};
}

CResult<void> CSafeFileWriter::Commit(const CWorkControl* pControl)
{
    if (!IsOpen())
        return Failure(QStringLiteral("The file was not opened"), FailureKind::Invalid);
    // A write that failed while the file's buffer was emptied is seen only
    // here; the system's words say why better than the device's.
    errno = 0;
    if (!m_pFile->flush() || m_pFile->error() != QFileDevice::NoError) {
        const QString strWhy = errno != 0 ? SystemText(errno) : m_pFile->errorString();
        Discard();
        return Failure(strWhy);
    }
    CResult<void> result;
    switch (m_mode) {
    case Mode::Replace:
        result = CommitReplace();
        break;
    case Mode::InPlace:
        result = CommitInPlace();
        break;
    case Mode::Stream:
        result = CommitStream(pControl);
        break;
    }
    Discard();
    return result;
}

CResult<void> CSafeFileWriter::CommitReplace()
{
    if (m_bSync && ::fsync(m_nFd) != 0)
        return Failure(SystemText(errno));
    m_pFile->close();
    if (::rename(Native(m_strTemporary).constData(), Native(m_strFinal).constData()) != 0)
        return Failure(QStringLiteral("The new file cannot be put in place (%1)").arg(SystemText(errno)));
    m_strTemporary.clear();
    if (m_bSync)
        SyncFolder(QFileInfo(m_strFinal).absolutePath());
    return {};
}

CResult<void> CSafeFileWriter::CommitInPlace()
{
    const int nNew = m_pFile->handle();
    // The old file is copied aside, complete and synced, before it is touched.
    const QString strCopy = StagingFolder() + QLatin1Char('/') + QFileInfo(m_strFinal).fileName() + QLatin1Char('.')
                            + RandomPart() + QStringLiteral(".old");
    const int nTarget = ::open(Native(m_strFinal).constData(), O_RDWR | O_CLOEXEC);
    if (nTarget < 0)
        return Failure(SystemText(errno));
    const int nCopy = ::open(Native(strCopy).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nCopy < 0) {
        const int nError = errno;
        ::close(nTarget);
        return Failure(QStringLiteral("The folder %1 does not allow new files, and the old file cannot be copied "
                                      "aside to %2 (%3)")
                           .arg(Shown(QFileInfo(m_strFinal).absolutePath()), Shown(strCopy), SystemText(nError)));
    }
    const auto Finish = [&](CResult<void> result, bool bKeepCopy) {
        ::close(nTarget);
        ::close(nCopy);
        if (!bKeepCopy)
            ::unlink(Native(strCopy).constData());
        return result;
    };
    if (const int nError = CopyAll(nTarget, nCopy); nError != 0 || ::fsync(nCopy) != 0)
        return Finish(Failure(QStringLiteral("The old file cannot be copied aside to %1 (%2)")
                                  .arg(Shown(strCopy), SystemText(nError != 0 ? nError : errno))),
                      false);
    const auto WriteFrom = [&](int nFrom) -> int {
        if (::lseek(nTarget, 0, SEEK_SET) < 0)
            return errno;
        if (const int nError = CopyAll(nFrom, nTarget))
            return nError;
        const off_t nSize = ::lseek(nFrom, 0, SEEK_END);
        if (::ftruncate(nTarget, nSize) != 0 || ::fsync(nTarget) != 0)
            return errno;
        return 0;
    };
    const int nError = WriteFrom(nNew);
    if (nError == 0)
        return Finish({}, false);
    if (WriteFrom(nCopy) == 0)
        return Finish(Failure(QStringLiteral("%1; the old file was put back").arg(SystemText(nError))), false);
    return Finish(Failure(QStringLiteral("%1; the file is damaged, and its old content is kept in %2")
                              .arg(SystemText(nError), Shown(strCopy))),
                  true);
}

CResult<void> CSafeFileWriter::CommitStream(const CWorkControl* pControl)
{
    const CPipeSignalGuard guard;
    // A pipe opens for writing only once a reader has it open: wait for one
    // where the caller can cancel the wait.
    int nTarget = -1;
    for (;;) {
        nTarget = ::open(Native(m_strFinal).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (nTarget >= 0 || errno != ENXIO)
            break;
        if (pControl == nullptr)
            return Failure(QStringLiteral("No program reads from the pipe"));
        if (pControl->IsCancelled())
            return CFailure::Cancelled();
        std::this_thread::sleep_for(kPipeRetry);
    }
    if (nTarget < 0)
        return Failure(SystemText(errno));
    ::fcntl(nTarget, F_SETFL, ::fcntl(nTarget, F_GETFL) & ~O_NONBLOCK);
    const int nError = CopyAll(m_pFile->handle(), nTarget);
    ::close(nTarget);
    if (nError != 0)
        return Failure(SystemText(nError));
    return {};
}

void CSafeFileWriter::Discard()
{
    m_pFile.reset();
    // Unlinked while still locked, so no sweep meets it half gone.
    if (!m_strTemporary.isEmpty()) {
        ::unlink(Native(m_strTemporary).constData());
        m_strTemporary.clear();
    }
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
}
