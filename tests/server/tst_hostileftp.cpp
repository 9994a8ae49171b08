/*
 * Runs the catalogue download and send against a test FTP server started in a named misbehaving
 * mode, and checks what reaches the disk or the server. init gives each test slot a fresh
 * temporary local folder and a fresh server, so no state carries between slots. Each slot starts
 * the server with Start, builds its account from Job, runs DownloadCatalogue or SendCatalogue, and
 * then checks the outcome counters, the report callbacks and the files left behind. The cancel
 * test runs the download on a worker thread, because the call blocks until it ends.
 */
#include "FtpTestServer.h"
#include "ServerTestFiles.h"

#include "server/SendCatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

// Servers that misbehave: names that try to leave the catalogue, a line that
// drops in the middle of a file, a server that stalls, one without EPSV, ones
// that refuse to store over a file or to store at all, listings without end
// and folders without bottom.
class TestHostileFtp : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test slot, so each slot begins with an empty local folder and
    // an unstarted server.
    void init();
    void hostileNamesAreNeverWritten();
    void droppedTransferKeepsTheOldFile();
    void cancelStopsAStalledTransfer();
    void serverWithoutEpsvFallsBackToPasv();
    void listingLimitsEndTheDownload_data();
    void listingLimitsEndTheDownload();
    void sendReplacesTheServerFile_data();
    void sendReplacesTheServerFile();

private:
    // Builds the account for the running test server, so it must be called after Start has picked
    // the port.
    DownloadJob Job() const;
    // Returns false when the server cannot start in the given mode, which is why every caller
    // wraps it in QVERIFY.
    bool Start(const QString& strMode);

    // Replaced in init, so the previous slot's folder is deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_pLocal;
    std::unique_ptr<CFtpTestServer> m_pServer;
};

namespace {

// Every file and folder below the root, relative, sorted.
QStringList Entries(const QString& strRoot)
{
    // Folders appear as entries too, so a test can see that no stray folder was made, e.g. "lib"
    // and "lib/cat" before "lib/cat/good.ctp".
    QStringList entries;
    // Hidden and system entries are included, so a leftover temporary file whose name starts with
    // a dot would still show.
    QDirIterator it(strRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(strRoot).relativeFilePath(it.next()));
    // The iterator gives no fixed order, so sorting makes the comparison with a literal list
    // stable.
    entries.sort();
    return entries;
}

} // namespace

void TestHostileFtp::init()
{
    m_pLocal = std::make_unique<QTemporaryDir>();
    m_pServer = std::make_unique<CFtpTestServer>();
}

bool TestHostileFtp::Start(const QString& strMode)
{
    return m_pServer->StartHostile(strMode);
}

DownloadJob TestHostileFtp::Job() const
{
    DownloadJob job;
    // The test server listens on loopback, and its port comes from the server itself.
    job.strAddress = QStringLiteral("127.0.0.1");
    job.nPort = m_pServer->Port();
    job.strLogin = QStringLiteral("anyone");
    job.strPassword = QStringLiteral("anything");
    job.strServerFolder = QStringLiteral("/cat");
    // The catalogue folder lies one level down, so that anything written
    // beside it would show.
    job.strLocalFolder = m_pLocal->path() + QStringLiteral("/lib/cat/");
    return job;
}

void TestHostileFtp::hostileNamesAreNeverWritten()
{
    QVERIFY(Start(QStringLiteral("names")));
    // -1 marks a callback that was never called, so a missing report cannot pass as zero.
    int nTotal = -1;
    int nDone = -1;
    DownloadReport report;
    report.total = [&nTotal](int n) { nTotal = n; };
    report.done = [&nDone](int n) { nDone = n; };
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogue(Job(), session, report);
    QCOMPARE(outcome.result, DownloadResult::finished);
    // Only the one safe name is written, and nothing lands beside the catalogue folder or above
    // it.
    QCOMPARE(Entries(m_pLocal->path()), QStringList({ "lib", "lib/cat", "lib/cat/good.ctp" }));
    QCOMPARE(Content(m_pLocal->path() + QStringLiteral("/lib/cat/good.ctp")), QByteArray("server copy of good.ctp"));
    // "../x.ctp", "/abs.ctp", "a\b.ctp" and the one with a control character
    // are skipped but counted as done.
    QCOMPARE(outcome.nSkipped, 4);
    // 1 fetched plus 4 skipped gives the 5 entries reported as the total, and every one of them is
    // reported as done.
    QCOMPARE(outcome.nFetched, 1);
    QCOMPARE(outcome.nFailed, 0);
    QCOMPARE(nTotal, 5);
    QCOMPARE(nDone, 5);
}

void TestHostileFtp::droppedTransferKeepsTheOldFile()
{
    QVERIFY(Start(QStringLiteral("drop")));
    const QString strCat = m_pLocal->path() + QStringLiteral("/lib/cat/");
    // The catalogue folder has to exist before the download so that an older copy of the file can
    // be placed in it.
    QVERIFY(QDir().mkpath(strCat));
    {
        // The inner scope closes the file, so its contents are on disk before the download begins.
        QFile old(strCat + QStringLiteral("big.ctp"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the user's own copy");
    }
    CFtpSession session;
    // A default report sets no callbacks, so only the outcome and the disk are checked.
    const DownloadOutcome outcome = DownloadCatalogue(Job(), session, DownloadReport());
    // The dropped line counts as one failed file, not as a skipped one.
    QCOMPARE(outcome.nFailed, 1);
    QCOMPARE(outcome.nSkipped, 0);
    // The older copy is still there unchanged after the partial transfer.
    QCOMPARE(Content(strCat + QStringLiteral("big.ctp")), QByteArray("the user's own copy"));
    // No temporary file is left beside it.
    QCOMPARE(Entries(strCat), QStringList({ "big.ctp" }));
}

void TestHostileFtp::cancelStopsAStalledTransfer()
{
    QVERIFY(Start(QStringLiteral("slow")));
    CFtpSession session;
    // Both flags are atomic because the worker thread writes them while the test thread reads
    // them.
    std::atomic<bool> bFetching = false;
    std::atomic<bool> bEnded = false;
    DownloadOutcome outcome;
    DownloadReport report;
    // Set when the download reports the file it is fetching, proving the stall happens during a
    // transfer.
    report.currentFile = [&bFetching](const QString&) { bFetching = true; };
    // The download blocks until it ends, so it runs on its own thread while the test thread
    // watches the server and cancels.
    std::thread worker([&] {
        outcome = DownloadCatalogue(Job(), session, report);
        bEnded = true;
    });
    // Whatever fails below, the worker is stopped and joined.
    const auto stop = qScopeGuard([&] {
        session.Cancel();
        worker.join();
    });
    // The server has sent the first byte and stalls for far longer than the
    // wait below, so only the cancel can end the transfer in time.
    QVERIFY(m_pServer->WaitForLine("STALLED"));
    QVERIFY(bFetching.load());
    // The cancel comes from the test thread while the worker is blocked in the transfer.
    session.Cancel();
    // Polls for up to 10000 ms and processes events between checks.
    QTRY_VERIFY_WITH_TIMEOUT(bEnded.load(), 10000);
    // outcome is read only after bEnded turned true; the worker assigns outcome before it sets
    // bEnded, so the assignment is finished when the flag is seen.
    QCOMPARE(outcome.result, DownloadResult::cancelled);
    // No partial file is left in the catalogue folder after the cancel.
    QCOMPARE(Entries(m_pLocal->path() + QStringLiteral("/lib/cat")), QStringList());
}

void TestHostileFtp::serverWithoutEpsvFallsBackToPasv()
{
    QVERIFY(Start(QStringLiteral("noepsv")));
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogue(Job(), session, DownloadReport());
    QCOMPARE(outcome.result, DownloadResult::finished);
    QCOMPARE(outcome.nSkipped, 0);
    QCOMPARE(outcome.nFetched, 1);
    QCOMPARE(Content(m_pLocal->path() + QStringLiteral("/lib/cat/one.ctp")), QByteArray("server copy of one.ctp"));
}

void TestHostileFtp::listingLimitsEndTheDownload_data()
{
    // Each row pairs a server mode with the exact error text the download must end with.
    QTest::addColumn<QString>("strMode");
    QTest::addColumn<QString>("strMessage");
    QTest::newRow("listing without end") << QStringLiteral(
        "endless") << QStringLiteral("The server's listing of /cat is larger than the limit of 16 MB.");
    QTest::newRow("listing of short lines without end")
        << QStringLiteral("manylines")
        << QStringLiteral("The server's listing of /cat has more than the limit of 100000 entries.");
    QTest::newRow("every folder holds a folder")
        << QStringLiteral("nested")
        << QStringLiteral("The server's folders go deeper than the limit of 32 levels below /cat.");
    QTest::newRow("too many folders") << QStringLiteral(
        "wide") << QStringLiteral("The server's folder /cat holds more than the limit of 10000 folders.");
    QTest::newRow("too many entries in all listings")
        << QStringLiteral("crowded")
        << QStringLiteral("The server's folder /cat holds more than the limit of 500000 files and folders.");
}

void TestHostileFtp::listingLimitsEndTheDownload()
{
    QFETCH(QString, strMode);
    QFETCH(QString, strMessage);
    QVERIFY(Start(strMode));
    QStringList statuses;
    int nTotal = -1;
    DownloadReport report;
    // Collects every status in order, so the last status shows which phase the download reached.
    report.status = [&statuses](const QString& str) { statuses.append(str); };
    report.total = [&nTotal](int n) { nTotal = n; };
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogue(Job(), session, report);
    QCOMPARE(outcome.result, DownloadResult::failed);
    QCOMPARE(outcome.strError, strMessage);
    // The download ends with the listing: nothing is fetched, no folder made.
    QCOMPARE(statuses.constLast(), QStringLiteral("Receiving the list..."));
    // The total is never reported, because the download ends before any file is counted.
    QCOMPARE(nTotal, -1);
    // Not even the local catalogue folder is made.
    QCOMPARE(Entries(m_pLocal->path()), QStringList());
}

void TestHostileFtp::sendReplacesTheServerFile_data()
{
    QTest::addColumn<QString>("strMode");
    QTest::addColumn<SendResult>("result");
    // The lines the server logs, in order, which Finish returns at the end.
    QTest::addColumn<QList<QByteArray>>("server");

    // A server that stores over the file is not asked to delete it first.
    QTest::newRow("stores over it") << QStringLiteral("store") << SendResult::finished
                                    << QList<QByteArray> { "FILE /cat/One.ctp new copy" };
    // This server refuses to overwrite the file, so the expected log shows a delete of the old
    // file first and then the store.
    QTest::newRow("refuses to store over it")
        << QStringLiteral("keep") << SendResult::finished
        << QList<QByteArray> { "DELETED /cat/One.ctp", "FILE /cat/One.ctp new copy" };
    // Every store is refused, so the server keeps its old copy and logs nothing else.
    QTest::newRow("refuses every store") << QStringLiteral("readonly") << SendResult::failed
                                         << QList<QByteArray> { "FILE /cat/One.ctp old copy" };
}

void TestHostileFtp::sendReplacesTheServerFile()
{
    QFETCH(QString, strMode);
    QFETCH(SendResult, result);
    QFETCH(QList<QByteArray>, server);
    QVERIFY(Start(strMode));
    // The local catalogue sits apart from the download folder that Job names, and only the server
    // account is taken from Job.
    const QString strCat = m_pLocal->path() + QStringLiteral("/cat/");
    WriteFile(strCat + QStringLiteral("one.ctp"), "new copy");
    SendJob job;
    const DownloadJob account = Job();
    job.strAddress = account.strAddress;
    job.nPort = account.nPort;
    job.strLogin = account.strLogin;
    job.strPassword = account.strPassword;
    job.strServerFolder = account.strServerFolder;
    job.strLocalFolder = strCat;
    // The file is sent from local one.ctp under the server name One.ctp, and that name appears in
    // the server log.
    job.files.push_back(SendFile { strCat + QStringLiteral("one.ctp"), QStringLiteral("One.ctp") });
    CFtpSession session;
    const SendOutcome outcome = SendCatalogue(job, session, SendReport());
    QCOMPARE(outcome.result, result);
    // One file is counted as sent on success and none on failure.
    QCOMPARE(outcome.nSent, result == SendResult::finished ? 1 : 0);
    // A refusal is reported with the server's reply.
    if (result == SendResult::failed)
        QVERIFY2(outcome.strError.contains(QStringLiteral("553")), qPrintable(outcome.strError));
    // Stops the server and compares every logged line in order, so an extra delete or store fails
    // the row.
    QCOMPARE(m_pServer->Finish(), server);
}

// Creates a QCoreApplication without widgets and runs every slot in the class.
QTEST_GUILESS_MAIN(TestHostileFtp)
#include "tst_hostileftp.moc"
