/*
 * Drives CSendToServerDialog, which shows the local catalogue folders as a checkable tree and
 * uploads the checked files to an FTP test server. init fills a temporary local folder with files
 * of mixed case and kind and starts a real server on a second temporary folder. Jobs points three
 * jobs, one per catalogue, at that server. Tests find tree items by their shown path with Item and
 * print the tree with Describe. They check uploads through the server folder, the dialog's Line1
 * and Line2, and the messages the CScriptedPrompter records. The later tests swap in scripted
 * servers that stall or drop connections, to see the dialog refuse to close and keep its controls
 * off while work is running.
 */
#include "../FtpTestServer.h"
#include "../ServerTestFiles.h"
#include "ScriptedPrompter.h"

#include "server/widgets/SendToServerDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestSendToServerDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void treeShowsTheCatalogues();
    void checkingGoesDownAndUp();
    void send_data();
    void send();
    void refusedLoginIsSaidSo();
    void closeIsRefusedWhileSending();
    void controlsStayOffUntilTheLastWorkerEnds();

private:
    // One job per catalogue, in the order templates, textures, mosavelles, the same order as the
    // tree's top-level items.
    std::array<SendJob, 3> Jobs() const;
    // Walks down from the invisible root by shown names, e.g. "Templates/Stone/B.ctp"; returns
    // nullptr as soon as a part is not found, and takes the first match when siblings share a
    // name.
    QTreeWidgetItem* Item(CSendToServerDialog& dialog, const QString& strPath) const;

    std::unique_ptr<QTemporaryDir> m_pLocal;
    std::unique_ptr<QTemporaryDir> m_pServerRoot;
    std::unique_ptr<CFtpTestServer> m_pServer;
};

namespace {

// The tree as lines of indented names, with "[x]" for checked items.
QStringList Describe(const QTreeWidgetItem* pItem, int nDepth = 0)
{
    QStringList lines;
    for (int i = 0; i < pItem->childCount(); ++i) {
        const QTreeWidgetItem* pChild = pItem->child(i);
        // Two spaces per level; only the fully Checked state gets the mark, so a partly checked
        // item prints without it.
        lines.append(QString(nDepth * 2, QLatin1Char(' ')) + pChild->text(0)
                     + (pChild->checkState(0) == Qt::Checked ? QStringLiteral(" [x]") : QString()));
        // Depth-first, so each item's branch follows it directly.
        lines += Describe(pChild, nDepth + 1);
    }
    return lines;
}

} // namespace

void TestSendToServerDialog::init()
{
    m_pLocal = std::make_unique<QTemporaryDir>();
    m_pServerRoot = std::make_unique<QTemporaryDir>();
    m_pServer = std::make_unique<CFtpTestServer>();
    // Every test starts with a server that accepts login pub with send pass, the values Jobs uses.
    QVERIFY(m_pServer->StartReal(m_pServerRoot->path(), QStringLiteral("pub"), QStringLiteral("send pass")));
    // Mixed-case names and a notes.txt in two catalogues test how names are shown and which files
    // each catalogue lists; the empty folder tests that empty folders still appear.
    WriteFile(m_pLocal->filePath(QStringLiteral("templates/stone/grey/A1.CTP")), "a1");
    WriteFile(m_pLocal->filePath(QStringLiteral("templates/stone/b.ctp")), "b");
    WriteFile(m_pLocal->filePath(QStringLiteral("templates/notes.txt")), "left out");
    WriteFile(m_pLocal->filePath(QStringLiteral("textures/wood/stone.JPG")), "jpeg");
    WriteFile(m_pLocal->filePath(QStringLiteral("textures/notes.txt")), "shown");
    WriteFile(m_pLocal->filePath(QStringLiteral("mosavelles/rose.clr")), "rose");
    QDir().mkpath(m_pLocal->filePath(QStringLiteral("mosavelles/empty")));
}

std::array<SendJob, 3> TestSendToServerDialog::Jobs() const
{
    std::array<SendJob, 3> jobs;
    const char* const names[] = { "templates", "textures", "mosavelles" };
    for (int i = 0; i < 3; ++i) {
        jobs[i].strAddress = QStringLiteral("127.0.0.1");
        jobs[i].nPort = m_pServer->Port();
        jobs[i].strLogin = QStringLiteral("pub");
        jobs[i].strPassword = QStringLiteral("send pass");
        // The local folder ends in a slash, e.g. <local root>/templates/, while the server folder
        // does not, e.g. /srv/templates.
        jobs[i].strLocalFolder = m_pLocal->filePath(QLatin1String(names[i])) + QLatin1Char('/');
        jobs[i].strServerFolder = QStringLiteral("/srv/") + QLatin1String(names[i]);
    }
    return jobs;
}

QTreeWidgetItem* TestSendToServerDialog::Item(CSendToServerDialog& dialog, const QString& strPath) const
{
    QTreeWidgetItem* pItem = dialog.Tree()->invisibleRootItem();
    for (const QString& strName : strPath.split(QLatin1Char('/'))) {
        QTreeWidgetItem* pFound = nullptr;
        for (int i = 0; i < pItem->childCount() && pFound == nullptr; ++i) {
            if (pItem->child(i)->text(0) == strName)
                pFound = pItem->child(i);
        }
        if (pFound == nullptr)
            return nullptr;
        pItem = pFound;
    }
    return pItem;
}

void TestSendToServerDialog::treeShowsTheCatalogues()
{
    CSendToServerDialog dialog(Jobs());
    dialog.show();
    // Names show with a capital first letter and a lower-case extension (A1.CTP becomes A1.ctp,
    // b.ctp becomes B.ctp). Folders come before files, and templates/notes.txt is left out while
    // textures/notes.txt shows. The empty folder is listed.
    QCOMPARE(Describe(dialog.Tree()->invisibleRootItem()),
             QStringList({ "Templates", "  Stone", "    Grey", "      A1.ctp", "    B.ctp", "Textures", "  Wood",
                           "    Stone.jpg", "  Notes.txt", "Mosavelles", "  Empty", "  Rose.clr" }));
    // The tree starts collapsed.
    QVERIFY(!dialog.Tree()->topLevelItem(0)->isExpanded());
}

void TestSendToServerDialog::checkingGoesDownAndUp()
{
    CSendToServerDialog dialog(Jobs());
    dialog.show();
    // Checking a file checks every folder above it, up to the catalogue.
    Item(dialog, QStringLiteral("Templates/Stone/Grey/A1.ctp"))->setCheckState(0, Qt::Checked);
    QCOMPARE(Describe(dialog.Tree()->topLevelItem(0)),
             QStringList({ "Stone [x]", "  Grey [x]", "    A1.ctp [x]", "  B.ctp" }));
    // The catalogue is fully Checked although B.ctp is not, so folders take no partly checked
    // state here.
    QCOMPARE(dialog.Tree()->topLevelItem(0)->checkState(0), Qt::Checked);
    // Unchecking a folder clears its branch and leaves its folders checked.
    Item(dialog, QStringLiteral("Templates/Stone/Grey"))->setCheckState(0, Qt::Unchecked);
    QCOMPARE(Describe(dialog.Tree()->topLevelItem(0)), QStringList({ "Stone [x]", "  Grey", "    A1.ctp", "  B.ctp" }));
    // Checking a catalogue checks everything under it.
    Item(dialog, QStringLiteral("Textures"))->setCheckState(0, Qt::Checked);
    QCOMPARE(Describe(dialog.Tree()->topLevelItem(1)), QStringList({ "Wood [x]", "  Stone.jpg [x]", "Notes.txt [x]" }));
}

void TestSendToServerDialog::send_data()
{
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QStringList>("uncheck");
    QTest::addColumn<QStringList>("serverFiles");
    // Uploads take the shown names: local templates/stone/grey/A1.CTP arrives as
    // srv/templates/Stone/Grey/A1.ctp.
    QTest::newRow("deep files, shown names")
        << QStringList { "Templates/Stone/Grey/A1.ctp", "Textures/Wood/Stone.jpg" } << QStringList()
        << QStringList { "srv/templates/Stone/Grey/A1.ctp", "srv/textures/Wood/Stone.jpg" };
    // A folder left checked with no checked file under it sends nothing, not even the folder.
    QTest::newRow("checked folder without checked file")
        << QStringList { "Templates/Stone" } << QStringList { "Templates/Stone/Grey", "Templates/Stone/B.ctp" }
        << QStringList();
    // With nothing checked, a click still runs to the end and reports Finished!.
    QTest::newRow("nothing checked") << QStringList() << QStringList() << QStringList();
}

void TestSendToServerDialog::send()
{
    QFETCH(QStringList, check);
    QFETCH(QStringList, uncheck);
    QFETCH(QStringList, serverFiles);
    CScriptedPrompter prompter;
    CSendToServerDialog dialog(Jobs());
    dialog.show();
    // Checks go before unchecks, so a row can check a folder and then clear parts of it.
    for (const QString& strPath : check)
        Item(dialog, strPath)->setCheckState(0, Qt::Checked);
    for (const QString& strPath : uncheck)
        Item(dialog, strPath)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    // Waits until IsSending turns false; processEvents then delivers any queued updates to the
    // lines.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSending(), 60000);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.Line1(), QStringLiteral("Finished!"));
    QCOMPARE(dialog.Line2(), QString());
    QVERIFY(dialog.SendButton()->isEnabled());
    // Files lists everything the server folder holds, so it proves both what was sent and that
    // nothing else was.
    QCOMPARE(Files(m_pServerRoot->path()), serverFiles);
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestSendToServerDialog::refusedLoginIsSaidSo()
{
    std::array<SendJob, 3> jobs = Jobs();
    // Only the templates job gets the wrong password, and only a templates file is checked, so
    // that job is the one that runs.
    jobs[0].strPassword = QStringLiteral("not the pass");
    CScriptedPrompter prompter;
    CSendToServerDialog dialog(jobs);
    dialog.show();
    Item(dialog, QStringLiteral("Templates/Stone/B.ctp"))->setCheckState(0, Qt::Checked);
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSending(), 60000);
    // A refused login is told once through the prompter.
    QCOMPARE(prompter.m_messages.size(), 1);
    const QString strText = prompter.m_messages.constFirst().strText;
    QVERIFY2(strText.startsWith(QLatin1String("The server refused the login: 530 ")), qPrintable(strText));
    // Neither the wrong password nor any file gets through.
    QVERIFY(!strText.contains(QLatin1String("not the pass")));
    QCOMPARE(Files(m_pServerRoot->path()), QStringList());
}

void TestSendToServerDialog::closeIsRefusedWhileSending()
{
    CFtpTestServer slow;
    QVERIFY(slow.StartHostile(QStringLiteral("slow")));
    std::array<SendJob, 3> jobs = Jobs();
    // All three jobs go to the stalling server, so any worker started blocks.
    for (SendJob& job : jobs)
        job.nPort = slow.Port();
    CScriptedPrompter prompter;
    // Held by a unique_ptr so the test can destroy the dialog while a worker is still running.
    auto pDialog = std::make_unique<CSendToServerDialog>(jobs);
    pDialog->show();
    Item(*pDialog, QStringLiteral("Mosavelles/Rose.clr"))->setCheckState(0, Qt::Checked);
    QTest::mouseClick(pDialog->SendButton(), Qt::LeftButton);
    QVERIFY(slow.WaitForLine("STALLED"));
    // Send stays disabled while a worker runs.
    QVERIFY(!pDialog->SendButton()->isEnabled());
    // The worker's lines arrive as queued signals.
    QTRY_COMPARE(pDialog->Line2(), QStringLiteral("File 1 of 1: Rose.clr"));
    QCOMPARE(pDialog->Line1(), QStringLiteral("Sending files..."));
    // Neither Esc nor the close box ends the window while a worker runs.
    QTest::keyClick(pDialog.get(), Qt::Key_Escape);
    pDialog->close();
    QVERIFY(pDialog->isVisible());
    QVERIFY(pDialog->IsSending());
    // Destroying it anyway stops the workers instead of leaving them behind.
    pDialog.reset();
}

void TestSendToServerDialog::controlsStayOffUntilTheLastWorkerEnds()
{
    // Whichever worker comes first cannot connect; the next one stalls in
    // the middle of its file, and the last one waits for its turn.
    CFtpTestServer server;
    QVERIFY(server.StartHostile(QStringLiteral("firstdrop")));
    std::array<SendJob, 3> jobs = Jobs();
    for (SendJob& job : jobs)
        job.nPort = server.Port();
    CScriptedPrompter prompter;
    auto pDialog = std::make_unique<CSendToServerDialog>(jobs);
    pDialog->show();
    for (const char* pszPath : { "Templates/Stone/B.ctp", "Textures/Notes.txt", "Mosavelles/Rose.clr" })
        Item(*pDialog, QLatin1String(pszPath))->setCheckState(0, Qt::Checked);
    QPushButton* pClose = nullptr;
    // Found by its text, mnemonic marker included, since the dialog has several push buttons.
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("Cl&ose"))
            pClose = pButton;
    }
    QVERIFY(pClose != nullptr);
    // While the message is open its own event loop runs: the next worker
    // starts and stalls meanwhile.
    bool bStalled = false;
    // bStalled records whether the next worker reached its stall before the message returned.
    prompter.m_onMessage = [&server, &bStalled] {
        bStalled = server.WaitForLine("STALLED");
        QCoreApplication::processEvents();
    };
    QTest::mouseClick(pDialog->SendButton(), Qt::LeftButton);
    QTRY_COMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.constFirst().strText, QStringLiteral("Can't establish connection!"));
    QVERIFY(bStalled);
    // After the first failure is told, the second worker is still stalled, so the dialog must
    // still count as sending and keep Send, Close and the tree off.
    QCoreApplication::processEvents();
    QCOMPARE(pDialog->Line1(), QStringLiteral("Sending files..."));
    QVERIFY(pDialog->IsSending());
    QVERIFY(!pDialog->SendButton()->isEnabled());
    QVERIFY(!pClose->isEnabled());
    QVERIFY(!pDialog->Tree()->isEnabled());
    pDialog.reset();
}

QTEST_MAIN(TestSendToServerDialog)
#include "tst_sendtoserverdialog.moc"
