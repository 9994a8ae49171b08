/*
 * Runs the tintovera-cli program as a child process against a real test FTP server, with the
 * program's own settings file in a temporary home folder. init starts the server with a login and
 * password over a temporary root and seeds one file under each of its folders t, x and m. Each
 * slot then writes the settings for the three accounts with WriteSettings, runs the program with
 * Run, and checks the exit code, the last line on standard error, that no password ever appears
 * there, and the files that reached the local catalogues or the server root. The rows expect exit
 * code 0 on success, 1 when the work fails and 2 for wrong arguments.
 */
#include "FtpTestServer.h"
#include "ServerTestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// tintovera-cli download and send, with the program's own settings file,
// against a real FTP server.
class TestServerCli : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void download_data();
    void download();
    void downloadStopsAtTheDepthLimit();
    void refusedLoginIsSaidSo();
    void send_data();
    void send();

private:
    // nTemplatesPort sets only the first account's port, so one catalogue can point elsewhere; an
    // empty strPassword means the server's own password.
    void WriteSettings(int nTemplatesPort, const QString& strPassword = {});
    // Returns -1 when the program has not finished within 120 s, and in that case strErrors is
    // left untouched.
    int Run(const QStringList& arguments, QString& strErrors);

    // Each test checks that the program's standard error never contains this value.
    const QString m_strPassword = QStringLiteral("cli-Secret 9");
    std::unique_ptr<QTemporaryDir> m_pHome;
    std::unique_ptr<QTemporaryDir> m_pServerRoot;
    std::unique_ptr<CFtpTestServer> m_pServer;
};

void TestServerCli::init()
{
    // Each slot gets a new home, a new server root and a new server, so files written by one slot
    // never show in another.
    m_pHome = std::make_unique<QTemporaryDir>();
    m_pServerRoot = std::make_unique<QTemporaryDir>();
    m_pServer = std::make_unique<CFtpTestServer>();
    // Later lines rely on this server, so the whole slot stops here if it fails to start.
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("cli"), m_strPassword));
    // The server-side folders t, x and m match the three folders that WriteSettings gives the
    // accounts.
    WriteFile(m_pServerRoot->filePath(QStringLiteral("t/stone/a1.ctp")), "template");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/wood/oak.jpg")), "texture");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("m/rose.clr")), "mosavelle");
}

void TestServerCli::cleanup()
{
    // Stops the server after each slot; the temporary folders are replaced in the next init.
    m_pServer.reset();
}

void TestServerCli::WriteSettings(int nTemplatesPort, const QString& strPassword)
{
    // The file the program's QSettings reads below XDG_CONFIG_HOME; the
    // password is a plain value there, which the program accepts as it stands.
    QSettings settings(m_pHome->filePath(QStringLiteral("config/tintovera.org/tintovera.org MosavelleViewer.conf")),
                       QSettings::IniFormat);
    // Index 0 is the account that takes nTemplatesPort and folder /t, whose file the tests expect
    // under cat/templates; the other two use x and m.
    const char* const suffixes[] = { "", "T", "D" };
    const char* const folders[] = { "/t", "/x", "/m" };
    for (int i = 0; i < 3; ++i) {
        const QString strSuffix = QLatin1String(suffixes[i]);
        settings.setValue(QStringLiteral("Address") + strSuffix, QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("Port") + strSuffix, i == 0 ? nTemplatesPort : m_pServer->Port());
        settings.setValue(QStringLiteral("Login") + strSuffix, QStringLiteral("cli"));
        // An empty argument falls back to the real password, so only the refused-login test writes
        // a wrong one.
        settings.setValue(QStringLiteral("Password") + strSuffix, strPassword.isEmpty() ? m_strPassword : strPassword);
        settings.setValue(QStringLiteral("Folder") + strSuffix, QLatin1String(folders[i]));
    }
    // The local catalogues all lie under cat in the home folder, which is why the expected paths
    // start with a catalogue name.
    settings.setValue(QStringLiteral("TemplatesFolder"), m_pHome->filePath(QStringLiteral("cat/templates/")));
    settings.setValue(QStringLiteral("TexturesFolder"), m_pHome->filePath(QStringLiteral("cat/textures/")));
    settings.setValue(QStringLiteral("MosavellesFolder"), m_pHome->filePath(QStringLiteral("cat/mosavelles/")));
    settings.setValue(QStringLiteral("ExportFolder"), m_pHome->filePath(QStringLiteral("cat/export/")));
}

int TestServerCli::Run(const QStringList& arguments, QString& strErrors)
{
    QProcess process;
    // The child gets the test's own environment, with HOME and the config base redirected into the
    // temporary home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_pHome->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_pHome->filePath(QStringLiteral("config")));
    // These proxy variables are dropped from the child's environment, so none of them set for the
    // test run reach the program.
    for (const char* pszProxy : { "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY" })
        environment.remove(QLatin1String(pszProxy));
    process.setProcessEnvironment(environment);
    // Relative paths given as arguments, such as cat/templates/a.ctp, resolve against the
    // temporary home.
    process.setWorkingDirectory(m_pHome->path());
    process.start(QStringLiteral(TV_CLI_PATH), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    strErrors = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

void TestServerCli::download_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("templatesReachable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expectedFiles");
    QTest::addColumn<QString>("lastLine");

    const QStringList all { "templates/stone/a1.ctp", "textures/wood/oak.jpg", "mosavelles/rose.clr" };
    // Columns: arguments, whether the templates server can be reached, exit code, files expected
    // under cat, and the start of the last standard error line.
    QTest::newRow("all three") << QStringList { "download" } << true << 0 << all << "Finishing...";
    QTest::newRow("one catalogue") << QStringList { "download", "--catalogue", "textures" } << true << 0
                                   << QStringList { "textures/wood/oak.jpg" } << "Finishing...";
    // The templates account points at a closed port, so the run fails with exit code 1 and no file
    // arrives from any catalogue, not even the two that could be reached.
    QTest::newRow("templates server unreachable")
        << QStringList { "download" } << false << 1 << QStringList() << "tintovera-cli: Can't establish connection!";
    // An unknown catalogue name is an argument error, so the run exits with 2 and ends with the
    // help hint.
    QTest::newRow("unknown catalogue") << QStringList { "download", "--catalogue", "pictures" } << true << 2
                                       << QStringList() << "Try 'tintovera-cli --help'.";
}

void TestServerCli::download()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, templatesReachable);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expectedFiles);
    QFETCH(QString, lastLine);
    // ClosedPort gives a port where nothing listens, for the unreachable row.
    WriteSettings(templatesReachable ? m_pServer->Port() : ClosedPort());
    QString strErrors;
    QCOMPARE(Run(arguments, strErrors), exitCode);
    // Empty parts are skipped, so a trailing newline does not make the last line empty.
    const QStringList lines = strErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().startsWith(lastLine), qPrintable(strErrors));
    QVERIFY(!strErrors.contains(m_strPassword));
    const QMap<QString, QByteArray> contents { { "templates/stone/a1.ctp", "template" },
                                               { "textures/wood/oak.jpg", "texture" },
                                               { "mosavelles/rose.clr", "mosavelle" } };
    // Each of the three files must exist exactly when its row expects it; for "one catalogue" only
    // the oak texture may exist.
    for (auto it = contents.begin(); it != contents.end(); ++it) {
        const QString strLocal = m_pHome->filePath(QStringLiteral("cat/") + it.key());
        QCOMPARE(QFileInfo::exists(strLocal), expectedFiles.contains(it.key()));
        if (expectedFiles.contains(it.key()))
            QCOMPARE(Content(strLocal), it.value());
    }
}

void TestServerCli::refusedLoginIsSaidSo()
{
    const QString strWrong = QStringLiteral("not-the-Secret");
    // The wrong password is written to all three accounts.
    WriteSettings(m_pServer->Port(), strWrong);
    // The same refusal must be reported for a download and for a send.
    for (const QStringList& arguments :
         { QStringList { "download" }, QStringList { "send", "--catalogue", "templates", "cat/templates/a.ctp" } }) {
        // The file to send has to exist, so that the send reaches the login and does not stop
        // earlier at a missing file.
        WriteFile(m_pHome->filePath(QStringLiteral("cat/templates/a.ctp")), "a");
        QString strErrors;
        QCOMPARE(Run(arguments, strErrors), 1);
        const QStringList lines = strErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.last().startsWith(QLatin1String("tintovera-cli: The server refused the login: 530 ")),
                 qPrintable(strErrors));
        // A refused login must not be reported as a failed connection.
        QVERIFY(!strErrors.contains(QLatin1String("Can't establish connection")));
        QVERIFY(!strErrors.contains(strWrong));
    }
}

void TestServerCli::downloadStopsAtTheDepthLimit()
{
    // Only the templates account points at this server; the other two keep the real server, which
    // lets the test show they are never used after the failure.
    CFtpTestServer bottomless;
    QVERIFY(bottomless.StartHostile(QStringLiteral("nested")));
    WriteSettings(bottomless.Port());
    QString strErrors;
    QCOMPARE(Run({ QStringLiteral("download") }, strErrors), 1);
    const QStringList lines = strErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // The message names /t, the templates folder, because that catalogue hits the limit first.
    QCOMPARE(lines.last(),
             QStringLiteral("tintovera-cli: The server's folders go deeper than the limit of 32 levels below /t."));
    // The later catalogues are not downloaded, and no folder was made.
    QVERIFY(Files(m_pHome->filePath(QStringLiteral("cat"))).isEmpty());
    // Not even the first level of the endless folder tree is made locally.
    QVERIFY(!QFileInfo::exists(m_pHome->filePath(QStringLiteral("cat/templates/deeper"))));
}

void TestServerCli::send_data()
{
    QTest::addColumn<QStringList>("localFiles");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("serverFiles");

    // The server paths expected here differ in letter case from the local files that are sent.
    QTest::newRow("textures, shown names")
        << QStringList { "cat/textures/wood/stone.JPG", "cat/textures/Plain.png" }
        << QStringList { "send", "--catalogue", "textures", "cat/textures/wood/stone.JPG", "cat/textures/Plain.png" }
        << 0 << QStringList { "x/Wood/Stone.jpg", "x/Plain.png" };
    // The file lies under the templates catalogue but is sent as mosavelles, so the run fails with
    // 1 and nothing reaches the server.
    QTest::newRow("file outside the catalogue")
        << QStringList { "cat/templates/a.ctp" }
        << QStringList { "send", "--catalogue", "mosavelles", "cat/templates/a.ctp" } << 1 << QStringList();
    QTest::newRow("missing file") << QStringList()
                                  << QStringList { "send", "--catalogue", "templates", "cat/templates/none.ctp" } << 1
                                  << QStringList();
    // Without --catalogue the arguments are wrong, so the exit code is 2.
    QTest::newRow("no catalogue") << QStringList { "cat/templates/a.ctp" }
                                  << QStringList { "send", "cat/templates/a.ctp" } << 2 << QStringList();
}

void TestServerCli::send()
{
    QFETCH(QStringList, localFiles);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, serverFiles);
    WriteSettings(m_pServer->Port());
    // Each local file holds its own path as content, so a server file can be traced back to the
    // local file it came from.
    for (const QString& strFile : localFiles)
        WriteFile(m_pHome->filePath(strFile), strFile.toUtf8());
    QString strErrors;
    QCOMPARE(Run(arguments, strErrors), exitCode);
    QVERIFY(!strErrors.contains(m_strPassword));
    // serverFiles and localFiles are paired by index: the i-th server path must hold the i-th
    // local path's text.
    for (int i = 0; i < serverFiles.size(); ++i)
        QCOMPARE(Content(m_pServerRoot->filePath(serverFiles.at(i))), localFiles.at(i).toUtf8());
    // A success has to print "Done." somewhere; a failure has to begin with the program's name
    // prefix.
    if (exitCode == 0)
        QVERIFY2(strErrors.contains(QLatin1String("Done.")), qPrintable(strErrors));
    else
        QVERIFY2(strErrors.startsWith(QLatin1String("tintovera-cli: ")), qPrintable(strErrors));
}

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_servercli.moc"
