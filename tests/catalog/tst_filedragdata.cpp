/*
 * Exercises the drop helpers of FileDragData.h on real files in a temporary folder.
 * CopyDroppedFiles takes the URLs of any QMimeData, copies the existing local files among them
 * into a target folder and returns how many it copied. DroppedLocalFiles lists the local paths a
 * drop carries. A CFileDragData, built from a path list, also remembers whether a copy was tried
 * from it and which sources came through whole. The tests check that a copy that failed, landed on
 * its own source or was cut short is never marked as copied.
 */
#include "catalog/FileDragData.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestFileDragData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesLocalFilesOnly_data();
    void copiesLocalFilesOnly();
    void marksCopiesOfOwnData();
    void copyCutOffIsNotMarked();
};

void TestFileDragData::copiesLocalFilesOnly_data()
{
    QTest::addColumn<QStringList>("strUrls"); // "@" stands for the source folder
    QTest::addColumn<int>("nCopied");
    QTest::addColumn<QStringList>("strTargetFiles");

    // Each row lists the dropped URLs, the count CopyDroppedFiles must return and the files the
    // target folder must hold afterwards, sorted by name.
    QTest::newRow("files") << QStringList { "@/Stone.jpg", "@/wood.png" } << 2
                           << QStringList { "Stone.jpg", "wood.png" };
    // A web link is neither copied nor counted, yet the local file beside it still is.
    QTest::newRow("web links ignored") << QStringList { "https://example.com/a.jpg", "@/wood.png" } << 1
                                       << QStringList { "wood.png" };
    QTest::newRow("only web links") << QStringList { "https://example.com/a.jpg", "ftp://example.com/b.jpg" } << 0
                                    << QStringList();
    // A missing source is skipped without stopping the rest, so the count is 1, not 2.
    QTest::newRow("missing file skipped")
        << QStringList { "@/gone.jpg", "@/Stone.jpg" } << 1 << QStringList { "Stone.jpg" };
}

void TestFileDragData::copiesLocalFilesOnly()
{
    QFETCH(QStringList, strUrls);
    QFETCH(int, nCopied);
    QFETCH(QStringList, strTargetFiles);

    // The temporary folder and everything in it are removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("from")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("to")));
    const QString strFrom = dir.filePath(QStringLiteral("from"));
    WriteFile(strFrom + QStringLiteral("/Stone.jpg"), "stone");
    WriteFile(strFrom + QStringLiteral("/wood.png"), "wood");

    QList<QUrl> urls;
    // "@" is replaced by the source folder and the path is made a file URL, so "@/wood.png"
    // becomes a file URL for wood.png inside "from". Any other string is parsed as a URL as it
    // stands.
    for (QString strUrl : strUrls)
        urls.append(strUrl.startsWith('@') ? QUrl::fromLocalFile(strUrl.replace(0, 1, strFrom)) : QUrl(strUrl));
    QMimeData data; // as a file manager offers it
    data.setUrls(urls);

    const QString strTo = dir.filePath(QStringLiteral("to"));
    QCOMPARE(CopyDroppedFiles(&data, strTo), nCopied);
    // The listing holds only files, sorted by name, so it must equal the expected list exactly,
    // with no extra file.
    QCOMPARE(QDir(strTo).entryList(QDir::Files, QDir::Name), strTargetFiles);
}

void TestFileDragData::marksCopiesOfOwnData()
{
    QTemporaryDir dir;
    const QString strA = dir.filePath(QStringLiteral("a.jpg"));
    const QString strB = dir.filePath(QStringLiteral("b.jpg"));
    WriteFile(strA, "a");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("to")));

    CFileDragData data({ strA, strB }); // b.jpg does not exist: its copy fails
    // Listing the paths does not check that they exist: the missing b.jpg is still reported.
    QCOMPARE(DroppedLocalFiles(&data), QStringList({ strA, strB }));
    // Nothing counts as received before a copy is tried.
    QVERIFY(!data.WasReceived());

    QCOMPARE(CopyDroppedFiles(&data, dir.filePath(QStringLiteral("to"))), 1);
    // WasCopied is true only for the file that was actually written, a.jpg.
    QVERIFY(data.WasReceived());
    QVERIFY(data.WasCopied(strA));
    QVERIFY(!data.WasCopied(strB));

    // A drop on the folder the files came from copies nothing onto itself.
    CFileDragData again({ strA });
    // Copying a.jpg into its own folder returns 0 and marks nothing, yet the drop still counts as
    // received.
    QCOMPARE(CopyDroppedFiles(&again, dir.path()), 0);
    QVERIFY(again.WasReceived());
    QVERIFY(!again.WasCopied(strA));
    // The source keeps its one byte, so copying it onto itself neither overwrote nor truncated it.
    QCOMPARE(QFile(strA).size(), 1);
}

void TestFileDragData::copyCutOffIsNotMarked()
{
    QTemporaryDir dir;
    // Small enough to wait in the write buffer until the copy is finished.
    const QString strSource = WriteFile(dir.filePath(QStringLiteral("stone.jpg")), QByteArray(3000, 's'));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("to")));
    CFileDragData data({ strSource });
    {
        // While this limit of 1024 lives, the 3000-byte copy is expected to fail, so the count is
        // 0. The block ends the limit before the checks below.
        const CFileSizeLimit limit(1024);
        QVERIFY(limit.IsSet());
        QCOMPARE(CopyDroppedFiles(&data, dir.filePath(QStringLiteral("to"))), 0);
    }
    // So a move keeps its source: the only good copy.
    QVERIFY(data.WasReceived());
    QVERIFY(!data.WasCopied(strSource));
    // Hidden entries are listed too, so no leftover of the cut-off copy may remain in the target.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("to"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestFileDragData)
#include "tst_filedragdata.moc"
