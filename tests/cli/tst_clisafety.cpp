#include "support/FolderWalk.h"
#include "support/SafeFileWriter.h"

#include "ModelTestSupport.h"
#include "PipeReader.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct CliResult {
    int nExitCode = -1;
    QByteArray err;
};

// Runs tintovera-cli; with nFileLimit, its files may not grow beyond that
// many bytes (a write beyond fails as on a full disk).
CliResult RunCli(const QStringList& args, rlim_t nFileLimit = RLIM_INFINITY)
{
    QProcess process;
    process.setChildProcessModifier([nFileLimit] {
        if (nFileLimit == RLIM_INFINITY)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = nFileLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(TINTOVERA_CLI), args);
    process.waitForFinished(120000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError() };
}

// A template of the size whose outline mask is noise: large, and slow to pack.
QByteArray NoiseTemplate(int nWidth, int nHeight)
{
    const int nBytesPerRow = (nWidth + 15) / 16 * 2;
    QByteArray rows(qsizetype(nBytesPerRow) * nHeight, Qt::Uninitialized);
    QRandomGenerator random(25);
    for (char& c : rows)
        c = static_cast<char>(random.generate());
    return Packed(Body(Str("noise"), Dword(0), Dword(0), Dword(0), Dword(0),
                       Dword(nWidth) + Dword(nHeight) + MaskHeader(nWidth, nHeight, nBytesPerRow) + rows));
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

QStringList Entries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool HasTemporary(const QString& strFolder)
{
    const QStringList names = Entries(strFolder);
    return std::any_of(names.begin(), names.end(), CSafeFileWriter::IsTemporaryName);
}

// The arguments of a command that writes strTarget from strSource.
QStringList Command(const QString& strCommand, const QString& strSource, const QString& strTarget)
{
    if (strCommand == QLatin1String("edit"))
        return { strCommand, strSource, QStringLiteral("--deselect"), QStringLiteral("-o"), strTarget };
    if (strCommand == QLatin1String("export"))
        return { strCommand, strSource, strTarget, QStringLiteral("--size"), QStringLiteral("40x30") };
    return { strCommand, strSource, strTarget };
}

} // namespace

class TestCliSafety : public QObject {
    Q_OBJECT
private slots:
    void cutOffWriteFailsAndKeepsTheOldFile_data();
    void cutOffWriteFailsAndKeepsTheOldFile();
    void killedWriteKeepsTheOldFile_data();
    void killedWriteKeepsTheOldFile();
    void exportWritesThroughAPipe();
    void exportThroughALinkKeepsTheLink();
    void saveWritesInPlaceWhereTheFolderTakesNoNewFile();
};

void TestCliSafety::cutOffWriteFailsAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("nLimit");
    // A 40 x 30 BMP has 3,654 bytes: they wait in the write buffer, and only
    // emptying it meets the limit.
    QTest::newRow("export") << "export"
                            << "out.bmp" << 1024;
    QTest::newRow("render") << "render"
                            << "out.png" << 64;
    QTest::newRow("edit, saving over its own file") << "edit"
                                                    << "in.clr" << 64;
}

void TestCliSafety::cutOffWriteFailsAndKeepsTheOldFile()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(int, nLimit);
    QTemporaryDir dir;
    const QString strSource = WriteFile(dir.filePath(QStringLiteral("in.clr")), NoiseTemplate(60, 40));
    const QString strTarget = dir.filePath(target);
    if (strTarget != strSource)
        WriteFile(strTarget, "old picture");
    const QByteArray old = ReadAll(strTarget);

    const CliResult result = RunCli(Command(command, strSource, strTarget), rlim_t(nLimit));
    QCOMPARE(result.nExitCode, 1);
    QVERIFY2(result.err.contains(qPrintable(strTarget)), result.err.constData());
    QCOMPARE(ReadAll(strTarget), old);
    QVERIFY(!HasTemporary(dir.path()));
    // Without the limit the same command goes through.
    QCOMPARE(RunCli(Command(command, strSource, strTarget)).nExitCode, 0);
    QVERIFY(ReadAll(strTarget) != old);
}

void TestCliSafety::killedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("nDelay"); // milliseconds after the start; -1: once the temporary is there
    for (const char* pszCommand : { "edit", "export" }) {
        for (const int nDelay : { -1, 0, 50, 150, 300 })
            QTest::addRow("%s, killed after %d ms", pszCommand, nDelay) << QString::fromLatin1(pszCommand) << nDelay;
    }
}

void TestCliSafety::killedWriteKeepsTheOldFile()
{
    QFETCH(QString, command);
    QFETCH(int, nDelay);
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(strFolder));
    const bool bSave = command == QLatin1String("edit");
    // The save writes the document over itself; the export a large picture over an old one.
    const QString strSource = bSave ? WriteFile(strFolder + QStringLiteral("/big.clr"), NoiseTemplate(8000, 6000))
                                    : WriteFile(dir.filePath(QStringLiteral("picture.clr")), NoiseTemplate(3000, 2500));
    const QString strTarget = bSave ? strSource : WriteFile(strFolder + QStringLiteral("/big.bmp"), "old picture");
    const QByteArray old = ReadAll(strTarget);
    const QStringList args =
        bSave ? Command(command, strSource, strTarget) : QStringList { command, strSource, strTarget };

    QProcess process;
    process.start(QStringLiteral(TINTOVERA_CLI), args);
    QVERIFY(process.waitForStarted());
    if (nDelay < 0) {
        // Ends also when the writer leaves no named temporary.
        while (!HasTemporary(strFolder) && !process.waitForFinished(1)) {
        }
    } else {
        QThread::msleep(static_cast<unsigned long>(nDelay));
    }
    process.kill(); // SIGKILL
    QVERIFY(process.waitForFinished(60000));

    // The old file, unless the kill came after the new one was complete.
    const QByteArray afterKill = ReadAll(strTarget);
    // What a killed writer leaves is one of its temporaries, which no listing shows.
    const QString strName = QFileInfo(strTarget).fileName();
    for (const QString& strEntry : Entries(strFolder))
        QVERIFY2(strEntry == strName || CSafeFileWriter::IsTemporaryName(strEntry), qPrintable(strEntry));
    // Killed in the middle of writing, the writer left its temporary.
    if (nDelay < 0 && process.exitStatus() == QProcess::CrashExit)
        QVERIFY(HasTemporary(strFolder));
    QStringList files;
    ListFolderFiles(strFolder, &files, nullptr, false, false, false);
    QCOMPARE(files, QStringList { strName });

    // The next start that writes there clears them away.
    QCOMPARE(RunCli(args).nExitCode, 0);
    QCOMPARE(Entries(strFolder), QStringList { strName });
    if (afterKill != old)
        QCOMPARE(afterKill, ReadAll(strTarget));
}

void TestCliSafety::exportWritesThroughAPipe()
{
    QTemporaryDir dir;
    const QString strSource = WriteFile(dir.filePath(QStringLiteral("in.clr")), NoiseTemplate(60, 40));
    const QString strPipe = dir.filePath(QStringLiteral("pipe.bmp"));
    QCOMPARE(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
    CPipeReader reader(strPipe);
    const CliResult result = RunCli(Command(QStringLiteral("export"), strSource, strPipe));
    QVERIFY2(result.nExitCode == 0, result.err.constData());
    const QByteArray received = reader.Finish();
    QVERIFY(received.startsWith("BM"));
    QCOMPARE(received.size(), 54 + 40 * 30 * 3);
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(strPipe).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(Entries(dir.path()), (QStringList { "in.clr", "pipe.bmp" }));
}

void TestCliSafety::exportThroughALinkKeepsTheLink()
{
    QTemporaryDir dir;
    const QString strSource = WriteFile(dir.filePath(QStringLiteral("in.clr")), NoiseTemplate(60, 40));
    const QString strReal = WriteFile(dir.filePath(QStringLiteral("pictures/real.bmp")), "old picture");
    const QString strLink = dir.filePath(QStringLiteral("link.bmp"));
    QVERIFY(QFile::link(strReal, strLink));
    QCOMPARE(RunCli(Command(QStringLiteral("export"), strSource, strLink)).nExitCode, 0);
    QVERIFY(QFileInfo(strLink).isSymLink());
    QCOMPARE(QFileInfo(strLink).symLinkTarget(), strReal);
    QCOMPARE(ReadAll(strReal).size(), 54 + 40 * 30 * 3);
}

void TestCliSafety::saveWritesInPlaceWhereTheFolderTakesNoNewFile()
{
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QStringLiteral("locked"));
    const QString strFile = WriteFile(strFolder + QStringLiteral("/in.clr"), NoiseTemplate(60, 40));
    const QString strNew = strFolder + QStringLiteral("/new.clr");
    const QByteArray old = ReadAll(strFile);
    // Root ignores a folder's permissions: the program runs as another user then.
    QVERIFY(SetMode(dir.path(), 0755));
    QVERIFY(SetMode(strFile, 0666));
    QVERIFY(SetMode(strFolder, RunsAsRoot() ? 0755 : 0555));
    // The other user may not reach the build folder (a checkout under a
    // private folder): it runs a copy of the program placed beside the files.
    QString strProgram = QStringLiteral(TINTOVERA_CLI);
    if (RunsAsRoot()) {
        strProgram = dir.filePath(QStringLiteral("tintovera-cli"));
        QVERIFY(QFile::copy(QStringLiteral(TINTOVERA_CLI), strProgram));
        QVERIFY(SetMode(strProgram, 0755));
    }
    const auto Run = [&strProgram](const QStringList& args) {
        QProcess process;
        process.setChildProcessModifier([] {
            if (RunsAsRoot()
                && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0))
                ::_exit(99);
        });
        process.start(strProgram, args);
        process.waitForFinished(60000);
        return CliResult { process.exitCode(), process.readAllStandardError() };
    };

    const CliResult saved = Run(Command(QStringLiteral("edit"), strFile, strFile));
    QVERIFY2(saved.nExitCode == 0, saved.err.constData());
    QVERIFY(ReadAll(strFile) != old);
    QCOMPARE(Entries(strFolder), QStringList { "in.clr" });
    // A new file there cannot be, and the message says which folder refuses it.
    const CliResult refused = Run(Command(QStringLiteral("edit"), strFile, strNew));
    QCOMPARE(refused.nExitCode, 1);
    QVERIFY2(
        refused.err.contains(QStringLiteral("The folder %1 does not allow new files").arg(strFolder).toLocal8Bit()),
        refused.err.constData());
    QVERIFY(SetMode(strFolder, 0755));
    QCOMPARE(Entries(strFolder), QStringList { "in.clr" });
}

QTEST_GUILESS_MAIN(TestCliSafety)
#include "tst_clisafety.moc"
