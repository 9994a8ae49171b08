/*
 * Tests CopyFileIntoFolder, which copies a file into a folder under the same name and may replace
 * a file already there. It reports the target path through its last argument and leaves an
 * errno-style code for GetLastSystemError when it fails. A table of source and target states
 * drives the first test. The second test runs the copy under a CFileSizeLimit so that writing
 * fails, then checks that an old target survives and that no partial or temporary file is left
 * behind.
 */
#include "support/FileCopy.h"
#include "support/SystemError.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// A file that cannot be opened reads as "<missing>". The tables can then state "no file" as an
// ordinary expected content.
QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

} // namespace

class TestFileCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyIntoFolder_data();
    void copyIntoFolder();
    void copyCutOffBySizeLimitFails_data();
    void copyCutOffBySizeLimitFails();
};

void TestFileCopy::copyIntoFolder_data()
{
    QTest::addColumn<bool>("bSourceExists");
    QTest::addColumn<bool>("bTargetExists");
    QTest::addColumn<bool>("bOntoItself");
    QTest::addColumn<bool>("bReplace");
    QTest::addColumn<bool>("bCopied");
    QTest::addColumn<QByteArray>("targetAfter");
    // nError is checked only on rows where bCopied is false.
    QTest::addColumn<int>("nError"); // checked only when the copy fails

    QTest::newRow("new file") << true << false << false << false << true << QByteArray("new") << 0;
    QTest::newRow("replace") << true << true << false << true << true << QByteArray("new") << 0;
    // The target exists and bReplace is false, so the copy fails with EEXIST and "old" stays.
    QTest::newRow("keep") << true << true << false << false << false << QByteArray("old") << EEXIST;
    // The source folder is the target folder. The copy fails with EEXIST even when replacing is
    // allowed, and the single file keeps "new".
    QTest::newRow("onto itself, replacing") << true << true << true << true << false << QByteArray("new") << EEXIST;
    QTest::newRow("onto itself, keeping") << true << true << true << false << false << QByteArray("new") << EEXIST;
    // A missing source fails with ENOENT and no target appears.
    QTest::newRow("missing source") << false << false << false << true << false << QByteArray("<missing>") << ENOENT;
    QTest::newRow("missing source, target kept")
        << false << true << false << true << false << QByteArray("old") << ENOENT;
}

void TestFileCopy::copyIntoFolder()
{
    QFETCH(bool, bSourceExists);
    QFETCH(bool, bTargetExists);
    QFETCH(bool, bOntoItself);
    QFETCH(bool, bReplace);
    QFETCH(bool, bCopied);
    QFETCH(QByteArray, targetAfter);
    QFETCH(int, nError);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("from")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("to")));
    const QString strFrom = dir.filePath(QStringLiteral("from"));
    // With bOntoItself, strTo is the source folder, so strTarget and strSource name the same file.
    const QString strTo = bOntoItself ? strFrom : dir.filePath(QStringLiteral("to"));
    const QString strSource = strFrom + QStringLiteral("/stone.jpg");
    const QString strTarget = strTo + QStringLiteral("/stone.jpg");
    if (bSourceExists)
        WriteFile(strSource, "new");
    // Copying onto itself writes no separate "old" file, because that would overwrite the source.
    if (bTargetExists && !bOntoItself)
        WriteFile(strTarget, "old");

    QString strReported;
    // strReported must hold the target path on every row, failures included, because the check
    // after this one is unconditional.
    QCOMPARE(CopyFileIntoFolder(strSource, strTo, bReplace, &strReported), bCopied);
    if (!bCopied)
        QCOMPARE(GetLastSystemError(), nError);
    // cleanPath lets equivalent spellings of the same path compare equal.
    QCOMPARE(QDir::cleanPath(strReported), QDir::cleanPath(strTarget));
    QCOMPARE(ReadFile(strTarget), targetAfter);
    // The source is never changed, whatever the outcome.
    if (bSourceExists)
        QCOMPARE(ReadFile(strSource), QByteArray("new"));
    // Nothing but the target is left in the target folder (no temporary file).
    const QStringList strLeft = QDir(strTo).entryList(QDir::Files);
    // A leftover temporary file would show up as an extra name here; an empty list is expected
    // when no target exists.
    QCOMPARE(strLeft, targetAfter == "<missing>" ? QStringList() : QStringList { QStringLiteral("stone.jpg") });
}

void TestFileCopy::copyCutOffBySizeLimitFails_data()
{
    QTest::addColumn<int>("nSourceBytes");
    QTest::addColumn<bool>("bTargetExists");
    // A file small enough to wait in the write buffer fails only when that is emptied.
    QTest::newRow("buffered, new target") << 3000 << false;
    QTest::newRow("buffered, old target") << 3000 << true;
    // With 1024 as the limit, 300000 bytes exceed it well before any final flush, unlike the
    // 3000-byte rows.
    QTest::newRow("large, old target") << 300000 << true;
}

void TestFileCopy::copyCutOffBySizeLimitFails()
{
    QFETCH(int, nSourceBytes);
    QFETCH(bool, bTargetExists);
    QTemporaryDir dir;
    const QString strSource = WriteFile(dir.filePath(QStringLiteral("from/stone.jpg")), QByteArray(nSourceBytes, 's'));
    const QString strTo = dir.filePath(QStringLiteral("to"));
    QVERIFY(QDir().mkpath(strTo));
    if (bTargetExists)
        WriteFile(strTo + QStringLiteral("/stone.jpg"), "old");
    {
        // The limit lives only inside this block, so the reads and listings below run after the
        // object is gone.
        const CFileSizeLimit limit(1024);
        QVERIFY(limit.IsSet());
        // Replacing is allowed, so only the size limit can make this copy fail.
        QVERIFY(!CopyFileIntoFolder(strSource, strTo, true));
    }
    QCOMPARE(ReadFile(strTo + QStringLiteral("/stone.jpg")),
             bTargetExists ? QByteArray("old") : QByteArray("<missing>"));
    // Hidden is included so that a hidden temporary file left behind would also be caught.
    QCOMPARE(QDir(strTo).entryList(QDir::Files | QDir::Hidden),
             bTargetExists ? QStringList { QStringLiteral("stone.jpg") } : QStringList());
    // The source keeps its full size; only the write into the target folder was cut off.
    QCOMPARE(ReadFile(strSource).size(), nSourceBytes);
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
