/*
 * Drives CDownloadDialog against FTP test servers on the loopback address, then checks what lands
 * in a temporary local folder and what the window says. Some servers serve a temporary folder;
 * others follow a script. Each test builds DownloadJob values with Job and shows the dialog. The
 * dialog downloads without further input, and the test waits up to a minute for its Finished
 * signal before reading StatusText, ProgressText and SummaryText. init gives every test fresh
 * folders and a fresh server object, so no file carries over between tests. A CScriptedPrompter
 * lives through each run and records any message box in m_messages; most tests expect that record
 * to stay empty.
 */
#include "../FtpTestServer.h"
#include "../ServerTestFiles.h"
#include "ScriptedPrompter.h"

#include "server/widgets/DownloadDialog.h"
#include "server/widgets/ElidedLabel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class TestDownloadDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void downloadsAndStaysOpenWithASummary();
    void endingIsSaid_data();
    void endingIsSaid();
    void summaryCountsFetchedSkippedAndFailed();
    void longLinesAreShortenedNotCut();
    void cancelStopsAndDoesNotRefresh();
    void endlessListingIsStoppedWithItsLimit();

private:
    // Builds a job for the loopback server with the login and password the real server is started
    // with; strLocal names a folder under the temporary local root, e.g. Job(nPort, "/t",
    // "templates") gives a local folder of <local root>/templates/ with its trailing slash.
    DownloadJob Job(int nPort, const QString& strServerFolder, const QString& strLocal) const;
    // Takes the first push button found under the dialog; the tests rely on there being a single
    // button whose text reads Cancel while running and Close afterwards.
    static QPushButton* Button(const CDownloadDialog& dialog);

    // Replaced by init before every test, so each test starts with empty local and server folders;
    // the old temporary folders are removed when their owners are replaced.
    std::unique_ptr<QTemporaryDir> m_pLocal;
    std::unique_ptr<QTemporaryDir> m_pServerRoot;
    std::unique_ptr<CFtpTestServer> m_pServer;
};

void TestDownloadDialog::init()
{
    m_pLocal = std::make_unique<QTemporaryDir>();
    m_pServerRoot = std::make_unique<QTemporaryDir>();
    // Only created here; each test starts it in the mode it needs, real or scripted.
    m_pServer = std::make_unique<CFtpTestServer>();
}

DownloadJob TestDownloadDialog::Job(int nPort, const QString& strServerFolder, const QString& strLocal) const
{
    DownloadJob job;
    job.strAddress = QStringLiteral("127.0.0.1");
    job.nPort = nPort;
    job.strLogin = QStringLiteral("viewer");
    job.strPassword = QStringLiteral("dialog pass");
    job.strServerFolder = strServerFolder;
    job.strLocalFolder = m_pLocal->filePath(strLocal) + QLatin1Char('/');
    return job;
}

QPushButton* TestDownloadDialog::Button(const CDownloadDialog& dialog)
{
    return dialog.findChild<QPushButton*>();
}

void TestDownloadDialog::downloadsAndStaysOpenWithASummary()
{
    // Started with the same login and password that Job puts in every job, so logins succeed
    // unless a test changes them.
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("t/a.ctp")), "a");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/wood/oak.jpg")), "oak");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("m/rose.clr")), "rose");
    const int nPort = m_pServer->Port();
    CScriptedPrompter prompter;
    // Three catalogues from one server, each into its own local folder; the expected list below is
    // in alphabetical order, not in job order.
    CDownloadDialog dialog(
        { Job(nPort, "/t", "templates"), Job(nPort, "/x", "textures"), Job(nPort, "/m", "mosavelles") });
    // Finished is the dialog's own end-of-download signal, while QDialog::finished fires only when
    // the window closes; spying on both tells ending apart from closing.
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    QSignalSpy closed(&dialog, &QDialog::finished);
    dialog.show();
    QCOMPARE(Button(dialog)->text(), QStringLiteral("Cancel"));
    // A minute for the whole download, the same limit every test here uses.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(Files(m_pLocal->path()),
             QStringList({ "mosavelles/rose.clr", "templates/a.ctp", "textures/wood/oak.jpg" }));
    QCOMPARE(dialog.StatusText(), QStringLiteral("Finishing..."));
    // The progress line still shows the last file, and its count is within its catalogue: rose.clr
    // is file 1 of 1 of /m although it is the third file overall.
    QCOMPARE(dialog.ProgressText(), QStringLiteral("File(1 of 1): ftp://127.0.0.1/m/rose.clr"));
    QCOMPARE(dialog.SummaryText(),
             QStringLiteral("The download is complete.\nFiles fetched: 3, skipped: 0, failed: 0."));
    QVERIFY(prompter.m_messages.isEmpty());
    // The window waits for the user, who closes it with the same button.
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.IsRunning());
    QCOMPARE(closed.size(), 0);
    QCOMPARE(Button(dialog)->text(), QStringLiteral("Close"));
    // As the default button, Close also answers the Enter key.
    QVERIFY(Button(dialog)->isDefault());
    auto* pSummary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
    QVERIFY(pSummary != nullptr && pSummary->isVisible());
    QTest::mouseClick(Button(dialog), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Closing after the download counts as a rejection and does not emit Finished a second time.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(finished.size(), 1);
}

void TestDownloadDialog::endingIsSaid_data()
{
    // reachable picks the running server's port or a closed one, password replaces the first job's
    // password, and firstLine is the prefix the summary must start with.
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("nothing listens on the port") << false << "dialog pass"
                                                 << "Can't establish connection!";
    // Only the text up to the 530 reply code is fixed, since what the server adds after it may
    // vary.
    QTest::newRow("wrong password") << true << "not it"
                                    << "The server refused the login: 530 ";
}

void TestDownloadDialog::endingIsSaid()
{
    QFETCH(bool, reachable);
    QFETCH(QString, password);
    QFETCH(QString, firstLine);
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/oak.jpg")), "oak");
    CScriptedPrompter prompter;
    // Only the first job is broken; the second points at the working server and has a file to
    // fetch, so an empty local folder can only mean it was never tried.
    DownloadJob first = Job(reachable ? m_pServer->Port() : ClosedPort(), "/t", "templates");
    first.strPassword = password;
    CDownloadDialog dialog({ first, Job(m_pServer->Port(), "/x", "textures") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    const QStringList lines = dialog.SummaryText().split(QLatin1Char('\n'));
    QVERIFY2(lines.first().startsWith(firstLine), qPrintable(dialog.SummaryText()));
    // Each failure is told as itself: a refused login does not speak of the connection, and a
    // failed connection does not speak of a login.
    if (reachable)
        QVERIFY2(!dialog.SummaryText().contains(QLatin1String("connection")), qPrintable(dialog.SummaryText()));
    else
        QVERIFY(!dialog.SummaryText().contains(QLatin1String("login")));
    // The wrong password must not be echoed back in the summary.
    QVERIFY(!dialog.SummaryText().contains(password));
    QCOMPARE(lines.last(), QStringLiteral("The download stopped. Files fetched: 0, skipped: 0, failed: 0."));
    // Said in the window, which stays, not in a message on top of it; the
    // catalogues after the failed one are not fetched.
    QVERIFY(prompter.m_messages.isEmpty());
    QVERIFY(dialog.isVisible());
    QCOMPARE(Files(m_pLocal->path()), QStringList());
    // However it wraps, the whole summary shows.
    auto* pSummary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
    QVERIFY(pSummary != nullptr);
    // Retried because the label's height settles over layout passes; a height below heightForWidth
    // would clip wrapped lines.
    QTRY_VERIFY(pSummary->height() >= pSummary->heightForWidth(pSummary->width()));
    QVERIFY(pSummary->geometry().bottom() < Button(dialog)->geometry().top());
    QVERIFY(pSummary->geometry().right() < dialog.width());
}

void TestDownloadDialog::summaryCountsFetchedSkippedAndFailed()
{
    // The scripted server offers good.ctp and four names that must not be
    // written; on the real server, b.ctp cannot take the place of a local
    // folder of that name.
    CFtpTestServer hostile;
    // A second server on its own port plays the scripted catalogue, while the member server serves
    // the real files.
    QVERIFY(hostile.StartHostile(QStringLiteral("names")));
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/a.jpg")), "a");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/b.jpg")), "b");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/c.jpg")), "c");
    // A folder named b.jpg, holding a file of the user's, stands where the download of x/b.jpg
    // would go.
    WriteFile(m_pLocal->filePath(QStringLiteral("textures/b.jpg/keep.txt")), "mine");
    CScriptedPrompter prompter;
    CDownloadDialog dialog({ Job(hostile.Port(), "/cat", "templates"), Job(m_pServer->Port(), "/x", "textures") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // Worked count: fetched 3 are good.ctp, a.jpg and c.jpg; skipped 4 matches the four names the
    // scripted server offers; failed 1 matches b.jpg against the local folder, and the download
    // still ends as complete.
    QCOMPARE(dialog.SummaryText(),
             QStringLiteral("The download is complete.\nFiles fetched: 3, skipped: 4, failed: 1."));
    // keep.txt is still there, so the clash did not replace the folder.
    QCOMPARE(Files(m_pLocal->path()),
             QStringList({ "templates/good.ctp", "textures/a.jpg", "textures/b.jpg/keep.txt", "textures/c.jpg" }));
}

void TestDownloadDialog::longLinesAreShortenedNotCut()
{
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    // Four copies of the long folder name make a line far wider than any window should be, which
    // forces the progress label to shorten it.
    const QString strFolder = QStringLiteral("a folder with a rather long name of its own/").repeated(4);
    const QString strName = QStringLiteral("the file at the end with a long name.ctp");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("t/") + strFolder + strName), "deep");
    CScriptedPrompter prompter;
    CDownloadDialog dialog({ Job(m_pServer->Port(), "/t", "templates") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCoreApplication::processEvents();

    // The window fits the screen, whatever the line it shows.
    const QRect screen = dialog.screen()->availableGeometry();
    // The message gives both widths when the window outgrows the screen's available area.
    QVERIFY2(dialog.frameGeometry().width() <= screen.width(),
             qPrintable(QStringLiteral("%1 > %2").arg(dialog.frameGeometry().width()).arg(screen.width())));
    // The dialog must not shrink below 320 pixels to make the line fit.
    QVERIFY(dialog.width() >= 320);
    auto* pProgress = dialog.findChild<CElidedLabel*>(QStringLiteral("progress"));
    QVERIFY(pProgress != nullptr);
    const QString strFull = QStringLiteral("File(1 of 1): ftp://127.0.0.1/t/") + strFolder + strName;
    // Text keeps the whole line, while ShownText is what gets drawn.
    QCOMPARE(pProgress->Text(), strFull);
    QVERIFY(pProgress->geometry().right() < dialog.width());
    // Shortened in the middle: the start and the file name stay, all of it
    // is in the tooltip, and what is drawn fits the label.
    const QString strShown = pProgress->ShownText();
    // U+2026 is the horizontal ellipsis that marks where text was taken out.
    QVERIFY2(strShown.contains(QChar(0x2026)), qPrintable(strShown));
    QVERIFY(strShown.startsWith(QStringLiteral("File(1 of 1): ftp://")));
    QVERIFY(strShown.endsWith(QStringLiteral("long name.ctp")));
    QVERIFY(pProgress->fontMetrics().horizontalAdvance(strShown) <= pProgress->contentsRect().width());
    QCOMPARE(pProgress->toolTip(), strFull);
    // Widened by the user, the whole line shows and the tooltip goes.
    dialog.resize(pProgress->fontMetrics().horizontalAdvance(strFull) + 100, dialog.height());
    // Retried because the resize and the new shortening arrive through events.
    QTRY_COMPARE(pProgress->ShownText(), strFull);
    QCOMPARE(pProgress->toolTip(), QString());
}

void TestDownloadDialog::cancelStopsAndDoesNotRefresh()
{
    // WaitForLine returns once the slow server reports STALLED, so the click below lands while the
    // worker is blocked on it.
    QVERIFY(m_pServer->StartHostile(QStringLiteral("slow")));
    CScriptedPrompter prompter;
    CDownloadDialog dialog({ Job(m_pServer->Port(), "/cat", "templates") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QVERIFY(m_pServer->WaitForLine("STALLED"));
    // The same single button that Button finds; while the download runs it reads Cancel.
    auto* pCancel = dialog.findChild<QPushButton*>();
    QVERIFY(pCancel != nullptr);
    QCOMPARE(pCancel->text(), QStringLiteral("Cancel"));
    // The click returns only once the worker has stopped: the server stalls
    // for much longer than any wait here.
    QTest::mouseClick(pCancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCoreApplication::processEvents();
    // A cancelled download does not emit Finished, even after pending events are delivered.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(Files(m_pLocal->path()), QStringList());
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestDownloadDialog::endlessListingIsStoppedWithItsLimit()
{
    // This server's listing never ends, so the dialog has to cut it off by size.
    QVERIFY(m_pServer->StartHostile(QStringLiteral("endless")));
    CFtpTestServer real;
    QVERIFY(real.StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/oak.jpg")), "oak");
    CScriptedPrompter prompter;
    // The second job is valid and has a file under /x, which is what makes an empty local folder
    // below meaningful.
    CDownloadDialog dialog({ Job(m_pServer->Port(), "/cat", "templates"), Job(real.Port(), "/x", "textures") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QVERIFY(prompter.m_messages.isEmpty());
    // Only the limit message as the first line is fixed; what follows it is not checked.
    QVERIFY2(dialog.SummaryText().startsWith(
                 QStringLiteral("The server's listing of /cat is larger than the limit of 16 MB.\n")),
             qPrintable(dialog.SummaryText()));
    // The download ends there: the next catalogue is not fetched.
    QCOMPARE(Files(m_pLocal->path()), QStringList());
}

QTEST_MAIN(TestDownloadDialog)
#include "tst_downloaddialog.moc"
