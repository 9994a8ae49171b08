#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/TintoveraApp.h"
#include "app/WidgetPrompter.h"
#include "support/AppIdentity.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(RegistryRoot());
    QCoreApplication::setApplicationName(ApplicationTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The desktop's print action on a document: printed on the default
    // printer without a dialog, and the program ends.
    if (arguments.size() == 2 && arguments.constFirst() == QLatin1String("--print")) {
        CWidgetPrompter prompter;
        const CPrompterScope prompterScope(prompter);
        CTintoveraApp app;
        QPrinter printer(QPrinter::HighResolution);
        const int nResult = app.PrintDocumentFile(arguments.at(1), printer);
        app.ExitInstance();
        return nResult;
    }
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
