/*
 * Starts Uninstall: it names the application and hands the arguments after the program name,
 * together with its own path, to CUninstallApp. It exits with 0 when InitInstance declines.
 */
#include "uninstall/UninstallApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Uninstall"));
    CUninstallApp app;
    if (!app.InitInstance(QCoreApplication::arguments().mid(1), QCoreApplication::applicationFilePath()))
        return 0;
    return app.Run();
}
