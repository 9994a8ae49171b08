/*
 * Tests the uninstall dialog and the application that runs it. CUninstallDialog shows the project
 * named in a CUninstallLog, removes the log's entries when Uninstall is clicked, shows progress
 * and ends with a message box. CUninstallApp reads the log named in its arguments and runs the
 * dialog. CModalAnswerer gives the modal windows that open the handlers added to it, in the order
 * added, and records their message texts for checking. The program named by UNINSTALL_PROGRAM is
 * also started as a process, to check that it ends by itself when its log cannot be used.
 */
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

#include <sys/stat.h>

namespace {

// Creates or truncates the file and writes one byte; it is true only when exactly that byte was
// written.
bool Touch(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

// Each private slot is one test; the _data slots supply rows to the slot of the same name.
class TestUninstallDialog : public QObject {
    Q_OBJECT
private slots:
    void ShowsProjectAndHiddenProgress();
    void AboutBox();
    void ExitRemovesNothing();
    void UninstallRemovesAndEnds();
    void AsksOnceForTheWholeRun_data();
    void AsksOnceForTheWholeRun();
    void SaysWhatStays();
    void LongListsAreCut();
    void OneEntryLeftIsSaidSo();
    void FifoLogEndsAtOnce();
    void RunEndsWithTheScriptRemovingTheRest();
    void NoLogNoWindow_data();
    void NoLogNoWindow();
};

void TestUninstallDialog::ShowsProjectAndHiddenProgress()
{
    CUninstallLog log;
    // The spaces around '=' must not end up in the project name shown in the title.
    log.ReadText("ProjectName = Demo\n");
    CUninstallDialog dialog(log, QStringLiteral("/no/Uninstall"));
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Uninstall"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("title"))->text(),
             QStringLiteral("This program will uninstall Demo from your computer."));
    // The progress bar stays hidden until a removal starts.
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
    // Reads the about box's title and version label, then closes it with OK.
    answerer.Add([&](QWidget* pModal) {
        strTitle = pModal->windowTitle();
        strVersion = pModal->findChild<QLabel*>(QStringLiteral("version"))->text();
        pModal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    auto* pAbout = dialog.findChild<QPushButton*>(QStringLiteral("about"));
    QCOMPARE(pAbout->text(), QStringLiteral("&About Uninstall..."));
    pAbout->click();
    // Pending is zero, so the about box opened and was answered before the click returned.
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
    // The click is queued, so it happens only once exec's event loop runs. Exit ends the dialog as
    // rejected.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("exit"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // After Exit, no removal has happened and no script was written.
    QVERIFY(!dialog.HasRemoved());
    QVERIFY(dialog.GetScriptPath().isEmpty());
    QVERIFY(QFileInfo::exists(strFile));
}

void TestUninstallDialog::UninstallRemovesAndEnds()
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("file"));
    QVERIFY(Touch(strFile));
    const QString strShortcut = dir.filePath(QStringLiteral("demo.desktop"));
    QVERIFY(Touch(strShortcut));
    const QString strSub = dir.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(strSub));
    CUninstallLog log;
    log.ReadText("ProjectName=Demo\ninstalldir=" + QFile::encodeName(dir.path()) + "\n[files]\n"
                 + QFile::encodeName(strFile) + "\n[shortcuts]\n" + QFile::encodeName(strShortcut) + "\n[directories]\n"
                 + QFile::encodeName(strSub) + "\n");

    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    auto* pProgress = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
    bool bProgressShown = false;
    CModalAnswerer answerer(&dialog);
    // Records whether the progress bar is shown at the moment the final message box appears, then
    // presses OK.
    answerer.Add([&](QWidget* pModal) {
        bProgressShown = pProgress->isVisible();
        CModalAnswerer::Press(QMessageBox::Ok)(pModal);
    });
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QCOMPARE(answerer.MessageTexts(), QStringList { QStringLiteral("Uninstall complete!") });
    QVERIFY(bProgressShown);
    // One step each for the file, the shortcut and the folder, so the maximum is 3, and the value
    // 3 shows every step was counted.
    QCOMPARE(pProgress->maximum(), 3);
    QCOMPARE(pProgress->value(), 3);
    QVERIFY(dialog.HasRemoved());
    QVERIFY(!QFileInfo::exists(strFile));
    QVERIFY(!QFileInfo::exists(strShortcut));
    QVERIFY(!QFileInfo::exists(strSub));
    // The script lands in the folder of the program path given to the dialog.
    QCOMPARE(QFileInfo(dialog.GetScriptPath()).absolutePath(), dir.path());
}

void TestUninstallDialog::AsksOnceForTheWholeRun_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    // One file gets a question that names it.
    const QString strOne = QStringLiteral("The file \"/usr/tintovera-no-such-prefix/file1\" can be used by another "
                                          "applications. Do you want to delete this file?");
    // Many files get a single question giving their count and naming the first. For example, 50
    // files give "50 files, the first of them ...".
    const QString strMany = QStringLiteral("%1 files, the first of them \"/usr/tintovera-no-such-prefix/file1\", lie "
                                           "in the system's folders and can be used by another applications. Do you "
                                           "want to delete these files?");
    QTest::newRow("one file, yes") << 1 << true << strOne;
    QTest::newRow("one file, no") << 1 << false << strOne;
    QTest::newRow("a prefix full of files, yes") << 50 << true << strMany.arg(50);
    QTest::newRow("a prefix full of files, no") << 50 << false << strMany.arg(50);
}

void TestUninstallDialog::AsksOnceForTheWholeRun()
{
    QFETCH(int, count);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QTemporaryDir dir;
    // A prefix below /usr, as /usr/local: every file lies in a system folder.
    QByteArray text = "ProjectName=Demo\ninstalldir=/usr/tintovera-no-such-prefix\n[files]\n";
    // Files are numbered from 1, so file1 is the one named in the question.
    for (int n = 1; n <= count; ++n)
        text += "/usr/tintovera-no-such-prefix/file" + QByteArray::number(n) + "\n";
    CUninstallLog log;
    log.ReadText(text);
    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    auto* pProgress = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
    bool bProgressShown = false;
    CModalAnswerer answerer(&dialog);
    // The first modal box is the question, answered per row; the one added next answers the final
    // message.
    answerer.Add([&](QWidget* pModal) {
        bProgressShown = pProgress->isVisible();
        CModalAnswerer::Press(yes ? QMessageBox::Yes : QMessageBox::No)(pModal);
    });
    answerer.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Files already gone are no failure.
    QCOMPARE(answerer.MessageTexts(), (QStringList { question, QStringLiteral("Uninstall complete!") }));
    QVERIFY(bProgressShown);
    // Progress reaches the file count whether the answer is Yes or No, so declined files still
    // count as steps.
    QCOMPARE(pProgress->value(), count);
}

void TestUninstallDialog::SaysWhatStays()
{
    QTemporaryDir dir;
    const QString strInst = dir.filePath(QStringLiteral("inst"));
    const QString strOutside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(strInst + QStringLiteral("/busy/inner")));
    QVERIFY(QDir().mkpath(strInst + QStringLiteral("/kept")));
    QVERIFY(Touch(strInst + QStringLiteral("/kept/notes.txt")));
    QVERIFY(QDir().mkpath(strOutside));
    QVERIFY(Touch(strOutside + QStringLiteral("/victim")));
    QVERIFY(QFile::link(strOutside, strInst + QStringLiteral("/link")));
    const QByteArray inst = QFile::encodeName(strInst);
    CUninstallLog log;
    // The log holds a file outside, a file behind the link, a file entry that is a folder, and a
    // folder holding an unlogged file.
    log.ReadText("installdir=" + inst + "\n[files]\n" + QFile::encodeName(strOutside) + "/victim\n" + inst
                 + "/link/victim\n" + inst + "/busy\n[directories]\n" + inst + "/kept\n");
    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    CModalAnswerer answerer(&dialog);
    QString strDetails;
    answerer.Add([&strDetails](QWidget* pModal) {
        strDetails = qobject_cast<QMessageBox*>(pModal)->detailedText();
        CModalAnswerer::Press(QMessageBox::Ok)(pModal);
    });
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Failures come before refusals, each group in log order, although the log lists the refused
    // files first.
    const QStringList lines {
        QStringLiteral("Could not remove %1/busy: Is a directory").arg(strInst),
        QStringLiteral("Could not remove %1/kept: Directory not empty").arg(strInst),
        QStringLiteral("Refused %1/victim: outside the installation folder %2").arg(strOutside, strInst),
        QStringLiteral("Refused %1/link/victim: reached through the linked folder %1/link").arg(strInst)
    };
    // The message gives the count, 4, and then the lines, which the detailed text repeats without
    // the heading.
    QCOMPARE(answerer.MessageTexts(),
             QStringList { QStringLiteral("Uninstall finished, but 4 entries of the log were not removed:\n")
                           + lines.join(QLatin1Char('\n')) });
    QCOMPARE(strDetails, lines.join(QLatin1Char('\n')));
    QVERIFY(QFileInfo::exists(strOutside + QStringLiteral("/victim")));
}

void TestUninstallDialog::OneEntryLeftIsSaidSo()
{
    QTemporaryDir dir;
    CUninstallLog log;
    log.ReadText("installdir=" + QFile::encodeName(dir.path()) + "\n[files]\n/elsewhere/one\n");
    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    CModalAnswerer answerer(&dialog);
    answerer.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // With one entry left, the wording turns singular: "1 entry ... was".
    QCOMPARE(answerer.MessageTexts(),
             QStringList { QStringLiteral("Uninstall finished, but 1 entry of the log was not removed:\n"
                                          "Refused /elsewhere/one: outside the installation folder %1")
                               .arg(dir.path()) });
}

void TestUninstallDialog::LongListsAreCut()
{
    QTemporaryDir dir;
    QByteArray text = "installdir=" + QFile::encodeName(dir.path()) + "\n[files]\n";
    QStringList lines;
    // 25 entries outside the installation folder, each refused with the same reason.
    for (int n = 0; n < 25; ++n) {
        text += "/elsewhere/" + QByteArray::number(n) + "\n";
        lines.append(
            QStringLiteral("Refused /elsewhere/%1: outside the installation folder %2").arg(n).arg(dir.path()));
    }
    CUninstallLog log;
    log.ReadText(text);
    CUninstallDialog dialog(log, dir.filePath(QStringLiteral("Uninstall")));
    CModalAnswerer answerer(&dialog);
    QString strDetails;
    answerer.Add([&strDetails](QWidget* pModal) {
        strDetails = qobject_cast<QMessageBox*>(pModal)->detailedText();
        CModalAnswerer::Press(QMessageBox::Ok)(pModal);
    });
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Only the first 10 lines appear in the message, followed by the remaining count, 25 - 10 =
    // 15. The details hold all 25 lines.
    QCOMPARE(answerer.MessageTexts(),
             QStringList { QStringLiteral("Uninstall finished, but 25 entries of the log were not removed:\n")
                           + lines.mid(0, 10).join(QLatin1Char('\n'))
                           + QStringLiteral("\n... and 15 more (see the details).") });
    QCOMPARE(strDetails, lines.join(QLatin1Char('\n')));
}

void TestUninstallDialog::RunEndsWithTheScriptRemovingTheRest()
{
    // An installation whose folder holds the program and its log: only the
    // script, started when the dialog is gone, can remove that folder.
    QTemporaryDir root;
    // A quote and a blank in the folder name put the script's quoting to work on a real run.
    const QString strFolder = root.filePath(QStringLiteral("it's installed"));
    QVERIFY(QDir().mkdir(strFolder));
    const QString strProgram = strFolder + QStringLiteral("/Uninstall");
    QVERIFY(Touch(strProgram));
    const QString strLog = strFolder + QStringLiteral("/uninstall.log");
    QFile log(strLog);
    QVERIFY(log.open(QIODevice::WriteOnly));
    // The log names itself and the folder holding the program, so that folder cannot go while the
    // program runs.
    log.write("ProjectName=Demo\ninstalldir=" + QFile::encodeName(strFolder) + "\n[files]\n" + QFile::encodeName(strLog)
              + "\n[directories]\n" + QFile::encodeName(strFolder) + "\n");
    log.close();

    CUninstallApp app;
    // The log is the first argument; the program path is given separately.
    QVERIFY(app.InitInstance({ strLog }, strProgram));
    QCOMPARE(app.GetLog().GetProjectName(), QStringLiteral("Demo"));
    CModalAnswerer answerer;
    // Clicked from a timer of its own: the answerer must stay free for the
    // message box the click opens.
    answerer.Add([](QWidget* pModal) {
        // The first modal window is the dialog itself, and its Uninstall button is clicked once
        // its own event loop runs.
        QTimer::singleShot(0, pModal,
                           [pModal] { pModal->findChild<QPushButton*>(QStringLiteral("uninstall"))->click(); });
    });
    answerer.Add(CModalAnswerer::Press(QMessageBox::Ok));
    // Run returns 0 after the dialog closes.
    QCOMPARE(app.Run(), 0);
    QCOMPARE(answerer.MessageTexts(), QStringList { QStringLiteral("Uninstall complete!") });
    // The script runs only after the dialog is gone, so the folder's removal is polled for up to
    // 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(strFolder), 60000);
}

void TestUninstallDialog::NoLogNoWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    // A single empty argument must be treated like no log at all.
    QTest::newRow("empty argument") << QStringList { QString() };
    QTest::newRow("missing log") << QStringList { QStringLiteral("/no/such/uninstall.log") };
    // An existing folder in place of a log file.
    QTest::newRow("a folder") << QStringList { QDir::tempPath() };
}

void TestUninstallDialog::NoLogNoWindow()
{
    QFETCH(QStringList, arguments);
    CUninstallApp app;
    // InitInstance refuses each of these, so no dialog would be shown.
    QVERIFY(!app.InitInstance(arguments, QStringLiteral("/no/Uninstall")));
    // The program itself ends by itself: a window would wait for a click.
    QProcess program;
    program.start(QStringLiteral(UNINSTALL_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The program must end on its own with exit code 0, instead of leaving a window open.
    QCOMPARE(program.exitCode(), 0);
}

void TestUninstallDialog::FifoLogEndsAtOnce()
{
    QTemporaryDir dir;
    const QString strFifo = dir.filePath(QStringLiteral("uninstall.log"));
    // mkfifo returns 0 on success. Opening the FIFO for reading would wait until a writer appears.
    QCOMPARE(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    // The program first: waiting for a writer, it would never end.
    QProcess program;
    program.start(QStringLiteral(UNINSTALL_PROGRAM), { strFifo });
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    CUninstallApp app;
    // InitInstance must also refuse the FIFO as a log.
    QVERIFY(!app.InitInstance({ strFifo }, QStringLiteral("/no/Uninstall")));
}

// A full application, since the dialog and its message boxes are widgets.
QTEST_MAIN(TestUninstallDialog)
#include "tst_uninstalldialog.moc"
