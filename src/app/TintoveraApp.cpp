/*
 * Drives the program's start, printing and shutdown, and the commands that make or open documents.
 * CreateFrameAndTypes must run first: it reads the settings into the globals, makes the main
 * window and the document manager, and registers the mosavelle (.clr) and template (.ctp) document
 * types. Until then the document handlers return null. InitInstance then opens the command-line
 * document and shows the window, PrintDocumentFile prints without showing it, and ExitInstance
 * writes the settings back.
 */
#include "app/TintoveraApp.h"

#include "app/AboutDialog.h"
#include "app/ChildFrame.h"
#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/TemplateFrame.h"
#include "catalog/MosavellePicker.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraDoc.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"
#include "docview/TintoveraView.h"
#include "model/GapClosingFill.h"
#include "server/widgets/ConnectionSetupDialog.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "settings/GapSetting.h"
#include "settings/PickerFolders.h"
#include "settings/SettingsStore.h"
#include "support/AppIdentity.h"
#include "support/widgets/Prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QScreen>
#include <QSettings>

// Post-incremented as titles are made, so the first title gets 1.
int g_nextMosavelleNumber = 1;
int g_nextTemplateNumber = 1;

CTintoveraApp::CTintoveraApp()
{
    // Each command id is bound to its handler on this command target, which the main frame is
    // given as its application target.
    AddCommand(Cmd::kImportDrawing, [this] { OnImportDrawing(); });
    AddCommand(Cmd::kNewMosavelle, [this] { OnNewMosavelle(); });
    AddCommand(Cmd::kOpen, [this] { OnOpenMosavelle(); });
}

CTintoveraApp::~CTintoveraApp() = default;

void CTintoveraApp::CreateFrameAndTypes()
{
    // The folder the program was started in, with native separators.
    g_folders.startFolder = QDir::toNativeSeparators(QDir::currentPath());

    {
        // Settings are only read here, and the QSettings is closed before the working folders are
        // prepared.
        QSettings settings(RegistryRoot(), ApplicationTitle());
        m_recentFiles.ReadList(settings);
        CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Read(g_connection, g_folders);
        g_nGapSize = ReadGapSize(settings, CGapClosingFill::kMaxGap);
        ReadPickerFolders(settings, g_pickerFolders);
    }
    PrepareWorkingFolders(g_folders);

    m_pMainFrame = std::make_unique<CMainFrame>(m_recentFiles);
    QObject::connect(m_pMainFrame.get(), &CMainFrame::AboutRequested, m_pMainFrame.get(), [this] { OnAppAbout(); });
    QObject::connect(m_pMainFrame.get(), &CMainFrame::ConnectionSetupRequested, m_pMainFrame.get(),
                     [this] { OnConnectionSetup(); });
    // Kept while the window still shows as the user left it: hidden, a
    // desktop may have hidden its floating dock with it.
    QObject::connect(m_pMainFrame.get(), &CMainFrame::Closing, m_pMainFrame.get(), [this] {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        m_pMainFrame->SaveLayout(settings);
    });

    m_pDocManager = std::make_unique<CDocManager>(m_pMainFrame->GetMdiArea(), &m_recentFiles);
    // Each type gets its extension, its menu set, and makers for its document, its frame and its
    // view.
    m_pMosavelleDocTemplate = m_pDocManager->AddDocTemplate(std::make_unique<CDocTemplate>(
        QStringLiteral(".clr"), CMainFrame::kMenuMosavelle, [] { return new CTintoveraDoc; },
        [] { return new CChildFrame; }, [](CDocument* pDocument) { return new CTintoveraView(pDocument); }));
    m_pTemplateDocTemplate = m_pDocManager->AddDocTemplate(std::make_unique<CDocTemplate>(
        QStringLiteral(".ctp"), CMainFrame::kMenuTemplate, [] { return new CTintoveraTemplateDoc; },
        [] { return new CTemplateFrame; }, [](CDocument* pDocument) { return new CTintoveraTemplateView(pDocument); }));
    m_pMainFrame->SetDocManager(m_pDocManager.get());
    m_pMainFrame->SetApplicationTarget(this);
}

bool CTintoveraApp::InitInstance(const QStringList& arguments, const QString& strChannelName)
{
    CreateFrameAndTypes();

    // An empty channel name means nothing listens.
    if (!strChannelName.isEmpty()) {
        m_pChannel = std::make_unique<CInstanceChannel>();
        // Paths from later starts go through OpenDocumentFile, which also brings the window to the
        // front.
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
    // Maximised the first time; afterwards as the user left it.
    bool bRestored = false;
    {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        // A false result means no layout was restored, and the window is then sized and maximised
        // below.
        bRestored = m_pMainFrame->RestoreLayout(settings);
    }
    if (bRestored) {
        m_pMainFrame->show();
        // Now with the frame the desktop gave it.
        m_pMainFrame->KeepOnScreen();
    } else {
        // Un-maximised for the first time, it keeps most of the screen.
        if (const QScreen* pScreen = m_pMainFrame->screen()) {
            const QRect room = pScreen->availableGeometry();
            // Four fifths of the free screen, centred, which is where the window goes when
            // un-maximised. Example: 1920 x 1040 available gives 1536 x 832; the centre is (959,
            // 519), so the window starts at (191, 103).
            const QSize size = room.size() * 4 / 5;
            m_pMainFrame->setGeometry(QRect(room.center() - QPoint(size.width() / 2, size.height() / 2), size));
        }
        m_pMainFrame->showMaximized();
    }
    // Tells ExitInstance that a layout may be saved.
    m_bFrameShown = true;
    return true;
}

int CTintoveraApp::ExitInstance()
{
    // The channel goes first, so no path from another start arrives during shutdown.
    m_pChannel.reset();
    QSettings settings(RegistryRoot(), ApplicationTitle());
    CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Write(g_connection, g_folders);
    m_recentFiles.WriteList(settings);
    WritePickerFolders(settings, g_pickerFolders);
    // A window never shown (a failed start, a print) has no layout to keep;
    // a closed one kept it as it closed.
    if (m_bFrameShown && m_pMainFrame->isVisible())
        m_pMainFrame->SaveLayout(settings);
    return 0;
}

int CTintoveraApp::PrintDocumentFile(const QString& strPath, QPrinter& printer)
{
    CreateFrameAndTypes();
    // The absolute path with native separators, used only in the messages.
    const QString strShown = QDir::toNativeSeparators(QFileInfo(strPath).absoluteFilePath());
    // Without a print system Qt's default printer is a PDF writer with
    // nowhere to write to.
    const bool bNoPrinter = !printer.isValid()
                            || (printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName().isEmpty()
                                                                                 : printer.outputFileName().isEmpty());
    // Example: a native printer with an empty name, or a PDF printer with no output file, counts
    // as no printer, and 1 is returned before any document opens.
    if (bNoPrinter) {
        AppPrompter().ShowMessage(QObject::tr("\"%1\" cannot be printed: there is no printer.").arg(strShown),
                                  QString(), MessageButtons::Ok);
        return 1;
    }
    // The document manager has told the user why a file does not open.
    CDocument* pDocument = m_pDocManager->OpenDocumentFile(strPath);
    if (pDocument == nullptr)
        return 1;
    // Only a mosavelle's first view is a CTintoveraView, so a template opened here is refused.
    auto* pView = dynamic_cast<CTintoveraView*>(pDocument->GetFirstView());
    if (pView == nullptr) {
        AppPrompter().ShowMessage(QObject::tr("\"%1\" cannot be printed: only mosavelles are printed.").arg(strShown),
                                  QString(), MessageButtons::Ok);
        return 1;
    }
    if (!pView->PrintTo(printer)) {
        AppPrompter().ShowMessage(QObject::tr("\"%1\" could not be printed.").arg(strShown), QString(),
                                  MessageButtons::Ok);
        return 1;
    }
    return 0;
}

CDocument* CTintoveraApp::OnNewMosavelle()
{
    // Null until CreateFrameAndTypes has run.
    if (!m_pDocManager)
        return nullptr;
    return m_pDocManager->OpenNewDocument(m_pMosavelleDocTemplate, [](CDocument* pDocument) {
        // The title takes the number and then the counter moves on: Mosavelle1, then Mosavelle2.
        pDocument->SetTitle(QStringLiteral("Mosavelle%1").arg(g_nextMosavelleNumber++));
        static_cast<CTintoveraDoc*>(pDocument)->ConnectFirstView();
        return true;
    });
}

void CTintoveraApp::OnOpenMosavelle()
{
    QString strPath;
    {
        // The picker is scoped so its dialog is gone before the document opens.
        CMosavellePicker picker;
        picker.SetPickerMode(0);
        if (picker.exec() != QDialog::Accepted)
            return;
        strPath = picker.GetFocusedPath();
    }
    // Nothing focused, or a file that is no mosavelle: nothing opens, nothing is said.
    if (!strPath.endsWith(QLatin1String(".clr"), Qt::CaseInsensitive))
        return;
    OpenDocumentFile(strPath);
}

CDocument* CTintoveraApp::OpenDocumentFile(const QString& strPath)
{
    if (!m_pDocManager)
        return nullptr;
    // The window is raised and activated first, so a path handed over by another start shows this
    // window.
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    return m_pDocManager->OpenDocumentFile(strPath);
}

CDocument* CTintoveraApp::ImportDrawing(const QString& strPath)
{
    if (!m_pDocManager)
        return nullptr;
    return m_pDocManager->OpenNewDocument(m_pTemplateDocTemplate, [&strPath](CDocument* pDocument) {
        auto* pTemplateDoc = static_cast<CTintoveraTemplateDoc*>(pDocument);
        // The view is connected before the drawing is imported.
        pTemplateDoc->ConnectFirstView();
        if (!pTemplateDoc->ImportDrawing(strPath))
            return false;
        // The number is taken only after a successful import, so a failed import uses none;
        // returning false hands the failure to the document manager.
        pTemplateDoc->SetTitle(QStringLiteral("Template%1").arg(g_nextTemplateNumber++));
        return true;
    });
}

void CTintoveraApp::OnImportDrawing()
{
    // Qt's own file dialog, not the desktop's, filtered to the four drawing formats.
    const QString strPath = QFileDialog::getOpenFileName(
        m_pMainFrame.get(), QObject::tr("Import drawing"), QString(),
        QObject::tr("Drawings (*.dxf *.wmf *.emf *.svg);;DXF drawings (*.dxf);;Windows metafiles (*.wmf);;"
                    "Enhanced metafiles (*.emf);;SVG drawings (*.svg)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    // An empty path means the dialog was cancelled.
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
    // A modal dialog over the main window, given the connection settings held in g_connection.
    CConnectionSetupDialog dialog(g_connection, m_pMainFrame.get());
    dialog.exec();
}
