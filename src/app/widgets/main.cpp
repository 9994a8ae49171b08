#include "app/AppIdentity.h"
#include "app/widgets/MainFrame.h"
#include "app/widgets/TintoveraApp.h"
#include "app/widgets/WidgetPrompter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(RegistryRoot());
    QCoreApplication::setApplicationName(ApplicationTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    CWidgetPrompter prompter;
    const CPrompterScope prompterScope(prompter);

    int nResult = 1;
    {
        CTintoveraApp app;
        if (app.InitInstance(QCoreApplication::arguments().mid(1))) {
            prompter.SetMainWindow(app.GetMainFrame());
            nResult = QApplication::exec();
        }
        app.ExitInstance();
    }
    return nResult;
}
