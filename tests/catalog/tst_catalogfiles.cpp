/*
 * Checks DeleteCatalogFile against three things placed at one path in a temporary folder: a file,
 * nothing, and a folder holding a file. A deletion that works returns Ok and removes the path.
 * Each failure returns a FileError whose message equals the system text for the expected errno,
 * and it leaves in place whatever stood at the path.
 */
#include "catalog/CatalogFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

class TestCatalogFiles : public QObject {
    Q_OBJECT
private slots:
    void deleteCatalogFile_data();
    void deleteCatalogFile();
};

void TestCatalogFiles::deleteCatalogFile_data()
{
    // What stands at the path; 0 for a deletion that works, else the error
    // whose system text the failure carries.
    QTest::addColumn<QString>("strWhat");
    QTest::addColumn<int>("nError");

    QTest::newRow("file") << "file" << 0;
    // Nothing to delete gives ENOENT; a folder with a file inside gives ENOTEMPTY and is kept.
    QTest::newRow("nothing") << "nothing" << ENOENT;
    QTest::newRow("folder that holds a file") << "full folder" << ENOTEMPTY;
}

void TestCatalogFiles::deleteCatalogFile()
{
    QFETCH(QString, strWhat);
    QFETCH(int, nError);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The same name serves as a file in one row and as a folder in another.
    const QString strPath = dir.filePath(QStringLiteral("t01.png"));
    if (strWhat == QLatin1String("file")) {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("png") == 3);
    } else if (strWhat == QLatin1String("full folder")) {
        QVERIFY(QDir().mkdir(strPath));
        QFile inside(strPath + QStringLiteral("/inside"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
    }

    const CResult<void> result = DeleteCatalogFile(strPath);
    QCOMPARE(result.Ok(), nError == 0);
    // Only the non-empty folder survives: the file is removed, and in the ENOENT row nothing was
    // there.
    QCOMPARE(QFileInfo::exists(strPath), nError == ENOTEMPTY);
    if (nError == 0)
        return;
    QCOMPARE(result.Failure().Kind(), FailureKind::FileError);
    // The strerror text is in the local 8-bit encoding, hence fromLocal8Bit.
    QCOMPARE(result.Failure().Message(), QString::fromLocal8Bit(std::strerror(nError)));
}

QTEST_MAIN(TestCatalogFiles)
#include "tst_catalogfiles.moc"
