#include "FtpTestServer.h"
#include "ServerTestFiles.h"

#include "platform/Exceptions.h"
#include "server/SendCatalogue.h"
#include "settings/ConnectionSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using FileMap = QMap<QString, QByteArray>; // path below a root, "/"-separated -> content

class TestFtpTransfer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void download_data();
    void download();
    void listingIsDepthFirst();
    void threeCataloguesGoToTheirFolders();
    void unreachableServerEndsEverything();
    void wrongPasswordIsReportedWithoutIt();
    void refusedLoginIsToldFromNoConnection_data();
    void refusedLoginIsToldFromNoConnection();
    void sessionRoundTrip_data();
    void sessionRoundTrip();
    void folderChain();
    void fetchIntoALinkKeepsTheLink();
    void send_data();
    void send();
    void useProxyTunnelsThroughIt();

private:
    // Builds a DownloadJob aimed at the running test server with the test user and password;
    // callers change single fields to make a job fail.
    DownloadJob Job(const QString& strServerFolder, const QString& strLocalFolder) const;

    const QString m_strUser = QStringLiteral("publisher");
    // The blank, semicolon and hash test that the password passes intact through the server's
    // standard input and the FTP login; tests also check it never appears in error text.
    const QString m_strPassword = QStringLiteral("Pa55 w0rd;#x");
    // Replaced by init before each test and data row, which also deletes the previous ones; the
    // server serves this folder.
    std::unique_ptr<QTemporaryDir> m_pServerRoot;
    std::unique_ptr<QTemporaryDir> m_pLocal;
    std::unique_ptr<CFtpTestServer> m_pServer;
};

namespace {

void WriteFiles(const QString& strRoot, const FileMap& files)
{
    for (auto it = files.begin(); it != files.end(); ++it)
        WriteFile(strRoot + QLatin1Char('/') + it.key(), it.value());
}

// Every file below the root with its content; folders listed as "name/" when empty.
FileMap ReadTree(const QString& strRoot)
{
    // Hidden entries are included, and folders appear only when empty, so an unwanted empty folder
    // shows up in a comparison. Files that cannot be opened are skipped.
    FileMap tree;
    QDirIterator it(strRoot, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir root(strRoot);
    while (it.hasNext()) {
        const QString strPath = it.next();
        const QString strRelative = root.relativeFilePath(strPath);
        if (it.fileInfo().isDir()) {
            if (QDir(strPath).isEmpty())
                tree.insert(strRelative + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile file(strPath);
        if (file.open(QIODevice::ReadOnly))
            tree.insert(strRelative, file.readAll());
    }
    return tree;
}

QByteArray AllBytes(int nSize)
{
    // Byte i is (7i + i/256) mod 256, e.g. 0, 7, 14, … and byte 256 is 1. Since 7 is odd, each
    // block of 256 bytes holds every byte value once.
    QByteArray data(nSize, '\0');
    for (int i = 0; i < nSize; ++i)
        data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return data;
}

} // namespace

void TestFtpTransfer::init()
{
    m_pServerRoot = std::make_unique<QTemporaryDir>();
    m_pLocal = std::make_unique<QTemporaryDir>();
    m_pServer = std::make_unique<CFtpTestServer>();
    // The server must report its port before any test runs; if it fails to start, the test fails
    // here.
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), m_strUser, m_strPassword));
}

void TestFtpTransfer::cleanup()
{
    // Destroying the server object stops the child process. The temporary folders stay until the
    // next init replaces them.
    m_pServer.reset();
}

DownloadJob TestFtpTransfer::Job(const QString& strServerFolder, const QString& strLocalFolder) const
{
    DownloadJob job;
    job.strAddress = QStringLiteral("127.0.0.1");
    job.nPort = m_pServer->Port();
    job.strLogin = m_strUser;
    job.strPassword = m_strPassword;
    job.strServerFolder = strServerFolder;
    job.strLocalFolder = strLocalFolder;
    return job;
}

void TestFtpTransfer::download_data()
{
    QTest::addColumn<FileMap>("server");
    QTest::addColumn<QString>("serverFolder");
    QTest::addColumn<FileMap>("localBefore");
    QTest::addColumn<FileMap>("localAfter");
    QTest::addColumn<int>("nFailed");

    // "other/elsewhere.ctp" lies outside every server folder used below, so it must never be
    // fetched.
    const FileMap nested { { "templates/b.ctp", "top" },
                           { "templates/stone/a1.ctp", "stone one" },
                           { "templates/stone/grey/deep.ctp", AllBytes(70000) },
                           { "other/elsewhere.ctp", "not ours" } };
    const FileMap nestedLocal { { "b.ctp", "top" },
                                { "stone/a1.ctp", "stone one" },
                                { "stone/grey/deep.ctp", AllBytes(70000) } };
    QTest::newRow("nested folders") << nested << "/templates" << FileMap() << nestedLocal << 0;
    // A trailing slash on the server folder must give the same local tree as the plain path.
    QTest::newRow("server folder ending with /") << nested << "/templates/" << FileMap() << nestedLocal << 0;
    // Only the empty folder "deeper" lies below /textures/empty (made in download), so nothing is
    // listed and no local folder may appear.
    QTest::newRow("empty server folder, empty subfolder not made")
        << FileMap { { "textures/keep.txt", "x" } } << "/textures/empty" << FileMap() << FileMap() << 0;
    // The old local copy is longer than the new content, so an exact match shows that no old bytes
    // remain past the new end.
    QTest::newRow("local file replaced, others kept")
        << FileMap { { "templates/a.ctp", "server copy" } } << "/templates"
        << FileMap { { "a.ctp", "old local copy that is longer" }, { "mine.ctp", "mine" } }
        << FileMap { { "a.ctp", "server copy" }, { "mine.ctp", "mine" } } << 0;
    QTest::newRow("names with blanks, # and %")
        << FileMap { { "templates/my stone/50% #1.ctp", "odd" } } << "/templates" << FileMap()
        << FileMap { { "my stone/50% #1.ctp", "odd" } } << 0;
    // The file fetched cannot take the place of a folder: it fails, no
    // temporary is left behind, and the files after it arrive.
    QTest::newRow("a local folder where a file goes")
        << FileMap { { "templates/a.ctp", "one" }, { "templates/b.ctp", "two" }, { "templates/c.ctp", "three" } }
        << "/templates" << FileMap { { "b.ctp/keep.txt", "x" } }
        << FileMap { { "a.ctp", "one" }, { "b.ctp/keep.txt", "x" }, { "c.ctp", "three" } } << 1;
    // The same failure as the last file, so the run must still finish with a failure count of one.
    QTest::newRow("a local folder where the last file goes")
        << FileMap { { "templates/a.ctp", "one" }, { "templates/b.ctp", "two" } } << "/templates"
        << FileMap { { "b.ctp/keep.txt", "x" } } << FileMap { { "a.ctp", "one" }, { "b.ctp/keep.txt", "x" } } << 1;
}

void TestFtpTransfer::download()
{
    QFETCH(FileMap, server);
    QFETCH(QString, serverFolder);
    QFETCH(FileMap, localBefore);
    QFETCH(FileMap, localAfter);
    QFETCH(int, nFailed);
    WriteFiles(m_pServerRoot->path(), server);
    // Made in every row, so /textures/empty always exists, holding only an empty subfolder.
    QDir(m_pServerRoot->path()).mkpath(QStringLiteral("textures/empty/deeper"));
    // The local folder does not exist yet and ends with a slash; the download must create it as
    // needed.
    const QString strLocal = m_pLocal->path() + QStringLiteral("/cat/");
    WriteFiles(strLocal, localBefore);

    QStringList statuses;
    int nTotal = -1;
    int nDone = -1;
    DownloadReport report;
    // Each callback keeps a record: every status text, and the last total and done counts.
    report.status = [&statuses](const QString& str) { statuses.append(str); };
    report.total = [&nTotal](int n) { nTotal = n; };
    report.done = [&nDone](int n) { nDone = n; };
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogue(Job(serverFolder, strLocal), session, report);

    QCOMPARE(outcome.result, DownloadResult::finished);
    QCOMPARE(outcome.nFailed, nFailed);
    QCOMPARE(outcome.nSkipped, 0);
    QCOMPARE(ReadTree(strLocal), localAfter);
    // The files listed are those whose "/"-prefixed path starts with the server folder. For the
    // nested rows, 4 keys minus "other/elsewhere.ctp" gives 3. For /textures/empty,
    // "/textures/keep.txt" does not match, so 0.
    const int nListed =
        static_cast<int>(server.size())
        - static_cast<int>(std::count_if(server.keyBegin(), server.keyEnd(), [&serverFolder](const QString& str) {
              return !(QLatin1Char('/') + str).startsWith(serverFolder);
          }));
    // Fetched is listed minus failed, e.g. in "a local folder where a file goes" 3 files are
    // listed, 1 fails and 2 are fetched.
    QCOMPARE(outcome.nFetched, nListed - nFailed);
    QCOMPARE(nTotal, nListed);
    // The done count is checked only when something was listed; otherwise it may stay at -1.
    if (nListed > 0)
        QCOMPARE(nDone, nListed);
    // The status lines are the same for every row, even when nothing is listed.
    QCOMPARE(statuses,
             QStringList({ "Connecting to ...127.0.0.1", "Receiving the list...", "Downloading...", "Finishing..." }));
}

void TestFtpTransfer::listingIsDepthFirst()
{
    WriteFiles(m_pServerRoot->path(),
               { { "c/sub/deeper/d.ctp", "" }, { "c/sub/s.ctp", "" }, { "c/top.ctp", "" }, { "c/zz/z.ctp", "" } });
    CFtpSession session;
    ServerAccount account { "127.0.0.1", m_strUser, m_strPassword, "/c", m_pServer->Port() };
    session.Connect(account, FtpProxy());
    QVERIFY(session.SetCurrentFolder(QStringLiteral("/c")));
    QStringList files;
    ListServerFiles(session, QStringLiteral("127.0.0.1"), files);
    // A folder's own files first, then each subfolder with everything below it.
    QCOMPARE(files.first(), QStringLiteral("ftp://127.0.0.1/c/top.ctp"));
    const qsizetype nS = files.indexOf(QStringLiteral("ftp://127.0.0.1/c/sub/s.ctp"));
    const qsizetype nD = files.indexOf(QStringLiteral("ftp://127.0.0.1/c/sub/deeper/d.ctp"));
    const qsizetype nZ = files.indexOf(QStringLiteral("ftp://127.0.0.1/c/zz/z.ctp"));
    // s.ctp comes right before d.ctp because the sub folder's own file precedes its deeper
    // subfolder. zz's file may come before or after the whole sub block, but never inside it.
    QVERIFY(nS > 0 && nD == nS + 1);
    QVERIFY(nZ > 0 && (nZ < nS || nZ > nD));
    QCOMPARE(files.size(), 4);
}

void TestFtpTransfer::threeCataloguesGoToTheirFolders()
{
    WriteFiles(m_pServerRoot->path(), { { "srv/templates/stone/a1.ctp", "t" },
                                        { "srv/textures/wood/oak/grain.jpg", "x" },
                                        { "srv/textures/plain.jpg", "p" },
                                        { "srv/mosavelles/m.clr", "m" } });
    const QString strLocal = m_pLocal->path();
    // All three jobs share one session, and each server folder must land in its own local folder
    // with its subfolders kept.
    const std::vector<DownloadJob> jobs { Job("/srv/templates", strLocal + "/templates/"),
                                          Job("/srv/textures", strLocal + "/textures/"),
                                          Job("/srv/mosavelles", strLocal + "/mosavelles/") };
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogues(jobs, session, DownloadReport());
    QCOMPARE(outcome.result, DownloadResult::finished);
    QCOMPARE(ReadTree(strLocal), (FileMap { { "templates/stone/a1.ctp", "t" },
                                            { "textures/wood/oak/grain.jpg", "x" },
                                            { "textures/plain.jpg", "p" },
                                            { "mosavelles/m.clr", "m" } }));
}

void TestFtpTransfer::unreachableServerEndsEverything()
{
    WriteFiles(m_pServerRoot->path(), { { "textures/t.jpg", "t" }, { "mosavelles/m.clr", "m" } });
    const QString strLocal = m_pLocal->path();
    DownloadJob unreachable = Job("/templates", strLocal + "/templates/");
    // ClosedPort's listener is gone when it returns, so connecting to this port fails.
    unreachable.nPort = ClosedPort();
    const std::vector<DownloadJob> jobs { unreachable, Job("/textures", strLocal + "/textures/"),
                                          Job("/mosavelles", strLocal + "/mosavelles/") };
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogues(jobs, session, DownloadReport());
    // The first job fails to connect, and no local file appears for any job, though the later
    // jobs' server folders exist.
    QCOMPARE(outcome.result, DownloadResult::noConnection);
    QVERIFY(!outcome.strError.isEmpty());
    QCOMPARE(ReadTree(strLocal), FileMap());
}

void TestFtpTransfer::wrongPasswordIsReportedWithoutIt()
{
    CFtpSession session;
    const QString strWrong = QStringLiteral("wrong-Secret-42");
    ServerAccount account { "127.0.0.1", m_strUser, strWrong, "/", m_pServer->Port() };
    try {
        // Connect is expected to throw a CInternetException carrying the server's 530 reply.
        session.Connect(account, FtpProxy());
        QFAIL("a wrong password logged in");
    } catch (const CInternetException& e) {
        QVERIFY2(e.GetErrorMessage().contains(QLatin1String("530")), qPrintable(e.GetErrorMessage()));
        // Neither the wrong password nor the real one may appear in the message.
        QVERIFY(!e.GetErrorMessage().contains(strWrong));
        QVERIFY(!e.GetErrorMessage().contains(m_strPassword));
    }
    QVERIFY(!session.IsConnected());
}

void TestFtpTransfer::refusedLoginIsToldFromNoConnection_data()
{
    QTest::addColumn<QString>("address");
    // True uses the running server's port, false a closed port.
    QTest::addColumn<bool>("serverPort");
    QTest::addColumn<QString>("password");
    QTest::addColumn<DownloadResult>("downloadResult");
    QTest::addColumn<SendResult>("sendResult");

    QTest::newRow("wrong password") << "127.0.0.1" << true << "not the password" << DownloadResult::loginRefused
                                    << SendResult::loginRefused;
    QTest::newRow("nothing listens on the port")
        << "127.0.0.1" << false << m_strPassword << DownloadResult::noConnection << SendResult::noConnection;
    // The .invalid domain is reserved, so the name lookup fails before any connection is made.
    QTest::newRow("host not found") << "no-such-host.invalid" << true << m_strPassword << DownloadResult::noConnection
                                    << SendResult::noConnection;
}

void TestFtpTransfer::refusedLoginIsToldFromNoConnection()
{
    QFETCH(QString, address);
    QFETCH(bool, serverPort);
    QFETCH(QString, password);
    QFETCH(DownloadResult, downloadResult);
    QFETCH(SendResult, sendResult);
    // The server folder exists, so in the first row a bad password is the only cause of failure.
    WriteFiles(m_pServerRoot->path(), { { "templates/a.ctp", "a" } });
    DownloadJob job = Job("/templates", m_pLocal->path() + QStringLiteral("/templates/"));
    job.strAddress = address;
    job.nPort = serverPort ? m_pServer->Port() : ClosedPort();
    job.strPassword = password;
    CFtpSession session;
    const DownloadOutcome downloaded = DownloadCatalogue(job, session, DownloadReport());
    QCOMPARE(downloaded.result, downloadResult);

    // The same session is reused for sending after the failed download, so a failed state must not
    // carry over between the two.
    const QString strAlone = m_pLocal->filePath(QStringLiteral("mine.ctp"));
    WriteFile(strAlone, "mine");
    SendJob send;
    send.files.push_back(SendFile { strAlone, QStringLiteral("Mine.ctp") });
    send.strAddress = job.strAddress;
    send.nPort = job.nPort;
    send.strLogin = m_strUser;
    send.strPassword = password;
    send.strLocalFolder = m_pLocal->path() + QLatin1Char('/');
    send.strServerFolder = QStringLiteral("/up");
    const SendOutcome sent = SendCatalogue(send, session, SendReport());
    QCOMPARE(sent.result, sendResult);
    QCOMPARE(sent.nSent, 0);

    // The download and the send must both word their error the same way.
    for (const QString& strError : { downloaded.strError, sent.strError }) {
        if (downloadResult == DownloadResult::loginRefused) {
            // The server's own reply says why; the password is never shown.
            QVERIFY2(strError.startsWith(QLatin1String("The server refused the login: 530 ")), qPrintable(strError));
            QVERIFY(!strError.contains(QLatin1String("connect"), Qt::CaseInsensitive));
            QVERIFY(!strError.contains(password));
        } else {
            // A failed connection must never be reported as a refused login.
            QVERIFY2(!strError.contains(QLatin1String("refused the login")), qPrintable(strError));
        }
    }
    // Nothing may be downloaded and no empty templates folder left behind; only the file made for
    // sending remains.
    QCOMPARE(ReadTree(m_pLocal->path()), FileMap({ { "mine.ctp", "mine" } }));
}

void TestFtpTransfer::sessionRoundTrip_data()
{
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("every byte value, several buffers") << "/up/load/all.bin" << AllBytes(300000);
    QTest::newRow("empty file") << "/up/empty.ctp" << QByteArray();
    QTest::newRow("odd name") << "/up/a b/50% #2?.jpg" << QByteArray("odd");
}

void TestFtpTransfer::sessionRoundTrip()
{
    QFETCH(QString, serverPath);
    QFETCH(QByteArray, content);
    const QString strSource = m_pLocal->filePath(QStringLiteral("source"));
    const QString strCopy = m_pLocal->filePath(QStringLiteral("copy"));
    WriteFiles(m_pLocal->path(), { { "source", content } });

    CFtpSession session;
    session.Connect(ServerAccount { "127.0.0.1", m_strUser, m_strPassword, "/", m_pServer->Port() }, FtpProxy());
    // The folder part keeps its trailing slash, e.g. "/up/load/all.bin" gives "/up/load/", so the
    // chain exists before Put.
    CreateFtpFolderChain(serverPath.left(serverPath.lastIndexOf(QLatin1Char('/')) + 1), session);
    session.Put(strSource, serverPath);
    // mid(1) drops the leading slash to match the keys ReadTree returns.
    QCOMPARE(ReadTree(m_pServerRoot->path()).value(serverPath.mid(1)), content);
    session.Get(serverPath, strCopy);
    QCOMPARE(ReadTree(m_pLocal->path()).value(QStringLiteral("copy")), content);

    // The folder listing tells the new file from its folder.
    const QString strFolder = serverPath.left(serverPath.lastIndexOf(QLatin1Char('/')));
    QVERIFY(session.SetCurrentFolder(strFolder));
    const std::vector<FtpEntry> entries = session.ListCurrentFolder();
    // The new folder must hold only the uploaded file, listed as a file under its bare name.
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().strName, serverPath.section(QLatin1Char('/'), -1));
    QVERIFY(!entries.front().bIsFolder);

    QVERIFY(session.Delete(serverPath));
    // A second delete of the same path fails, and the server's reply to it starts with 550.
    QVERIFY(!session.Delete(serverPath));
    QVERIFY(session.LastReply().startsWith(QLatin1String("550")));
    QVERIFY(!ReadTree(m_pServerRoot->path()).contains(serverPath.mid(1)));
    // A fetch of a missing file leaves the local copy alone.
    QVERIFY_THROWS_EXCEPTION(CInternetException, session.Get(serverPath, strCopy));
    QCOMPARE(ReadTree(m_pLocal->path()).value(QStringLiteral("copy")), content);
}

void TestFtpTransfer::folderChain()
{
    CFtpSession session;
    session.Connect(ServerAccount { "127.0.0.1", m_strUser, m_strPassword, "/", m_pServer->Port() }, FtpProxy());
    QVERIFY(CreateFtpFolderChain(QStringLiteral("/a/b/c/"), session));
    QVERIFY(QFileInfo(m_pServerRoot->filePath(QStringLiteral("a/b/c"))).isDir());
    // The last folder exists already: the result of its creation is what counts.
    QVERIFY(!CreateFtpFolderChain(QStringLiteral("/a/b/c/"), session));
    // Without a trailing slash the last component is still made as a folder.
    QVERIFY(CreateFtpFolderChain(QStringLiteral("/a/b/d"), session));
    QVERIFY(QFileInfo(m_pServerRoot->filePath(QStringLiteral("a/b/d"))).isDir());
}

void TestFtpTransfer::fetchIntoALinkKeepsTheLink()
{
    WriteFiles(m_pServerRoot->path(), { { "pics/stone.jpg", "from the server" } });
    WriteFiles(m_pLocal->path(), { { "elsewhere/stone.jpg", "old" } });
    const QString strReal = m_pLocal->filePath(QStringLiteral("elsewhere/stone.jpg"));
    const QString strLink = m_pLocal->filePath(QStringLiteral("stone.jpg"));
    QVERIFY(QFile::link(strReal, strLink));

    CFtpSession session;
    session.Connect(ServerAccount { "127.0.0.1", m_strUser, m_strPassword, "/", m_pServer->Port() }, FtpProxy());
    // The fetch goes through the symbolic link: the link stays a link, and the file it points to
    // gets the new content.
    session.Get(QStringLiteral("/pics/stone.jpg"), strLink);
    QVERIFY(QFileInfo(strLink).isSymLink());
    QCOMPARE(ReadTree(m_pLocal->path()).value(QStringLiteral("elsewhere/stone.jpg")), QByteArray("from the server"));
}

void TestFtpTransfer::send_data()
{
    QTest::addColumn<FileMap>("local");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("serverFolder");
    QTest::addColumn<FileMap>("serverAfter");
    QTest::addColumn<QString>("lastLine2");

    // Local names mix cases; on the server each file arrives under its shown name, e.g.
    // "stone/grey/Deep.CTP" as "Stone/Grey/Deep.ctp".
    const FileMap local { { "stone/A1.ctp", AllBytes(50000) },
                          { "stone/grey/Deep.CTP", "deep" },
                          { "wood/stone.JPG", "jpeg bytes" },
                          { "top.ctp", "top" } };
    QTest::newRow("new server folders, shown names")
        << local << QStringList { "stone/A1.ctp", "stone/grey/Deep.CTP", "wood/stone.JPG" } << "/templates"
        << FileMap { { "templates/Stone/A1.ctp", AllBytes(50000) },
                     { "templates/Stone/Grey/Deep.ctp", "deep" },
                     { "templates/Wood/Stone.jpg", "jpeg bytes" } }
        << "File 3 of 3: Stone.jpg";
    QTest::newRow("server folder ending with /")
        << local << QStringList { "top.ctp" } << "/templates/" << FileMap { { "templates/Top.ctp", "top" } }
        << "File 1 of 1: Top.ctp";
    // With nothing checked nothing is sent, and the second-to-last line-2 entry is expected to be
    // empty.
    QTest::newRow("nothing checked") << local << QStringList() << "/templates" << FileMap() << "";
}

void TestFtpTransfer::send()
{
    QFETCH(FileMap, local);
    QFETCH(QStringList, checked);
    QFETCH(QString, serverFolder);
    QFETCH(FileMap, serverAfter);
    QFETCH(QString, lastLine2);
    const QString strLocal = m_pLocal->path() + QStringLiteral("/templates/");
    WriteFiles(strLocal, local);
    // An old server copy is replaced.
    WriteFiles(m_pServerRoot->path(), { { "templates/Top.ctp", "old server copy, longer" } });
    if (!serverAfter.contains(QStringLiteral("templates/Top.ctp")))
        serverAfter.insert(QStringLiteral("templates/Top.ctp"), "old server copy, longer");

    SendJob job;
    job.strAddress = QStringLiteral("127.0.0.1");
    job.nPort = m_pServer->Port();
    job.strLogin = m_strUser;
    job.strPassword = m_strPassword;
    job.strLocalFolder = strLocal;
    job.strServerFolder = serverFolder;
    for (const QString& strFile : checked)
        job.files.push_back(SendFile { strLocal + strFile, ShownPathBelow(strLocal + strFile, strLocal) });

    QStringList lines[2];
    SendReport report;
    report.line = [&lines](int nLine, const QString& str) { lines[nLine - 1].append(str); };
    CFtpSession session;
    const SendOutcome outcome = SendCatalogue(job, session, report);
    QCOMPARE(outcome.result, SendResult::finished);
    QCOMPARE(outcome.nSent, static_cast<int>(checked.size()));
    QCOMPARE(ReadTree(m_pServerRoot->path()), serverAfter);
    QCOMPARE(lines[0], QStringList({ "Connecting to ...127.0.0.1", "Sending files...", "Done." }));
    QVERIFY(lines[1].size() >= 2);
    QCOMPARE(lines[1].at(lines[1].size() - 2), lastLine2);
    QCOMPARE(lines[1].last(), QString());
}

void TestFtpTransfer::useProxyTunnelsThroughIt()
{
    WriteFiles(m_pServerRoot->path(), { { "t/a.ctp", "through the proxy" } });
    CFtpTestServer proxy;
    QVERIFY(proxy.StartProxy());
    DownloadJob job = Job(QStringLiteral("/t"), m_pLocal->path() + QStringLiteral("/cat/"));
    // The job is switched to the tunnelling proxy; the FTP server address itself is unchanged.
    job.proxy = FtpProxy { true, QStringLiteral("127.0.0.1"), proxy.Port() };
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogue(job, session, DownloadReport());
    QCOMPARE(outcome.result, DownloadResult::finished);
    QCOMPARE(ReadTree(m_pLocal->path()), (FileMap { { "cat/a.ctp", "through the proxy" } }));
    // The control connection went through the proxy.
    QVERIFY(proxy.WaitForLine("CONNECT 127.0.0.1:" + QByteArray::number(m_pServer->Port())));
}

QTEST_GUILESS_MAIN(TestFtpTransfer)
#include "tst_ftptransfer.moc"
