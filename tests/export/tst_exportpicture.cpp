/*
 * Tests ExportPicture and ExportTargetPath against a small template model built in memory by
 * LoadModel: a mask, a region in area "A" with a texture, and outlines. The Export wrapper runs
 * ExportPicture with a CWorkControl that is never cancelled and returns its failure text. The
 * picture read back from the file is compared with ExportRender, the model drawn at its own size
 * and smoothly scaled to the output size. Other cases read the reports sent to a CWorkControl,
 * which must come in the order rendering, scaling, writing. They also check that cancelling,
 * failed writes, bad folders and bad sizes leave the target path and its folder as they were.
 */
#include "export/ExportPicture.h"
#include "model/TemplateModel.h"
#include "support/EncoderLookup.h"
#include "support/WorkControl.h"

#include "HelperChecks.h"
#include "ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Size of the test template; progressShowsTheSteps expects the rendering total to equal kHeight,
// because LoadModel uses it as the default height.
constexpr int kWidth = 40;
constexpr int kHeight = 20;

// A 40 x 20 template with a black column at x = 20 in its mask, region A
// (2,2)-(10,10) in area "A" filled with a texture, and an outline along y = 15.
// Taller, the template has the region and an outline running down across
// the rows at nSpan.
[[nodiscard]] bool LoadModel(CTemplateModel& model, int nHeight = kHeight, int nSpan = 0)
{
    // Every template row gets the same mask bytes, so a taller model repeats one row pattern down
    // its full height.
    QByteArray rows;
    for (int y = 0; y < nHeight; ++y)
        rows += QByteArray::fromHex("FFFFF7FFFF00");
    // Without nSpan the region spans rows 2 to 10; with it, 30 rows each side of nSpan. For
    // example nSpan = 26214 gives rows 26184 to 26244.
    const int nTop = nSpan > 0 ? nSpan - 30 : 2;
    const int nBottom = nSpan > 0 ? nSpan + 30 : 10;
    const QByteArray regions =
        Dword(1) + RegionRecord("A", Ints({ 32, 1, 1, 16, 2, nTop, 10, nBottom, 2, nTop, 10, nBottom }));
    const QByteArray areas = Dword(1) + Str("A") + Dword(1) + Str("A") + Dword(0);
    // The load must return 0 before the outlines and texture below are added on top of the loaded
    // model.
    HELPER_COMPARE(LoadBytes(model, Body(Str("export"), areas, Dword(0), Dword(0), regions,
                                         Dword(kWidth) + Dword(nHeight) + MaskHeader(kWidth, nHeight, 6) + rows)),
                   0);
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddLine(QPointF(0, 15), QPointF(39, 15));
    model.AppendOutline(std::move(pOutline));
    if (nSpan > 0) {
        auto pAcross = std::make_unique<COutline>();
        // The ends fall between rows, so the line is drawn with partial coverage; with nSpan =
        // 26214 it runs from y = 26196.7 to y = 26235.6.
        pAcross->GetPath().AddLine(QPointF(1, nSpan - 17.3), QPointF(38, nSpan + 21.6));
        model.AppendOutline(std::move(pAcross));
    }
    // Each texture pixel differs: red steps 0, 60, 120, 180 along x, green the same along y, blue
    // is 100. This lets scaling and tiling mistakes show up in pixel comparisons.
    QImage texture(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture.setPixel(x, y, qRgb(x * 60, y * 60, 100));
    model.SetAreaImage(0, texture);
    return true;
}

// Reference picture: the model rendered once at its own size through Render(painter, true), which
// the exported file is expected to match, after scaling where the sizes differ.
QImage ExportRender(CTemplateModel& model)
{
    QImage picture(model.GetWidth(), model.GetHeight(), QImage::Format_RGB32);
    QPainter painter(&picture);
    model.Render(painter, true);
    return picture;
}

// The lookup's return value is ignored; clsid starts as a null QUuid.
QUuid Clsid(const char* pszMime)
{
    QUuid clsid;
    FindEncoderClsid(QString::fromLatin1(pszMime), clsid);
    return clsid;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // Gives an empty array when the file cannot be opened, so a comparison with the old content
    // fails instead of passing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Exports with a work control that is never cancelled; strError gets the failure's text.
bool Export(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid, QString& strError)
{
    const CResult<void> result = ExportPicture(model, size, strPath, clsid, nullptr, CWorkControl());
    // Message is read only on failure; on success strError is cleared.
    strError = result ? QString() : result.Failure().Message();
    return result.Ok();
}

// The files of a folder, hidden ones too: a temporary file left behind shows.
QStringList FilesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

// One progress report as passed to the CWorkControl callback, kept so the whole sequence can be
// checked after the export ends.
struct Report {
    QString strStage;
    qint64 nDone;
    qint64 nTotal;
};

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the test of
// the same name.
class TestExportPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pixelsAreTheExportRenderScaled_data();
    void pixelsAreTheExportRenderScaled();
    void everyFormatIsWritten_data();
    void everyFormatIsWritten();
    void progressShowsTheSteps();
    void renderInPiecesIsTheWholeRender();
    void cancelLeavesTheTargetAlone_data();
    void cancelLeavesTheTargetAlone();
    void failedWriteLeavesTheTargetAlone_data();
    void failedWriteLeavesTheTargetAlone();
    void unwritableFolderIsReported_data();
    void unwritableFolderIsReported();
    void impossibleSizesAreReported_data();
    void impossibleSizesAreReported();
    void modelWithoutSizeIsReported();
    void targetPath_data();
    void targetPath();
    void nameWithoutFolderGoesToTheExportFolder();
};

void TestExportPicture::pixelsAreTheExportRenderScaled_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("own size") << QSize(kWidth, kHeight);
    QTest::newRow("larger") << QSize(100, 50);
    // 13 x 29 turns a wide template tall, so the export must stretch it, matching
    // IgnoreAspectRatio below, rather than keep its aspect.
    QTest::newRow("smaller, other aspect") << QSize(13, 29);
    QTest::newRow("one pixel") << QSize(1, 1);
}

void TestExportPicture::pixelsAreTheExportRenderScaled()
{
    QFETCH(QSize, size);
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture.png"));
    QString strError;
    QVERIFY2(Export(model, size, strPath, Clsid("image/png"), strError), qPrintable(strError));
    // Both sides are converted to Format_RGB32 so QCOMPARE sees the same format whatever the PNG
    // reader returns.
    const QImage exported = QImage(strPath).convertToFormat(QImage::Format_RGB32);
    QImage expected = ExportRender(model);
    // The render shows the fill and the outline, and no mask line.
    QCOMPARE(expected.pixel(20, 5), qRgb(255, 255, 255));
    QVERIFY(expected.pixel(3, 3) != qRgb(255, 255, 255));
    // At 40 x 20 no scaling is done; otherwise the export has to match smooth scaling pixel for
    // pixel.
    if (size != expected.size())
        expected = expected.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(exported, expected);
}

void TestExportPicture::everyFormatIsWritten_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<QString>("name");
    for (const char* pszMime : { "image/bmp", "image/gif", "image/jpeg", "image/png", "image/tiff" })
        QTest::newRow(pszMime) << QByteArray(pszMime) << QStringLiteral("picture.%1").arg(&pszMime[6]);
}

void TestExportPicture::everyFormatIsWritten()
{
    QFETCH(QByteArray, mime);
    QFETCH(QString, name);
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(name);
    QString strError;
    QVERIFY2(Export(model, QSize(61, 33), strPath, Clsid(mime.constData()), strError), qPrintable(strError));
    QImageReader reader(strPath);
    // QImageReader detects the format from the file, and mime.mid(6) drops "image/" the same way.
    QCOMPARE(reader.format(), mime.mid(6));
    QCOMPARE(reader.read().size(), QSize(61, 33));
    // Exactly one file in the folder: the target, with nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { name });
}

void TestExportPicture::progressShowsTheSteps()
{
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("p.png"));
    QList<Report> reports;
    CWorkControl control([&](const QString& strStage, qint64 nDone, qint64 nTotal) {
        reports.append({ strStage, nDone, nTotal });
    });
    QVERIFY(ExportPicture(model, QSize(80, 40), strPath, Clsid("image/png"), nullptr, control));
    QStringList stages;
    for (const Report& report : reports)
        if (stages.isEmpty() || stages.last() != report.strStage)
            stages.append(report.strStage);
    QCOMPARE(stages, (QStringList { kExportRendering, kExportScaling, kExportWriting }));
    // Rows of the template, then rows of the output, each from none to all.
    QCOMPARE(reports.at(0).nDone, qint64(0));
    QCOMPARE(reports.at(0).nTotal, qint64(kHeight));
    QCOMPARE(reports.at(1).nDone, qint64(kHeight));
    QCOMPARE(reports.at(2).strStage, QString(kExportScaling));
    QCOMPARE(reports.at(2).nDone, qint64(0));
    QCOMPARE(reports.at(2).nTotal, qint64(40));
    QCOMPARE(reports.at(3).nDone, qint64(40));
    // Then the bytes as they go to the file, up to its size.
    qint64 nBytes = 0;
    // Writing reports have total 0 and a byte count that never goes down.
    for (qsizetype i = 4; i < reports.size(); ++i) {
        QCOMPARE(reports.at(i).nTotal, qint64(0));
        QVERIFY(reports.at(i).nDone >= nBytes);
        nBytes = reports.at(i).nDone;
    }
    // More than five reports means at least two came while writing.
    QVERIFY(reports.size() > 5);
    // The last byte count must be the size of the finished file.
    QCOMPARE(nBytes, QFileInfo(strPath).size());
}

void TestExportPicture::renderInPiecesIsTheWholeRender()
{
    // Tall enough to be rendered in several pieces; the region and an
    // outline run across the rows near the end of the first.
    constexpr int kTall = 60000;
    CTemplateModel model;
    // 60000 rows of 40 pixels is 2,400,000 pixels. nSpan = (1 << 20) / 40 = 26214 is the row where
    // 1,048,576 pixels end, and the region and slanted outline are placed around it.
    QVERIFY(LoadModel(model, kTall, (1 << 20) / kWidth));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("tall.png"));
    QList<qint64> rendered;
    CWorkControl control([&](const QString& strStage, qint64 nDone, qint64) {
        if (strStage == kExportRendering)
            rendered.append(nDone);
    });
    QVERIFY(ExportPicture(model, QSize(kWidth, kTall), strPath, Clsid("image/png"), nullptr, control));
    // At least four rendering reports: the initial 0 plus several pieces.
    QVERIFY2(rendered.size() > 3, qPrintable(QString::number(rendered.size())));
    QCOMPARE(rendered.first(), qint64(0));
    QCOMPARE(rendered.last(), qint64(kTall));
    QVERIFY(std::is_sorted(rendered.begin(), rendered.end()));
    // Exporting at the model's own size must give exactly the whole-image render, so seams between
    // pieces must not change any pixel.
    QCOMPARE(QImage(strPath).convertToFormat(QImage::Format_RGB32), ExportRender(model));
}

void TestExportPicture::cancelLeavesTheTargetAlone_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("bUnderWay"); // cancel at the step's first report after it began its work
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<int>("nHeight");
    QTest::addColumn<QSize>("size");
    const QSize larger(80, 40);
    QTest::newRow("render, before it") << QString(kExportRendering) << false << QByteArray("image/png") << kHeight
                                       << larger;
    // Only a tall model renders in several pieces, so only it reports a nonzero done count during
    // rendering before the stage ends.
    QTest::newRow("render, between pieces")
        << QString(kExportRendering) << true << QByteArray("image/png") << 60000 << QSize(kWidth, 60000);
    QTest::newRow("scale") << QString(kExportScaling) << false << QByteArray("image/png") << kHeight << larger;
    // Every format is cancelled both before its first byte count and after bytes were reported,
    // since each encoder writes differently.
    for (const char* pszMime : { "image/bmp", "image/gif", "image/jpeg", "image/png", "image/tiff" }) {
        QTest::addRow("write %s, before the first byte", pszMime)
            << QString(kExportWriting) << false << QByteArray(pszMime) << kHeight << larger;
        QTest::addRow("write %s, after bytes went", pszMime)
            << QString(kExportWriting) << true << QByteArray(pszMime) << kHeight << larger;
    }
}

void TestExportPicture::cancelLeavesTheTargetAlone()
{
    QFETCH(QString, stage);
    QFETCH(bool, bUnderWay);
    QFETCH(QByteArray, mime);
    QFETCH(int, nHeight);
    QFETCH(QSize, size);
    CTemplateModel model;
    QVERIFY(LoadModel(model, nHeight));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture"));
    // Runs twice, first with no file at the path and then with old content there, so a cancel must
    // neither create the target nor replace it.
    for (const bool bExisting : { false, true }) {
        if (bExisting) {
            QFile old(strPath);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous picture");
        }
        // Once cancelled, the export does no more work: nothing more is rendered, scaled or written.
        bool bCancelled = false;
        QStringList after;
        // The callback reaches the control through this pointer, set just after construction and
        // only used when a report arrives during ExportPicture.
        CWorkControl* pControl = nullptr;
        CWorkControl control([&](const QString& strStage, qint64 nDone, qint64) {
            if (bCancelled) {
                after.append(strStage);
            } else if (strStage == stage && (!bUnderWay || nDone > 0)) {
                bCancelled = true;
                pControl->Cancel();
            }
        });
        pControl = &control;
        const CResult<void> result = ExportPicture(model, size, strPath, Clsid(mime.constData()), nullptr, control);
        QVERIFY(bCancelled);
        // The failure text shows "written" if the export completed despite the cancel.
        QVERIFY2(result.IsCancelled(), qPrintable(result ? QStringLiteral("written") : result.Failure().Message()));
        // A cancel carries no error message, unlike a real failure.
        QVERIFY(result.Failure().Message().isEmpty());
        // On failure this prints how many reports came after the cancel and the stage of the
        // first.
        QVERIFY2(after.isEmpty(), qPrintable(QStringLiteral("%1 x %2").arg(after.size()).arg(after.value(0))));
        // Hidden files are listed too, so a leftover temporary file would fail this.
        QCOMPARE(FilesIn(dir), bExisting ? QStringList { QStringLiteral("picture") } : QStringList());
        if (bExisting)
            QCOMPARE(ReadAll(strPath), QByteArray("the previous picture"));
    }
}

void TestExportPicture::failedWriteLeavesTheTargetAlone_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("why");
    // An encoder that does not exist, and a picture wider than GIF can hold: both fail after the file was opened.
    QTest::newRow("unknown encoder") << QByteArray() << QSize(30, 10) << QStringLiteral("No image encoder");
    // 70000 is above the 65535-pixel limit of a GIF dimension; the message must name that limit.
    QTest::newRow("too wide for GIF") << QByteArray("image/gif") << QSize(70000, 1) << QStringLiteral("65535");
}

void TestExportPicture::failedWriteLeavesTheTargetAlone()
{
    QFETCH(QByteArray, mime);
    QFETCH(QSize, size);
    QFETCH(QString, why);
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture.gif"));
    for (const bool bExisting : { false, true }) {
        if (bExisting) {
            QFile old(strPath);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous picture");
        }
        QString strError;
        // The empty mime row passes a null QUuid, which no encoder matches.
        QVERIFY(!Export(model, size, strPath, mime.isEmpty() ? QUuid() : Clsid(mime.constData()), strError));
        // The message starts with the target path in native separators and ": ", and must stay on
        // one line.
        QVERIFY2(strError.startsWith(QDir::toNativeSeparators(strPath) + QStringLiteral(": ")), qPrintable(strError));
        QVERIFY2(strError.contains(why), qPrintable(strError));
        QVERIFY(!strError.contains(QLatin1Char('\n')));
        // No temporary file is left behind, and the old picture is as it was.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 bExisting ? QStringList { QStringLiteral("picture.gif") } : QStringList());
        if (bExisting)
            QCOMPARE(ReadAll(strPath), QByteArray("the previous picture"));
    }
}

void TestExportPicture::unwritableFolderIsReported_data()
{
    QTest::addColumn<QString>("folder"); // below the temporary folder
    // A folder in a regular file's place stops every user, the superuser too.
    QTest::newRow("folder that is a file") << "plain";
    QTest::newRow("missing folder") << "missing";
}

void TestExportPicture::unwritableFolderIsReported()
{
    QFETCH(QString, folder);
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The picture goes below either the plain file or a folder that does not exist, so the
    // target's folder cannot be opened.
    const QString strPath = dir.filePath(folder) + QStringLiteral("/picture.png");
    const CResult<void> result =
        ExportPicture(model, QSize(kWidth, kHeight), strPath, Clsid("image/png"), nullptr, CWorkControl());
    QVERIFY(!result);
    QCOMPARE(result.Failure().Kind(), FailureKind::FileError);
    const QString strError = result.Failure().Message();
    QVERIFY2(strError.startsWith(QDir::toNativeSeparators(strPath) + QStringLiteral(": ")), qPrintable(strError));
    // Some text must follow "path: ", not only the path.
    QVERIFY(strError.size() > strPath.size() + 2);
    // Nothing is created next to the plain file.
    QCOMPARE(FilesIn(dir), QStringList { QStringLiteral("plain") });
}

void TestExportPicture::impossibleSizesAreReported_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("why");
    // Each row gives the text the message must contain; the bad sizes appear as "width x height".
    QTest::newRow("zero width") << QSize(0, 10) << QStringLiteral("0 x 10");
    QTest::newRow("negative height") << QSize(10, -3) << QStringLiteral("10 x -3");
    // 2,000,000,000 on each side cannot be allocated as an image.
    QTest::newRow("too large") << QSize(2000000000, 2000000000) << QStringLiteral("too large");
}

void TestExportPicture::impossibleSizesAreReported()
{
    QFETCH(QSize, size);
    QFETCH(QString, why);
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture.png"));
    QString strError;
    QVERIFY(!Export(model, size, strPath, Clsid("image/png"), strError));
    QVERIFY2(strError.contains(why), qPrintable(strError));
    // A rejected size must not create the target file.
    QVERIFY(!QFile::exists(strPath));
}

void TestExportPicture::modelWithoutSizeIsReported()
{
    // The model is never loaded, so it has no width or height to render.
    CTemplateModel model;
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture.png"));
    QString strError;
    QVERIFY(!Export(model, QSize(10, 10), strPath, Clsid("image/png"), strError));
    QVERIFY2(strError.contains(QStringLiteral("no size")), qPrintable(strError));
    QVERIFY(!QFile::exists(strPath));
}

void TestExportPicture::targetPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    // The expected paths follow these rules: a bare name is joined to the export folder, with a
    // separator added when missing. Names that are absolute or include a folder are kept
    // unchanged. An empty export folder leaves the name as it is.
    QTest::newRow("name only") << "picture.png"
                               << "/exports/"
                               << "/exports/picture.png";
    QTest::newRow("folder without separator") << "picture.png"
                                              << "/exports"
                                              << "/exports/picture.png";
    QTest::newRow("absolute") << "/tmp/picture.png"
                              << "/exports/"
                              << "/tmp/picture.png";
    QTest::newRow("relative folder") << "sub/picture.png"
                                     << "/exports/"
                                     << "sub/picture.png";
    QTest::newRow("no export folder") << "picture.png"
                                      << ""
                                      << "picture.png";
}

void TestExportPicture::targetPath()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(ExportTargetPath(name, folder), path);
}

void TestExportPicture::nameWithoutFolderGoesToTheExportFolder()
{
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    // The folder ends in a separator, the form of the "name only" row above.
    const QString strFolder = dir.path() + QLatin1Char('/');
    QString strError;
    QVERIFY(Export(model, QSize(20, 10), ExportTargetPath(QStringLiteral("picture.png"), strFolder), Clsid("image/png"),
                   strError));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("picture.png"))).size(), QSize(20, 10));
    // The file must not have gone to the working folder instead.
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("picture.png"))));
}

// No GUI application object is created; the tests draw only into QImage. The moc include is needed
// because the class with Q_OBJECT is defined in this file.
QTEST_GUILESS_MAIN(TestExportPicture)
#include "tst_exportpicture.moc"
