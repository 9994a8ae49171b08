/*
 * Tests the folder helpers: WalkFolder and CountFolderItems over a small fixed tree,
 * ListFolderFiles for a single level, CreateFolderChain, DeleteFolderTree, and GetSystemErrorText.
 * MakeTree builds root/ with a.jpg, b.txt, sub1/c.jpg, sub1/deep/d.jpg and an empty sub2. The Walk
 * wrapper records each reported item as "F name" or "D name", so order, masks and skip flags
 * compare as string lists. Later tests add symbolic links to check that walks enter linked folders
 * without looping, and that deletes remove links but not what they point to.
 */
#include "support/FolderChain.h"
#include "support/FolderWalk.h"
#include "support/SystemError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// Writes a single byte. A failure aborts the whole run, since every later check depends on the
// tree being complete.
void MakeFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(strPath));
    file.write("x");
}

// root/ a.jpg b.txt sub1/ (c.jpg deep/ (d.jpg)) sub2/
QString MakeTree(const QTemporaryDir& dir)
{
    // The root is returned with a trailing '/', so callers append relative names directly and Walk
    // can strip it from reported paths.
    const QString strRoot = dir.filePath(QStringLiteral("root")) + QLatin1Char('/');
    QDir().mkpath(strRoot + QStringLiteral("sub1/deep"));
    QDir().mkpath(strRoot + QStringLiteral("sub2"));
    MakeFile(strRoot + QStringLiteral("a.jpg"));
    MakeFile(strRoot + QStringLiteral("b.txt"));
    MakeFile(strRoot + QStringLiteral("sub1/c.jpg"));
    MakeFile(strRoot + QStringLiteral("sub1/deep/d.jpg"));
    return strRoot;
}

// Each reported item as "F name" or "D name", with the root cut off full paths.
QStringList Walk(const QString& strPath, bool bNoRecurse, bool bSkipFiles, bool bSkipFolders, bool bFullPaths,
                 const QString& strMask, const QString& strRoot, bool* pResult = nullptr)
{
    // Returns the reported items in order, and passes the walk's own result out through pResult
    // when one is given.
    QStringList report;
    const bool bResult = WalkFolder(
        strPath,
        [&](const QString& strItem, bool bIsFile) {
            QString strShown = strItem;
            // With full paths, an item outside strRoot makes the callback return false. That stops
            // the walk, which then shows as a false result and a short list.
            if (bFullPaths) {
                if (!strShown.startsWith(strRoot))
                    return false;
                // For example, root "/t/root/" and item "/t/root/sub1/c.jpg" give "sub1/c.jpg".
                strShown = strShown.mid(strRoot.size());
            }
            report.append((bIsFile ? QStringLiteral("F ") : QStringLiteral("D ")) + strShown);
            return true;
        },
        bNoRecurse, bSkipFiles, bSkipFolders, bFullPaths, strMask);
    if (pResult != nullptr)
        *pResult = bResult;
    return report;
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkAndCount_data();
    void walkAndCount();
    void walkOfFileOrMissingPath();
    void walkStopsWhenAsked();
    void walkDeliversNoEvents();
    void listFolderFiles_data();
    void listFolderFiles();
    void createFolderChain();
    void deleteFolderTree();
    void deleteStopsAtReadOnlyFile();
    void deleteDoesNotFollowLinks();
    void linkedFoldersAreWalkedAsFolders();
    void linkedFolderIsListedAsFolder();
    void deletingALinkedFolderRemovesOnlyTheLink();
    void systemErrorText();
};

void TestFolders::walkAndCount_data()
{
    QTest::addColumn<bool>("noRecurse");
    QTest::addColumn<bool>("skipFiles");
    QTest::addColumn<bool>("skipFolders");
    QTest::addColumn<bool>("fullPaths");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    // Each folder is reported before its contents, and its whole subtree comes before the next
    // sibling, so sub2 is reported last.
    QTest::newRow("everything, pre-order")
        << false << false << false << true << "*.*"
        << QStringList { "F a.jpg", "F b.txt", "D sub1", "F sub1/c.jpg", "D sub1/deep", "F sub1/deep/d.jpg", "D sub2" };
    // Without full paths only the bare name is passed, so nested items lose their folder prefix.
    QTest::newRow("bare names") << false << false << false << false << "*.*"
                                << QStringList { "F a.jpg", "F b.txt", "D sub1", "F c.jpg",
                                                 "D deep",  "F d.jpg", "D sub2" };
    QTest::newRow("no recursion") << true << false << false << true << "*.*"
                                  << QStringList { "F a.jpg", "F b.txt", "D sub1", "D sub2" };
    // skipFiles hides files but still descends, which is why sub1/deep is reported.
    QTest::newRow("folders only") << false << true << false << true << "*.*"
                                  << QStringList { "D sub1", "D sub1/deep", "D sub2" };
    QTest::newRow("files only, still recursing")
        << false << false << true << true << "*.*"
        << QStringList { "F a.jpg", "F b.txt", "F sub1/c.jpg", "F sub1/deep/d.jpg" };
    // The search mask applies to folders as well, so a file mask stops descent.
    QTest::newRow("search mask") << false << false << false << true << "*.JPG" << QStringList { "F a.jpg" };
}

void TestFolders::walkAndCount()
{
    QFETCH(bool, noRecurse);
    QFETCH(bool, skipFiles);
    QFETCH(bool, skipFolders);
    QFETCH(bool, fullPaths);
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    bool bResult = false;
    QCOMPARE(Walk(strRoot, noRecurse, skipFiles, skipFolders, fullPaths, mask, strRoot, &bResult), expected);
    QVERIFY(bResult);

    // Starting at 5 shows that CountFolderItems adds to the count it is given and also returns the
    // new total. For example, the full walk gives 5 + 7 = 12.
    int nCount = 5;
    QCOMPARE(CountFolderItems(strRoot, nCount, noRecurse, skipFiles, skipFolders, mask), 5 + int(expected.size()));
    QCOMPARE(nCount, 5 + int(expected.size()));
}

void TestFolders::walkOfFileOrMissingPath()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    const QString strFile = strRoot + QStringLiteral("b.txt");
    bool bResult = false;
    // A file given as the start is reported once, with the path exactly as given, and the walk
    // succeeds.
    QCOMPARE(Walk(strFile, false, false, false, false, QStringLiteral("*.*"), QString(), &bResult),
             QStringList { "F " + strFile });
    QVERIFY(bResult);
    // With skipFiles the same start reports nothing yet still succeeds.
    QCOMPARE(Walk(strFile, false, true, false, false, QStringLiteral("*.*"), QString(), &bResult), QStringList());
    QVERIFY(bResult);

    // An empty path and a missing folder both fail, and a null callback is accepted.
    QVERIFY(!WalkFolder(QString(), nullptr, false, false, false, true));
    QVERIFY(!WalkFolder(strRoot + QStringLiteral("missing/"), nullptr, false, false, false, true));
    int nCount = 0;
    // A missing folder adds nothing to nCount, while a file adds one, taking it from 0 to 1.
    QCOMPARE(CountFolderItems(strRoot + QStringLiteral("missing/"), nCount, false, false, false), 0);
    QCOMPARE(CountFolderItems(strFile, nCount, false, false, false), 1);
    // Without a callback the walk still runs to its end.
    QVERIFY(WalkFolder(strRoot, nullptr, false, false, false, true));
}

void TestFolders::walkStopsWhenAsked()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    QStringList seen;
    // stopAt builds a callback that records every item and returns false at the named one.
    const auto stopAt = [&seen](const QString& strName) {
        return [&seen, strName](const QString& strItem, bool) {
            seen.append(strItem);
            return strItem != strName;
        };
    };
    // The walk returns false when the callback stops it. Here the very first item is the stop.
    QVERIFY(!WalkFolder(strRoot, stopAt(QStringLiteral("a.jpg")), false, false, false, false));
    QCOMPARE(seen, QStringList { "a.jpg" });

    // A stop deep inside a nested walk ends the whole walk.
    seen.clear();
    QVERIFY(!WalkFolder(strRoot, stopAt(QStringLiteral("c.jpg")), false, false, false, false));
    // Stopping at c.jpg inside sub1 means deep and sub2 are never reached.
    QCOMPARE(seen, (QStringList { "a.jpg", "b.txt", "sub1", "c.jpg" }));
}

void TestFolders::walkDeliversNoEvents()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    // Walks run on workers as well as on the window's thread: they never
    // deliver what waits for the thread, however long they take.
    bool bDelivered = false;
    // The call is queued on this thread before the walk starts. If the walk processed pending
    // events, bDelivered would turn true during a callback.
    QMetaObject::invokeMethod(
        this, [&bDelivered] { bDelivered = true; }, Qt::QueuedConnection);
    int nItems = 0;
    bool bDeliveredDuringWalk = false;
    WalkFolder(
        strRoot,
        [&](const QString&, bool) {
            ++nItems;
            bDeliveredDuringWalk = bDeliveredDuringWalk || bDelivered;
            return true;
        },
        false, false, false, true);
    // More than one callback is required, so the check covered several steps of the walk.
    QVERIFY(nItems > 1);
    QVERIFY(!bDeliveredDuringWalk);
    // Delivering the posted events explicitly afterwards shows that the call was only waiting, not
    // lost.
    QCoreApplication::sendPostedEvents();
    QVERIFY(bDelivered);
}

void TestFolders::listFolderFiles_data()
{
    QTest::addColumn<bool>("skipFiles");
    QTest::addColumn<bool>("skipFolders");
    QTest::addColumn<bool>("fullPaths");
    // masks holds several patterns separated by '|'; an empty string lists everything.
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    // Only one level is listed, so c.jpg and d.jpg never appear.
    QTest::newRow("all, names") << false << false << false << "" << QStringList { "a.jpg", "b.txt" }
                                << QStringList { "sub1", "sub2" };
    // The masks filter files only. sub1 and sub2 are still listed although they match neither
    // pattern.
    QTest::newRow("mask list") << false << false << false << "*.bmp|*.txt" << QStringList { "b.txt" }
                               << QStringList { "sub1", "sub2" };
    // "@" stands for the root path with its trailing '/', so full paths come out as root plus
    // name, for folders as well.
    QTest::newRow("full paths") << false << false << true << "*.jpg" << QStringList { "@a.jpg" }
                                << QStringList { "@sub1", "@sub2" };
    QTest::newRow("skips") << true << true << false << "" << QStringList() << QStringList();
}

void TestFolders::listFolderFiles()
{
    QFETCH(bool, skipFiles);
    QFETCH(bool, skipFolders);
    QFETCH(bool, fullPaths);
    QFETCH(QString, masks);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QTemporaryDir dir;
    QString strRoot = MakeTree(dir);
    files.replaceInStrings(QStringLiteral("@"), strRoot);
    folders.replaceInStrings(QStringLiteral("@"), strRoot);
    // The root is passed without its separator to show one is added. The expected full paths
    // therefore still have a single '/'.
    strRoot.chop(1); // the separator is added when missing
    QStringList fileList;
    QStringList folderList;
    QVERIFY(ListFolderFiles(strRoot, &fileList, &folderList, skipFiles, skipFolders, fullPaths, masks));
    QCOMPARE(fileList, files);
    QCOMPARE(folderList, folders);
    // Null output lists are accepted.
    QVERIFY(ListFolderFiles(strRoot, nullptr, nullptr, false, false, true, QString()));
    // A missing folder still returns true.
    QVERIFY(
        ListFolderFiles(strRoot + QStringLiteral("/missing"), &fileList, &folderList, false, false, true, QString()));
}

void TestFolders::createFolderChain()
{
    QTemporaryDir dir;
    const QString strBase = dir.path();
    const QString strPath = strBase + QStringLiteral("/x/y/z/");
    QStringList expected;
    QString strPrefix;
    // The expected attempts are every prefix of the path, each ending in '/', after the root "/".
    // For example, base "/t/b" gives "/", "/t/", "/t/b/", "/t/b/x/", "/t/b/x/y/", "/t/b/x/y/z/".
    for (const QString& strPiece : strPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        strPrefix += QLatin1Char('/') + strPiece;
        expected.append(strPrefix + QLatin1Char('/'));
    }
    expected.prepend(QStringLiteral("/"));

    QStringList tried;
    // The result is 1 when the last folder was newly made. tried receives every prefix attempted,
    // including the ones that already existed.
    QCOMPARE(CreateFolderChain(strPath, &tried), 1);
    QCOMPARE(tried, expected);
    QVERIFY(QFileInfo(strBase + QStringLiteral("/x/y/z")).isDir());
    // The last folder exists now: the result of its creation is zero.
    QCOMPARE(CreateFolderChain(strPath), 0);
    // Only w is new here, so the result is 1 again.
    QCOMPARE(CreateFolderChain(strBase + QStringLiteral("/x/y/w")), 1);
}

void TestFolders::deleteFolderTree()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    // Success is any nonzero value. The root itself goes, but its parent stays.
    QVERIFY(DeleteFolderTree(strRoot) != 0);
    QVERIFY(!QFileInfo::exists(strRoot));
    QVERIFY(QFileInfo(dir.path()).isDir());
    // Deleting a tree that no longer exists returns 0.
    QCOMPARE(DeleteFolderTree(strRoot), 0);
}

void TestFolders::deleteStopsAtReadOnlyFile()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    QFile::setPermissions(strRoot + QStringLiteral("b.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // errno is cleared so the EACCES checked below must come from this delete.
    errno = 0;
    // The test expects the delete to fail at the read-only b.txt.
    QCOMPARE(DeleteFolderTree(strRoot), 0);
    QCOMPARE(GetLastSystemError(), EACCES);
    // Files are deleted in walk order: a.jpg went, nothing after b.txt and no folder did.
    QVERIFY(!QFileInfo::exists(strRoot + QStringLiteral("a.jpg")));
    for (const char* pszLeft : { "b.txt", "sub1/c.jpg", "sub1/deep/d.jpg", "sub2" })
        QVERIFY2(QFileInfo::exists(strRoot + QLatin1String(pszLeft)), pszLeft);
    // Write permission is restored so the temporary folder can be removed at the end.
    QFile::setPermissions(strRoot + QStringLiteral("b.txt"), QFile::ReadOwner | QFile::WriteOwner);
}

void TestFolders::deleteDoesNotFollowLinks()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    const QString strOutside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(strOutside);
    MakeFile(strOutside + QStringLiteral("/keep.jpg"));
    // The link inside sub2 points to a folder outside the tree that holds a file.
    QVERIFY(QFile::link(strOutside, strRoot + QStringLiteral("sub2/link")));
    QVERIFY(DeleteFolderTree(strRoot) != 0);
    QVERIFY(!QFileInfo::exists(strRoot));
    // The delete removed the link together with the tree, but not the folder it pointed to.
    QVERIFY(QFileInfo::exists(strOutside + QStringLiteral("/keep.jpg")));
}

void TestFolders::linkedFoldersAreWalkedAsFolders()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    const QString strOutside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(strOutside);
    MakeFile(strOutside + QStringLiteral("/e.jpg"));
    QVERIFY(QFile::link(strOutside, strRoot + QStringLiteral("sub2/linked")));
    // A link back up is reported, but the walk does not go round in it.
    QVERIFY(QFile::link(strRoot, strRoot + QStringLiteral("sub1/back")));
    bool bResult = false;
    // Linked folders are reported as "D". "linked" is entered, while "back" is reported but not
    // entered, so no item appears under sub1/back.
    QCOMPARE(Walk(strRoot, false, false, false, true, QStringLiteral("*.*"), strRoot, &bResult),
             (QStringList { "F a.jpg", "F b.txt", "D sub1", "D sub1/back", "F sub1/c.jpg", "D sub1/deep",
                            "F sub1/deep/d.jpg", "D sub2", "D sub2/linked", "F sub2/linked/e.jpg" }));
    QVERIFY(bResult);
    // A walk that starts at a link walks the folder behind it.
    QCOMPARE(Walk(strRoot + QStringLiteral("sub2/linked/"), false, false, false, false, QStringLiteral("*.*"),
                  QString(), &bResult),
             QStringList { "F e.jpg" });
}

void TestFolders::linkedFolderIsListedAsFolder()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    const QString strOutside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(strOutside);
    QVERIFY(QFile::link(strOutside, strRoot + QStringLiteral("group")));
    QVERIFY(QFile::link(strRoot + QStringLiteral("a.jpg"), strRoot + QStringLiteral("linked.jpg")));
    QStringList files;
    QStringList folders;
    QVERIFY(ListFolderFiles(strRoot, &files, &folders, false, false, false));
    // A link to a file is listed with the files, a link to a folder with the folders, and each
    // list is in name order.
    QCOMPARE(files, (QStringList { "a.jpg", "b.txt", "linked.jpg" }));
    QCOMPARE(folders, (QStringList { "group", "sub1", "sub2" }));
}

void TestFolders::deletingALinkedFolderRemovesOnlyTheLink()
{
    QTemporaryDir dir;
    const QString strRoot = MakeTree(dir);
    const QString strOutside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(strOutside);
    MakeFile(strOutside + QStringLiteral("/keep.jpg"));
    const QString strLink = strRoot + QStringLiteral("group");
    QVERIFY(QFile::link(strOutside, strLink));
    // The path is given with a trailing '/', which names the folder behind the link; even so, only
    // the link is expected to go.
    QVERIFY(DeleteFolderTree(strLink + QLatin1Char('/')) != 0);
    // The link entry itself is gone, not left dangling, while its target and the rest of the tree
    // stay.
    QVERIFY(!QFileInfo(strLink).isSymLink());
    QVERIFY(!QFileInfo::exists(strLink));
    QVERIFY(QFileInfo::exists(strOutside + QStringLiteral("/keep.jpg")));
    QVERIFY(QFileInfo::exists(strRoot + QStringLiteral("a.jpg")));
}

void TestFolders::systemErrorText()
{
    QString str = QStringLiteral("before");
    // The system message is written into str and also returned.
    QCOMPARE(GetSystemErrorText(ENOENT, str), QStringLiteral("No such file or directory"));
    QCOMPARE(str, QStringLiteral("No such file or directory"));
    str = QStringLiteral("before");
    // For a code with no known text, str keeps its old value and that value is returned.
    QCOMPARE(GetSystemErrorText(987654, str), QStringLiteral("before"));
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
