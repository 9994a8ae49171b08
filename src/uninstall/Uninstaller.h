#pragma once

#include "uninstall/InstallFolder.h"
#include "uninstall/UninstallLog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CRemovalScript;

// An entry of the log that the removal left in place, and why.
struct LeftEntry {
    QString strEntry;
    QString strReason;
};

// The removal that "Uninstall" runs: files (asking first for files of the
// system's own folders), shortcuts, then folders deepest first, handing what
// remains to the removal script. Only entries below the log's installation
// folder are touched, never through a linked folder. Runs without a window:
// the caller answers the question and shows the steps.
class CUninstaller {
public:
    // Asked once per run, with every file entry that lies in one of the
    // system's own folders; true deletes them all, false keeps them all.
    using ConfirmFunction = std::function<bool(const QStringList& systemFiles)>;
    using StepFunction = std::function<void()>;

    CUninstaller(const CUninstallLog& log, QString strProgramPath);

    // Whether deleting this file entry asks first: it lies in one of the
    // system's own folders.
    static bool IsSystemFile(const QString& strFile);

    // Entries of the three lists: the steps the removal reports.
    int GetStepCount() const;
    // Folders tried for the script, in order: the program's own folder, then
    // the user's runtime and temporary folders.
    QStringList ScriptFolders() const;

    // Runs the removal. Returns the path of the removal script, or an empty
    // string when none could be created (the folders are then left alone).
    QString Remove(const ConfirmFunction& confirm, const StepFunction& step);

    // After Remove(), in log order: the entries refused (outside the
    // installation folder, reached through a linked folder) and those that
    // could not be removed. Files kept by the answer to the question,
    // entries already gone and folders left to the script because they hold
    // the program or the script are in neither.
    const std::vector<LeftEntry>& GetRefused() const { return m_refused; }
    const std::vector<LeftEntry>& GetFailed() const { return m_failed; }

private:
    // Removes one file or shortcut entry, noting what stays.
    void RemoveFile(const QString& strEntry);
    // Removes one folder entry when it is empty; with a script, a folder
    // that stays is handed to it. Without one the folder is not touched.
    void RemoveFolder(const QString& strEntry, CRemovalScript* pScript);
    void NoteDatabase(const QString& strEntry);
    void UpdateDatabases() const;

    const CUninstallLog& m_log;
    CInstallFolder m_installFolder;
    QString m_strProgramPath;
    std::vector<LeftEntry> m_refused;
    std::vector<LeftEntry> m_failed;
    QStringList m_mimeFolders;
    QStringList m_desktopFolders;
};
