#pragma once

#include "uninstall/UninstallLog.h"

#include <QString>
#include <QStringList>

// The Uninstall program: reads the log named on the command line, shows the
// dialog, and after the removal starts the script that finishes it.
class CUninstallApp {
public:
    // Reads the log of the first argument. False (the program ends without a
    // window) when there is none or it cannot be read.
    bool InitInstance(const QStringList& arguments, const QString& strProgramPath);
    // Runs the dialog; when it removed the installation, starts the removal
    // script. Returns the exit code.
    int Run();

    const CUninstallLog& GetLog() const { return m_log; }

private:
    QString m_strLogPath;
    QString m_strProgramPath;
    CUninstallLog m_log;
};
