/*
 * Tests CUninstallLog::Read against logs written into temporary directories, and how it splits a
 * log into a project name, an install directory and three entry lists. ReadsLines_data supplies
 * raw bytes and the expected getter results; ReadsLines writes each row to a file, reads it once
 * and compares every getter. Other tests expect Read to return false for a missing path, a folder,
 * a pipe, a device or a file over kLogByteLimit. They also expect it to accept a file of exactly
 * that size and a symlink to a regular file.
 */
#include "uninstall/UninstallLog.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestUninstallLog : public QObject {
    Q_OBJECT
private slots:
    void ReadsLines_data();
    void ReadsLines();
    void MissingLogReadsNothing();
    void RefusesWhatIsNoRegularFile_data();
    void RefusesWhatIsNoRegularFile();
};

void TestUninstallLog::ReadsLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("installDir");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("shortcuts");
    QTest::addColumn<QStringList>("directories");

    QTest::newRow("three sections") << QByteArray(
        "ProjectName=Demo\ninstalldir=/opt/demo\n[files]\n/opt/demo/a\n/opt/demo/b\n"
        "[shortcuts]\n/home/u/demo.desktop\n[directories]\n/opt/demo\n/opt/demo/sub\n")
                                    << "Demo"
                                    << "/opt/demo" << QStringList { "/opt/demo/a", "/opt/demo/b" }
                                    << QStringList { "/home/u/demo.desktop" }
                                    << QStringList { "/opt/demo", "/opt/demo/sub" };
    QTest::newRow("blanks around the equals sign")
        << QByteArray("ProjectName  =  Demo \n installdir\t= /x y \n") << "Demo"
        << "/x y" << QStringList() << QStringList() << QStringList();
    // The lowercase key sets no name and counts as an entry of [files], so keys match
    // case-sensitively.
    QTest::newRow("key letter case is kept")
        << QByteArray("projectname=Low\nInstallDir=/a\n[files]\nprojectname=Low\n") << ""
        << "" << QStringList { "projectname=Low" } << QStringList() << QStringList();
    // The key line inside [files] overwrites the name with "Two" without becoming an entry, so
    // only /a and /b are listed.
    QTest::newRow("a key line in a section is no entry, the later value wins")
        << QByteArray("ProjectName=One\n[files]\n/a\nProjectName = Two\n/b\n") << "Two"
        << "" << QStringList { "/a", "/b" } << QStringList() << QStringList();
    // "/lost", the empty line and "[Files]" come before any exact header, so they are dropped and
    // only /kept is recorded.
    QTest::newRow("entries before any header are ignored")
        << QByteArray("/lost\n\n[Files]\n[files]\n/kept\n") << ""
        << "" << QStringList { "/kept" } << QStringList() << QStringList();
    QTest::newRow("a header of another case is an entry of its section")
        << QByteArray("[files]\n/a\n[Files]\n/b\n[DIRECTORIES]\n") << ""
        << "" << QStringList { "/a", "[Files]", "/b", "[DIRECTORIES]" } << QStringList() << QStringList();
    // "[shortcuts] " and " [directories]" differ from the header by one blank, so both stay
    // entries of [files].
    QTest::newRow("headers equal the whole line")
        << QByteArray("[files]\n[shortcuts] \n [directories]\n/a\n") << ""
        << "" << QStringList { "[shortcuts] ", " [directories]", "/a" } << QStringList() << QStringList();
    // Unlike key values, entries keep their surrounding blanks, and an empty line inside a section
    // becomes an empty entry.
    QTest::newRow("entries are kept whole and untrimmed, empty lines too")
        << QByteArray("[directories]\n /with blanks \t\n\n/a=b\n") << ""
        << "" << QStringList() << QStringList() << QStringList { " /with blanks \t", "", "/a=b" };
    QTest::newRow("a header switches back to its list")
        << QByteArray("[files]\n/f1\n[directories]\n/d1\n[files]\n/f2\n") << ""
        << "" << QStringList { "/f1", "/f2" } << QStringList() << QStringList { "/d1" };
    // The carriage return before each line feed is removed, and the last line is read although no
    // line feed ends it.
    QTest::newRow("windows line ends, last line without one")
        << QByteArray("ProjectName=Demo\r\n[files]\r\n/a\r\n/b") << "Demo"
        << "" << QStringList { "/a", "/b" } << QStringList() << QStringList();
    // A carriage return that is not directly before a line feed is kept as part of the entry.
    QTest::newRow("a lone carriage return stays in the entry")
        << QByteArray("[files]\n/a\rb\n") << ""
        << "" << QStringList { "/a\rb" } << QStringList() << QStringList();
    // The log bytes are decoded as UTF-8, so the two-byte sequences become single accented
    // characters.
    QTest::newRow("utf-8 names") << QByteArray("ProjectName=D\xc3\xa9mo\n[files]\n/\xc3\xa9t\xc3\xa9\n")
                                 << QString::fromUtf8("D\xc3\xa9mo") << ""
                                 << QStringList { QString::fromUtf8("/\xc3\xa9t\xc3\xa9") } << QStringList()
                                 << QStringList();
}

void TestUninstallLog::ReadsLines()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("uninstall.log"));
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    CUninstallLog log;
    // Every row must read successfully, since each one is written as a regular file far below the
    // size limit.
    QVERIFY(log.Read(strPath));
    QTEST(log.GetProjectName(), "project");
    QTEST(log.GetInstallDir(), "installDir");
    QTEST(log.GetFiles(), "files");
    QTEST(log.GetShortcuts(), "shortcuts");
    QTEST(log.GetDirectories(), "directories");
}

void TestUninstallLog::MissingLogReadsNothing()
{
    QTemporaryDir dir;
    CUninstallLog log;
    QVERIFY(!log.Read(dir.filePath(QStringLiteral("none.log"))));
    QVERIFY(!log.Read(dir.path())); // a folder is no log
    // After both failed reads, the lists stay empty.
    QVERIFY(log.GetFiles().isEmpty());
}

void TestUninstallLog::RefusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("pipe") << "pipe" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("over the size limit") << "large" << false;
    QTest::newRow("at the size limit") << "limit" << true;
    QTest::newRow("link to a regular file") << "link" << true;
}

void TestUninstallLog::RefusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("uninstall.log"));
    // mkfifo takes a local 8-bit path, so the QString is converted with the file-name encoding.
    const QByteArray path = QFile::encodeName(strPath);
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // The log path is a symlink to a character device, so Read must judge the link's target
        // and refuse it.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), strPath));
    } else {
        // Sparse: the size without the disk space.
        const QString strFile = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("real.log")) : strPath;
        QFile file(strFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[files]\n/opt/demo/a\n");
        if (kind != QLatin1String("link"))
            QVERIFY(file.resize(kind == QLatin1String("large") ? kLogByteLimit + 1 : kLogByteLimit));
        file.close();
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(strFile, strPath));
    }
    QFETCH(bool, read);
    CUninstallLog log;
    QCOMPARE(log.Read(strPath), read);
    // A refused read must leave the file list empty, and an accepted one must record at least
    // /opt/demo/a.
    QCOMPARE(log.GetFiles().isEmpty(), !read);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestUninstallLog)
#include "tst_uninstalllog.moc"
