#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Far more than any installation writes.
constexpr qint64 kLogByteLimit = 64 * 1024 * 1024;

// The uninstall log an installation leaves behind: the project's name, its
// folder, and the files, shortcuts and folders it created, in file order.
class CUninstallLog {
public:
    // Reads the log file. Returns false, leaving the lists empty, when it
    // cannot be opened or read, is not a regular file (a pipe would never
    // end) or is larger than kLogByteLimit.
    bool Read(const QString& strPath);
    // Reads log text: one line per line end; a carriage return before a line
    // feed is part of the line end, as for a log written on Windows.
    void ReadText(const QByteArray& text);

    const QString& GetProjectName() const { return m_strProjectName; }
    const QString& GetInstallDir() const { return m_strInstallDir; }
    const QStringList& GetFiles() const { return m_files; }
    const QStringList& GetShortcuts() const { return m_shortcuts; }
    const QStringList& GetDirectories() const { return m_directories; }

private:
    void ReadLine(const QString& strLine);

    QString m_strInstallDir;
    QString m_strProjectName;
    QStringList m_files;
    QStringList m_shortcuts;
    QStringList m_directories;
    QStringList* m_pSection = nullptr;
};
