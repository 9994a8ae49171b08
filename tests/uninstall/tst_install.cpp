/*
 * Installs the build with cmake --install into temporary prefixes and compares snapshots of the
 * folder tree taken before and after. RoundTrip checks that the uninstall log lists exactly what
 * was added, then runs the uninstaller and its removal script and expects the tree to return to
 * its earlier state, apart from a file the user added and the folders holding it. Other tests
 * check the installed desktop entry, MIME type recognition with QMimeDatabase, and the content of
 * a Debian package made with CPack. CMAKE_COMMAND, CPACK_COMMAND and BUILD_DIR are macros defined
 * by the build.
 */
#include "uninstall/RemovalScript.h"
#include "uninstall/Uninstaller.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Snapshot = QMap<QString, QByteArray>;

// Every file, folder and link below the folder, with what it holds.
Snapshot Take(const QString& strRoot)
{
    // Keys are paths relative to the root, beginning with '/'; values are "link <target>",
    // "folder", or the hex SHA-256 of the file's content (left empty if the file cannot be read).
    // A link is checked first because a link to a folder also reports isDir.
    Snapshot snapshot;
    QDirIterator it(strRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what;
        if (info.isSymLink()) {
            what = "link " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            what = "folder";
        } else {
            QFile file(strPath);
            if (file.open(QIODevice::ReadOnly))
                what = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        snapshot.insert(strPath.mid(strRoot.size()), what);
    }
    return snapshot;
}

bool Write(const QString& strPath, const QByteArray& content)
{
    // Parent folders are created first; the result is false if the file cannot be opened or fewer
    // bytes than given are written.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool Run(const QString& strProgram, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // cmake --install honours DESTDIR from the environment and would place the files below it
    // instead of in the prefix.
    environment.remove(QStringLiteral("DESTDIR"));
    process.setProcessEnvironment(environment);
    // The child's errors go to the test's own error output; its standard output is read and
    // discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(strProgram, arguments);
    // Waits up to 300000 ms (five minutes). A timeout, a crash or a non-zero exit code all give
    // false.
    if (!process.waitForFinished(300000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Install(const QString& strPrefix)
{
    return Run(QStringLiteral(CMAKE_COMMAND),
               { QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), strPrefix });
}

// A prefix in use: a program, a desktop entry and a MIME type of another
// package, with the databases made from them.
bool FillWithAnotherPackage(const QString& strPrefix)
{
    // The writes stop at the first failure. The database tools run only when found on PATH; a
    // missing tool is not counted as a failure.
    bool bOk =
        Write(strPrefix + QStringLiteral("/bin/other"), "#!/bin/sh\n")
        && Write(strPrefix + QStringLiteral("/share/applications/other.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/x-other;\n")
        && Write(strPrefix + QStringLiteral("/share/mime/packages/other.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                 "  <mime-type type=\"text/x-other\"><comment>Other</comment><glob pattern=\"*.other\"/></mime-type>\n"
                 "</mime-info>\n");
    const QString strMime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (bOk && !strMime.isEmpty())
        bOk = Run(strMime, { strPrefix + QStringLiteral("/share/mime") });
    const QString strDesktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (bOk && !strDesktop.isEmpty())
        bOk = Run(strDesktop, { strPrefix + QStringLiteral("/share/applications") });
    return bOk;
}

// The trailing '/' keeps "/a/bc" from counting as inside "/a/b".
bool Holds(const QString& strFolder, const QString& strPath)
{
    return strPath.startsWith(strFolder + QLatin1Char('/'));
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void RoundTrip_data();
    void RoundTrip();
    void DesktopEntry();
    void TypesByExtensionAndContent();
    void DebianPackage();
};

void TestInstall::RoundTrip_data()
{
    QTest::addColumn<QString>("prefixName");
    QTest::addColumn<bool>("livedIn");
    QTest::newRow("new prefix") << "prefix" << false;
    QTest::newRow("prefix in use") << "prefix" << true;
    // Blanks, a quote and a dollar in the prefix exercise quoting of paths by the installer, log
    // and removal script.
    QTest::newRow("blanks, quote and dollar") << "it's a $(prefix)" << false;
}

void TestInstall::RoundTrip()
{
    QFETCH(QString, prefixName);
    QFETCH(bool, livedIn);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString strPrefix = root.filePath(prefixName);
    // The other package is written before the first snapshot, so its files count as already there
    // and must survive the uninstall.
    if (livedIn)
        QVERIFY(FillWithAnotherPackage(strPrefix));
    const Snapshot before = Take(root.path());

    QVERIFY(Install(strPrefix));
    const Snapshot installed = Take(root.path());
    const QString strLog = strPrefix + QStringLiteral("/lib/tintovera/uninstall.log");
    CUninstallLog log;
    QVERIFY(log.Read(strLog));
    QCOMPARE(log.GetProjectName(), QStringLiteral("Tintovera"));

    // The log lists exactly what the installation added.
    QStringList addedFiles;
    QStringList addedFolders;
    // Entries absent before the install are the added ones, split into folders and files by their
    // snapshot value.
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (before.contains(it.key()))
            continue;
        (it.value() == "folder" ? addedFolders : addedFiles).append(root.path() + it.key());
    }
    const QString strDesktop = strPrefix + QStringLiteral("/share/applications/tintovera.desktop");
    // The desktop entry is logged as a shortcut rather than a file, so it is appended to the file
    // list before comparing with what was added.
    QCOMPARE(log.GetShortcuts(), QStringList { strDesktop });
    QStringList files = log.GetFiles();
    files.append(strDesktop);
    files.sort();
    addedFiles.sort();
    QCOMPARE(files, addedFiles);
    QStringList folders = log.GetDirectories();
    for (qsizetype i = 0; i < folders.size(); ++i) // parents before their children
        for (qsizetype j = i + 1; j < folders.size(); ++j)
            QVERIFY2(!folders.at(i).startsWith(folders.at(j) + QLatin1Char('/')), qPrintable(folders.at(j)));
    folders.sort();
    addedFolders.sort();
    QCOMPARE(folders, addedFolders);
    // Spot-checks that key installed files are in the log.
    for (const char* szFile :
         { "/bin/Tintovera", "/bin/tintovera-cli", "/lib/tintovera/Uninstall", "/share/tintovera/help/mosavelle.html",
           "/share/mime/packages/tintovera.xml", "/share/icons/hicolor/16x16/apps/tintovera.png",
           "/share/icons/hicolor/256x256/apps/tintovera.png" })
        QVERIFY2(files.contains(strPrefix + QLatin1String(szFile)), szFile);

    // The user's own file in an installed folder stays, with its folders.
    const QString strNotes = strPrefix + QStringLiteral("/share/tintovera/help/notes.txt");
    QVERIFY(Write(strNotes, "mine"));
    Snapshot expected = before;
    // Every folder from the notes file up to the root is expected to remain. The loop starts at
    // the notes path itself and records it as "folder", which the next statement replaces with the
    // file's hash.
    for (QString strPath = strNotes; strPath != root.path(); strPath = QFileInfo(strPath).absolutePath())
        expected.insert(strPath.mid(root.path().size()), "folder");
    expected.insert(strNotes.mid(root.path().size()),
                    Take(QFileInfo(strNotes).absolutePath()).value(QStringLiteral("/notes.txt")));

    CUninstaller uninstaller(log, strPrefix + QStringLiteral("/lib/tintovera/Uninstall"));
    int nAsked = 0;
    // The first callback receives a list and returns true to agree; nAsked staying 0 shows the
    // uninstaller asked nothing for this prefix.
    const QString strScript = uninstaller.Remove(
        [&nAsked](const QStringList&) {
            ++nAsked;
            return true;
        },
        [] {});
    QCOMPARE(nAsked, 0);
    // Everything the installer logs lies in its folder; only the folders
    // that hold the user's notes stay.
    QVERIFY(uninstaller.GetRefused().empty());
    // Each entry it failed to remove must be a folder that holds the notes file, for example
    // share/<project>/help.
    for (const LeftEntry& left : uninstaller.GetFailed())
        QVERIFY2(Holds(left.strEntry, strNotes), qPrintable(left.strEntry));
    QCOMPARE(QFileInfo(strScript).absolutePath(), strPrefix + QStringLiteral("/lib/tintovera"));
    // The script runs on its own after Start returns, so each following check retries for up to 60
    // s.
    QVERIFY(CRemovalScript::Start(strScript));
    // The lib folder must vanish from a fresh prefix; this wait is skipped for a prefix in use,
    // where the snapshot comparison still applies.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(strPrefix + QStringLiteral("/lib")) || livedIn, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(strScript), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(Take(root.path()) == expected, 60000);
    // Repeated as QCOMPARE so that a failure reports the differing snapshots, which the retry
    // macro does not.
    QCOMPARE(Take(root.path()), expected);
}

void TestInstall::DesktopEntry()
{
    QTemporaryDir root;
    // A prefix with a blank and a dollar tests the quoting in the Exec lines.
    const QString strPrefix = root.filePath(QStringLiteral("a $b"));
    QVERIFY(Install(strPrefix));
    const QString strDesktop = strPrefix + QStringLiteral("/share/applications/tintovera.desktop");
    QFile file(strDesktop);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QByteArray program = QFile::encodeName(strPrefix) + "/bin/Tintovera";
    QByteArray escaped = program;
    // The C++ literal puts two backslashes before each dollar, the escaping the desktop entry
    // format needs for a dollar inside a quoted Exec argument: "a $b" appears as "a \\$b".
    escaped.replace("$", "\\\\$");
    QVERIFY(text.contains("\nExec=env TINTOVERA_DESKTOP_START=1 \"" + escaped + "\" %f\n"));
    QVERIFY(text.contains("\nExec=env TINTOVERA_DESKTOP_START=1 \"" + escaped + "\" --print %f\n"));
    QVERIFY(text.contains("\nMimeType=application/x-tintovera-mosavelle;application/x-tintovera-template;\n"));
    const QString strValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is required; its absence fails the test with a hint rather than skipping the
    // check.
    QVERIFY2(!strValidate.isEmpty(), "desktop-file-validate is missing (desktop-file-utils)");
    QVERIFY(Run(strValidate, { strDesktop }));
}

void TestInstall::TypesByExtensionAndContent()
{
    QTemporaryDir root;
    const QString strPrefix = root.filePath(QStringLiteral("prefix"));
    QVERIFY(Install(strPrefix));
    // Only this prefix's types: the database reads its folders at first use.
    qputenv("XDG_DATA_HOME", QFile::encodeName(strPrefix + QStringLiteral("/share")));
    // Pointing the system data folders at a path that does not exist keeps types installed
    // elsewhere out of the database.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("none"))));
    // The length is given because the sample holds NUL bytes, which would otherwise end the
    // literal early.
    QVERIFY(Write(root.filePath(QStringLiteral("packed")), QByteArray("akz\x01\0\0\0\0\0\0\0\0x", 13)));
    QVERIFY(Write(root.filePath(QStringLiteral("plain")), "plain text\n"));
    const QMimeDatabase database;
    // Matching by extension reads only the name, so the path need not exist.
    QCOMPARE(database.mimeTypeForFile(QStringLiteral("/x/a.clr"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("application/x-tintovera-mosavelle"));
    QCOMPARE(database.mimeTypeForFile(QStringLiteral("/x/a.ctp"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("application/x-tintovera-template"));
    const QString strByContent =
        database.mimeTypeForFile(root.filePath(QStringLiteral("packed")), QMimeDatabase::MatchContent).name();
    // Either of the project's two types is accepted for the content match; the plain text file
    // must match neither.
    QVERIFY2(strByContent.startsWith(QLatin1String("application/x-tintovera-")), qPrintable(strByContent));
    QVERIFY(!database.mimeTypeForFile(root.filePath(QStringLiteral("plain")), QMimeDatabase::MatchContent)
                 .name()
                 .startsWith(QLatin1String("application/x-tintovera-")));
}

void TestInstall::DebianPackage()
{
    QTemporaryDir root;
    // CPack writes the package into the temporary folder, where exactly one .deb is expected.
    QVERIFY(Run(QStringLiteral(CPACK_COMMAND),
                { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                  QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), root.path() }));
    const QStringList packages = QDir(root.path()).entryList({ QStringLiteral("*.deb") });
    QCOMPARE(packages.size(), 1);
    const QString strContent = root.filePath(QStringLiteral("content"));
    // dpkg-deb -x unpacks the package's file tree into a folder without installing it.
    QVERIFY(
        Run(QStringLiteral("dpkg-deb"), { QStringLiteral("-x"), root.filePath(packages.constFirst()), strContent }));
    for (const char* szFile :
         { "/usr/bin/Tintovera", "/usr/bin/tintovera-cli", "/usr/share/mime/packages/tintovera.xml",
           "/usr/share/icons/hicolor/48x48/apps/tintovera.png", "/usr/share/tintovera/help/mosavelle.html" })
        QVERIFY2(QFileInfo::exists(strContent + QLatin1String(szFile)), szFile);
    // The package manager keeps its own account of the files.
    QVERIFY(!QFileInfo::exists(strContent + QStringLiteral("/usr/lib/tintovera/uninstall.log")));
    QFile desktop(strContent + QStringLiteral("/usr/share/applications/tintovera.desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    // The package installs below /usr, so the Exec line names /usr/bin directly, with no escaping.
    QVERIFY(desktop.readAll().contains("\nExec=env TINTOVERA_DESKTOP_START=1 \"/usr/bin/Tintovera\" %f\n"));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
