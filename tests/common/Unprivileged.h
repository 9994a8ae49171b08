#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The user that root's tests become to meet permissions: root ignores them.
inline constexpr uid_t kUnprivilegedId = 65534;

inline bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

// Runs the check as an ordinary user and returns whether it passed: in this
// process when it is not root, else in a child process that gave up root.
// What the check needs must be open to that user (see OpenToOthers).
inline bool RunUnprivileged(const std::function<bool()>& check)
{
    if (!RunsAsRoot())
        return check();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool bPassed =
            ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedId) == 0 && ::setuid(kUnprivilegedId) == 0 && check();
        ::_exit(bPassed ? 0 : 1);
    }
    int nStatus = 0;
    return pid > 0 && ::waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// Gives the path the mode; folders that refuse new files keep the others'
// write permission off, which root's child cannot get around.
inline bool SetMode(const QString& strPath, mode_t mode)
{
    return ::chmod(QFile::encodeName(strPath).constData(), mode) == 0;
}
