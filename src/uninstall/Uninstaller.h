#pragma once

#include "uninstall/UninstallLog.h"

#include <QString>
#include <QStringList>

#include <functional>

// The removal that "Uninstall" runs: files (asking first for files of the
// system's own folders), shortcuts, then folders deepest first, handing what
// remains to the removal script. Runs without a window: the caller answers
// the questions and shows the steps.
class CUninstaller {
public:
    using ConfirmFunction = std::function<bool(const QString& strFile)>;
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

private:
    void NoteDatabase(const QString& strEntry);
    void UpdateDatabases() const;

    const CUninstallLog& m_log;
    QString m_strProgramPath;
    QStringList m_mimeFolders;
    QStringList m_desktopFolders;
};
