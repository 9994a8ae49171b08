#include "app/AppIdentity.h"
#include "app/widgets/InstanceChannel.h"
#include "app/widgets/MainFrame.h"
#include "app/widgets/TintoveraApp.h"
#include "app/widgets/WidgetPrompter.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(RegistryRoot());
    QCoreApplication::setApplicationName(ApplicationTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString strChannel = CInstanceChannel::DefaultName();
    // A second start with a document hands it to the program running already;
    // the path is made absolute, since that program has a folder of its own.
    if (!arguments.isEmpty()
        && CInstanceChannel::SendPath(strChannel, QFileInfo(arguments.constFirst()).absoluteFilePath()))
        return 0;

    CWidgetPrompter prompter;
    const CPrompterScope prompterScope(prompter);

    int nResult = 1;
    {
        CTintoveraApp app;
        if (app.InitInstance(arguments, strChannel)) {
            prompter.SetMainWindow(app.GetMainFrame());
            nResult = QApplication::exec();
        }
        app.ExitInstance();
    }
    return nResult;
}
