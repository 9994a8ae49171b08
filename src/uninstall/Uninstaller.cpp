#include "uninstall/Uninstaller.h"

#include "support/PathParts.h"
#include "uninstall/RemovalScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The system's own folders: a file under one of them may serve other programs.
const QStringList& SystemFolders()
{
    static const QStringList folders = { QStringLiteral("/usr"),  QStringLiteral("/etc"), QStringLiteral("/bin"),
                                         QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib64"),
                                         QStringLiteral("/boot"), QStringLiteral("/opt") };
    return folders;
}

bool IsUnderSystemFolder(const QString& strPath)
{
    return std::any_of(SystemFolders().cbegin(), SystemFolders().cend(), [&strPath](const QString& strFolder) {
        return strPath.startsWith(strFolder + QLatin1Char('/'));
    });
}

// A null character would cut the path short where it reaches the system:
// such an entry names no file, and touches none.
bool IsUsable(const QString& strEntry)
{
    return !strEntry.isEmpty() && !strEntry.contains(QChar(0));
}

} // namespace

CUninstaller::CUninstaller(const CUninstallLog& log, QString strProgramPath)
    : m_log(log)
    , m_strProgramPath(std::move(strProgramPath))
{
}

bool CUninstaller::IsSystemFile(const QString& strFile)
{
    // Both the path as written (with "." and ".." folded) and, for a file
    // that exists, the folder it really lies in: a link must not hide it.
    if (IsUnderSystemFolder(QDir::cleanPath(strFile)))
        return true;
    const QFileInfo info(strFile);
    const QString strFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !strFolder.isEmpty() && IsUnderSystemFolder(strFolder + QLatin1Char('/') + info.fileName());
}

int CUninstaller::GetStepCount() const
{
    return static_cast<int>(m_log.GetFiles().size() + m_log.GetShortcuts().size() + m_log.GetDirectories().size());
}

QStringList CUninstaller::ScriptFolders() const
{
    // The runtime folder only as the session gives it: no folder is made for it.
    return { GetPathDrive(m_strProgramPath) + GetPathDir(m_strProgramPath), qEnvironmentVariable("XDG_RUNTIME_DIR"),
             QDir::tempPath() };
}

QString CUninstaller::Remove(const ConfirmFunction& confirm, const StepFunction& step)
{
    for (const QString& strFile : m_log.GetFiles()) {
        if (IsUsable(strFile) && (!IsSystemFile(strFile) || confirm(strFile)) && QFile::remove(strFile))
            NoteDatabase(strFile);
        step();
    }
    for (const QString& strShortcut : m_log.GetShortcuts()) {
        if (IsUsable(strShortcut) && QFile::remove(strShortcut))
            NoteDatabase(strShortcut);
        step();
    }

    CRemovalScript script(m_strProgramPath);
    QString strScript;
    if (script.Create(ScriptFolders())) {
        const QStringList& directories = m_log.GetDirectories();
        for (auto it = directories.crbegin(); it != directories.crend(); ++it) {
            QString strFolder = *it;
            SetTrailingBackslash(strFolder, false);
            if (!IsUsable(strFolder) || !QDir().rmdir(strFolder))
                script.AddFolder(*it);
            step();
        }
        if (script.Close())
            strScript = script.GetPath();
    }
    UpdateDatabases();
    return strScript;
}

void CUninstaller::NoteDatabase(const QString& strEntry)
{
    // Only absolute paths: a folder handed to a tool must never read as one
    // of its options.
    const QFileInfo info(strEntry);
    if (!info.isAbsolute())
        return;
    const QString strFolder = QDir::cleanPath(info.absolutePath());
    const QString strPackages = QStringLiteral("/packages");
    if (strEntry.endsWith(QLatin1String(".xml")) && strFolder.endsWith(QLatin1String("/mime/packages"))) {
        const QString strMime = strFolder.chopped(strPackages.size());
        if (!m_mimeFolders.contains(strMime))
            m_mimeFolders.append(strMime);
    } else if (strEntry.endsWith(QLatin1String(".desktop")) && strFolder.endsWith(QLatin1String("/applications"))) {
        if (!m_desktopFolders.contains(strFolder))
            m_desktopFolders.append(strFolder);
    }
}

void CUninstaller::UpdateDatabases() const
{
    // A database folder that went with the installation needs no update;
    // one still standing must forget the removed types and entries.
    const auto update = [](const QString& strTool, const QStringList& folders, const QString& strKeep) {
        const QString strProgram = QStandardPaths::findExecutable(strTool);
        if (strProgram.isEmpty())
            return;
        for (const QString& strFolder : folders) {
            if (QFileInfo::exists(strFolder + strKeep))
                QProcess::execute(strProgram, { strFolder });
        }
    };
    update(QStringLiteral("update-mime-database"), m_mimeFolders, QStringLiteral("/packages"));
    update(QStringLiteral("update-desktop-database"), m_desktopFolders, QString());
}
