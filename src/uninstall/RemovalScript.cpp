/*
 * Writes and starts a shell script that finishes a removal. Create makes a new, uniquely named
 * file in the first folder of the list that allows it, and writes lines that retry deleting the
 * program file and then delete the script. AddFolder appends rmdir lines, Close flushes the file
 * and reports write errors, and Start runs the script with /bin/sh, detached from the program.
 */
#include "uninstall/RemovalScript.h"

#include <QDateTime>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

// Handed to posix_spawn so the script runs with this process's environment.
extern char** environ;

namespace {

// Tries per folder before it counts as not writable for us.
constexpr int kNameTries = 0x10000;

} // namespace

CRemovalScript::CRemovalScript(QString strProgramPath)
    : m_strProgramPath(std::move(strProgramPath))
{
}

// "it's" becomes 'it'\''s': each quote closes the quoted word, adds an escaped quote, and reopens
// it.
QByteArray CRemovalScript::Quote(const QString& strPath)
{
    QByteArray quoted = QFile::encodeName(strPath);
    quoted.replace('\'', QByteArrayLiteral("'\\''"));
    return '\'' + quoted + '\'';
}

bool CRemovalScript::Create(const QStringList& folders)
{
    for (const QString& strFolder : folders) {
        // Empty folder names are skipped, and the first folder where CreateIn succeeds ends the
        // search.
        if (!strFolder.isEmpty() && CreateIn(strFolder))
            break;
    }
    // The file is open only when some CreateIn succeeded.
    if (!m_file.isOpen())
        return false;
    const QByteArray program = Quote(m_strProgramPath);
    // On this system a running program's file can be deleted at once; the
    // loop still retries, bounded, where the file system refuses for a while.
    WriteLine(QByteArrayLiteral("#!/bin/sh"));
    WriteLine(QByteArrayLiteral("n=0"));
    // The loop goes on until rm succeeds and the file is really gone.
    WriteLine("until rm -f -- " + program + " 2>/dev/null && [ ! -e " + program + " ]; do");
    // Gives up after 60 retries at one second each, about a minute.
    WriteLine(QByteArrayLiteral("    n=$((n + 1)); [ \"$n\" -le 60 ] || break; sleep 1"));
    WriteLine(QByteArrayLiteral("done"));
    // The shell keeps its script open, so deleting it first lets the
    // folder that holds it go as well.
    WriteLine("rm -f -- " + Quote(m_strPath));
    return true;
}

bool CRemovalScript::CreateIn(const QString& strFolder)
{
    QString strBase = strFolder;
    if (!strBase.endsWith(QLatin1Char('/')))
        strBase += QLatin1Char('/');
    // Starts from the current time in milliseconds; only its low 16 bits go into the name.
    quint32 nUnique = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    for (int nTry = 0; nTry < kNameTries; ++nTry, ++nUnique) {
        // Low bits 0x0abc give "uni0abc.sh"; 0x10000 tries cover all 65536 names once.
        const QString strPath = strBase + QStringLiteral("uni%1.sh").arg(nUnique & 0xffff, 4, 16, QLatin1Char('0'));
        const int fd =
            ::open(QFile::encodeName(strPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A taken name moves on to the next one; any other error gives up on this folder.
            if (errno == EEXIST)
                continue;
            return false;
        }
        // QFile adopts the descriptor and closes it itself; if adopting fails, the descriptor is
        // closed and the empty file deleted.
        if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(strPath).constData());
            return false;
        }
        m_strPath = strPath;
        return true;
    }
    return false;
}

void CRemovalScript::AddFolder(const QString& strFolder)
{
    // A path cannot hold a null character; the line would be cut there.
    if (!strFolder.contains(QChar(0)))
        WriteLine("rmdir -- " + Quote(strFolder) + " 2>/dev/null");
}

// Failures of a write are not checked here; Close reports them through the file's error state.
void CRemovalScript::WriteLine(const QByteArray& line)
{
    m_file.write(line + '\n');
}

bool CRemovalScript::Close()
{
    // Only a successful flush with no error left from any earlier write counts as success.
    const bool bOk = m_file.flush() && m_file.error() == QFileDevice::NoError;
    m_file.close();
    return bOk;
}

bool CRemovalScript::Start(const QString& strScriptPath)
{
    const QByteArray script = QFile::encodeName(strScriptPath);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // Descriptor 0 reads from /dev/null, and 1 and 2 write there.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // POSIX_SPAWN_SETSID puts the script in a new session with no controlling terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char strShell[] = "sh";
    char* argv[] = { strShell, const_cast<char*>(script.constData()), nullptr };
    pid_t pid = 0;
    // The script path is the shell's first argument; only a successful start is reported, not how
    // the script ends.
    const int nResult = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return nResult == 0;
}
