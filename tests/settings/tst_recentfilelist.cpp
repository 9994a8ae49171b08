/*
 * Checks CRecentFileList, a list of file paths capped at the maximum given to its constructor and
 * kept newest first. Add puts a path at the front, moves it there if it is already listed and
 * drops the oldest past the maximum. WriteList stores the list as File1, File2 and so on under the
 * Recent File List group and removes older keys beyond its length. ReadList reads those keys back
 * in order.
 */
#include "settings/RecentFileList.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestRecentFileList : public QObject {
    Q_OBJECT

private slots:
    void addKeepsNewestFirstWithoutDuplicates_data();
    void addKeepsNewestFirstWithoutDuplicates();
    void writeThenReadGivesTheSameList();
    void shorterListRemovesStaleEntries();
    void readingStopsAtTheFirstGapAndAtTheMaximum();
};

void TestRecentFileList::addKeepsNewestFirstWithoutDuplicates_data()
{
    QTest::addColumn<int>("nMaxSize");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("newest first") << 4 << QStringList { "/a.clr", "/b.clr", "/c.ctp" }
                                  << QStringList { "/c.ctp", "/b.clr", "/a.clr" };
    // Adding /a.clr again moves it to the front rather than listing it twice.
    QTest::newRow("again moves up") << 4 << QStringList { "/a.clr", "/b.clr", "/a.clr" }
                                    << QStringList { "/a.clr", "/b.clr" };
    // Linux file names are case-sensitive: these are two files.
    QTest::newRow("case tells apart") << 4 << QStringList { "/a.clr", "/A.clr" } << QStringList { "/A.clr", "/a.clr" };
    // With a maximum of 2, the third path pushes out /a.clr, the oldest.
    QTest::newRow("oldest falls off") << 2 << QStringList { "/a.clr", "/b.clr", "/c.clr" }
                                      << QStringList { "/c.clr", "/b.clr" };
}

void TestRecentFileList::addKeepsNewestFirstWithoutDuplicates()
{
    QFETCH(int, nMaxSize);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);

    CRecentFileList list(nMaxSize);
    for (const QString& strPath : std::as_const(added))
        list.Add(strPath);
    QCOMPARE(list.Entries(), expected);
}

void TestRecentFileList::writeThenReadGivesTheSameList()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.conf"), QSettings::IniFormat);
    CRecentFileList written(16);
    // Twenty adds into a list of 16 keep m19 down to m4 and drop m0 to m3, so File1 is m19 and
    // File16 is m4 (19 - 15).
    for (int i = 0; i < 20; ++i)
        written.Add(QStringLiteral("/docs/m%1.clr").arg(i));
    written.WriteList(settings);

    QCOMPARE(settings.value("Recent File List/File1").toString(), QString("/docs/m19.clr"));
    QCOMPARE(settings.value("Recent File List/File16").toString(), QString("/docs/m4.clr"));
    // No File17, so nothing past the maximum is written.
    QVERIFY(!settings.contains("Recent File List/File17"));

    CRecentFileList read(16);
    read.ReadList(settings);
    QCOMPARE(read.Entries(), written.Entries());
}

void TestRecentFileList::shorterListRemovesStaleEntries()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.conf"), QSettings::IniFormat);
    // Five stale keys from an earlier, longer list.
    for (int i = 1; i <= 5; ++i)
        settings.setValue(QStringLiteral("Recent File List/File%1").arg(i), QStringLiteral("/old%1.clr").arg(i));

    CRecentFileList list(16);
    list.Add("/new.clr");
    list.WriteList(settings);

    settings.beginGroup("Recent File List");
    // Writing one entry leaves only File1: File2 to File5 were removed, not left for ReadList to
    // find.
    QCOMPARE(settings.childKeys(), QStringList { "File1" });
    settings.endGroup();
}

void TestRecentFileList::readingStopsAtTheFirstGapAndAtTheMaximum()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.conf"), QSettings::IniFormat);
    settings.setValue("Recent File List/File1", "/one.clr");
    settings.setValue("Recent File List/File2", "/two.clr");
    settings.setValue("Recent File List/File4", "/four.clr");

    CRecentFileList list(16);
    list.ReadList(settings);
    // File3 is missing, so reading stops after File2 and /four.clr is never read.
    QCOMPARE(list.Entries(), (QStringList { "/one.clr", "/two.clr" }));

    CRecentFileList small(1);
    small.ReadList(settings);
    // A maximum of 1 reads only File1, though File2 exists.
    QCOMPARE(small.Entries(), QStringList { "/one.clr" });
}

QTEST_GUILESS_MAIN(TestRecentFileList)
#include "tst_recentfilelist.moc"
