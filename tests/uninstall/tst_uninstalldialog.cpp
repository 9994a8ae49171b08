#include "uninstall/UninstallApp.h"
#include "uninstall/UninstallDialog.h"

#include "ModalAnswerer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool Touch(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestUninstallDialog : public QObject {
    Q_OBJECT
private slots:
    void ShowsProjectAndHiddenProgress();
    void AboutBox();
    void ExitRemovesNothing();
    void UninstallAsksRemovesAndEnds_data();
    void UninstallAsksRemovesAndEnds();
    void RunEndsWithTheScriptRemovingTheRest();
    void NoLogNoWindow_data();
    void NoLogNoWindow();
};

void TestUninstallDialog::ShowsProjectAndHiddenProgress()
{
    CUninstallLog log;
    log.ReadText("ProjectName = Demo\n");
    CUninstallDialog dialog(log, QStringLiteral("/no/Uninstall"));
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Uninstall"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("title"))->text(),
             QStringLiteral("This program will uninstall Demo from your computer."));
    QVERIFY(!dialog.findChild<QProgressBar*>(QStringLiteral("progress"))->isVisible());
    auto* pUninstall = dialog.findChild<QPushButton*>(QStringLiteral("uninstall"));
    QCOMPARE(pUninstall->text(), QStringLiteral("&Uninstall"));
    QVERIFY(pUninstall->isDefault());
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("exit"))->text(), QStringLiteral("E&xit"));
}

void TestUninstallDialog::AboutBox()
{
    CUninstallLog log;
    CUninstallDialog dialog(log, QStringLiteral("/no/Uninstall"));
    dialog.show();
    QString strTitle;
    QString strVersion;
    CModalAnswerer answerer;
    answerer.Add([&](QWidget* pModal) {
        strTitle = pModal->windowTitle();
        strVersion = pModal->findChild<QLabel*>(QStringLiteral("version"))->text();
        pModal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    auto* pAbout = dialog.findChild<QPushButton*>(QStringLiteral("about"));
    QCOMPARE(pAbout->text(), QStringLiteral("&About Uninstall..."));
    pAbout->click();
    QCOMPARE(answerer.Pending(), 0);
    QCOMPARE(strTitle, QStringLiteral("About Uninstall"));
    QCOMPARE(strVersion, QStringLiteral("Uninstall Version 1.0"));
    QVERIFY(dialog.isVisible());
}

void TestUninstallDialog::ExitRemovesNothing()
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("file"));
    QVERIFY(Touch(strFile));
    CUninstallLog log;
    log.ReadText("[files]\n" + QFile::encodeName(strFile) + "\n[directories]\n" + QFile::encodeName(dir.path()) + "\n");
    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("exit"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!dialog.HasRemoved());
    QVERIFY(dialog.GetScriptPath().isEmpty());
    QVERIFY(QFileInfo::exists(strFile));
}

void TestUninstallDialog::UninstallAsksRemovesAndEnds_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestUninstallDialog::UninstallAsksRemovesAndEnds()
{
    QFETCH(bool, yes);
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("file"));
    QVERIFY(Touch(strFile));
    const QString strShortcut = dir.filePath(QStringLiteral("demo.desktop"));
    QVERIFY(Touch(strShortcut));
    const QString strSub = dir.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(strSub));
    CUninstallLog log;
    log.ReadText("ProjectName=Demo\n[files]\n/usr/no-such-file\n" + QFile::encodeName(strFile) + "\n[shortcuts]\n"
                 + QFile::encodeName(strShortcut) + "\n[directories]\n" + QFile::encodeName(strSub) + "\n");

    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    auto* pProgress = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
    bool bProgressShown = false;
    CModalAnswerer answerer(&dialog);
    answerer.Add([&](QWidget* pModal) {
        bProgressShown = pProgress->isVisible();
        CModalAnswerer::Press(yes ? QMessageBox::Yes : QMessageBox::No)(pModal);
    });
    answerer.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QCOMPARE(answerer.MessageTexts(),
             (QStringList { QStringLiteral("The file \"/usr/no-such-file\" can be used by another applications. "
                                           "Do you want to delete this file?"),
                            QStringLiteral("Uninstall complete!") }));
    QVERIFY(bProgressShown);
    QCOMPARE(pProgress->maximum(), 4);
    QCOMPARE(pProgress->value(), 4);
    QVERIFY(dialog.HasRemoved());
    QVERIFY(!QFileInfo::exists(strFile));
    QVERIFY(!QFileInfo::exists(strShortcut));
    QVERIFY(!QFileInfo::exists(strSub));
    QCOMPARE(QFileInfo(dialog.GetScriptPath()).absolutePath(), dir.path());
}

void TestUninstallDialog::RunEndsWithTheScriptRemovingTheRest()
{
    // An installation whose folder holds the program and its log: only the
    // script, started when the dialog is gone, can remove that folder.
    QTemporaryDir root;
    const QString strFolder = root.filePath(QStringLiteral("it's installed"));
    QVERIFY(QDir().mkdir(strFolder));
    const QString strProgram = strFolder + QStringLiteral("/Uninstall");
    QVERIFY(Touch(strProgram));
    const QString strLog = strFolder + QStringLiteral("/uninstall.log");
    QFile log(strLog);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("ProjectName=Demo\n[files]\n" + QFile::encodeName(strLog) + "\n[directories]\n"
              + QFile::encodeName(strFolder) + "\n");
    log.close();

    CUninstallApp app;
    QVERIFY(app.InitInstance({ strLog }, strProgram));
    QCOMPARE(app.GetLog().GetProjectName(), QStringLiteral("Demo"));
    CModalAnswerer answerer;
    // Clicked from a timer of its own: the answerer must stay free for the
    // message box the click opens.
    answerer.Add([](QWidget* pModal) {
        QTimer::singleShot(0, pModal,
                           [pModal] { pModal->findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    });
    answerer.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QCOMPARE(app.Run(), 0);
    QCOMPARE(answerer.MessageTexts(), QStringList { QStringLiteral("Uninstall complete!") });
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(strFolder), 60000);
}

void TestUninstallDialog::NoLogNoWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("empty argument") << QStringList { QString() };
    QTest::newRow("missing log") << QStringList { QStringLiteral("/no/such/uninstall.log") };
    QTest::newRow("a folder") << QStringList { QDir::tempPath() };
}

void TestUninstallDialog::NoLogNoWindow()
{
    QFETCH(QStringList, arguments);
    CUninstallApp app;
    QVERIFY(!app.InitInstance(arguments, QStringLiteral("/no/Uninstall")));
    // The program itself ends by itself: a window would wait for a click.
    QProcess program;
    program.start(QStringLiteral(UNINSTALL_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(TestUninstallDialog)
#include "tst_uninstalldialog.moc"
