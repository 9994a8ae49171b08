/*
 * Runs the application's life: start-up reads settings and recent files, prepares the working
 * folders, builds the main window, a document manager with the template document type, and an
 * optional instance channel, then opens a command-line document before showing the window.
 * ExitInstance closes the channel and writes settings and recent files back. Drawing imports
 * create a new template document and load the drawing into its model. Main-frame signals and
 * channel paths are answered by lambdas that call back into this object, with the main frame as
 * context, so those connections end when the frame is destroyed.
 */
#include "app/widgets/TintoveraApp.h"

#include "app/AppIdentity.h"
#include "app/ConnectionSettings.h"
#include "app/FolderSettings.h"
#include "app/SettingsStore.h"
#include "app/widgets/AboutDialog.h"
#include "app/widgets/InstanceChannel.h"
#include "app/widgets/MainFrame.h"
#include "app/widgets/TemplateFrame.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"
#include "server/widgets/ConnectionSetupDialog.h"
#include "support/Prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

// Each successful drawing import uses the template number and moves it on.
int g_nextMosavelleNumber = 1;
int g_nextTemplateNumber = 1;

CTintoveraApp::CTintoveraApp()
{
    // Registered in the constructor, so the command exists before InitInstance builds any window.
    AddCommand(Cmd::kImportDrawing, [this] { OnImportDrawing(); });
}

CTintoveraApp::~CTintoveraApp() = default;

bool CTintoveraApp::InitInstance(const QStringList& arguments, const QString& strChannelName)
{
    // Taken first, before later steps can change the current folder.
    g_folders.startFolder = QDir::toNativeSeparators(QDir::currentPath());

    {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        m_recentFiles.ReadList(settings);
        CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Read(g_connection, g_folders);
    }
    // Runs after the settings are read, so it works on the folders stored there.
    PrepareWorkingFolders(g_folders);

    m_pMainFrame = std::make_unique<CMainFrame>(m_recentFiles);
    // The main frame is the context object, so these connections go away with it.
    QObject::connect(m_pMainFrame.get(), &CMainFrame::AboutRequested, m_pMainFrame.get(), [this] { OnAppAbout(); });
    QObject::connect(m_pMainFrame.get(), &CMainFrame::ConnectionSetupRequested, m_pMainFrame.get(),
        [this] { OnConnectionSetup(); });

    // Needs the main frame's MDI area, so it must follow the frame's creation.
    m_pDocManager = std::make_unique<CDocManager>(m_pMainFrame->GetMdiArea(), &m_recentFiles);
    // Documents with suffix ".ctp" get a CTintoveraTemplateDoc, shown in a CTemplateFrame through
    // a CTintoveraTemplateView.
    m_pTemplateDocTemplate = m_pDocManager->AddDocTemplate(std::make_unique<CDocTemplate>(
        QStringLiteral(".ctp"), CMainFrame::kMenuTemplate, [] { return new CTintoveraTemplateDoc; },
        [] { return new CTemplateFrame; },
        [](CDocument* pDocument) { return new CTintoveraTemplateView(pDocument); }));
    m_pMainFrame->SetDocManager(m_pDocManager.get());
    m_pMainFrame->SetApplicationTarget(this);

    // An empty channel name means no channel is created.
    if (!strChannelName.isEmpty()) {
        m_pChannel = std::make_unique<CInstanceChannel>();
        QObject::connect(m_pChannel.get(), &CInstanceChannel::PathReceived, m_pMainFrame.get(),
                         [this](const QString& strPath) { OpenDocumentFile(strPath); });
        // Without the channel the program still works; later starts then
        // run as programs of their own.
        m_pChannel->Listen(strChannelName);
    }

    // The document named on the command line opens before the window shows:
    // when it cannot be opened the program ends without showing anything.
    if (!arguments.isEmpty() && m_pDocManager->OpenDocumentFile(arguments.constFirst()) == nullptr)
        return false;
    // Shown maximized before the panel is placed, since placing uses the client area of the shown
    // window.
    m_pMainFrame->showMaximized();
    m_pMainFrame->PlaceAreasPanel();
    return true;
}

int CTintoveraApp::ExitInstance()
{
    // The channel goes first, so no path arrives while settings are written.
    m_pChannel.reset();
    QSettings settings(RegistryRoot(), ApplicationTitle());
    // Written unconditionally, whether or not anything changed.
    CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Write(g_connection, g_folders);
    m_recentFiles.WriteList(settings);
    return 0;
}

CDocument* CTintoveraApp::OpenDocumentFile(const QString& strPath)
{
    // Null when InitInstance has not built the document manager.
    if (!m_pDocManager)
        return nullptr;
    // Brings the window forward, so a document handed over by a second start is seen.
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    return m_pDocManager->OpenDocumentFile(strPath);
}

CDocument* CTintoveraApp::ImportDrawing(const QString& strPath)
{
    if (!m_pDocManager)
        return nullptr;
    // The lambda returns true only when the drawing loaded and the document was titled.
    return m_pDocManager->OpenNewDocument(m_pTemplateDocTemplate, [&strPath](CDocument* pDocument) {
        auto* pTemplateDoc = static_cast<CTintoveraTemplateDoc*>(pDocument);
        pTemplateDoc->ConnectFirstView();
        CTemplateModel& model = *pTemplateDoc->GetModel();
        const bool bLoaded = model.LoadFile(strPath);
        // The load result picks the message; the other results return quietly, since the model has
        // dealt with them.
        switch (model.GetLoadResult()) {
        case CTemplateModel::LoadResult::loaded:
            break;
        case CTemplateModel::LoadResult::cannotOpen:
        case CTemplateModel::LoadResult::notDrawing:
            AppPrompter().ShowMessage(QObject::tr("The drawing \"%1\" cannot be read.")
                                          .arg(QDir::toNativeSeparators(strPath)),
                                      QString(), MessageButtons::Ok);
            return false;
        default:
            // Cancelled, or the model has told the user why not.
            return false;
        }
        // The boolean result is checked too, so a load that reports loaded but returns false still
        // fails.
        if (!bLoaded)
            return false;
        // The number is used only on success: a failed import followed by a good one gives
        // "Template1".
        pTemplateDoc->SetTitle(QStringLiteral("Template%1").arg(g_nextTemplateNumber++));
        return true;
    });
}

void CTintoveraApp::OnImportDrawing()
{
    // An empty path means the dialog was cancelled, and nothing is imported.
    const QString strPath = QFileDialog::getOpenFileName(
        m_pMainFrame.get(), QObject::tr("Import drawing"), QString(),
        QObject::tr("Drawings (*.dxf *.wmf *.emf);;DXF drawings (*.dxf);;Windows metafiles (*.wmf);;"
                    "Enhanced metafiles (*.emf)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!strPath.isEmpty())
        ImportDrawing(strPath);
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
