#include "uninstall/UninstallApp.h"

#include "uninstall/RemovalScript.h"
#include "uninstall/UninstallDialog.h"

bool CUninstallApp::InitInstance(const QStringList& arguments, const QString& strProgramPath)
{
    m_strProgramPath = strProgramPath;
    if (arguments.isEmpty() || arguments.constFirst().isEmpty())
        return false;
    m_strLogPath = arguments.constFirst();
    return m_log.Read(m_strLogPath);
}

int CUninstallApp::Run()
{
    QString strScript;
    {
        CUninstallDialog dialog(m_log, m_strProgramPath);
        dialog.exec();
        strScript = dialog.GetScriptPath();
    }
    // Started last, when no window is left: the script finishes what the
    // running program could not.
    if (!strScript.isEmpty())
        CRemovalScript::Start(strScript);
    return 0;
}
