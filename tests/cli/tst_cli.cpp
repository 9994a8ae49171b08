#include "app/PackedArchive.h"

#include "ModelTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct CliResult {
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliResult RunCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TINTOVERA_CLI), args);
    process.waitForFinished(60000);
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

QByteArray Packed(const QByteArray& content)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    CPackedArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
    ar.Write(content);
    ar.Close();
    return file;
}

QString WriteFile(const QTemporaryDir& dir, const QString& strName, const QByteArray& bytes)
{
    const QString strPath = dir.filePath(strName);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(strPath));
    file.write(bytes);
    return strPath;
}

QJsonValue Parse(const char* pszJson)
{
    return QJsonDocument::fromJson(pszJson).object();
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void infoDescribesTheFile();
    void infoKeepsTheKeyOrder();
    void badFiles_data();
    void badFiles();
    void usage_data();
    void usage();
};

void TestCli::infoDescribesTheFile()
{
    QTemporaryDir dir;
    const QString strPath = WriteFile(dir, QStringLiteral("rose.ctp"), Packed(RichBody()));
    const CliResult result = RunCli({ QStringLiteral("info"), strPath });
    QCOMPARE(result.nExitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(result.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, result.out.constData());
    const char* pszExpected = "{\"name\": \"Rose window\", \"width\": 20, \"height\": 3, \"thumbnail\": null,"
        " \"areas\": [{\"name\": \"Sky\", \"members\": [\"r1\", \"r2\"], \"fill\": null},"
        " {\"name\": \"Sea\", \"members\": [\"r3\"], \"fill\": null}],"
        " \"outlines\": [{\"name\": \"Object7\", \"points\": 4, \"bounds\": [0, 0, 8, 10]},"
        " {\"name\": \"empty\", \"points\": 0, \"bounds\": [0, 0, 0, 0]}],"
        " \"strings\": [\"stone\", \"wood\"],"
        " \"regions\": [{\"name\": \"r1\", \"bounds\": [0, 0, 5, 2], \"rects\": 1, \"pixels\": 10},"
        " {\"name\": \"r2\", \"bounds\": [6, 0, 9, 3], \"rects\": 2, \"pixels\": 7},"
        " {\"name\": \"r3\", \"bounds\": [0, 0, 0, 0], \"rects\": 0, \"pixels\": 0}],"
        " \"mask\": {\"width\": 20, \"height\": 3, \"bytesPerRow\": 4, \"white\": 40}}";
    QCOMPARE(doc.object(), Parse(pszExpected).toObject());
}

void TestCli::infoKeepsTheKeyOrder()
{
    // A plain (unpacked) body with a fill and a preview; the keys come in the documented order.
    QTemporaryDir dir;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    const QByteArray body = kTag + Dword(quint32(jpeg.size())) + jpeg + Str("x \"quoted\"")
        + Dword(1) + Str("A") + Dword(0) + Dword(quint32(jpeg.size())) + jpeg + Dword(0) + Dword(0) + Dword(0)
        + Dword(0) + Dword(0) + kNoMask;
    const CliResult result = RunCli({ QStringLiteral("info"), WriteFile(dir, QStringLiteral("plain.clr"), body) });
    QCOMPARE(result.nExitCode, 0);
    const QByteArray expected = "{\"name\": \"x \\\"quoted\\\"\", \"width\": 0, \"height\": 0,"
        " \"thumbnail\": {\"width\": 30, \"height\": 20},"
        " \"areas\": [{\"name\": \"A\", \"members\": [], \"fill\": {\"width\": 30, \"height\": 20}}],"
        " \"outlines\": [], \"strings\": [], \"regions\": [], \"mask\": null}\n";
    QCOMPARE(result.out, expected);
}

void TestCli::badFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing") << QByteArray() << QByteArray("No such file");
    QTest::newRow("truncated") << Packed(RichBody().left(60)) << QByteArray("Unexpected end of file");
    QTest::newRow("lying count") << Packed(kTag + Dword(0) + Str("") + Dword(0x7FFFFFFF))
                                 << QByteArray("Unexpected file format");
    QTest::newRow("wrong tag") << Packed(QByteArrayLiteral("TINTOVERB") + RichBody().mid(9))
                               << QByteArray("Wrong file format!");
    QTest::newRow("damaged container") << QByteArrayLiteral("akz\x01\x10\x00\x00\x00\x00\x00\x00\x00garbage")
                                       << QByteArray("Unexpected file format");
}

void TestCli::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    const QString strPath = content.isEmpty() ? dir.filePath(QStringLiteral("none.ctp"))
                                              : WriteFile(dir, QStringLiteral("bad.ctp"), content);
    const CliResult result = RunCli({ QStringLiteral("info"), strPath });
    QCOMPARE(result.nExitCode, 1);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY2(result.err.contains(strPath.toUtf8()) && result.err.contains(reason), result.err.constData());
}

void TestCli::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("help") << QStringList { "--help" } << 0;
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList { "paint" } << 2;
    QTest::newRow("info without a file") << QStringList { "info" } << 2;
    QTest::newRow("info with two files") << QStringList { "info", "a", "b" } << 2;
}

void TestCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const CliResult result = RunCli(args);
    QCOMPARE(result.nExitCode, exitCode);
    if (exitCode == 0)
        QVERIFY(result.out.startsWith("Usage: tintovera-cli"));
    else
        QVERIFY(result.err.startsWith("tintovera-cli: "));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
