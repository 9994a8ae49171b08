#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The shell script that finishes a removal after Uninstall has ended: it
// deletes the program file (retrying for a while), deletes itself and removes
// the folders the program could not. Every path goes into it single-quoted,
// so no entry of a log can run a command whatever it holds.
class CRemovalScript {
public:
    explicit CRemovalScript(QString strProgramPath);

    // Creates the script under a new unique name in the first folder of the
    // list where that works; never opens a file that exists already (nor
    // follows a link). Writes the lines that wait for the program file and
    // delete the script.
    bool Create(const QStringList& folders);
    // Adds the line that removes this folder.
    void AddFolder(const QString& strFolder);
    bool Close();

    QString GetPath() const { return m_strPath; }

    // Starts the script with /bin/sh in a session of its own, without a
    // terminal, in the current folder and environment, and does not wait.
    static bool Start(const QString& strScriptPath);
    // The path as one single-quoted word of a shell command line.
    static QByteArray Quote(const QString& strPath);

private:
    bool CreateIn(const QString& strFolder);
    void WriteLine(const QByteArray& line);

    QString m_strProgramPath;
    QString m_strPath;
    QFile m_file;
};
