/*
 * Checks how PrepareWorkingFolders fills in and creates the four working folders of a
 * FolderSettings, starting from its start folder. Each test builds a scratch tree in a
 * QTemporaryDir, sets startFolder and sometimes one folder field, and calls PrepareWorkingFolders
 * once. It then compares the fields against native paths that end in one separator, built with
 * WithSeparator. Empty fields are expected under the start folder, or, on a desktop start, under
 * the user's data and pictures folders. Fields already set are expected to stay exactly as given.
 */
#include "settings/FolderSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts a path into the form the settings are compared in: native separators plus one trailing
// separator. For example, "/t/start/templates" becomes "/t/start/templates/" on Unix-like systems.
// A separator is appended unconditionally, so callers pass paths without one.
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
    void desktopStartKeepsTheStartFolderClear_data();
    void desktopStartKeepsTheStartFolderClear();
};

void TestWorkingFolders::emptySettingsGetFoldersUnderTheStartFolder_data()
{
    // strStartName is the start folder created inside the temporary folder; bTrailingSeparator
    // says whether the start path is handed over ending in a separator.
    QTest::addColumn<QString>("strStartName");
    QTest::addColumn<bool>("bTrailingSeparator");

    // A home folder with capitals must keep working: the case is kept.
    QTest::newRow("capitals kept") << "Start Here" << false;
    // The expected paths are the same as in the first row, so a start folder ending in a separator
    // must not produce a doubled one such as "start//templates/".
    QTest::newRow("start folder ending in a separator") << "start" << true;
}

void TestWorkingFolders::emptySettingsGetFoldersUnderTheStartFolder()
{
    QFETCH(QString, strStartName);
    QFETCH(bool, bTrailingSeparator);

    QTemporaryDir dir;
    // The start folder must exist before the call, since the expected subfolders are made directly
    // under it.
    QVERIFY(QDir(dir.path()).mkdir(strStartName));
    const QString strStart = QDir::toNativeSeparators(dir.filePath(strStartName));

    FolderSettings folders;
    folders.startFolder = bTrailingSeparator ? strStart + QDir::separator() : strStart;
    PrepareWorkingFolders(folders);

    // dir.filePath joins with '/', and WithSeparator converts the result, so ".../start" gives
    // ".../start/templates/" in native form.
    QCOMPARE(folders.templatesFolder, WithSeparator(dir.filePath(strStartName + "/templates")));
    QCOMPARE(folders.texturesFolder, WithSeparator(dir.filePath(strStartName + "/textures")));
    QCOMPARE(folders.mosavellesFolder, WithSeparator(dir.filePath(strStartName + "/mosavelles")));
    QCOMPARE(folders.exportFolder, WithSeparator(dir.filePath(strStartName + "/export")));
    // Filling in the paths is not enough: each folder must also exist on disk. The failing path is
    // printed as the message.
    for (const QString& strFolder :
         { folders.templatesFolder, folders.texturesFolder, folders.mosavellesFolder, folders.exportFolder })
        QVERIFY2(QFileInfo(strFolder).isDir(), qPrintable(strFolder));
}

void TestWorkingFolders::folderWithoutParentStaysSetAndIsNotCreated()
{
    QTemporaryDir dir;
    // None of "no/such/parent" exists, so this setting points below a parent chain that is absent.
    const QString strMissing = WithSeparator(dir.filePath("no/such/parent/textures"));
    FolderSettings folders;
    folders.startFolder = QDir::toNativeSeparators(dir.path());
    folders.texturesFolder = strMissing;
    PrepareWorkingFolders(folders);

    QCOMPARE(folders.texturesFolder, strMissing);
    // The test expects the setting kept verbatim and no part of the missing chain created, not
    // even its first level.
    QVERIFY(!QFileInfo::exists(dir.filePath("no")));
    // The other folders are still made.
    QVERIFY(QFileInfo(folders.templatesFolder).isDir());
    QVERIFY(QFileInfo(folders.exportFolder).isDir());
}

void TestWorkingFolders::existingFoldersAreKept()
{
    QTemporaryDir dir;
    // mkpath is needed because "Mine" does not exist yet. The marker file shows whether the folder
    // was replaced or emptied.
    QVERIFY(QDir(dir.path()).mkpath("Mine/Templates"));
    QFile marker(dir.filePath("Mine/Templates/keep.ctp"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    FolderSettings folders;
    folders.startFolder = QDir::toNativeSeparators(dir.path());
    folders.templatesFolder = WithSeparator(dir.filePath("Mine/Templates"));
    PrepareWorkingFolders(folders);

    // A setting that names an existing folder comes back unchanged.
    QCOMPARE(folders.templatesFolder, WithSeparator(dir.filePath("Mine/Templates")));
    QVERIFY(marker.exists());
}

void TestWorkingFolders::desktopStartKeepsTheStartFolderClear_data()
{
    // marker is the value given to the desktop-start environment variable; bDesktop is whether the
    // test expects the desktop layout.
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<bool>("bDesktop");
    QTest::newRow("desktop entry") << QByteArray("1") << true;
    // Only the exact value "1" counts as a desktop start; an empty value and "yes" both give the
    // plain layout.
    QTest::newRow("terminal") << QByteArray() << false;
    QTest::newRow("other value") << QByteArray("yes") << false;
}

void TestWorkingFolders::desktopStartKeepsTheStartFolderClear()
{
    QFETCH(QByteArray, marker);
    QFETCH(bool, bDesktop);
    QTemporaryDir dir;
    const QString strHome = dir.filePath("home");
    QVERIFY(QDir().mkpath(strHome));
    // The user's folders as a fresh account has them: the data and pictures
    // folders do not exist yet.
    const QStringList names = { "TINTOVERA_DESKTOP_START", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" };
    // The old values are saved and put back right after the call and before any check. A failing
    // QCOMPARE returns at once, so the environment is never left changed.
    QList<QByteArray> saved;
    for (const QString& strName : names)
        saved.append(qgetenv(strName.toLatin1()));
    qputenv("TINTOVERA_DESKTOP_START", marker);
    // HOME and the data and config folders point inside the temporary folder, so the real account
    // is never touched.
    qputenv("HOME", QFile::encodeName(strHome));
    qputenv("XDG_DATA_HOME", QFile::encodeName(strHome + "/.local/share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(strHome + "/.config"));

    FolderSettings folders;
    folders.startFolder = QDir::toNativeSeparators(strHome);
    // This setting names a folder outside home that does not exist yet. It is expected to stay as
    // set and still be created.
    folders.mosavellesFolder = WithSeparator(dir.filePath("set"));
    PrepareWorkingFolders(folders);
    for (qsizetype i = 0; i < names.size(); ++i)
        qputenv(names.at(i).toLatin1(), saved.at(i));

    // On a desktop start, templates and textures go under ".local/share" plus a program folder,
    // and export goes under "Pictures". Otherwise all of them sit directly under home.
    const QString strCatalogues = bDesktop ? strHome + "/.local/share/tintovera" : strHome;
    QCOMPARE(folders.templatesFolder, WithSeparator(strCatalogues + "/templates"));
    QCOMPARE(folders.texturesFolder, WithSeparator(strCatalogues + "/textures"));
    QCOMPARE(folders.mosavellesFolder, WithSeparator(dir.filePath("set"))); // a setting stays as set
    QCOMPARE(folders.exportFolder, WithSeparator(bDesktop ? strHome + "/Pictures/Tintovera" : strHome + "/export"));
    for (const QString& strFolder :
         { folders.templatesFolder, folders.texturesFolder, folders.mosavellesFolder, folders.exportFolder })
        QVERIFY2(QFileInfo(strFolder).isDir(), qPrintable(strFolder));
    // Hidden entries are listed too. Home may then hold only ".local" and "Pictures", so no
    // ".config" or other item may be created there.
    if (bDesktop) // nothing of the program lands in the home folder itself
        QCOMPARE(QDir(strHome).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList { ".local", "Pictures" }));
}

QTEST_GUILESS_MAIN(TestWorkingFolders)
#include "tst_workingfolders.moc"
