#include "app/widgets/TintoveraApp.h"

#include "app/widgets/AboutDialog.h"
#include "app/AppIdentity.h"
#include "app/ConnectionSettings.h"
#include "app/FolderSettings.h"
#include "app/widgets/MainFrame.h"
#include "app/SettingsStore.h"
#include "server/widgets/ConnectionSetupDialog.h"
#include "support/Prompter.h"

#include <QDir>
#include <QSettings>

int g_nextMosavelleNumber = 1;

CTintoveraApp::CTintoveraApp() = default;

CTintoveraApp::~CTintoveraApp() = default;

bool CTintoveraApp::InitInstance(const QStringList& arguments)
{
    g_folders.startFolder = QDir::toNativeSeparators(QDir::currentPath());

    {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        m_recentFiles.ReadList(settings);
        CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Read(g_connection, g_folders);
    }
    PrepareWorkingFolders(g_folders);

    m_pMainFrame = std::make_unique<CMainFrame>(m_recentFiles);
    QObject::connect(m_pMainFrame.get(), &CMainFrame::AboutRequested, m_pMainFrame.get(), [this] { OnAppAbout(); });
    QObject::connect(m_pMainFrame.get(), &CMainFrame::ConnectionSetupRequested, m_pMainFrame.get(),
        [this] { OnConnectionSetup(); });

    if (!arguments.isEmpty()) {
        AppPrompter().ShowMessage(
            QObject::tr("Cannot open \"%1\": this version of the program cannot open documents.")
                .arg(QDir::toNativeSeparators(arguments.constFirst())),
            QString(), MessageButtons::Ok);
        return false;
    }

    m_pMainFrame->showMaximized();
    m_pMainFrame->PlaceAreasPanel();
    return true;
}

int CTintoveraApp::ExitInstance()
{
    QSettings settings(RegistryRoot(), ApplicationTitle());
    CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Write(g_connection, g_folders);
    m_recentFiles.WriteList(settings);
    return 0;
}

void CTintoveraApp::OnAppAbout()
{
    CAboutDialog dialog(m_pMainFrame.get());
    dialog.exec();
}

void CTintoveraApp::OnConnectionSetup()
{
    CConnectionSetupDialog dialog(g_connection, m_pMainFrame.get());
    dialog.exec();
}
