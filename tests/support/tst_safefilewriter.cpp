/*
 * Exercises CSafeFileWriter, which saves through a temporary lying beside the target, or streams
 * or writes in place where the target cannot be replaced. The tests cover plain files, symbolic
 * links, read-only files, folders, missing folders, character devices, FIFOs with and without a
 * reader, and a folder that refuses new files. They also cover a failing buffered flush, a writer
 * dropped before Commit, and the removal of leftover temporaries. The order of calls is Open, then
 * writes to Device(), then Commit, optionally with a CWorkControl that can cancel a wait. After
 * each case the old file must be intact or fully replaced, and no temporary may remain.
 */
#include "support/FolderWalk.h"
#include "support/SafeFileWriter.h"
#include "support/WorkControl.h"

#include "FileSizeLimit.h"
#include "PipeReader.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Known contents for targets that exist before a save; tests compare against them to prove that a
// failed save changed nothing.
const QByteArray kOld = QByteArrayLiteral("the old file, which must survive");

// More than a file's write buffer holds, so some bytes reach the file before Commit.
QByteArray Payload()
{
    QByteArray bytes;
    // Numbers joined by spaces until the array passes 100000 bytes, so the content varies and a
    // lost or misplaced chunk shows in comparisons.
    for (int i = 0; bytes.size() < 100000; ++i)
        bytes += QByteArray::number(i) + ' ';
    return bytes;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // A marker string instead of an empty result, so a missing file fails comparisons with a
    // visible value rather than matching an empty expectation.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

// The names in the folder that are temporaries of a writer.
QStringList Temporaries(const QString& strFolder)
{
    QStringList names;
    // Hidden and system entries are listed too, since a temporary's name may start with a dot.
    for (const QString& strName : QDir(strFolder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (CSafeFileWriter::IsTemporaryName(strName))
            names.append(strName);
    }
    return names;
}

// Writes the bytes through the writer in small pieces; the result of Commit,
// or of Open when that fails.
CResult<void> WriteThrough(CSafeFileWriter& writer, const QByteArray& bytes, const CWorkControl* pControl = nullptr)
{
    if (CResult<void> opened = writer.Open(); !opened)
        return opened;
    // Writes in slices of 1000 bytes, the last one shorter. A failed write stops the loop, but
    // Commit still runs, so the failure is reported through Commit's result.
    for (qsizetype i = 0; i < bytes.size(); i += 1000) {
        if (writer.Device().write(bytes.constData() + i, std::min<qsizetype>(1000, bytes.size() - i)) < 0)
            break;
    }
    return writer.Commit(pControl);
}

mode_t ModeOf(const QString& strPath)
{
    struct stat st {};
    // Keeps only the permission and special bits (07777); 0 means that stat failed.
    return ::stat(QFile::encodeName(strPath).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

ino_t InodeOf(const QString& strPath)
{
    struct stat st {};
    // Returns 0 when stat fails.
    return ::stat(QFile::encodeName(strPath).constData(), &st) == 0 ? st.st_ino : 0;
}

bool IsCharDevice(const QString& strPath)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a device would not count as a device.
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool IsFifo(const QString& strPath)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

class TestSafeFileWriter : public QObject {
    Q_OBJECT
private slots:
    void writesEachKindOfTarget_data();
    void writesEachKindOfTarget();
    void failedBufferedWriteKeepsTheOldFile();
    void uncommittedWriterLeavesTheTargetAlone();
    void fifoReceivesTheWholeFile();
    void fifoWithoutReaderIsRefusedOrWaitedForUntilCancelled();
    void folderRefusingNewFilesWritesTheFileInPlace();
    void folderRefusingNewFilesIsNamed();
    void staleTemporariesGoAndLiveOnesStay();
};

void TestSafeFileWriter::writesEachKindOfTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("bWritten");
    QTest::addColumn<QString>("strWhy"); // part of the failure's text
    QTest::newRow("new file") << "new" << true << "";
    QTest::newRow("existing file") << "existing" << true << "";
    QTest::newRow("link to a file") << "link" << true << "";
    QTest::newRow("link to a link to a file") << "link chain" << true << "";
    QTest::newRow("link to a missing file") << "dangling link" << true << "";
    // A read-only file is refused, and its old contents must stay; the failure message must name
    // the reason.
    QTest::newRow("read-only file") << "read-only" << false << "read-only";
    QTest::newRow("folder") << "folder" << false << "folder";
    QTest::newRow("missing folder") << "missing folder" << false << "does not exist";
    // Devices are written directly: /dev/null accepts everything, while /dev/full fails with
    // ENOSPC, whose system text must appear in the message.
    QTest::newRow("character device") << "/dev/null" << true << "";
    QTest::newRow("character device that refuses")
        << "/dev/full" << false << QString::fromLocal8Bit(std::strerror(ENOSPC));
}

void TestSafeFileWriter::writesEachKindOfTarget()
{
    QFETCH(QString, kind);
    QFETCH(bool, bWritten);
    QFETCH(QString, strWhy);
    QTemporaryDir dir;
    const QString strFolder = dir.path();
    const QString strFile = dir.filePath(QStringLiteral("picture.png"));
    QString strTarget = strFile;
    // strBehind differs from strTarget for links, whose bytes must land in the file they point to.
    QString strBehind = strFile; // the file the bytes must reach
    if (kind == QLatin1String("existing") || kind == QLatin1String("read-only") || kind.contains(QLatin1String("link"))
        || kind == QLatin1String("folder")) {
        // The dangling link case leaves picture.png absent, so the save must create the file
        // behind the link; the folder case gets no file and targets the folder itself.
        if (kind != QLatin1String("dangling link") && kind != QLatin1String("folder"))
            WriteFile(strFile, kOld);
        strTarget = kind == QLatin1String("folder") ? strFolder : strFile;
    }
    if (kind == QLatin1String("existing"))
        QVERIFY(SetMode(strFile, 0640));
    if (kind == QLatin1String("read-only"))
        QVERIFY(SetMode(strFile, 0444));
    if (kind.contains(QLatin1String("link"))) {
        strTarget = dir.filePath(QStringLiteral("link.png"));
        // Because the link text is relative, the bytes reach picture.png only if the writer
        // resolves it from the link's own folder.
        QVERIFY(QFile::link(QStringLiteral("picture.png"), strTarget)); // a relative link
        if (kind == QLatin1String("link chain")) {
            const QString strFirst = dir.filePath(QStringLiteral("first.png"));
            // first.png points to link.png, which points to picture.png, so there are two hops to
            // the real file.
            QVERIFY(QFile::link(strTarget, strFirst));
            strTarget = strFirst;
        }
    }
    if (kind == QLatin1String("missing folder"))
        strTarget = dir.filePath(QStringLiteral("missing/picture.png"));
    // Device rows use the kind itself as the path, and the bytes must reach the device.
    if (kind.startsWith(QLatin1Char('/')))
        strTarget = strBehind = kind;

    CSafeFileWriter writer(strTarget);
    const CResult<void> result = WriteThrough(writer, Payload());
    QCOMPARE(result.Ok(), bWritten);
    // A failure is matched by a fragment of its text, ignoring case.
    if (!bWritten)
        QVERIFY2(result.Failure().Message().contains(strWhy, Qt::CaseInsensitive),
                 qPrintable(result.Failure().Message()));

    if (kind.startsWith(QLatin1Char('/'))) {
        // A device stays what it was.
        QVERIFY(IsCharDevice(kind));
        QCOMPARE(writer.GetMode(), CSafeFileWriter::Mode::Stream);
        return;
    }
    if (kind.contains(QLatin1String("link"))) {
        // Commit must write through the links, not replace them with regular files.
        QVERIFY(QFileInfo(strTarget).isSymLink());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.png"))).isSymLink());
    }
    // A successful save holds the whole payload, and a failed one leaves any earlier file with its
    // old contents.
    if (bWritten)
        QCOMPARE(ReadAll(strBehind), Payload());
    else if (QFileInfo(strFile).isFile())
        QCOMPARE(ReadAll(strFile), kOld);
    // Replacing an existing file keeps its permission bits.
    if (kind == QLatin1String("existing"))
        QCOMPARE(ModeOf(strFile), mode_t(0640));
    QCOMPARE(Temporaries(strFolder), QStringList());
    // A missing folder is reported, not created.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestSafeFileWriter::failedBufferedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString strFile = WriteFile(dir.filePath(QStringLiteral("poster.bmp")), kOld);
    CSafeFileWriter writer(strFile);
    QVERIFY(writer.Open());
    // Small enough to stay in the file's buffer: only emptying it fails.
    const QByteArray bytes(3000, 'n');
    {
        // CFileSizeLimit caps the file size at 1024 bytes for as long as limit exists. Commit's
        // flush then fails with EFBIG, and the message must carry that error's system text.
        const CFileSizeLimit limit(1024);
        QVERIFY(limit.IsSet());
        QCOMPARE(writer.Device().write(bytes), qint64(bytes.size()));
        const CResult<void> committed = writer.Commit();
        QVERIFY(!committed);
        QVERIFY2(committed.Failure().Message().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(committed.Failure().Message()));
    }
    // The failed commit must neither touch the target nor leave its temporary behind.
    QCOMPARE(ReadAll(strFile), kOld);
    QCOMPARE(Temporaries(dir.path()), QStringList());
}

void TestSafeFileWriter::uncommittedWriterLeavesTheTargetAlone()
{
    QTemporaryDir dir;
    const QString strFile = WriteFile(dir.filePath(QStringLiteral("Rose.ctp")), kOld);
    {
        CSafeFileWriter writer(strFile);
        QVERIFY(writer.Open());
        QVERIFY(writer.Device().write(Payload()) > 0);
        // While it is written the temporary lies beside the file, and no
        // listing of the folder shows it.
        QCOMPARE(Temporaries(dir.path()).size(), 1);
        QStringList files;
        ListFolderFiles(dir.path(), &files, nullptr, false, false, false);
        QCOMPARE(files, QStringList { QStringLiteral("Rose.ctp") });
    }
    // The writer went out of scope without Commit, so its temporary is gone and the target keeps
    // its old contents.
    QCOMPARE(ReadAll(strFile), kOld);
    QCOMPARE(Temporaries(dir.path()), QStringList());
}

void TestSafeFileWriter::fifoReceivesTheWholeFile()
{
    QTemporaryDir dir;
    const QString strPipe = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
    // The reader is set up on the pipe before the writer opens it; Finish returns everything the
    // reader received, which must be the whole payload.
    CPipeReader reader(strPipe);
    const CWorkControl control;
    CSafeFileWriter writer(strPipe);
    QVERIFY(WriteThrough(writer, Payload(), &control));
    // A FIFO is written as a stream, with no temporary.
    QCOMPARE(writer.GetMode(), CSafeFileWriter::Mode::Stream);
    QCOMPARE(reader.Finish(), Payload());
    QVERIFY(IsFifo(strPipe));
    // The folder holds only the pipe, so no temporary was made beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("pipe.png") });
}

void TestSafeFileWriter::fifoWithoutReaderIsRefusedOrWaitedForUntilCancelled()
{
    QTemporaryDir dir;
    const QString strPipe = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
    {
        CSafeFileWriter writer(strPipe);
        // With no reader and no control, the save fails instead of waiting, and its message must
        // contain the word reads.
        const CResult<void> result = WriteThrough(writer, Payload());
        QVERIFY(!result);
        QVERIFY2(result.Failure().Message().contains(QLatin1String("reads")), qPrintable(result.Failure().Message()));
    }
    {
        CWorkControl control;
        // A control cancelled before the save starts makes the wait for a reader end as cancelled
        // rather than as a plain failure.
        control.Cancel();
        CSafeFileWriter writer(strPipe);
        QVERIFY(WriteThrough(writer, Payload(), &control).IsCancelled());
    }
    // Neither attempt may replace or remove the FIFO.
    QVERIFY(IsFifo(strPipe));
}

void TestSafeFileWriter::folderRefusingNewFilesWritesTheFileInPlace()
{
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(strFolder));
    // The old file is three copies of kOld, longer than the new contents, so the check shows
    // whether the file was cut to the new length.
    const QString strFile = WriteFile(strFolder + QStringLiteral("/Rose.clr"), kOld + kOld + kOld);
    // The parent stays reachable and the file stays writable by anyone (0666), while the folder is
    // made read-only, except in a root run, where it keeps 0755 and RunUnprivileged does the
    // writing.
    QVERIFY(SetMode(dir.path(), 0755));
    QVERIFY(SetMode(strFile, 0666));
    QVERIFY(SetMode(strFolder, RunsAsRoot() ? 0755 : 0555));
    const QByteArray shorter("shorter than the old");
    const ino_t nInode = InodeOf(strFile);
    QVERIFY(RunUnprivileged([&] {
        CSafeFileWriter writer(strFile);
        const CResult<void> result = WriteThrough(writer, shorter);
        if (!result)
            qWarning("%s", qPrintable(result.Failure().Message()));
        return result.Ok() && writer.GetMode() == CSafeFileWriter::Mode::InPlace;
    }));
    // The folder gets its write permission back so that the temporary directory can be deleted
    // afterwards.
    QVERIFY(SetMode(strFolder, 0755));
    // The file is the same file, cut to its new length.
    QCOMPARE(ReadAll(strFile), shorter);
    QCOMPARE(InodeOf(strFile), nInode);
    QCOMPARE(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("Rose.clr") });
}

void TestSafeFileWriter::folderRefusingNewFilesIsNamed()
{
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(strFolder));
    QVERIFY(SetMode(dir.path(), 0755));
    QVERIFY(SetMode(strFolder, RunsAsRoot() ? 0755 : 0555));
    QVERIFY(RunUnprivileged([&] {
        // A new file in a folder that refuses new files fails at Open with a FileError, and the
        // message names the folder in native separators.
        CSafeFileWriter writer(strFolder + QStringLiteral("/New.clr"));
        const CResult<void> opened = writer.Open();
        return !opened && opened.Failure().Kind() == FailureKind::FileError
               && opened.Failure().Message().contains(QDir::toNativeSeparators(strFolder))
               && opened.Failure().Message().contains(QLatin1String("does not allow new files"));
    }));
    QVERIFY(SetMode(strFolder, 0755));
    // Nothing may be left in the folder.
    QCOMPARE(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestSafeFileWriter::staleTemporariesGoAndLiveOnesStay()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Rose.clr")), kOld);
    // Both files have names the writer treats as its temporaries.
    const QString strStale = WriteFile(dir.filePath(QStringLiteral(".tintovera-stale.part")), "left by a killed save");
    const QString strLive = WriteFile(dir.filePath(QStringLiteral(".tintovera-live.part")), "being written");
    QVERIFY(CSafeFileWriter::IsTemporaryName(QFileInfo(strStale).fileName()));
    // A writer that still runs holds its temporary's lock.
    const int nLive = ::open(QFile::encodeName(strLive).constData(), O_RDONLY);
    QVERIFY(nLive >= 0);
    // A non-blocking exclusive flock must succeed here, so the test holds the same kind of lock a
    // running writer would.
    QCOMPARE(::flock(nLive, LOCK_EX | LOCK_NB), 0);

    // Neither is ever listed.
    QStringList files;
    ListFolderFiles(dir.path(), &files, nullptr, false, false, false);
    QCOMPARE(files, QStringList { QStringLiteral("Rose.clr") });
    int nCount = 0;
    // CountFolderItems also skips both temporaries and counts only Rose.clr.
    QCOMPARE(CountFolderItems(dir.path() + QLatin1Char('/'), nCount, false, false, false), 1);

    // Only the unlocked temporary counts as stale and is removed; the return value is the number
    // of files removed.
    QCOMPARE(CSafeFileWriter::RemoveStaleTemporaries(dir.path()), 1);
    QVERIFY(!QFileInfo::exists(strStale));
    QVERIFY(QFileInfo::exists(strLive));
    ::close(nLive);
    // Once its lock is released, the second temporary is stale as well and is removed, while the
    // real file stays untouched.
    QCOMPARE(CSafeFileWriter::RemoveStaleTemporaries(dir.path()), 1);
    QVERIFY(!QFileInfo::exists(strLive));
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("Rose.clr"))), kOld);
}

QTEST_GUILESS_MAIN(TestSafeFileWriter)
#include "tst_safefilewriter.moc"
