/*
 * Drives CTintoveraApp through InitInstance and ExitInstance in a sandbox. Every QSettings path is
 * redirected into a per-test temporary folder, and the current folder is set to a fresh start
 * folder, so each run is a first start unless the test writes settings beforehand. The tests check
 * the catalogue folders derived from the start folder, the exact set of values written at exit,
 * stored values read back, and the refusal of a document path given on the command line. A
 * CScriptedPrompter lives for the length of each test and records every message the app shows. The
 * globals g_connection and g_folders are reset in init so no test inherits another's values.
 */
#include "app/AppIdentity.h"
#include "app/ConnectionSettings.h"
#include "app/FolderSettings.h"
#include "app/widgets/MainFrame.h"
#include "app/widgets/TintoveraApp.h"

#include "ScriptedPrompter.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The first-start test compares the sorted allKeys() against this sorted list, so any value
// ExitInstance adds or drops makes that test fail.
const QStringList kAllValueNames = { "Address", "Folder", "Login", "Password", "Port", "AddressT", "FolderT",
    "LoginT", "PasswordT", "PortT", "AddressD", "FolderD", "LoginD", "PasswordD", "PortD", "ProxyAddress",
    "ProxyPort", "UseProxy", "TemplatesFolder", "TexturesFolder", "MosavellesFolder", "ExportFolder" };

// Builds the expected form of a catalogue folder: native separators plus a trailing separator. For
// example, start "/t/Start Folder" and name "export" give "/t/Start Folder/export/" on Unix.
QString FolderUnder(const QString& strStart, const char* pszName)
{
    return QDir::toNativeSeparators(strStart + QLatin1Char('/') + QLatin1String(pszName)) + QDir::separator();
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
    void documentPathOnTheCommandLineIsRefused();

private:
    // Holds the config files and the start folder; replacing it in the next init deletes the
    // previous test's files.
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strStart;
    // Restored in cleanup so the runner is not left inside the temporary folder.
    QString m_strOldCurrent;
    // Recreated per test so m_messages starts empty.
    std::unique_ptr<CScriptedPrompter> m_pPrompter;
};

void TestTintoveraApp::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    const QString strConfig = m_pDir->filePath("config");
    // All four format and scope pairs point into the temporary folder, so neither the app nor the
    // checks touch real settings; system scope gets its own suffix to stay apart from the user
    // file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strConfig);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, strConfig + "-system");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strConfig);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, strConfig + "-system");

    // A start folder with capitals: on a case-sensitive file system the
    // folders must keep its real name.
    m_strStart = m_pDir->filePath("Start Folder");
    QVERIFY(QDir().mkpath(m_strStart));
    m_strOldCurrent = QDir::currentPath();
    // The expected startFolder is this folder, which the app takes from the current folder when
    // InitInstance runs.
    QVERIFY(QDir::setCurrent(m_strStart));

    // These globals outlive each app object, so they are cleared here to keep one test's loaded
    // values out of the next.
    g_connection = ConnectionSettings();
    g_folders = FolderSettings();
    m_pPrompter = std::make_unique<CScriptedPrompter>();
}

void TestTintoveraApp::cleanup()
{
    m_pPrompter.reset();
    QDir::setCurrent(m_strOldCurrent);
}

void TestTintoveraApp::firstStartCreatesFoldersAndExitWritesEverySetting()
{
    {
        // The app is scoped so it is gone before the settings are opened below for checking.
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
        for (const char* pszName : { "templates", "textures", "mosavelles", "export" })
            QVERIFY2(QFileInfo(FolderUnder(m_strStart, pszName)).isDir(), pszName);
        QCOMPARE(app.ExitInstance(), 0);
    }
    // A first start creates its folders without showing any message.
    QVERIFY(m_pPrompter->m_messages.isEmpty());

    QSettings settings(RegistryRoot(), ApplicationTitle());
    // Proves the redirection in init also applies to the location the app itself uses.
    QVERIFY(settings.fileName().startsWith(m_pDir->path()));
    QStringList names = settings.allKeys();
    names.sort();
    QStringList expected = kAllValueNames;
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(settings.value("TemplatesFolder").toString(), FolderUnder(m_strStart, "templates"));
    QCOMPARE(settings.value("ExportFolder").toString(), FolderUnder(m_strStart, "export"));
    // On a first start numbers are written as 0, and the password is stored as bytes rather than
    // text.
    QCOMPARE(settings.value("Port").toInt(), 0);
    QCOMPARE(settings.value("UseProxy").toInt(), 0);
    QCOMPARE(settings.value("Password").typeId(), QMetaType::QByteArray);
}

void TestTintoveraApp::storedSettingsAreReadAndWrittenBack()
{
    // "gone" is never created, so this folder's parent is missing.
    const QString strMissingParent = FolderUnder(m_pDir->path(), "gone/textures");
    {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        settings.setValue("Address", "ftp.example.org");
        settings.setValue("Password", "plain secret");
        settings.setValue("PortD", 2121);
        settings.setValue("TexturesFolder", strMissingParent);
        // The slash puts File1 in the "Recent File List" group, which the app loads into its
        // recent file list.
        settings.setValue("Recent File List/File1", "/docs/one.clr");
    }
    {
        CTintoveraApp app;
        QVERIFY(app.InitInstance({}));
        QCOMPARE(g_connection.templates.address, QString("ftp.example.org"));
        QCOMPARE(g_connection.templates.password, QString("plain secret"));
        // Keys without a suffix feed templates, those ending in T feed textures, and those ending
        // in D feed mosavelles; PortD 2121 lands in mosavelles.port.
        QCOMPARE(g_connection.mosavelles.port, 2121);
        QCOMPARE(app.GetRecentFileList().Entries(), QStringList { "/docs/one.clr" });

        // A folder whose parent is missing stays as set; nothing is made or said.
        QCOMPARE(g_folders.texturesFolder, strMissingParent);
        QVERIFY(!QFileInfo::exists(m_pDir->filePath("gone")));
        // The other folders are still created under the start folder.
        QVERIFY(QFileInfo(FolderUnder(m_strStart, "templates")).isDir());

        // What the connection setup dialog changes reaches the settings at exit.
        g_connection.textures.login = "zoe";
        app.ExitInstance();
    }
    QVERIFY(m_pPrompter->m_messages.isEmpty());

    QSettings settings(RegistryRoot(), ApplicationTitle());
    // The textures login maps to LoginT.
    QCOMPARE(settings.value("LoginT").toString(), QString("zoe"));
    QCOMPARE(settings.value("TexturesFolder").toString(), strMissingParent);
    QCOMPARE(settings.value("Recent File List/File1").toString(), QString("/docs/one.clr"));
    // The plain password is stored sealed from now on, and still reads back.
    QCOMPARE(settings.value("Password").typeId(), QMetaType::QByteArray);
    // The stored bytes must not contain the plain text.
    QVERIFY(!settings.value("Password").toByteArray().contains("plain secret"));
    // Clearing the global makes the next check come from the settings file alone.
    g_connection = ConnectionSettings();
    CTintoveraApp again;
    QVERIFY(again.InitInstance({}));
    QCOMPARE(g_connection.templates.password, QString("plain secret"));
}

void TestTintoveraApp::documentPathOnTheCommandLineIsRefused()
{
    CTintoveraApp app;
    // A non-empty argument list is treated as a document path, and start-up returns false.
    QVERIFY(!app.InitInstance({ "/docs/Harbour View.clr" }));
    // Exactly one message is shown; it names the path and has an empty caption.
    QCOMPARE(m_pPrompter->m_messages.size(), 1);
    const CScriptedPrompter::Message& message = m_pPrompter->m_messages.constFirst();
    QVERIFY2(message.strText.contains("/docs/Harbour View.clr"), qPrintable(message.strText));
    QVERIFY(message.strCaption.isEmpty());
    // The main frame may not exist at all; if it does, it must stay hidden.
    QVERIFY(app.GetMainFrame() == nullptr || !app.GetMainFrame()->isVisible());

    // Settings read at start-up are still written back.
    app.ExitInstance();
    QSettings settings(RegistryRoot(), ApplicationTitle());
    QCOMPARE(settings.value("MosavellesFolder").toString(), FolderUnder(m_strStart, "mosavelles"));
}

QTEST_MAIN(TestTintoveraApp)
#include "tst_tintoveraapp.moc"
