#include "../FtpTestServer.h"
#include "../ServerTestFiles.h"
#include "ScriptedPrompter.h"

#include "server/widgets/DownloadDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class TestDownloadDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void downloadsAndCloses();
    void unreachableServerIsReported();
    void cancelStopsAndDoesNotRefresh();
    void endlessListingIsStoppedWithItsLimit();

private:
    DownloadJob Job(int nPort, const QString& strServerFolder, const QString& strLocal) const;

    std::unique_ptr<QTemporaryDir> m_pLocal;
    std::unique_ptr<QTemporaryDir> m_pServerRoot;
    std::unique_ptr<CFtpTestServer> m_pServer;
};

void TestDownloadDialog::init()
{
    m_pLocal = std::make_unique<QTemporaryDir>();
    m_pServerRoot = std::make_unique<QTemporaryDir>();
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

void TestDownloadDialog::downloadsAndCloses()
{
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("t/a.ctp")), "a");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/wood/oak.jpg")), "oak");
    WriteFile(m_pServerRoot->filePath(QStringLiteral("m/rose.clr")), "rose");
    const int nPort = m_pServer->Port();
    CScriptedPrompter prompter;
    CDownloadDialog dialog(
        { Job(nPort, "/t", "templates"), Job(nPort, "/x", "textures"), Job(nPort, "/m", "mosavelles") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Files(m_pLocal->path()),
             QStringList({ "mosavelles/rose.clr", "templates/a.ctp", "textures/wood/oak.jpg" }));
    QCOMPARE(dialog.StatusText(), QStringLiteral("Finishing..."));
    QCOMPARE(dialog.ProgressText(), QStringLiteral("File(1 of 1): ftp://127.0.0.1/m/rose.clr"));
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestDownloadDialog::unreachableServerIsReported()
{
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/oak.jpg")), "oak");
    CScriptedPrompter prompter;
    CDownloadDialog dialog({ Job(ClosedPort(), "/t", "templates"), Job(m_pServer->Port(), "/x", "textures") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    // The message takes the progress box's place rather than lying under it.
    bool bShownWithMessage = true;
    prompter.m_onMessage = [&] { bShownWithMessage = dialog.isVisible(); };
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText, QStringLiteral("Can't establish connection!"));
    QVERIFY(!bShownWithMessage);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Files(m_pLocal->path()), QStringList());
}

void TestDownloadDialog::cancelStopsAndDoesNotRefresh()
{
    QVERIFY(m_pServer->StartHostile(QStringLiteral("slow")));
    CScriptedPrompter prompter;
    CDownloadDialog dialog({ Job(m_pServer->Port(), "/cat", "templates") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QVERIFY(m_pServer->WaitForLine("STALLED"));
    auto* pCancel = dialog.findChild<QPushButton*>();
    QVERIFY(pCancel != nullptr);
    QCOMPARE(pCancel->text(), QStringLiteral("Cancel"));
    // The click returns only once the worker has stopped: the server stalls
    // for much longer than any wait here.
    QTest::mouseClick(pCancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 0);
    QCOMPARE(Files(m_pLocal->path()), QStringList());
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestDownloadDialog::endlessListingIsStoppedWithItsLimit()
{
    QVERIFY(m_pServer->StartHostile(QStringLiteral("endless")));
    CFtpTestServer real;
    QVERIFY(real.StartReal(m_pServerRoot->path(), QStringLiteral("viewer"), QStringLiteral("dialog pass")));
    WriteFile(m_pServerRoot->filePath(QStringLiteral("x/oak.jpg")), "oak");
    CScriptedPrompter prompter;
    CDownloadDialog dialog({ Job(m_pServer->Port(), "/cat", "templates"), Job(real.Port(), "/x", "textures") });
    QSignalSpy finished(&dialog, &CDownloadDialog::Finished);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText,
             QStringLiteral("The server's listing of /cat is larger than the limit of 16 MB."));
    QVERIFY(!dialog.isVisible());
    // The download ends there: the next catalogue is not fetched.
    QCOMPARE(Files(m_pLocal->path()), QStringList());
}

QTEST_MAIN(TestDownloadDialog)
#include "tst_downloaddialog.moc"
