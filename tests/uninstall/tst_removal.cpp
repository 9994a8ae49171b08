/*
 * Tests how an installation is removed from its log. CUninstallLog parses the log text.
 * CUninstaller::Remove deletes the entries, passes files in the system's folders to a question
 * callback and reports each step to a second callback. It collects refused and failed entries and
 * returns the path of a shell script written by CRemovalScript, which removes what must wait until
 * the program ends. Each test gets a fresh temporary folder, and init makes it the current folder,
 * so relative entries and shell side effects land inside it. Scripts are run with /bin/sh and
 * awaited, so the test can check what they removed.
 */
#include "uninstall/RemovalScript.h"
#include "uninstall/Uninstaller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates or truncates the file and writes one byte. It returns true only when the open succeeded
// and exactly that byte was written, so a caller's QVERIFY catches a failed setup.
bool Touch(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Parses the text into a fresh log and returns it by value, so a test can build a const log in one
// expression.
CUninstallLog LogOf(const QByteArray& text)
{
    CUninstallLog log;
    log.ReadText(text);
    return log;
}

// Converts a path into the local file-name encoding, the form in which paths are written into the
// log text.
QByteArray Bytes(const QString& str)
{
    return QFile::encodeName(str);
}

// Runs a script to its end, in the folder given, as the detached start would.
bool RunScript(const QString& strScript, const QString& strFolder)
{
    QProcess shell;
    shell.setWorkingDirectory(strFolder);
    // The script path is passed as an argument to /bin/sh, so the script needs no execute
    // permission.
    shell.start(QStringLiteral("/bin/sh"), { strScript });
    // Waits up to 120 seconds. The result is true only when the shell ended normally, not by crash
    // or timeout; the script's exit code itself is not checked.
    return shell.waitForFinished(120000) && shell.exitStatus() == QProcess::NormalExit;
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after every one. Each
// _data slot supplies the rows for the slot of the same name.
class TestRemoval : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void AskingRule_data();
    void AskingRule();
    void AsksOnceForAllSystemFiles_data();
    void AsksOnceForAllSystemFiles();
    void RefusesWhatLiesOutsideOrBehindALink_data();
    void RefusesWhatLiesOutsideOrBehindALink();
    void ListsWhatCouldNotBeRemoved();
    void RemovesFoldersDeepestFirst();
    void ScriptRemovesTheFolderHoldingIt();
    void HostileNamesNeverRunAnything_data();
    void HostileNamesNeverRunAnything();
    void NullCharacterTouchesNothing();
    void ScriptGoesElsewhereWhenProgramFolderIsReadOnly();
    void ScriptNeverOpensAnExistingName();
    void QuotesEveryCharacter_data();
    void QuotesEveryCharacter();

private:
    // The log's first line: the test folder as the installation folder.
    QByteArray InstallDir() const { return "installdir=" + Bytes(m_pDir->path()) + "\n"; }

    // Owned by the test object, made anew in init and deleted in cleanup, so nothing one test
    // creates survives into the next.
    QTemporaryDir* m_pDir = nullptr;
    // The current folder as it was before init changed it; cleanup goes back to it.
    QString m_strSavedFolder;
};

void TestRemoval::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // Relative entries and the marker of the hostile names land here.
    m_strSavedFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_pDir->path()));
}

void TestRemoval::cleanup()
{
    // The old folder must be restored before the temporary one is deleted, or the process would be
    // left in a removed folder.
    QDir::setCurrent(m_strSavedFolder);
    delete m_pDir;
    m_pDir = nullptr;
}

void TestRemoval::AskingRule_data()
{
    // Rows pair a path with whether IsSystemFile must report it. The expectations require whole,
    // case-sensitive leading components, and they never count a relative path.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asks");
    // One row per listed folder, named after it, with a file two levels below. For example, "/usr"
    // gives "/usr/x/file".
    for (const char* szFolder : { "/usr", "/etc", "/bin", "/sbin", "/lib", "/lib64", "/boot", "/opt" })
        QTest::newRow(szFolder) << QString::fromLatin1(szFolder) + QStringLiteral("/x/file") << true;
    QTest::newRow("other letter case") << "/USR/lib/file" << false;
    QTest::newRow("home") << "/home/u/.local/bin/file" << false;
    QTest::newRow("system name inside a path") << "/home/u/usr/file" << false;
    QTest::newRow("name starting like a system folder") << "/usrdata/file" << false;
    // "/home/../usr/bin/file" resolves to "/usr/bin/file", so it is asked about even though its
    // text starts with /home.
    QTest::newRow("dot-dot into a system folder") << "/home/../usr/bin/file" << true;
    QTest::newRow("doubled separator") << "//etc/file" << true;
    QTest::newRow("relative") << "usr/file" << false;
}

void TestRemoval::AskingRule()
{
    QFETCH(QString, file);
    // QTEST compares the result with the row's "asks" column.
    QTEST(CUninstaller::IsSystemFile(file), "asks");
}

void TestRemoval::AsksOnceForAllSystemFiles_data()
{
    // "@" stands for the test folder.
    QTest::addColumn<QString>("installDir");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("asked");
    // A prefix below /usr that the test never creates, so no file of the first row exists and
    // nothing real can be removed.
    const QString strPrefix = QStringLiteral("/usr/tintovera-no-such-prefix");
    QTest::newRow("prefix in a system folder")
        << strPrefix << QStringList { strPrefix + "/bin/a", strPrefix + "/share/b", strPrefix + "/share/c" }
        << QStringList { strPrefix + "/bin/a", strPrefix + "/share/b", strPrefix + "/share/c" };
    // A link into a system folder counts as that folder.
    QTest::newRow("installation folder linked into one") << "@/link" << QStringList { "@/link/tintovera-no-such-file" }
                                                         << QStringList { "@/link/tintovera-no-such-file" };
    // An installation in the test folder itself: its file is not in a system folder, so no
    // question is expected and the file is removed.
    QTest::newRow("own folder") << "@" << QStringList { "@/mine" } << QStringList();
}

void TestRemoval::AsksOnceForAllSystemFiles()
{
    QFETCH(QString, installDir);
    QFETCH(QStringList, files);
    QFETCH(QStringList, asked);
    // Replaces every '@' with the test folder's path. The string is taken by value, so the row's
    // own data stays unchanged.
    const auto here = [this](QString str) { return str.replace(QLatin1Char('@'), m_pDir->path()); };
    QVERIFY(Touch(m_pDir->filePath(QStringLiteral("mine"))));
    // @/link points at /etc, so the second row's installation folder lies, once resolved, in a
    // system folder.
    QVERIFY(QFile::link(QStringLiteral("/etc"), m_pDir->filePath(QStringLiteral("link"))));
    QByteArray text = "installdir=" + Bytes(here(installDir)) + "\n[files]\n";
    for (const QString& strFile : std::as_const(files))
        text += Bytes(here(strFile)) + "\n";
    // Shortcuts are never asked for; a file outside is refused, not asked for.
    text += "/etc/tintovera-no-such-file\n[shortcuts]\n" + Bytes(here(installDir)) + "/no-such.desktop\n";
    const CUninstallLog log = LogOf(text);
    CUninstaller uninstaller(log, m_pDir->filePath(QStringLiteral("Uninstall")));
    QList<QStringList> questions;
    int nSteps = 0;
    // The question callback records each list it is given and answers No. The step callback counts
    // the calls it receives.
    uninstaller.Remove(
        [&questions](const QStringList& systemFiles) {
            questions.append(systemFiles);
            return false;
        },
        [&nSteps] { ++nSteps; });
    QStringList expected;
    for (const QString& strFile : std::as_const(asked))
        expected.append(here(strFile));
    // At most one question is expected, holding all asked files together. When no file is asked
    // about, the list of questions must be empty.
    QCOMPARE(questions, expected.isEmpty() ? QList<QStringList>() : QList<QStringList> { expected });
    // Files of the system's folders stay at "No"; the others go without a question.
    QCOMPARE(QFileInfo::exists(m_pDir->filePath(QStringLiteral("mine"))), !files.contains(QStringLiteral("@/mine")));
    // One step per file entry plus two: the /etc entry and the shortcut. For example, three files
    // give five steps. GetStepCount must agree with what the callback counted.
    QCOMPARE(nSteps, files.size() + 2);
    QCOMPARE(uninstaller.GetStepCount(), nSteps);
    // In every row the only refusal is the /etc entry. Entries that do not exist end up in neither
    // the refused nor the failed list.
    QCOMPARE(uninstaller.GetRefused().size(), size_t(1));
    QCOMPARE(uninstaller.GetRefused().front().strEntry, QStringLiteral("/etc/tintovera-no-such-file"));
    QVERIFY(uninstaller.GetFailed().empty());
}

void TestRemoval::RefusesWhatLiesOutsideOrBehindALink_data()
{
    // "@" stands for the test folder; the installation is in @/inst, whose
    // folder "link" leads to @/outside.
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("reasons");
    // Each row gives a log, the entries expected as refused and their reasons, both in log order.
    QTest::newRow("file outside") << QByteArray("installdir=@/inst\n[files]\n@/outside/victim\n")
                                  << QStringList { "@/outside/victim" }
                                  << QStringList { "outside the installation folder @/inst" };
    QTest::newRow("shortcut outside") << QByteArray("installdir=@/inst\n[shortcuts]\n@/outside/victim\n")
                                      << QStringList { "@/outside/victim" }
                                      << QStringList { "outside the installation folder @/inst" };
    QTest::newRow("dot-dot out of the folder")
        << QByteArray("installdir=@/inst\n[files]\n@/inst/../outside/victim\n")
        << QStringList { "@/inst/../outside/victim" } << QStringList { "outside the installation folder @/inst" };
    // @/inst/own begins with the text "@/ins" but does not lie in that folder, so the check must
    // compare whole path components.
    QTest::newRow("folder name starting like it")
        << QByteArray("installdir=@/ins\n[files]\n@/inst/own\n") << QStringList { "@/inst/own" }
        << QStringList { "outside the installation folder @/ins" };
    // Refused even though the current folder is the test folder, where outside/victim exists.
    QTest::newRow("relative entry") << QByteArray("installdir=@/inst\n[files]\noutside/victim\n")
                                    << QStringList { "outside/victim" }
                                    << QStringList { "outside the installation folder @/inst" };
    // @/inst/link leads to @/outside, so this entry is really @/outside/victim. The reason names
    // the link, not the folder behind it.
    QTest::newRow("file through a linked folder")
        << QByteArray("installdir=@/inst\n[files]\n@/inst/link/victim\n") << QStringList { "@/inst/link/victim" }
        << QStringList { "reached through the linked folder @/inst/link" };
    QTest::newRow("folder through a linked folder")
        << QByteArray("installdir=@/inst\n[directories]\n@/inst/link/empty\n") << QStringList { "@/inst/link/empty" }
        << QStringList { "reached through the linked folder @/inst/link" };
    // With no installdir line, every entry is refused, files and folders alike, each with the same
    // reason.
    QTest::newRow("no installation folder")
        << QByteArray("[files]\n@/inst/own\n[directories]\n@/inst\n") << QStringList { "@/inst/own", "@/inst" }
        << QStringList { "the log names no installation folder", "the log names no installation folder" };
    // An installdir of "/" gets the same reason as one that is missing.
    QTest::newRow("the root as installation folder")
        << QByteArray("installdir=/\n[files]\n@/inst/own\n") << QStringList { "@/inst/own" }
        << QStringList { "the log names no installation folder" };
}

void TestRemoval::RefusesWhatLiesOutsideOrBehindALink()
{
    QFETCH(QByteArray, log);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, reasons);
    const QString strRoot = m_pDir->path();
    QVERIFY(QDir().mkpath(strRoot + QStringLiteral("/outside/empty")));
    QVERIFY(Touch(strRoot + QStringLiteral("/outside/victim")));
    QVERIFY(QDir().mkpath(strRoot + QStringLiteral("/inst")));
    QVERIFY(Touch(strRoot + QStringLiteral("/inst/own")));
    // The link inside @/inst points to @/outside. Rows that pass through it must be refused, not
    // followed.
    QVERIFY(QFile::link(strRoot + QStringLiteral("/outside"), strRoot + QStringLiteral("/inst/link")));
    // Every '@' in the row's log becomes the test folder's path in file-name encoding before
    // parsing.
    const CUninstallLog parsed = LogOf(log.replace('@', Bytes(strRoot)));
    // The program lies under @/prog, which is never created, so the program's folder plays no part
    // in this test.
    CUninstaller uninstaller(parsed, strRoot + QStringLiteral("/prog/Uninstall"));
    // Answers Yes to any question, so only a refusal can keep an entry.
    uninstaller.Remove([](const QStringList&) { return true; }, [] {});
    QStringList gotEntries;
    QStringList gotReasons;
    for (const LeftEntry& left : uninstaller.GetRefused()) {
        gotEntries.append(left.strEntry);
        gotReasons.append(left.strReason);
    }
    // The expected entries and reasons get the same '@' substitution, since the ordered lists are
    // compared whole.
    for (QString& str : refused)
        str.replace(QLatin1Char('@'), strRoot);
    for (QString& str : reasons)
        str.replace(QLatin1Char('@'), strRoot);
    QCOMPARE(gotEntries, refused);
    QCOMPARE(gotReasons, reasons);
    QVERIFY(uninstaller.GetFailed().empty());
    // Nothing outside the installation, and nothing that was refused, is gone.
    QVERIFY(QFileInfo::exists(strRoot + QStringLiteral("/outside/victim")));
    QVERIFY(QFileInfo::exists(strRoot + QStringLiteral("/outside/empty")));
    // The link must still be a link, neither removed nor replaced by what it leads to.
    QVERIFY(QFileInfo(strRoot + QStringLiteral("/inst/link")).isSymLink());
    QVERIFY(QFileInfo::exists(strRoot + QStringLiteral("/inst/own")));
}

void TestRemoval::ListsWhatCouldNotBeRemoved()
{
    const QString strInst = m_pDir->filePath(QStringLiteral("inst"));
    const QString strProgram = strInst + QStringLiteral("/lib/Uninstall");
    QVERIFY(QDir().mkpath(strInst + QStringLiteral("/lib")));
    // The program file makes inst/lib the program's folder.
    QVERIFY(Touch(strProgram));
    // A file entry that has become a folder, a folder that holds the user's
    // own file, one already gone, and the folder of the program, which the
    // script removes later.
    QVERIFY(QDir().mkpath(strInst + QStringLiteral("/busy/inner")));
    QVERIFY(QDir().mkpath(strInst + QStringLiteral("/kept")));
    QVERIFY(Touch(strInst + QStringLiteral("/kept/notes.txt")));
    const CUninstallLog log = LogOf("installdir=" + Bytes(strInst) + "\n[files]\n" + Bytes(strInst) + "/busy\n"
                                    + Bytes(strInst) + "/gone\n[directories]\n" + Bytes(strInst) + "\n" + Bytes(strInst)
                                    + "/lib\n" + Bytes(strInst) + "/kept\n" + Bytes(strInst) + "/gone-folder\n");
    CUninstaller uninstaller(log, strProgram);
    const QString strScript = uninstaller.Remove([](const QStringList&) { return true; }, [] {});
    QVERIFY(!strScript.isEmpty());
    QStringList failed;
    for (const LeftEntry& left : uninstaller.GetFailed())
        failed.append(left.strEntry + QStringLiteral(": ") + left.strReason);
    // Exactly two failures, in log order, with the system's error texts: a file entry that is a
    // folder, and a folder holding a file the log does not name. The missing file and the missing
    // folder are no failures, and neither are inst and lib, although both still hold something at
    // this point.
    QCOMPARE(failed, (QStringList { strInst + QStringLiteral("/busy: Is a directory"),
                                    strInst + QStringLiteral("/kept: Directory not empty") }));
    QVERIFY(uninstaller.GetRefused().empty());
}

void TestRemoval::RemovesFoldersDeepestFirst()
{
    const QString strTop = m_pDir->filePath(QStringLiteral("top"));
    QVERIFY(QDir().mkpath(strTop + QStringLiteral("/mid/deep")));
    QVERIFY(Touch(strTop + QStringLiteral("/mid/deep/file")));
    // Parent first, as an installer writes them; one with a trailing separator.
    const CUninstallLog log = LogOf(InstallDir() + "[files]\n" + Bytes(strTop) + "/mid/deep/file\n[directories]\n"
                                    + Bytes(strTop) + "\n" + Bytes(strTop) + "/mid/\n" + Bytes(strTop) + "/mid/deep\n");
    CUninstaller uninstaller(log, m_pDir->filePath(QStringLiteral("Uninstall")));
    const QString strScript = uninstaller.Remove([](const QStringList&) { return true; }, [] {});
    // The whole tree is gone once Remove returns, without any help from the script.
    QVERIFY(!QFileInfo::exists(strTop));
    // A script is still written when nothing is left for it.
    QVERIFY(!strScript.isEmpty());
    QFile script(strScript);
    QVERIFY(script.open(QIODevice::ReadOnly));
    QVERIFY(!script.readAll().contains("rmdir")); // nothing left for the script
}

void TestRemoval::ScriptRemovesTheFolderHoldingIt()
{
    const QString strProgramFolder = m_pDir->filePath(QStringLiteral("lib/prog"));
    QVERIFY(QDir().mkpath(strProgramFolder));
    const QString strProgram = strProgramFolder + QStringLiteral("/Uninstall");
    QVERIFY(Touch(strProgram));
    // The log asks to remove lib and lib/prog, the folder that holds the program.
    const CUninstallLog log = LogOf(InstallDir() + "[directories]\n" + Bytes(m_pDir->filePath(QStringLiteral("lib")))
                                    + "\n" + Bytes(strProgramFolder) + "\n");
    CUninstaller uninstaller(log, strProgram);
    const QString strScript = uninstaller.Remove([](const QStringList&) { return true; }, [] {});
    // The script is written beside the program, inside the very folder the log asks to remove.
    QCOMPARE(QFileInfo(strScript).absolutePath(), strProgramFolder);
    QVERIFY(QFileInfo::exists(strProgramFolder)); // still holds the program and the script
    // Run from the test folder, as it would be after the program ends, the script must remove
    // lib/prog and then lib.
    QVERIFY(RunScript(strScript, m_pDir->path()));
    QVERIFY(!QFileInfo::exists(m_pDir->filePath(QStringLiteral("lib"))));
}

void TestRemoval::HostileNamesNeverRunAnything_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << "it's";
    QTest::newRow("command substitution") << "$(touch marker)";
    QTest::newRow("backquotes") << "`touch marker`";
    QTest::newRow("closing quote and semicolon") << "'; touch marker; '";
    QTest::newRow("double quotes") << "\"; touch marker; \"";
    QTest::newRow("new line") << "x\ntouch marker";
    QTest::newRow("carriage return") << "x\rtouch marker";
    // A name beginning with '-' must be taken as a path, never as options to a command.
    QTest::newRow("dash") << "-rf";
    // A trailing blank must survive as part of the name.
    QTest::newRow("trailing blank") << "blank ";
    // Inside single quotes a backslash escapes nothing, so this name checks that the quoting does
    // not depend on it.
    QTest::newRow("backslash") << "\\'$(touch marker)";
}

void TestRemoval::HostileNamesNeverRunAnything()
{
    QFETCH(QString, name);
    // The program lies in a folder of that name as well, so the name also
    // stands in the script's own lines.
    const QString strProgramFolder = m_pDir->filePath(name + QStringLiteral("-prog"));
    QVERIFY(QDir().mkpath(strProgramFolder));
    const QString strProgram = strProgramFolder + QLatin1Char('/') + name;
    QVERIFY(Touch(strProgram));
    const QString strFolder = m_pDir->filePath(name);
    QVERIFY(QDir().mkpath(strFolder));
    // While this file is there, the folder is not empty, so Remove cannot take the folder and
    // leaves it to the script.
    const QString strKept = strFolder + QStringLiteral("/in use");
    QVERIFY(Touch(strKept));
    const QString strFile = strFolder + QLatin1Char('/') + name;
    QVERIFY(Touch(strFile));

    // Absolute entries, and the bare name relative to the current folder
    // (the script runs there too); "$(...)" and the like also as entries
    // that name nothing.
    QByteArray text = InstallDir() + "[files]\n" + Bytes(strFile) + "\n/no such folder/" + Bytes(name) + "\n";
    // The bare name is relative and resolves against the test folder, where the script later runs
    // too.
    text += "[directories]\n" + Bytes(strProgramFolder) + "\n" + Bytes(strFolder) + "\n" + Bytes(name) + "\n";
    CUninstallLog log;
    log.ReadText(text);
    CUninstaller uninstaller(log, strProgram);
    const QString strScript = uninstaller.Remove([](const QStringList&) { return true; }, [] {});
    QVERIFY(!strScript.isEmpty());
    // A name with a line end cannot stand on one log line: what it names is
    // left alone; everything else goes. The program file always goes.
    const bool bLoggable = !name.contains(QLatin1Char('\n'));
    QCOMPARE(QFileInfo::exists(strFile), !bLoggable);
    // The folder survives Remove in every row, because it still holds the file "in use".
    QVERIFY(QFileInfo::exists(strFolder));

    QVERIFY(QFile::remove(strKept)); // no longer in use by the time the script runs
    QVERIFY(RunScript(strScript, m_pDir->path()));
    // The script ran in the test folder, so any "touch marker" carried by a name and executed
    // would have created this file there.
    QVERIFY(!QFileInfo::exists(m_pDir->filePath(QStringLiteral("marker"))));
    // With a loggable name, the script removes both the named folder and the program's folder. A
    // name with a line end leaves both standing.
    QCOMPARE(QFileInfo::exists(strFolder), !bLoggable);
    QCOMPARE(QFileInfo::exists(strProgramFolder), !bLoggable);
    // The program and the script are gone in every row, so the script removes itself.
    QVERIFY(!QFileInfo::exists(strProgram));
    QVERIFY(!QFileInfo::exists(strScript));
}

void TestRemoval::NullCharacterTouchesNothing()
{
    // Cut at the null character, the entries would name these.
    const QString strVictim = m_pDir->filePath(QStringLiteral("victim"));
    QVERIFY(Touch(strVictim));
    const QString strFolder = m_pDir->filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(strFolder));
    // Each entry has a null byte followed by more text, both for the file and for the folder.
    const CUninstallLog log = LogOf(InstallDir() + "[files]\n" + Bytes(strVictim) + QByteArray("\0/x\n", 4)
                                    + "[directories]\n" + Bytes(strFolder) + QByteArray("\0/y\n", 4));
    // The file entry stays one entry; the expectations below show that it is not cut at the null
    // to name the victim.
    QCOMPARE(log.GetFiles().size(), 1);
    CUninstaller uninstaller(log, m_pDir->filePath(QStringLiteral("Uninstall")));
    const QString strScript = uninstaller.Remove([](const QStringList&) { return true; }, [] {});
    // Neither Remove nor the script may reach the victim or the folder.
    QVERIFY(RunScript(strScript, m_pDir->path()));
    QVERIFY(QFileInfo::exists(strVictim));
    QVERIFY(QFileInfo::exists(strFolder));
}

void TestRemoval::ScriptGoesElsewhereWhenProgramFolderIsReadOnly()
{
    // /proc/self does not accept new files, so the program's own folder cannot hold the script.
    const QString strProgram = QStringLiteral("/proc/self/no-such-program");
    CRemovalScript script(strProgram);
    const QString strFallback = m_pDir->filePath(QStringLiteral("fallback"));
    QVERIFY(QDir().mkdir(strFallback));
    // The folders are tried in order: the first refuses new files and the second does not exist,
    // so the script must land in the third.
    QVERIFY(script.Create({ QStringLiteral("/proc/self"), QStringLiteral("/no/such/folder"), strFallback }));
    QVERIFY(script.Close());
    QCOMPARE(QFileInfo(script.GetPath()).absolutePath(), strFallback);
    // The script's file name begins with "uni".
    QVERIFY(QFileInfo(script.GetPath()).fileName().startsWith(QLatin1String("uni")));
}

void TestRemoval::ScriptNeverOpensAnExistingName()
{
    // Every name the script could take is taken by a link to a file it must
    // not write through: the folder counts as full.
    const QString strFolder = m_pDir->filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkdir(strFolder));
    const QString strTarget = m_pDir->filePath(QStringLiteral("target"));
    QVERIFY(Touch(strTarget));
    // Names run from uni0000.sh to uniffff.sh, four lowercase hex digits padded with zeros. For
    // example, n = 255 gives uni00ff.sh. All 65536 names are taken.
    for (int n = 0; n < 0x10000; ++n)
        QVERIFY(QFile::link(strTarget, strFolder + QStringLiteral("/uni%1.sh").arg(n, 4, 16, QLatin1Char('0'))));
    CRemovalScript script(QStringLiteral("/no/program"));
    // Create must fail rather than open any of the existing names.
    QVERIFY(!script.Create({ strFolder }));
    QFile target(strTarget);
    QVERIFY(target.open(QIODevice::ReadOnly));
    // The target still holds only the byte Touch wrote, so nothing was written through a link.
    QCOMPARE(target.readAll(), QByteArray("x"));
}

void TestRemoval::QuotesEveryCharacter_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("quoted");
    QTest::newRow("plain") << "/a b" << QByteArray("'/a b'");
    // Each quote closes the word, adds an escaped quote and reopens the word: it's becomes
    // 'it'\''s'.
    QTest::newRow("quote") << "it's" << QByteArray("'it'\\''s'");
    // Two quotes give an empty quoted word, then for each quote an escaped quote and a new quoted
    // word.
    QTest::newRow("two quotes") << "''" << QByteArray("''\\'''\\'''");
    QTest::newRow("dollar and backquote") << "$(x)`y`" << QByteArray("'$(x)`y`'");
    // An empty path still quotes to '', so the shell sees one empty word rather than none.
    QTest::newRow("empty") << "" << QByteArray("''");
}

void TestRemoval::QuotesEveryCharacter()
{
    QFETCH(QString, path);
    QTEST(CRemovalScript::Quote(path), "quoted");
    // And the shell reads it back as the very same word.
    QProcess shell;
    // printf %s prints its argument with no line end added, so the output must equal the path byte
    // for byte.
    shell.start(
        QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("printf %s ") + QString::fromUtf8(CRemovalScript::Quote(path)) });
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardOutput(), path.toUtf8());
}

// Uses a core application without a GUI; these tests create no widgets.
QTEST_GUILESS_MAIN(TestRemoval)
#include "tst_removal.moc"
