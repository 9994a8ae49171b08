#include "uninstall/Uninstaller.h"

#include "support/PathParts.h"
#include "uninstall/RemovalScript.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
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

// Whether the folder holds the path, at any depth.
bool Holds(const QString& strFolder, const QString& strPath)
{
    return !strPath.isEmpty() && QDir::cleanPath(strPath).startsWith(QDir::cleanPath(strFolder) + QLatin1Char('/'));
}

} // namespace

CUninstaller::CUninstaller(const CUninstallLog& log, QString strProgramPath)
    : m_log(log)
    , m_installFolder(log.GetInstallDir())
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
    m_refused.clear();
    m_failed.clear();
    // One question for the whole run: under a prefix such as /usr/local
    // every file lies in a system folder.
    QStringList systemFiles;
    QSet<QString> systemSet;
    for (const QString& strFile : m_log.GetFiles()) {
        if (!strFile.isEmpty() && m_installFolder.Refusal(strFile, false).isEmpty() && IsSystemFile(strFile)) {
            systemFiles.append(strFile);
            systemSet.insert(strFile);
        }
    }
    const bool bDeleteSystemFiles = systemFiles.isEmpty() || confirm(systemFiles);
    for (const QString& strFile : m_log.GetFiles()) {
        if (bDeleteSystemFiles || !systemSet.contains(strFile))
            RemoveFile(strFile);
        step();
    }
    for (const QString& strShortcut : m_log.GetShortcuts()) {
        RemoveFile(strShortcut);
        step();
    }

    CRemovalScript script(m_strProgramPath);
    // Without a script the folders are left alone.
    const bool bScript = script.Create(ScriptFolders());
    const QStringList& directories = m_log.GetDirectories();
    for (auto it = directories.crbegin(); it != directories.crend(); ++it) {
        RemoveFolder(*it, bScript ? &script : nullptr);
        step();
    }
    QString strScript;
    if (bScript && script.Close())
        strScript = script.GetPath();
    UpdateDatabases();
    return strScript;
}

void CUninstaller::RemoveFolder(const QString& strEntry, CRemovalScript* pScript)
{
    // A blank line names nothing.
    if (strEntry.isEmpty())
        return;
    const QString strRefusal = m_installFolder.Refusal(strEntry, true);
    if (!strRefusal.isEmpty()) {
        m_refused.push_back({ strEntry, strRefusal });
        return;
    }
    if (pScript == nullptr) {
        if (QFileInfo::exists(strEntry))
            m_failed.push_back({ strEntry, QStringLiteral("no removal script could be created") });
        return;
    }
    QString strError;
    if (m_installFolder.Remove(strEntry, true, strError) != CInstallFolder::Removal::failed)
        return;
    // The script tries again once the program and the script are gone.
    pScript->AddFolder(strEntry);
    if (!Holds(strEntry, m_strProgramPath) && !Holds(strEntry, pScript->GetPath()))
        m_failed.push_back({ strEntry, strError });
}

void CUninstaller::RemoveFile(const QString& strEntry)
{
    // A blank line names nothing.
    if (strEntry.isEmpty())
        return;
    const QString strRefusal = m_installFolder.Refusal(strEntry, false);
    if (!strRefusal.isEmpty()) {
        m_refused.push_back({ strEntry, strRefusal });
        return;
    }
    QString strError;
    switch (m_installFolder.Remove(strEntry, false, strError)) {
    case CInstallFolder::Removal::removed:
        NoteDatabase(strEntry);
        break;
    case CInstallFolder::Removal::missing:
        break;
    case CInstallFolder::Removal::failed:
        m_failed.push_back({ strEntry, strError });
        break;
    }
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
