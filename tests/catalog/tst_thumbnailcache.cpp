/*
 * Checks that a thumbnail cache keeps one entry per exact path, moves later entries down when one
 * is removed, and lets a picture reach its entry through a key that stays with the entry rather
 * than with its index. Each data row gives paths to list, paths to delete and the paths expected
 * to remain, in order. The test lists the paths through EntryFor and deletes through FindByKey and
 * Remove. It then compares the remaining order, hands a picture to every recorded key through
 * SetPicture, and lists everything again to see which keys survived.
 */
#include "catalog/ThumbnailCache.h"

#include <QHash>
#include <QTest>

class TestThumbnailCache : public QObject {
    Q_OBJECT
private slots:
    void entriesFollowTheirFiles_data();
    void entriesFollowTheirFiles();
};

void TestThumbnailCache::entriesFollowTheirFiles_data()
{
    // Files listed in turn, files deleted in turn, and the entries left, in order.
    QTest::addColumn<QStringList>("strListed");
    QTest::addColumn<QStringList>("strDeleted");
    QTest::addColumn<QStringList>("strLeft");

    // An empty deletion list means nothing is removed, so this row checks only that a repeated
    // path does not add a second entry.
    QTest::newRow("a file listed again keeps its entry") << QStringList { "/t/a.png", "/t/b.png", "/t/a.png" }
                                                         << QStringList {} << QStringList { "/t/a.png", "/t/b.png" };
    // Paths are compared with case, so both spellings must survive as two entries in listing
    // order.
    QTest::newRow("names that differ in case only stay apart")
        << QStringList { "/t/A.png", "/t/a.png" } << QStringList {} << QStringList { "/t/A.png", "/t/a.png" };
    QTest::newRow("deleting the first moves the others down")
        << QStringList { "/t/a.png", "/t/b.png", "/t/c.png" } << QStringList { "/t/a.png" }
        << QStringList { "/t/b.png", "/t/c.png" };
    QTest::newRow("deleting from the middle, then the last")
        << QStringList { "/t/a.png", "/t/b.png", "/t/c.png", "/t/d.png" } << QStringList { "/t/b.png", "/t/d.png" }
        << QStringList { "/t/a.png", "/t/c.png" };
    QTest::newRow("deleting all") << QStringList { "/t/a.png", "/t/b.png" } << QStringList { "/t/b.png", "/t/a.png" }
                                  << QStringList {};
    QTest::newRow("a deleted file listed again is new")
        << QStringList { "/t/a.png", "/t/b.png" } << QStringList { "/t/a.png" } << QStringList { "/t/b.png" };
}

void TestThumbnailCache::entriesFollowTheirFiles()
{
    QFETCH(QStringList, strListed);
    QFETCH(QStringList, strDeleted);
    QFETCH(QStringList, strLeft);

    CThumbnailCache cache;
    // Keeps the first key seen for each path, so later listings and the lookups after deletions
    // can be checked against it.
    QHash<QString, quint64> keys;
    for (const QString& strPath : std::as_const(strListed)) {
        const int nEntry = cache.EntryFor(strPath);
        QCOMPARE(cache.At(nEntry).strPath, strPath);
        // A path listed again must come back with the key it got the first time.
        QVERIFY(!keys.contains(strPath) || keys.value(strPath) == cache.At(nEntry).nKey);
        keys.insert(strPath, cache.At(nEntry).nKey);
    }
    for (const QString& strPath : std::as_const(strDeleted)) {
        // Deletion goes by key, not by the index EntryFor returned, because each Remove moves the
        // later entries down one place; in the middle-then-last row, removing b moves d from index
        // 3 to 2.
        const int nEntry = cache.FindByKey(keys.value(strPath));
        // FindByKey must still find every key that has not been removed yet, including a key whose
        // entry has moved.
        QVERIFY(nEntry >= 0);
        cache.Remove(nEntry);
    }

    QStringList strEntries;
    for (int i = 0; i < cache.GetCount(); ++i)
        strEntries.append(cache.At(i).strPath);
    QCOMPARE(strEntries, strLeft);

    // A picture finds its entry by key wherever the entry moved; a late one
    // for a deleted file is dropped.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // indexOf gives -1 for a deleted path, so FindByKey and SetPicture must both return -1 for
        // its key; in the deleting-first row, a expects -1 and b expects 0.
        const int nExpected = static_cast<int>(strLeft.indexOf(it.key()));
        QCOMPARE(cache.FindByKey(it.value()), nExpected);
        QCOMPARE(cache.SetPicture(it.value(), picture), nExpected);
        if (nExpected >= 0) {
            QCOMPARE(cache.At(nExpected).state, CThumbnailCache::Entry::State::ready);
            QCOMPARE(cache.At(nExpected).picture, picture);
            // A null image marks the entry failed at the same index; it does not remove the entry.
            QCOMPARE(cache.SetPicture(it.value(), QImage()), nExpected);
            QCOMPARE(cache.At(nExpected).state, CThumbnailCache::Entry::State::failed);
        }
    }
    // Pictures for deleted keys must not bring their entries back.
    QCOMPARE(cache.GetCount(), static_cast<int>(strLeft.size()));

    // Listing the files again finds the entries left and makes new ones,
    // with new keys, for the deleted files.
    for (const QString& strPath : std::as_const(strListed)) {
        const int nEntry = cache.EntryFor(strPath);
        QCOMPARE(cache.At(nEntry).strPath, strPath);
        const bool bKept = strLeft.contains(strPath);
        // A surviving path keeps its old key, and a deleted path gets a different key whose entry
        // starts out as notRequested.
        QCOMPARE(cache.At(nEntry).nKey == keys.value(strPath), bKept);
        if (!bKept)
            QCOMPARE(cache.At(nEntry).state, CThumbnailCache::Entry::State::notRequested);
    }
}

QTEST_MAIN(TestThumbnailCache)
#include "tst_thumbnailcache.moc"
