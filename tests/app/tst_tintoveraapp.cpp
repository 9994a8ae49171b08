/*
 * Drives CTintoveraApp through InitInstance and ExitInstance, with every QSettings path and the
 * current folder moved into a fresh QTemporaryDir for each test. Results are checked through the
 * globals g_connection, g_folders and g_nGapSize, and by reopening the store under RegistryRoot()
 * and ApplicationTitle(). init must run first in every test, so that the globals start empty and
 * the settings land under the temporary folder. Several tests start a second CTintoveraApp after
 * ExitInstance, to see that what one run wrote is read by the next. Modal dialogs are answered by
 * CModalAnswerer callbacks, and each test checks the messages and size answers that the
 * CScriptedPrompter made in init holds.
 */
#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/TintoveraApp.h"
#include "catalog/TemplatePicker.h"
#include "docview/CloseGapsDlg.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/Document.h"
#include "model/TemplateModel.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "settings/GapSetting.h"
#include "support/AppIdentity.h"

#include "ModalAnswerer.h"
#include "ModelTestSupport.h"
#include "PickerAnswers.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Every value name a run with empty stored settings writes at exit. The first five names belong to
// the templates connection, the T names to textures and the D names to mosavelles: the next test
// reads Address into templates.address, LoginT from textures.login and PortD into mosavelles.port.
// The first test adds the two window-layout keys and compares the sorted list exactly, so a new
// stored value must be added here too.
const QStringList kAllValueNames = { "Address",          "Folder",      "Login",    "Password",        "Port",
                                     "AddressT",         "FolderT",     "LoginT",   "PasswordT",       "PortT",
                                     "AddressD",         "FolderD",     "LoginD",   "PasswordD",       "PortD",
                                     "ProxyAddress",     "ProxyPort",   "UseProxy", "TemplatesFolder", "TexturesFolder",
                                     "MosavellesFolder", "ExportFolder" };

// The form g_folders is expected to hold: the name joined under strStart in native separators,
// plus one trailing native separator. For example, on Unix "/tmp/x/Start Folder" and "templates"
// give "/tmp/x/Start Folder/templates/".
QString FolderUnder(const QString& strStart, const char* pszName)
{
    return QDir::toNativeSeparators(strStart + QLatin1Char('/') + QLatin1String(pszName)) + QDir::separator();
}

// Gives the bytes of a document file from its body through Packed; the tests write the result to
// disk with WriteFile.
QByteArray PackedFile(const QByteArray& body)
{
    return Packed(body);
}

} // namespace

// Runs the application's start-up and shutdown against settings and a start
// folder in a temporary folder of each test.
class TestTintoveraApp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartCreatesFoldersAndExitWritesEverySetting();
    void storedSettingsAreReadAndWrittenBack();
    void commandLinePathThatCannotOpenEndsTheProgram_data();
    void commandLinePathThatCannotOpenEndsTheProgram();
    void commandLinePathOpensTheDocument();
    void secondStartHandsThePathOver();
    void importedDrawingBecomesAnUntitledTemplate();
    void gapSizeFromTheTemplateMenuSurvivesARestart();

private:
    // Replaced in init, which also deletes the previous test's folder and with it the settings and
    // documents that test wrote.
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strStart;
    // The current folder from before init moved into the start folder; cleanup returns to it, so
    // the runner doesn't stay inside a folder that is about to be deleted.
    QString m_strOldCurrent;
    // Made new in init, so each test sees only its own messages and answers.
    std::unique_ptr<CScriptedPrompter> m_pPrompter;
};

// Runs before every test function and every data row.
void TestTintoveraApp::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    const QString strConfig = m_pDir->filePath("config");
    // Both formats and both scopes point into the temporary folder, so whichever format the app's
    // QSettings uses, no real user or system settings are read or changed; the first test checks
    // the file really lies there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strConfig);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, strConfig + "-system");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strConfig);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, strConfig + "-system");

    // A start folder with capitals: on a case-sensitive file system the
    // folders must keep its real name.
    m_strStart = m_pDir->filePath("Start Folder");
    QVERIFY(QDir().mkpath(m_strStart));
    m_strOldCurrent = QDir::currentPath();
    // The app takes the current folder as its start folder (the first test compares
    // g_folders.startFolder with it), so the working folders are made under here.
    QVERIFY(QDir::setCurrent(m_strStart));

    // These globals outlive one test in the same process; without the reset, values from an
    // earlier test would look as if they had been read from this test's settings.
    g_connection = ConnectionSettings();
    g_folders = FolderSettings();
    g_nGapSize = 0;
    m_pPrompter = std::make_unique<CScriptedPrompter>();
}

// Runs after each test, also after a failed one, so the current folder is always restored.
void TestTintoveraApp::cleanup()
{
    m_pPrompter.reset();
    QDir::setCurrent(m_strOldCurrent);
}

void TestTintoveraApp::firstStartCreatesFoldersAndExitWritesEverySetting()
{
    {
        // Kept in its own block so that the app is destroyed before the settings are read back
        // below.
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        QVERIFY(app.GetMainFrame()->isVisible());
        QVERIFY(app.GetMainFrame()->isMaximized());
        QCOMPARE(app.GetMainFrame()->windowTitle(), ApplicationTitle());

        QCOMPARE(g_folders.startFolder, QDir::toNativeSeparators(m_strStart));
        QCOMPARE(g_folders.templatesFolder, FolderUnder(m_strStart, "templates"));
        QCOMPARE(g_folders.texturesFolder, FolderUnder(m_strStart, "textures"));
        QCOMPARE(g_folders.mosavellesFolder, FolderUnder(m_strStart, "mosavelles"));
        QCOMPARE(g_folders.exportFolder, FolderUnder(m_strStart, "export"));
        // The paths must exist as folders, not only be stored in g_folders.
        for (const char* pszName : { "templates", "textures", "mosavelles", "export" })
            QVERIFY2(QFileInfo(FolderUnder(m_strStart, pszName)).isDir(), pszName);
        // ExitInstance is what writes the settings; 0 is the exit code expected from a normal run.
        QCOMPARE(app.ExitInstance(), 0);
    }
    // A first start with nothing to create beyond the four folders says nothing to the user.
    QVERIFY(m_pPrompter->m_messages.isEmpty());

    QSettings settings(RegistryRoot(), ApplicationTitle());
    // Guards the whole test: a store outside the temporary folder would mean the real settings
    // were used.
    QVERIFY(settings.fileName().startsWith(m_pDir->path()));
    QStringList names = settings.allKeys();
    names.sort();
    // With the main window's place, size and bars, kept for the next start.
    QStringList expected = kAllValueNames + QStringList { "MainWindowGeometry", "MainWindowState" };
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(settings.value("TemplatesFolder").toString(), FolderUnder(m_strStart, "templates"));
    QCOMPARE(settings.value("ExportFolder").toString(), FolderUnder(m_strStart, "export"));
    // Empty connection settings still write every value: the ports and UseProxy as 0, and Password
    // as bytes rather than text.
    QCOMPARE(settings.value("Port").toInt(), 0);
    QCOMPARE(settings.value("UseProxy").toInt(), 0);
    QCOMPARE(settings.value("Password").typeId(), QMetaType::QByteArray);
}

void TestTintoveraApp::storedSettingsAreReadAndWrittenBack()
{
    // A textures folder under "gone", which doesn't exist in the temporary folder, so its parent
    // is missing.
    const QString strMissingParent = FolderUnder(m_pDir->path(), "gone/textures");
    {
        // Values a previous run could have left, written before any app starts; the QSettings
        // object writes them out when the block ends.
        QSettings settings(RegistryRoot(), ApplicationTitle());
        settings.setValue("Address", "ftp.example.org");
        // Stored as plain text here; the end of this test shows it is read once and written back
        // in sealed form.
        settings.setValue("Password", "plain secret");
        settings.setValue("PortD", 2121);
        settings.setValue("TexturesFolder", strMissingParent);
        // The group and key from which the recent-file list is read at start-up.
        settings.setValue("Recent File List/File1", "/docs/one.clr");
    }
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        QCOMPARE(g_connection.templates.address, QString("ftp.example.org"));
        QCOMPARE(g_connection.templates.password, QString("plain secret"));
        // PortD lands in the mosavelles connection.
        QCOMPARE(g_connection.mosavelles.port, 2121);
        QCOMPARE(app.GetRecentFileList().Entries(), QStringList { "/docs/one.clr" });

        // A folder whose parent is missing stays as set; nothing is made or said.
        QCOMPARE(g_folders.texturesFolder, strMissingParent);
        QVERIFY(!QFileInfo::exists(m_pDir->filePath("gone")));
        // Only the folder with the missing parent is skipped: the templates folder, empty in the
        // settings, is still made under the start folder.
        QVERIFY(QFileInfo(FolderUnder(m_strStart, "templates")).isDir());

        // What the connection setup dialog changes reaches the settings at exit.
        g_connection.textures.login = "zoe";
        app.ExitInstance();
    }
    QVERIFY(m_pPrompter->m_messages.isEmpty());

    QSettings settings(RegistryRoot(), ApplicationTitle());
    QCOMPARE(settings.value("LoginT").toString(), QString("zoe"));
    QCOMPARE(settings.value("TexturesFolder").toString(), strMissingParent);
    QCOMPARE(settings.value("Recent File List/File1").toString(), QString("/docs/one.clr"));
    // The plain password is stored sealed from now on, and still reads back.
    QCOMPARE(settings.value("Password").typeId(), QMetaType::QByteArray);
    QVERIFY(!settings.value("Password").toByteArray().contains("plain secret"));
    // Cleared so that the third start can only get the password by reading the sealed bytes.
    g_connection = ConnectionSettings();
    CTintoveraApp again;
    QVERIFY(again.InitInstance({}));
    QCOMPARE(g_connection.templates.password, QString("plain secret"));
}

void TestTintoveraApp::commandLinePathThatCannotOpenEndsTheProgram_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");
    QTest::newRow("no document") << "Harbour View.txt"
                                 << "it is not a document of this program.";
    QTest::newRow("missing template") << "Missing.ctp"
                                      << "";
}

void TestTintoveraApp::commandLinePathThatCannotOpenEndsTheProgram()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    const QString strPath = m_pDir->filePath(fileName);
    // Only the .txt row gets a file; Missing.ctp is left absent on purpose.
    if (fileName.endsWith(".txt"))
        WriteFile(strPath, PackedFile(RichBody()));
    CTintoveraApp app;
    // False from InitInstance means the program ends instead of running.
    QVERIFY(!app.InitInstance({ strPath }));
    // Exactly one message: a failure at start-up must not stack several boxes.
    QCOMPARE(m_pPrompter->m_messages.size(), 1);
    const CScriptedPrompter::Message& shown = m_pPrompter->m_messages.constFirst();
    const QString strExpected = message.isEmpty() ? QStringLiteral("Failed to open document.")
                                                  : QStringLiteral("Cannot open \"%1\": %2").arg(strPath, message);
    QCOMPARE(shown.strText, strExpected);
    QVERIFY(shown.strCaption.isEmpty());
    // Either no main frame was made or it never became visible; both count as ending before the
    // window shows.
    QVERIFY(app.GetMainFrame() == nullptr || !app.GetMainFrame()->isVisible());

    // Settings read at start-up are still written back.
    app.ExitInstance();
    QSettings settings(RegistryRoot(), ApplicationTitle());
    QCOMPARE(settings.value("MosavellesFolder").toString(), FolderUnder(m_strStart, "mosavelles"));
}

void TestTintoveraApp::commandLinePathOpensTheDocument()
{
    // WriteFile returns the path it wrote, which is used as the command-line argument.
    const QString strPath = WriteFile(m_pDir->filePath("Rose.ctp"), PackedFile(RichBody()));
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({ strPath }));
        QVERIFY(app.GetMainFrame()->isVisible());
        QCOMPARE(app.GetDocManager()->GetDocuments().size(), 1);
        CDocument* pDocument = app.GetDocManager()->GetActiveDocument();
        QVERIFY(pDocument != nullptr);
        QCOMPARE(pDocument->GetModel()->GetName(), QStringLiteral("Rose window"));
        QCOMPARE(app.GetMainFrame()->windowTitle(), ApplicationTitle() + " - Rose.ctp");
        // A .ctp file is a template document, so the frame switches to the template menu.
        QCOMPARE(app.GetMainFrame()->GetMenuId(), int(CMainFrame::kMenuTemplate));
        // Opened before the main window showed, its window still lies in the window area.
        const QMdiSubWindow* pFrame = app.GetMainFrame()->GetMdiArea()->activeSubWindow();
        QVERIFY(pFrame != nullptr);
        // Negative coordinates would put the window's title bar outside the area, out of reach.
        QVERIFY(pFrame->geometry().left() >= 0 && pFrame->geometry().top() >= 0);
        app.ExitInstance();
    }
    // The recent-file list keeps it for the next run.
    CTintoveraApp again;
    QVERIFY(again.InitInstance({}));
    // Compared with the canonical path, because the list keeps that form, and it can differ from
    // strPath where the temporary folder lies behind a symbolic link.
    QCOMPARE(again.GetRecentFileList().Entries(), QStringList { QFileInfo(strPath).canonicalFilePath() });
}

void TestTintoveraApp::secondStartHandsThePathOver()
{
    // The process id makes the channel name differ between test processes running at once.
    const QString strChannel = QStringLiteral("tintovera-test-%1").arg(QCoreApplication::applicationPid());
    const QString strPath = WriteFile(m_pDir->filePath("Rose.ctp"), PackedFile(RichBody()));
    // Nothing listens on the channel yet, so the send must report failure.
    QVERIFY(!CInstanceChannel::SendPath(strChannel, strPath));

    CTintoveraApp app;
    // The second argument names the channel this instance listens on.
    QVERIFY(app.InitInstance({}, strChannel));
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    // What a second start does before it ends.
    QVERIFY(CInstanceChannel::SendPath(strChannel, strPath));
    // The path arrives through the event loop, so the count is polled with QTRY instead of read at
    // once.
    QTRY_COMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    QCOMPARE(app.GetDocManager()->GetActiveDocument()->GetPathName(), QFileInfo(strPath).canonicalFilePath());

    // Paths with spaces and non-ASCII letters arrive whole, one after another.
    const QString strOther = WriteFile(m_pDir->filePath(QStringLiteral("Kirsch blüte.ctp")), PackedFile(RichBody()));
    QLocalSocket socket;
    socket.connectToServer(strChannel);
    QVERIFY(socket.waitForConnected(2000));
    // Two newline-ended UTF-8 paths in one write: the receiver must split them at the newlines and
    // decode them whole.
    socket.write(strOther.toUtf8() + '\n' + strPath.toUtf8() + '\n');
    socket.flush();
    // Two paths arrive, but the count only rises from 1 to 2: strPath names the document that is
    // already open, so only strOther adds one.
    QTRY_COMPARE(app.GetDocManager()->GetDocuments().size(), 2);
    QCOMPARE(app.GetDocManager()->GetDocuments().at(1)->GetTitle(), QStringLiteral("Kirsch blüte.ctp"));
    QVERIFY(m_pPrompter->m_messages.isEmpty());
    app.ExitInstance();
    // After ExitInstance the channel must be closed, so a later start would not hand its path to a
    // program that has ended.
    QVERIFY(!CInstanceChannel::SendPath(strChannel, strPath));
}

void TestTintoveraApp::gapSizeFromTheTemplateMenuSurvivesARestart()
{
    // Sets the gap size in the dialog the menu item opens, or cancels it;
    // nShown is the size the dialog opened with.
    const auto setGap = [](CTintoveraApp& app, int nGap, bool bAccept, int& nShown) {
        // The answer is registered before the action is triggered, so it handles the modal dialog
        // the action opens; Pending() of 0 afterwards shows that the dialog came and was answered.
        CModalAnswerer answers;
        // Stays -1 when no dialog came, which the callers' comparisons would catch.
        nShown = -1;
        answers.Add([&](QWidget* pModal) {
            auto* pDialog = qobject_cast<CCloseGapsDlg*>(pModal);
            QVERIFY(pDialog != nullptr);
            nShown = pDialog->GapSpin()->value();
            // The dialog caps the gap size at 16; the last part of the test stores 40, above this
            // cap.
            QCOMPARE(pDialog->GapSpin()->maximum(), 16);
            pDialog->GapSpin()->setValue(nGap);
            if (bAccept)
                pDialog->accept();
            else
                pDialog->reject();
        });
        QAction* pCloseGaps = app.GetMainFrame()->GetAction(Cmd::kCloseGaps);
        QVERIFY(pCloseGaps->isEnabled());
        pCloseGaps->trigger();
        QCOMPARE(answers.Pending(), 0);
    };
    int nShown = -1;
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        // The item is in the template documents' Template menu.
        QAction* pCloseGaps = app.GetMainFrame()->GetAction(Cmd::kCloseGaps);
        QVERIFY(pCloseGaps != nullptr);
        bool bInTemplateMenu = false;
        for (QObject* pObject : pCloseGaps->associatedObjects()) {
            const auto* pMenu = qobject_cast<QMenu*>(pObject);
            bInTemplateMenu = bInTemplateMenu || (pMenu != nullptr && pMenu->title() == QStringLiteral("&Template"));
        }
        QVERIFY(bInTemplateMenu);
        // Cancelled with 6 typed in: neither the global nor the shown value changes.
        setGap(app, 6, false, nShown);
        QCOMPARE(nShown, 0);
        QCOMPARE(g_nGapSize, 0);
        setGap(app, 4, true, nShown);
        QCOMPARE(nShown, 0);
        QCOMPARE(g_nGapSize, 4);
        // Written to the settings as soon as the dialog is accepted, not only at exit.
        QCOMPARE(QSettings(RegistryRoot(), ApplicationTitle()).value("GapSize").toInt(), 4);
        app.ExitInstance();
    }
    // Cleared so that the 4 in the next run can only come from the settings.
    g_nGapSize = 0;
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        QCOMPARE(g_nGapSize, 4);
        // Back to none: the value goes from the settings, as before it was ever set.
        setGap(app, 0, true, nShown);
        QCOMPARE(nShown, 4);
        QCOMPARE(g_nGapSize, 0);
        app.ExitInstance();
    }
    // A gap size of 0 removes the key instead of storing 0.
    QVERIFY(!QSettings(RegistryRoot(), ApplicationTitle()).contains("GapSize"));
    // A stored value that is no gap size reads as none.
    QSettings(RegistryRoot(), ApplicationTitle()).setValue("GapSize", 40);
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    QCOMPARE(g_nGapSize, 0);
}

void TestTintoveraApp::importedDrawingBecomesAnUntitledTemplate()
{
    // The test drawings are found through the TINTOVERA_FIXTURES environment variable; the test
    // fails at once if it is unset or the file is missing.
    const QString strDrawing = QString::fromLocal8Bit(qgetenv("TINTOVERA_FIXTURES")) + "/drawings/shapes-ezdxf.dxf";
    QVERIFY(QFileInfo::exists(strDrawing));
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    // The number the next untitled template should get; the titles below are checked against it.
    const int nFirst = g_nextTemplateNumber;

    // A cancelled size question opens nothing and says nothing.
    QVERIFY(app.ImportDrawing(strDrawing) == nullptr);
    QCOMPARE(m_pPrompter->m_nSizeQuestions, 1);
    QVERIFY(m_pPrompter->m_messages.isEmpty());
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    QVERIFY(app.GetMainFrame()->GetMdiArea()->subWindowList().isEmpty());

    // A file that is no drawing opens nothing either.
    const QString strBroken = WriteFile(m_pDir->filePath("broken.dxf"), "0\nSECTION\n2\n");
    m_pPrompter->m_sizes = { QSize(200, 100) };
    QVERIFY(app.ImportDrawing(strBroken) == nullptr);
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    // A broken SVG says why in the one message.
    const QString strBrokenSvg =
        WriteFile(m_pDir->filePath("broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><g>");
    // Cleared so that the count below covers only the SVG import.
    m_pPrompter->m_messages.clear();
    QVERIFY(app.ImportDrawing(strBrokenSvg) == nullptr);
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    QCOMPARE(m_pPrompter->m_messages.size(), 1);
    QVERIFY2(m_pPrompter->m_messages.first().strText.contains("cannot be read.\nNot well-formed XML"),
             qPrintable(m_pPrompter->m_messages.first().strText));

    // Through the File menu: the file dialog, then the size.
    m_pPrompter->m_sizes = { QSize(200, 100) };
    CModalAnswerer answers;
    QStringList filters;
    answers.Add([&](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        QVERIFY(pDialog != nullptr);
        filters = pDialog->nameFilters();
        // The line edit by this object name is the file-name field of Qt's own file dialog;
        // filling it and accepting picks the drawing.
        pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(strDrawing);
        static_cast<QDialog*>(pDialog)->accept();
    });
    QAction* pImport = app.GetMainFrame()->GetAction(Cmd::kImportDrawing);
    QVERIFY(pImport->isEnabled());
    pImport->trigger();
    QCOMPARE(answers.Pending(), 0);
    // The first filter must offer all four drawing types together.
    QVERIFY(filters.first().contains("*.dxf *.wmf *.emf *.svg"));
    QCOMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    CDocument* pDocument = app.GetDocManager()->GetActiveDocument();
    QVERIFY(pDocument != nullptr);
    QCOMPARE(pDocument->GetTitle(), QStringLiteral("Template%1").arg(nFirst));
    QVERIFY(pDocument->GetPathName().isEmpty());
    // The drawing is in no file yet: closing would ask to save it.
    QVERIFY(pDocument->IsModified());
    // Asked for 200 x 100, the template comes out at 220 x 120: 20 larger in each direction.
    QCOMPARE(pDocument->GetModel()->GetWidth(), 220);
    QCOMPARE(pDocument->GetModel()->GetHeight(), 120);
    QCOMPARE(pDocument->GetModel()->GetDocumentKind(), 2);
    QVERIFY(pDocument->GetModel()->GetView() != nullptr);
    QCOMPARE(app.GetMainFrame()->GetMenuId(), int(CMainFrame::kMenuTemplate));
    // An untitled document has no path, so it doesn't enter the recent-file list.
    QVERIFY(app.GetRecentFileList().Entries().isEmpty());

    // Save asks for the name in the template catalogue.
    answers.Add(SaveAsName(QStringLiteral("Shapes")));
    app.GetMainFrame()->GetAction(Cmd::kSave)->trigger();
    QCOMPARE(answers.Pending(), 0);
    // templatesFolder ends with a separator, so the file name is appended directly.
    const QString strSaved = g_folders.templatesFolder + "Shapes.ctp";
    // Compared in one separator style, since the saved path and the folder may be written with
    // different separators.
    QCOMPARE(QDir::fromNativeSeparators(pDocument->GetPathName()), QDir::fromNativeSeparators(strSaved));
    QVERIFY(!pDocument->IsModified());
    CTemplateModel back;
    QVERIFY(back.LoadFile(strSaved));
    QCOMPARE(back.GetWidth(), 220);
    QCOMPARE(back.GetOutlineCount(), pDocument->GetModel()->GetOutlineCount());

    // The next import is numbered on.
    m_pPrompter->m_sizes = { QSize(50, 50) };
    // The failed and cancelled imports above took no number: the first success became
    // Template<nFirst>, and this one is nFirst + 1.
    CDocument* pSecond = app.ImportDrawing(strDrawing);
    QVERIFY(pSecond != nullptr);
    QCOMPARE(pSecond->GetTitle(), QStringLiteral("Template%1").arg(nFirst + 1));

    // An SVG drawing comes in the same way.
    m_pPrompter->m_sizes = { QSize(200, 100) };
    CDocument* pSvg =
        app.ImportDrawing(QString::fromLocal8Bit(qgetenv("TINTOVERA_FIXTURES")) + "/drawings/cells-by-hand.svg");
    QVERIFY(pSvg != nullptr);
    QCOMPARE(pSvg->GetTitle(), QStringLiteral("Template%1").arg(nFirst + 2));
    // The hand-drawn SVG gives 8 outlines.
    QCOMPARE(pSvg->GetModel()->GetOutlineCount(), 8);
    app.ExitInstance();
}

QTEST_MAIN(TestTintoveraApp)
#include "tst_tintoveraapp.moc"
