/*
 * Checks PrepareWorkingFolders on a FolderSettings. Empty entries get templates, textures,
 * mosavelles and export folders under startFolder, in native form with one trailing separator, and
 * these folders are created. A set folder whose parent is missing is left as it is and not made.
 * An existing folder is kept along with what it holds.
 */
#include "app/FolderSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// For example, on Unix "/tmp/x/start/export" becomes "/tmp/x/start/export/".
QString WithSeparator(const QString& strPath)
{
    return QDir::toNativeSeparators(strPath) + QDir::separator();
}

} // namespace

class TestWorkingFolders : public QObject {
    Q_OBJECT

private slots:
    void emptySettingsGetFoldersUnderTheStartFolder_data();
    void emptySettingsGetFoldersUnderTheStartFolder();
    void folderWithoutParentStaysSetAndIsNotCreated();
    void existingFoldersAreKept();
};

void TestWorkingFolders::emptySettingsGetFoldersUnderTheStartFolder_data()
{
    QTest::addColumn<QString>("strStartName");
    QTest::addColumn<bool>("bTrailingSeparator");

    // A home folder with capitals must keep working: the case is kept.
    QTest::newRow("capitals kept") << "Start Here" << false;
    // A start folder given as "…/start/" must still give "…/start/templates/", with no doubled
    // separator.
    QTest::newRow("start folder ending in a separator") << "start" << true;
}

void TestWorkingFolders::emptySettingsGetFoldersUnderTheStartFolder()
{
    QFETCH(QString, strStartName);
    QFETCH(bool, bTrailingSeparator);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(strStartName));
    const QString strStart = QDir::toNativeSeparators(dir.filePath(strStartName));

    FolderSettings folders;
    folders.startFolder = bTrailingSeparator ? strStart + QDir::separator() : strStart;
    // Fills the empty entries and creates their folders, all in one call.
    PrepareWorkingFolders(folders);

    QCOMPARE(folders.templatesFolder, WithSeparator(dir.filePath(strStartName + "/templates")));
    QCOMPARE(folders.texturesFolder, WithSeparator(dir.filePath(strStartName + "/textures")));
    QCOMPARE(folders.mosavellesFolder, WithSeparator(dir.filePath(strStartName + "/mosavelles")));
    QCOMPARE(folders.exportFolder, WithSeparator(dir.filePath(strStartName + "/export")));
    for (const QString& strFolder :
        { folders.templatesFolder, folders.texturesFolder, folders.mosavellesFolder, folders.exportFolder })
        QVERIFY2(QFileInfo(strFolder).isDir(), qPrintable(strFolder));
}

void TestWorkingFolders::folderWithoutParentStaysSetAndIsNotCreated()
{
    QTemporaryDir dir;
    const QString strMissing = WithSeparator(dir.filePath("no/such/parent/textures"));
    FolderSettings folders;
    folders.startFolder = QDir::toNativeSeparators(dir.path());
    folders.texturesFolder = strMissing;
    PrepareWorkingFolders(folders);

    QCOMPARE(folders.texturesFolder, strMissing);
    // Not even the first missing level is made: the whole missing chain stays absent.
    QVERIFY(!QFileInfo::exists(dir.filePath("no")));
    // The other folders are still made.
    QVERIFY(QFileInfo(folders.templatesFolder).isDir());
    QVERIFY(QFileInfo(folders.exportFolder).isDir());
}

void TestWorkingFolders::existingFoldersAreKept()
{
    QTemporaryDir dir;
    // "Templates" with a capital differs from the default name, so keeping it shows that a set
    // folder is not replaced.
    QVERIFY(QDir(dir.path()).mkpath("Mine/Templates"));
    QFile marker(dir.filePath("Mine/Templates/keep.ctp"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    FolderSettings folders;
    folders.startFolder = QDir::toNativeSeparators(dir.path());
    folders.templatesFolder = WithSeparator(dir.filePath("Mine/Templates"));
    PrepareWorkingFolders(folders);

    QCOMPARE(folders.templatesFolder, WithSeparator(dir.filePath("Mine/Templates")));
    // The file still exists, so the folder was not removed and made again.
    QVERIFY(marker.exists());
}

// The test needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestWorkingFolders)
#include "tst_workingfolders.moc"
