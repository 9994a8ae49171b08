#include "support/FileCopy.h"
#include "support/SystemError.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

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
};

void TestFileCopy::copyIntoFolder_data()
{
    QTest::addColumn<bool>("bSourceExists");
    QTest::addColumn<bool>("bTargetExists");
    QTest::addColumn<bool>("bOntoItself");
    QTest::addColumn<bool>("bReplace");
    QTest::addColumn<bool>("bCopied");
    QTest::addColumn<QByteArray>("targetAfter");
    QTest::addColumn<int>("nError"); // checked only when the copy fails

    QTest::newRow("new file") << true << false << false << false << true << QByteArray("new") << 0;
    QTest::newRow("replace") << true << true << false << true << true << QByteArray("new") << 0;
    QTest::newRow("keep") << true << true << false << false << false << QByteArray("old") << EEXIST;
    QTest::newRow("onto itself, replacing") << true << true << true << true << false << QByteArray("new") << EEXIST;
    QTest::newRow("onto itself, keeping") << true << true << true << false << false << QByteArray("new") << EEXIST;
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
    const QString strTo = bOntoItself ? strFrom : dir.filePath(QStringLiteral("to"));
    const QString strSource = strFrom + QStringLiteral("/stone.jpg");
    const QString strTarget = strTo + QStringLiteral("/stone.jpg");
    if (bSourceExists)
        WriteFile(strSource, "new");
    if (bTargetExists && !bOntoItself)
        WriteFile(strTarget, "old");

    QString strReported;
    QCOMPARE(CopyFileIntoFolder(strSource, strTo, bReplace, &strReported), bCopied);
    if (!bCopied)
        QCOMPARE(GetLastSystemError(), nError);
    QCOMPARE(QDir::cleanPath(strReported), QDir::cleanPath(strTarget));
    QCOMPARE(ReadFile(strTarget), targetAfter);
    if (bSourceExists)
        QCOMPARE(ReadFile(strSource), QByteArray("new"));
    // Nothing but the target is left in the target folder (no temporary file).
    const QStringList strLeft = QDir(strTo).entryList(QDir::Files);
    QCOMPARE(strLeft, targetAfter == "<missing>" ? QStringList() : QStringList { QStringLiteral("stone.jpg") });
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
