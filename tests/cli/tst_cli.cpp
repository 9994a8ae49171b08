/*
 * Runs the command-line tool as a child process and checks its info, edit, render, mask, export
 * and import commands through exit codes, standard error text and the files they write. Inputs are
 * template bodies built with the byte helpers from the support headers, usually packed and written
 * into a temporary folder. Outputs are checked by running info again, which prints JSON, or by
 * loading them with Qt's image classes. Across the tests, exit 0 means success, 2 a malformed
 * command line and 1 a failure with the data or files, and a failed run must leave no output file
 * behind.
 */
#include "model/PackedArchive.h"

#include "ModelTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds what one run of the tool left behind: its exit code and everything it wrote to each
// stream.
struct CliResult {
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program at the path given by the TINTOVERA_CLI macro, waits up to 60 seconds for it
// to finish, and only then reads each stream whole.
CliResult RunCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TINTOVERA_CLI), args);
    process.waitForFinished(60000);
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

// Two cells, x 1..9 and x 11..18 of rows 1..8, in a 20 x 10 mask.
QByteArray TwoCellsBody()
{
    // Ten rows of four bytes match the 20 x 10 mask with 4 bytes per row declared below: one blank
    // row here, eight in the loop and one after it.
    QByteArray rows = QByteArray::fromHex("00000000");
    for (int y = 1; y < 9; ++y)
        rows += QByteArray::fromHex("7FDFE000");
    rows += QByteArray::fromHex("00000000");
    return Body(Str("cells"), Dword(0), Dword(0), Dword(0), Dword(0),
                Dword(20) + Dword(10) + MaskHeader(20, 10, 4) + rows);
}

// The two cells with a gap of two pixels in the line between them.
QByteArray LeakyCellsBody()
{
    QByteArray rows = QByteArray::fromHex("00000000");
    for (int y = 1; y < 9; ++y)
        rows += QByteArray::fromHex(y == 4 || y == 5 ? "7FFFE000" : "7FDFE000");
    rows += QByteArray::fromHex("00000000");
    return Body(Str("cells"), Dword(0), Dword(0), Dword(0), Dword(0),
                Dword(20) + Dword(10) + MaskHeader(20, 10, 4) + rows);
}

// A 4 x 4 red PNG to fill areas with.
QString WriteRedImage(const QTemporaryDir& dir)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString strImage = dir.filePath(QStringLiteral("red.png"));
    // qFatal stops the whole run, because no later step can work without the fill picture.
    if (!red.save(strImage))
        qFatal("cannot write %s", qPrintable(strImage));
    return strImage;
}

// If the output does not parse, the result is an empty object, so later comparisons fail instead
// of crashing.
QJsonObject Info(const QString& strPath)
{
    const CliResult result = RunCli({ QStringLiteral("info"), strPath });
    return QJsonDocument::fromJson(result.out).object();
}

// Returns the top-level object as a QJsonValue, so it compares directly with info.value(...) or
// can be unwrapped with toObject.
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
    void editColoursCells();
    void editClosesGaps_data();
    void editClosesGaps();
    void renderAndMask();
    void editErrors_data();
    void editErrors();
    void usage_data();
    void usage();
    void exportWritesEveryFormat_data();
    void exportWritesEveryFormat();
    void exportErrors_data();
    void exportErrors();
    void importDrawing_data();
    void importDrawing();
    void importErrors_data();
    void importErrors();
};

void TestCli::infoDescribesTheFile()
{
    QTemporaryDir dir;
    const QString strPath = WriteFile(dir.filePath(QStringLiteral("rose.ctp")), Packed(RichBody()));
    const CliResult result = RunCli({ QStringLiteral("info"), strPath });
    QCOMPARE(result.nExitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(result.out, &error);
    // The raw output serves as the failure message, so a parse error shows what the tool printed.
    QVERIFY2(error.error == QJsonParseError::NoError, result.out.constData());
    const char* pszExpected =
        "{\"name\": \"Rose window\", \"width\": 20, \"height\": 3, \"thumbnail\": null,"
        " \"areas\": [{\"name\": \"Sky\", \"members\": [\"r1\", \"r2\"], \"fill\": null},"
        " {\"name\": \"Sea\", \"members\": [\"r3\"], \"fill\": null}],"
        " \"outlines\": [{\"name\": \"Object7\", \"points\": 4, \"bounds\": [0, 0, 8, 10]},"
        " {\"name\": \"empty\", \"points\": 0, \"bounds\": [0, 0, 0, 0]}],"
        " \"strings\": [\"stone\", \"wood\"],"
        " \"regions\": [{\"name\": \"r1\", \"bounds\": [0, 0, 5, 2], \"rects\": 1, \"pixels\": 10},"
        " {\"name\": \"r2\", \"bounds\": [6, 0, 9, 3], \"rects\": 2, \"pixels\": 7},"
        " {\"name\": \"r3\", \"bounds\": [0, 0, 0, 0], \"rects\": 0, \"pixels\": 0}],"
        " \"mask\": {\"width\": 20, \"height\": 3, \"bytesPerRow\": 4, \"white\": 40}}";
    // Compared as objects, so key order and spacing do not matter here; infoKeepsTheKeyOrder
    // checks the exact bytes.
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
    // Written without Packed, so the tool must also read an unpacked body; the same JPEG serves as
    // the preview and as the fill of area A, which is why both report 30 x 20.
    const QByteArray body = kTag + Dword(quint32(jpeg.size())) + jpeg + Str("x \"quoted\"") + Dword(1) + Str("A")
                            + Dword(0) + Dword(quint32(jpeg.size())) + jpeg + Dword(0) + Dword(0) + Dword(0) + Dword(0)
                            + Dword(0) + kNoMask;
    const CliResult result =
        RunCli({ QStringLiteral("info"), WriteFile(dir.filePath(QStringLiteral("plain.clr")), body) });
    QCOMPARE(result.nExitCode, 0);
    // Compared byte for byte, including the escaped quotes in the name and the closing newline, so
    // any change in key order or JSON spacing fails.
    const QByteArray expected =
        "{\"name\": \"x \\\"quoted\\\"\", \"width\": 0, \"height\": 0,"
        " \"thumbnail\": {\"width\": 30, \"height\": 20},"
        " \"areas\": [{\"name\": \"A\", \"members\": [], \"fill\": {\"width\": 30, \"height\": 20}}],"
        " \"outlines\": [], \"strings\": [], \"regions\": [], \"mask\": null}\n";
    QCOMPARE(result.out, expected);
}

void TestCli::badFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<QByteArray>("reason");
    // The empty content is what tells badFiles not to create the file.
    QTest::newRow("missing") << QByteArray() << QByteArray("No such file");
    // left(60) cuts the body short before packing, so the container is complete but the body ends
    // early.
    QTest::newRow("truncated") << Packed(RichBody().left(60)) << QByteArray("Unexpected end of file");
    // The count claims 0x7FFFFFFF items with no bytes after it, and the expected reason is a
    // format error rather than the end of the file.
    QTest::newRow("lying count") << Packed(kTag + Dword(0) + Str("") + Dword(0x7FFFFFFF))
                                 << QByteArray("Unexpected file format");
    // mid(9) drops as many bytes as the nine-character replacement tag holds, so only the tag
    // differs from a good body.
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
                                              : WriteFile(dir.filePath(QStringLiteral("bad.ctp")), content);
    const CliResult result = RunCli({ QStringLiteral("info"), strPath });
    QCOMPARE(result.nExitCode, 1);
    QCOMPARE(result.out, QByteArray());
    // Exactly one line on standard error, naming both the path and the reason, with nothing on
    // standard output.
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY2(result.err.contains(strPath.toUtf8()) && result.err.contains(reason), result.err.constData());
}

void TestCli::editColoursCells()
{
    QTemporaryDir dir;
    const QString strIn = WriteFile(dir.filePath(QStringLiteral("cells.ctp")), Packed(TwoCellsBody()));
    const QString strImage = WriteRedImage(dir);
    const QString strOut = dir.filePath(QStringLiteral("cells.clr"));
    const CliResult result =
        RunCli({ "edit", strIn, "--click", "5",  "5", "--new-area", "Left",  "--fill",   "0",   strImage, "--click",
                 "5",    "5",   "--click", "15", "5", "--new-area", "Right", "--smooth", "off", "-o",     strOut });
    QCOMPARE(result.nExitCode, 0);
    QCOMPARE(result.err, QByteArray());
    const QJsonObject info = Info(strOut);
    QCOMPARE(info.value("areas"), Parse("{\"a\": [{\"name\": \"Left\", \"members\": [\"Area0\"], "
                                        "\"fill\": {\"width\": 4, \"height\": 4}}, {\"name\": \"Right\", "
                                        "\"members\": [\"Area1\"], \"fill\": null}]}")
                                      .toObject()
                                      .value("a"));
    QCOMPARE(info.value("regions").toArray().size(), 2);
    // A 100 x 50 thumbnail for the 20 x 10 template keeps its 2:1 shape.
    QCOMPARE(info.value("thumbnail"), Parse("{\"width\": 100, \"height\": 50}"));
    QCOMPARE(Info(strIn).value("regions").toArray().size(), 0); // the input stays as it was

    // Clicks far off the template do nothing.
    const QString strFar = dir.filePath(QStringLiteral("far.ctp"));
    // The extreme int values must still parse, and the run succeeds without making any region.
    const CliResult far =
        RunCli({ "edit", strIn, "--click", "2147483647", "0", "--click", "-2147483648", "5", "-o", strFar });
    QCOMPARE(far.nExitCode, 0);
    QCOMPARE(Info(strFar).value("regions").toArray().size(), 0);
}

void TestCli::editClosesGaps_data()
{
    QTest::addColumn<QStringList>("before"); // the actions before the two clicks
    QTest::addColumn<int>("regions");
    // Without --gap, the fill from 5,5 runs through the gap into the right cell, so both clicks
    // hit the same region: the first selects it, the second deselects it, and one region is saved.
    QTest::newRow("no gap size: the first cell leaks, the second click deselects it") << QStringList() << 1;
    QTest::newRow("gap size 2: two cells") << QStringList { "--gap", "2" } << 2;
    // The later --gap 0 replaces the earlier 2, so the result matches the row with no gap set.
    QTest::newRow("gap size 2, then 0 again") << QStringList { "--gap", "2", "--gap", "0" } << 1;
}

// Clicks at both sides of the gap.
void TestCli::editClosesGaps()
{
    QFETCH(QStringList, before);
    QFETCH(int, regions);
    QTemporaryDir dir;
    const QString strIn = WriteFile(dir.filePath(QStringLiteral("leaky.ctp")), Packed(LeakyCellsBody()));
    const QString strOut = dir.filePath(QStringLiteral("leaky.clr"));
    // The rows' actions come before the clicks, so any gap size is already set when the regions
    // are formed.
    const CliResult result = RunCli(QStringList { "edit", strIn } + before
                                    + QStringList { "--click", "5", "5", "--click", "15", "5", "-o", strOut });
    QCOMPARE(result.nExitCode, 0);
    QCOMPARE(Info(strOut).value("regions").toArray().size(), regions);
}

void TestCli::renderAndMask()
{
    QTemporaryDir dir;
    const QString strIn = WriteFile(dir.filePath(QStringLiteral("cells.ctp")), Packed(TwoCellsBody()));
    const QString strImage = WriteRedImage(dir);
    const QString strColoured = dir.filePath(QStringLiteral("cells.clr"));
    QCOMPARE(
        RunCli({ "edit", strIn, "--click", "5", "5", "--new-area", "Left", "--fill", "0", strImage, "-o", strColoured })
            .nExitCode,
        0);

    const QString strPicture = dir.filePath(QStringLiteral("picture.png"));
    QCOMPARE(RunCli({ "render", strColoured, strPicture }).nExitCode, 0);
    QImage picture(strPicture);
    QCOMPARE(picture.size(), QSize(20, 10));
    // Red near 255 and green near 0 at the filled cell show the fill, with no tint for the
    // selection over it.
    QVERIFY(qRed(picture.pixel(5, 5)) > 240 && qGreen(picture.pixel(5, 5)) < 16); // filled, and selected does not show
    QCOMPARE(picture.pixel(15, 5), qRgb(255, 255, 255));                          // no mask in an export
    QCOMPARE(RunCli({ "render", strColoured, strPicture, "--size", "40x20" }).nExitCode, 0);
    QCOMPARE(QImage(strPicture).size(), QSize(40, 20));
    // The 400000 x 400000 size is refused with exit 1 and a single line that names the option but
    // not the output file.
    const CliResult huge = RunCli({ "render", strColoured, strPicture, "--size", "400000x400000" });
    QCOMPARE(huge.nExitCode, 1);
    QCOMPARE(huge.err.count('\n'), 1);
    QVERIFY2(huge.err.contains("--size 400000x400000") && huge.err.contains("too large")
                 && !huge.err.contains("picture.png"),
             huge.err.constData());
    // The earlier 40 x 20 picture proves the refused run did not touch the existing output.
    QCOMPARE(QImage(strPicture).size(), QSize(40, 20)); // the earlier picture stays

    const QString strMask = dir.filePath(QStringLiteral("mask.png"));
    QCOMPARE(RunCli({ "mask", strIn, strMask }).nExitCode, 0);
    const QImage mask(strMask);
    QCOMPARE(mask.size(), QSize(20, 10));
    // The mask is one bit deep: white inside a cell, and black at x 10, which lies in the line
    // between the two cells.
    QCOMPARE(mask.depth(), 1);
    QCOMPARE(mask.pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(mask.pixel(10, 5), qRgb(0, 0, 0));

    // A body with zero width and height and kNoMask gives a template without a mask, which the
    // mask command refuses with exit 1.
    const QByteArray noMaskBody = Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0), Dword(0) + Dword(0) + kNoMask);
    const QString strNoMask = WriteFile(dir.filePath(QStringLiteral("nomask.ctp")), Packed(noMaskBody));
    const CliResult noMask = RunCli({ "mask", strNoMask, strMask });
    QCOMPARE(noMask.nExitCode, 1);
    QVERIFY(noMask.err.contains("no outline mask"));
}

void TestCli::editErrors_data()
{
    // Rows with exit 2 are malformed command lines; rows with exit 1 parse but fail on the area
    // index or the fill file.
    QTest::addColumn<QStringList>("actions"); // between FILE and -o OUT; "@" is a missing file
    QTest::addColumn<bool>("withOutput");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no such area") << QStringList { "--click", "5", "5", "--add-to-area", "3" } << true << 1
                                  << QByteArray("no such area");
    QTest::newRow("unreadable fill") << QStringList { "--click", "5", "5", "--new-area", "A", "--fill", "0", "@" }
                                     << true << 1 << QByteArray("Cannot be read as an image");
    // %tall is replaced in editErrors by the path of a 1 x 70000 picture written there.
    QTest::newRow("fill beyond JPEG's size")
        << QStringList { "--click", "5", "5", "--new-area", "A", "--fill", "0", "%tall" } << true << 1
        << QByteArray("Cannot be taken as a fill");
    QTest::newRow("unknown action") << QStringList { "--paint" } << true << 2 << QByteArray("unknown action");
    QTest::newRow("missing argument") << QStringList { "--click", "5" } << true << 2 << QByteArray("--click takes two");
    QTest::newRow("not a number") << QStringList { "--click", "5", "x" } << true << 2 << QByteArray("whole numbers");
    QTest::newRow("smooth what") << QStringList { "--smooth", "yes" } << true << 2 << QByteArray("on or off");
    // Sizes from 0 to 16 are accepted, so 17 and -1 both fail with the same message start.
    QTest::newRow("gap too wide") << QStringList { "--gap", "17" } << true << 2
                                  << QByteArray("--gap takes a size from 0 to 16");
    QTest::newRow("gap below 0") << QStringList { "--gap", "-1" } << true << 2 << QByteArray("--gap takes a size");
    // Even a valid action is refused with exit 2 when -o is missing.
    QTest::newRow("no output") << QStringList { "--deselect" } << false << 2 << QByteArray("-o OUT");
}

void TestCli::editErrors()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, withOutput);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString strOut = dir.filePath(QStringLiteral("out.clr"));
    // @ becomes a path in the temporary folder where no file is ever written.
    actions.replaceInStrings(QStringLiteral("@"), dir.filePath(QStringLiteral("missing.png")));
    if (actions.contains(QStringLiteral("%tall"))) {
        // A picture that no JPEG can hold, and fills are stored as JPEG.
        QImage tall(1, 70000, QImage::Format_RGB32);
        tall.fill(Qt::blue);
        const QString strTall = dir.filePath(QStringLiteral("tall.png"));
        QVERIFY(tall.save(strTall));
        actions.replaceInStrings(QStringLiteral("%tall"), strTall);
    }
    QStringList args = QStringList { QStringLiteral("edit"),
                                     WriteFile(dir.filePath(QStringLiteral("cells.ctp")), Packed(TwoCellsBody())) }
                       + actions;
    if (withOutput)
        args += { QStringLiteral("-o"), strOut };
    const CliResult result = RunCli(args);
    QCOMPARE(result.nExitCode, exitCode);
    QVERIFY2(result.err.contains(message), result.err.constData());
    // Checked for every row, including rows whose failure comes only after the earlier actions
    // succeeded.
    QVERIFY(!QFile::exists(strOut)); // nothing half-done is written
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
    QTest::newRow("edit without a file") << QStringList { "edit", "-o", "x.ctp" } << 2;
    QTest::newRow("render without output") << QStringList { "render", "a.ctp" } << 2;
    QTest::newRow("render with a bad size") << QStringList { "render", "a.ctp", "b.png", "--size", "0x5" } << 2;
    QTest::newRow("mask with three files") << QStringList { "mask", "a", "b", "c" } << 2;
    QTest::newRow("export without output") << QStringList { "export", "a.clr" } << 2;
}

void TestCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const CliResult result = RunCli(args);
    QCOMPARE(result.nExitCode, exitCode);
    // Help goes to standard output with exit 0; every usage error goes to standard error, prefixed
    // with the tool's name.
    if (exitCode == 0)
        QVERIFY(result.out.startsWith("Usage: tintovera-cli"));
    else
        QVERIFY(result.err.startsWith("tintovera-cli: "));
}

// The cells template with its left cell filled red, written into dir.
QString WriteColouredCells(const QTemporaryDir& dir)
{
    const QString strIn = WriteFile(dir.filePath(QStringLiteral("cells.ctp")), Packed(TwoCellsBody()));
    const QString strColoured = dir.filePath(QStringLiteral("cells.clr"));
    const CliResult result = RunCli({ "edit", strIn, "--click", "5", "5", "--new-area", "Left", "--fill", "0",
                                      WriteRedImage(dir), "-o", strColoured });
    // Every export test starts from this file, so a failed setup stops the whole run instead of
    // failing each row separately.
    if (result.nExitCode != 0)
        qFatal("cannot colour the cells: %s", result.err.constData());
    return strColoured;
}

void TestCli::exportWritesEveryFormat_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bmp") << "p.bmp" << QStringList() << QByteArray("bmp") << QSize(20, 10);
    QTest::newRow("gif") << "p.gif" << QStringList() << QByteArray("gif") << QSize(20, 10);
    QTest::newRow("jpg with quality") << "p.jpg" << QStringList { "--quality", "90" } << QByteArray("jpeg")
                                      << QSize(20, 10);
    // With --transform 13, the asked 60 x 30 comes out as 30 x 60, with width and height swapped;
    // the capital .JPEG extension still selects JPEG.
    QTest::newRow("JPEG, capitals, turned")
        << "P.JPEG" << QStringList { "--transform", "13", "--size", "60x30" } << QByteArray("jpeg") << QSize(30, 60);
    QTest::newRow("png scaled") << "p.png" << QStringList { "--size", "33x17" } << QByteArray("png") << QSize(33, 17);
    // The TIFF rows check only that these compression and depth values are accepted and that the
    // file reads back as TIFF at the template's size.
    QTest::newRow("tif, fax") << "p.tif" << QStringList { "--compression", "4", "--depth", "24" } << QByteArray("tiff")
                              << QSize(20, 10);
    QTest::newRow("tiff, 4 bits") << "p.tiff" << QStringList { "--compression", "6", "--depth", "4" }
                                  << QByteArray("tiff") << QSize(20, 10);
    // --format takes precedence over the .png extension, so the file holds GIF data under a .png
    // name.
    QTest::newRow("format over extension")
        << "p.png" << QStringList { "--format", "gif" } << QByteArray("gif") << QSize(20, 10);
}

void TestCli::exportWritesEveryFormat()
{
    QFETCH(QString, out);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString strColoured = WriteColouredCells(dir);
    const QString strOut = dir.filePath(out);
    const CliResult result = RunCli(QStringList { "export", strColoured, strOut } + options);
    QCOMPARE(result.nExitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QImageReader reader(strOut);
    QCOMPARE(reader.format(), format);
    const QImage picture = reader.read();
    QCOMPARE(picture.size(), size);
    // The colour at (2,5), inside the left cell, is checked only for formats other than TIFF and
    // for pictures that were not transformed.
    if (format != "tiff" && !options.contains(QStringLiteral("--transform")))
        QVERIFY(qRed(picture.pixel(2, 5)) > 200 && qGreen(picture.pixel(2, 5)) < 40); // the red fill
}

void TestCli::exportErrors_data()
{
    QTest::addColumn<QString>("out"); // "@" is the path of a folder that is a file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("quality out of range")
        << "p.jpg" << QStringList { "--quality", "101" } << 2 << QByteArray("--quality takes 0 to 100");
    // Each format accepts only its own options, and the message names the format's MIME type.
    QTest::newRow("quality for png") << "p.png" << QStringList { "--quality", "50" } << 2
                                     << QByteArray("not an option of image/png");
    QTest::newRow("depth for jpeg") << "p.jpg" << QStringList { "--depth", "8" } << 2
                                    << QByteArray("not an option of image/jpeg");
    QTest::newRow("transform not offered")
        << "p.jpg" << QStringList { "--transform", "12" } << 2 << QByteArray("--transform takes 13, 14, 15, 16, 17");
    QTest::newRow("compression not offered")
        << "p.tif" << QStringList { "--compression", "1" } << 2 << QByteArray("--compression takes 2, 3, 4, 5, 6");
    QTest::newRow("depth not offered") << "p.tif" << QStringList { "--depth", "16" } << 2
                                       << QByteArray("--depth takes 1, 4, 8, 24, 32");
    QTest::newRow("quality not a number")
        << "p.jpg" << QStringList { "--quality", "high" } << 2 << QByteArray("whole number");
    QTest::newRow("unknown format") << "p.png" << QStringList { "--format", "webp" } << 2
                                    << QByteArray("--format takes");
    QTest::newRow("unknown extension") << "p.webp" << QStringList() << 2 << QByteArray("give --format");
    QTest::newRow("unknown option") << "p.png" << QStringList { "--dpi", "300" } << 2
                                    << QByteArray("unknown option '--dpi'");
    QTest::newRow("option without value")
        << "p.png" << QStringList { "--size" } << 2 << QByteArray("--size takes a value");
    QTest::newRow("bad size") << "p.png" << QStringList { "--size", "0x5" } << 2 << QByteArray("--size takes");
    // A well-formed size that is too large fails with exit 1, while the malformed sizes above fail
    // with exit 2.
    QTest::newRow("too large") << "p.png" << QStringList { "--size", "400000x400000" } << 1 << QByteArray("too large");
    // The output's folder is a plain file, and the message must start with the path that could not
    // be written.
    QTest::newRow("folder is a file") << "@" << QStringList() << 1 << QByteArray("plain/p.png: ");
}

void TestCli::exportErrors()
{
    QFETCH(QString, out);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString strColoured = WriteColouredCells(dir);
    // For @, a plain file called plain is written and p.png is placed under it, so the path's
    // folder is a file.
    const QString strOut = out == QLatin1String("@") ? WriteFile(dir.filePath(QStringLiteral("plain")), "not a folder")
                                                           + QStringLiteral("/p.png")
                                                     : dir.filePath(out);
    const CliResult result = RunCli(QStringList { "export", strColoured, strOut } + options);
    QCOMPARE(result.nExitCode, exitCode);
    QVERIFY2(result.err.startsWith("tintovera-cli: ") && result.err.contains(message), result.err.constData());
    // Only data failures are held to a single line; usage errors may print more.
    if (exitCode == 1)
        QCOMPARE(result.err.count('\n'), 1);
    QVERIFY(!QFile::exists(strOut));
    // Nothing beside the template, the mosavelle, the fill and the plain file: no temporary file is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), out == QLatin1String("@") ? 4 : 3);
}

void TestCli::importDrawing_data()
{
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<int>("nOutlines");
    QTest::addColumn<int>("nHeight");
    // Each row gives a fixture path under TINTOVERA_FIXTURES, the number of outlines expected, and
    // the template height.
    QTest::newRow("LibreOffice EMF") << QStringLiteral("drawings/shapes-libreoffice.emf") << 55 << 260;
    QTest::newRow("LibreOffice WMF") << QStringLiteral("drawings/shapes-libreoffice.wmf") << 55 << 260;
    QTest::newRow("ezdxf DXF") << QStringLiteral("drawings/shapes-ezdxf.dxf") << 5 << 260;
    QTest::newRow("SVG by hand") << QStringLiteral("drawings/cells-by-hand.svg") << 8 << 260;
    QTest::newRow("Inkscape SVG") << QStringLiteral("drawings/flower-inkscape.svg") << 11 << 260;
    QTest::newRow("Inkscape EMF") << QStringLiteral("drawings/flower-inkscape.emf") << 11 << 260;
}

void TestCli::importDrawing()
{
    QFETCH(QString, drawing);
    QFETCH(int, nOutlines);
    QFETCH(int, nHeight);
    QTemporaryDir dir;
    const QString strTemplate = dir.filePath(QStringLiteral("shapes.ctp"));
    const QString strDrawing = QDir(qEnvironmentVariable("TINTOVERA_FIXTURES")).filePath(drawing);
    // Every row expects a 420 x 260 template from this 400 x 240 size, 20 more in each direction.
    const CliResult result = RunCli({ "import", strDrawing, strTemplate, "--size", "400x240" });
    QVERIFY2(result.nExitCode == 0, result.err.constData());

    const QJsonObject info = QJsonDocument::fromJson(RunCli({ "info", strTemplate }).out).object();
    QCOMPARE(info.value(QStringLiteral("width")).toInt(), 420);
    QCOMPARE(info.value(QStringLiteral("height")).toInt(), nHeight);
    const QJsonArray outlines = info.value(QStringLiteral("outlines")).toArray();
    QCOMPARE(outlines.size(), nOutlines);
    // Imported outlines get names starting with Object, and the first must follow that pattern.
    QCOMPARE(outlines.first().toObject().value(QStringLiteral("name")).toString().left(6), QStringLiteral("Object"));

    // The rendered template shows the drawing's lines in black on white.
    const QString strPicture = dir.filePath(QStringLiteral("shapes.png"));
    QCOMPARE(RunCli({ "render", strTemplate, strPicture }).nExitCode, 0);
    const QImage picture(strPicture);
    QCOMPARE(picture.size(), QSize(420, nHeight));
    int nDark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            nDark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    // 420 x 260 is 109200 pixels, so 1000 to 10000 dark ones means lines were drawn, but the
    // picture was neither left blank nor filled dark.
    QVERIFY2(nDark > 1000 && nDark < 10000, qPrintable(QString::number(nDark)));
}

void TestCli::importErrors_data()
{
    QTest::addColumn<QStringList>("args");   // "@" is the temporary folder
    QTest::addColumn<QByteArray>("drawing"); // written to the file the second argument names
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    // The first four rows are command-line mistakes and exit 2; the rest reach the drawing and
    // exit 1.
    QTest::newRow("no size") << QStringList { "import", "@/d.emf", "@/o.ctp" } << QByteArray() << 2
                             << QByteArray("--size");
    QTest::newRow("bad size") << QStringList { "import", "@/d.emf", "@/o.ctp", "--size", "40" } << QByteArray() << 2
                              << QByteArray("WIDTHxHEIGHT");
    QTest::newRow("no output") << QStringList { "import", "@/d.emf", "--size", "40x40" } << QByteArray() << 2
                               << QByteArray("DRAWING and OUT.ctp");
    QTest::newRow("not a drawing") << QStringList { "import", "@/d.ctp", "@/o.ctp", "--size", "40x40" } << QByteArray()
                                   << 2 << QByteArray(".wmf, .emf, .dxf or .svg");
    QTest::newRow("missing drawing") << QStringList { "import", "@/none.emf", "@/o.ctp", "--size", "40x40" }
                                     << QByteArray() << 1 << QByteArray("No such file");
    QTest::newRow("not a metafile") << QStringList { "import", "@/d.emf", "@/o.ctp", "--size", "40x40" }
                                    << QByteArray("plain text, not a metafile, and long enough to look like one") << 1
                                    << QByteArray("Cannot be read as a drawing");
    QTest::newRow("a folder") << QStringList { "import", "@/folder.dxf", "@/o.ctp", "--size", "40x40" } << QByteArray()
                              << 1 << QByteArray("Is a folder");
    QTest::newRow("no lines") << QStringList { "import", "@/empty.dxf", "@/o.ctp", "--size", "40x40" } << QByteArray()
                              << 1 << QByteArray("The drawing holds no lines to import.");
    QTest::newRow("SVG not well-formed")
        << QStringList { "import", "@/d.svg", "@/o.ctp", "--size", "40x40" }
        << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"></svg>)") << 1
        << QByteArray("Cannot be read as a drawing: Not well-formed XML");
    QTest::newRow("SVG of another root") << QStringList { "import", "@/d.svg", "@/o.ctp", "--size", "40x40" }
                                         << QByteArray("<html><body/></html>") << 1
                                         << QByteArray("root element is <html>");
    // A size of 1e12 is beyond what the Qt SVG module renders, and the message must say so.
    QTest::newRow("SVG beyond Qt SVG")
        << QStringList { "import", "@/d.svg", "@/o.ctp", "--size", "40x40" }
        << QByteArray(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e12" height="1e12"><rect width="5" height="5"/></svg>)")
        << 1 << QByteArray("Qt SVG cannot render");
    QTest::newRow("SVG without lines")
        << QStringList { "import", "@/d.svg", "@/o.ctp", "--size", "40x40" }
        << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg"><text x="5" y="5">Hello</text></svg>)") << 1
        << QByteArray("The drawing holds no lines to import.");
    // The size is well-formed but too large to allocate, so the small square drawing fails with
    // exit 1 rather than as a usage error.
    QTest::newRow("size too large to allocate")
        << QStringList { "import", "@/square.dxf", "@/o.ctp", "--size", "99999x99999" } << QByteArray() << 1
        << QByteArray("too large");
}

void TestCli::importErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, drawing);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    // The drawing bytes go to the file named by the second argument; QFileInfo keeps only its file
    // name, so the @ prefix does not matter.
    if (!drawing.isEmpty())
        WriteFile(dir.filePath(QFileInfo(args.at(1)).fileName()), drawing);
    // The folder, the empty DXF and the one-line DXF are created for every row, whether that row
    // uses them or not.
    QDir(dir.path()).mkdir(QStringLiteral("folder.dxf"));
    WriteFile(dir.filePath(QStringLiteral("empty.dxf")), QByteArray());
    // A small DXF that holds one line, so in the large-size row the size is the only thing left to
    // fail.
    WriteFile(dir.filePath(QStringLiteral("square.dxf")),
              "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nENDTAB\n0\nENDSEC\n"
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    // @ is replaced only after the fixture files are written, and the arguments then point into
    // the temporary folder.
    args.replaceInStrings(QStringLiteral("@"), dir.path());
    const CliResult result = RunCli(args);
    QCOMPARE(result.nExitCode, exitCode);
    QVERIFY2(result.err.contains(message), result.err.constData());
    if (exitCode == 1) // one line says what is wrong
        QCOMPARE(result.err.count('\n'), 1);
    // No template may be written after any failure, usage errors included.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("o.ctp"))));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
