/*
 * Table-driven checks of the FTP listing parsers and the entry-name filter. ParseListListing must
 * read Unix-style and DOS-style LIST output, and ParseMlsdListing must read MLSD facts. Describe
 * reduces each parsed entry to its name with a trailing slash for folders, so one comparison
 * checks names, kinds and order together. IsPlainEntryName is checked against names that must be
 * refused because they are empty, are dot entries, or hold path separators or control characters.
 */
#include "server/FtpListing.h"

#include <QtTest>

class TestFtpListing : public QObject {
    Q_OBJECT

private slots:
    void listFormats_data();
    void listFormats();
    void mlsd_data();
    void mlsd();
    void plainNames_data();
    void plainNames();
};

namespace {

// "name/" stands for a folder, "name" for a file.
QStringList Describe(const std::vector<FtpEntry>& entries)
{
    // The folder marker is added here only; a file name that really ends with '/' would read the
    // same.
    QStringList result;
    for (const FtpEntry& entry : entries)
        result.append(entry.bIsFolder ? entry.strName + QLatin1Char('/') : entry.strName);
    return result;
}

} // namespace

void TestFtpListing::listFormats_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("unix with year and time")
        << QByteArray("drwxr-xr-x    2 ftp      ftp          4096 Mar 03 10:12 stone\r\n"
                      "-rw-r--r--    1 ftp      ftp         12345 Dec 24  2023 a1.ctp\r\n")
        << QStringList { "stone/", "a1.ctp" };
    // The line has only one owner column, and the name's double blank must survive, so the name is
    // taken whole from the text after the time.
    QTest::newRow("unix without group, blanks in the name")
        << QByteArray("-rw-r--r-- 1 owner 77 Jan  5 09:00 old  oak.jpg\n") << QStringList { "old  oak.jpg" };
    // Only the exact names "." and ".." are dropped; ".hidden" starts with a dot but is still
    // listed.
    QTest::newRow("dot entries left out")
        << QByteArray("drwxr-xr-x 2 u g 0 Jan 1 2024 .\r\ndrwxr-xr-x 2 u g 0 Jan 1 2024 ..\r\n"
                      "-rw-r--r-- 1 u g 1 Jan 1 2024 .hidden\r\n")
        << QStringList { ".hidden" };
    // The " -> a1.ctp" target part is cut off, and the link is listed as a file, not a folder.
    QTest::newRow("symbolic link is a file under its own name")
        << QByteArray("lrwxrwxrwx 1 u g 9 Jan 1 2024 latest.ctp -> a1.ctp\r\n") << QStringList { "latest.ctp" };
    // Both two-digit and four-digit years must parse, and <DIR> in the size column marks a folder.
    QTest::newRow("dos") << QByteArray("01-31-24  10:15AM       <DIR>          Wood\r\n"
                                       "02-01-2024  11:00PM               512 grain one.jpg\r\n")
                         << QStringList { "Wood/", "grain one.jpg" };
    // Lines that fit neither the Unix nor the DOS format produce no entry instead of failing the
    // whole listing.
    QTest::newRow("total line and garbage skipped")
        << QByteArray("total 8\r\nsomething else\r\n-rw-r--r-- 1 u g 1 Jan 1 2024 x.ctp\r\n")
        << QStringList { "x.ctp" };
    // The raw name bytes are decoded as UTF-8, so the name matches the QString made from the same
    // bytes.
    QTest::newRow("utf-8 name") << QByteArray("-rw-r--r-- 1 u g 1 Jan 1 2024 \xc3\xa9t\xc3\xa9.clr\r\n")
                                << QStringList { QString::fromUtf8("\xc3\xa9t\xc3\xa9.clr") };
}

void TestFtpListing::listFormats()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, expected);
    QCOMPARE(Describe(ParseListListing(listing)), expected);
}

void TestFtpListing::mlsd_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("expected");
    // The cdir and pdir entries, the folder itself and its parent, are left out just like "." and
    // "..".
    QTest::newRow("folders, files, own and parent left out")
        << QByteArray("type=cdir;modify=20240101000000; .\r\ntype=pdir; ..\r\n"
                      "type=dir;modify=20240101000000;perm=el; Stone\r\n"
                      "size=10;type=file;modify=20240101000000; a1.ctp\r\n")
        << QStringList { "Stone/", "a1.ctp" };
    // The name starts after the first "; " separator, so later blanks and semicolons belong to the
    // name.
    QTest::newRow("blanks and semicolons in the name")
        << QByteArray("type=file;size=1; my; odd name.ctp\r\n") << QStringList { "my; odd name.ctp" };
    // Both the fact name and its value match without regard to case: "Type=DIR" is a folder.
    QTest::newRow("fact names in any case") << QByteArray("Type=DIR; Up\r\n") << QStringList { "Up/" };
}

void TestFtpListing::mlsd()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, expected);
    QCOMPARE(Describe(ParseMlsdListing(listing)), expected);
}

void TestFtpListing::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << "a1.ctp" << true;
    QTest::newRow("leading dot") << ".hidden" << true;
    // Only whole dot names are refused; dots inside a name are allowed.
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "../x" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // Any control character makes a name unplain; the rows below check NUL and DEL too.
    QTest::newRow("control character") << QStringLiteral("bell\a") << false;
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    QTest::newRow("DEL") << QString(QStringLiteral("a") + QChar(0x7f)) << false;
}

void TestFtpListing::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(IsPlainEntryName(name), plain);
}

QTEST_GUILESS_MAIN(TestFtpListing)
#include "tst_ftplisting.moc"
