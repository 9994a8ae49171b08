#include "export/ExportPicture.h"
#include "model/TemplateModel.h"
#include "support/EncoderLookup.h"
#include "support/Progress.h"

#include "HelperChecks.h"
#include "ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;

// A 40 x 20 template with a black column at x = 20 in its mask, region A
// (2,2)-(10,10) in area "A" filled with a texture, and an outline along y = 15.
[[nodiscard]] bool LoadModel(CTemplateModel& model)
{
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y)
        rows += QByteArray::fromHex("FFFFF7FFFF00");
    const QByteArray regions = Dword(1) + RegionRecord("A", Ints({ 32, 1, 1, 16, 2, 2, 10, 10, 2, 2, 10, 10 }));
    const QByteArray areas = Dword(1) + Str("A") + Dword(1) + Str("A") + Dword(0);
    HELPER_COMPARE(LoadBytes(model, Body(Str("export"), areas, Dword(0), Dword(0), regions,
                                         Dword(kWidth) + Dword(kHeight) + MaskHeader(kWidth, kHeight, 6) + rows)),
                   0);
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddLine(QPointF(0, 15), QPointF(39, 15));
    model.AppendOutline(std::move(pOutline));
    QImage texture(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture.setPixel(x, y, qRgb(x * 60, y * 60, 100));
    model.SetAreaImage(0, texture);
    return true;
}

QImage ExportRender(CTemplateModel& model)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    model.Render(painter, true);
    return picture;
}

QUuid Clsid(const char* pszMime)
{
    QUuid clsid;
    FindEncoderClsid(QString::fromLatin1(pszMime), clsid);
    return clsid;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CRecordingProgress : public IProgress {
public:
    void SetText(const QString& strLine1) override { m_log << QStringLiteral("text %1").arg(strLine1); }
    void SetRange(int nLow, int nHigh) override { m_log << QStringLiteral("range %1 %2").arg(nLow).arg(nHigh); }
    void SetStep(int nStep) override { m_log << QStringLiteral("step %1").arg(nStep); }
    void SetPos(int nPos) override { m_log << QStringLiteral("pos %1").arg(nPos); }
    void StepIt() override { m_log << QStringLiteral("stepit"); }

    QStringList m_log;
};

} // namespace

class TestExportPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pixelsAreTheExportRenderScaled_data();
    void pixelsAreTheExportRenderScaled();
    void everyFormatIsWritten_data();
    void everyFormatIsWritten();
    void progressShowsTheSteps();
    void failedWriteLeavesTheTargetAlone_data();
    void failedWriteLeavesTheTargetAlone();
    void folderThatIsAFileIsReported();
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
    QVERIFY2(ExportPicture(model, size, strPath, Clsid("image/png"), nullptr, strError), qPrintable(strError));
    const QImage exported = QImage(strPath).convertToFormat(QImage::Format_RGB32);
    QImage expected = ExportRender(model);
    // The render shows the fill and the outline, and no mask line.
    QCOMPARE(expected.pixel(20, 5), qRgb(255, 255, 255));
    QVERIFY(expected.pixel(3, 3) != qRgb(255, 255, 255));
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
    QVERIFY2(ExportPicture(model, QSize(61, 33), strPath, Clsid(mime.constData()), nullptr, strError),
             qPrintable(strError));
    QImageReader reader(strPath);
    QCOMPARE(reader.format(), mime.mid(6));
    QCOMPARE(reader.read().size(), QSize(61, 33));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { name });
}

void TestExportPicture::progressShowsTheSteps()
{
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    CRecordingProgress progress;
    QString strError;
    QVERIFY(ExportPicture(model, QSize(80, 40), dir.filePath(QStringLiteral("p.png")), Clsid("image/png"), nullptr,
                          strError, &progress));
    const QStringList expected { QStringLiteral("text Exporting..."), QStringLiteral("range 0 3"),
                                 QStringLiteral("step 1"),           QStringLiteral("pos 0"),
                                 QStringLiteral("stepit"),           QStringLiteral("stepit"),
                                 QStringLiteral("stepit") };
    QCOMPARE(progress.m_log, expected);
}

void TestExportPicture::failedWriteLeavesTheTargetAlone_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("why");
    // An encoder that does not exist, and a picture wider than GIF can hold: both fail after the file was opened.
    QTest::newRow("unknown encoder") << QByteArray() << QSize(30, 10) << QStringLiteral("No image encoder");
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
        QVERIFY(!ExportPicture(model, size, strPath, mime.isEmpty() ? QUuid() : Clsid(mime.constData()), nullptr,
                               strError));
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

void TestExportPicture::folderThatIsAFileIsReported()
{
    CTemplateModel model;
    QVERIFY(LoadModel(model));
    QTemporaryDir dir;
    // A folder in a regular file's place stops every user, the superuser too.
    const QString strFile = dir.filePath(QStringLiteral("plain"));
    QFile plain(strFile);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString strPath = strFile + QStringLiteral("/picture.png");
    QString strError;
    QVERIFY(!ExportPicture(model, QSize(kWidth, kHeight), strPath, Clsid("image/png"), nullptr, strError));
    QVERIFY2(strError.startsWith(QDir::toNativeSeparators(strPath) + QStringLiteral(": ")), qPrintable(strError));
    QVERIFY(strError.size() > strPath.size() + 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("plain") });
}

void TestExportPicture::impossibleSizesAreReported_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("why");
    QTest::newRow("zero width") << QSize(0, 10) << QStringLiteral("0 x 10");
    QTest::newRow("negative height") << QSize(10, -3) << QStringLiteral("10 x -3");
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
    QVERIFY(!ExportPicture(model, size, strPath, Clsid("image/png"), nullptr, strError));
    QVERIFY2(strError.contains(why), qPrintable(strError));
    QVERIFY(!QFile::exists(strPath));
}

void TestExportPicture::modelWithoutSizeIsReported()
{
    CTemplateModel model;
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture.png"));
    QString strError;
    QVERIFY(!ExportPicture(model, QSize(10, 10), strPath, Clsid("image/png"), nullptr, strError));
    QVERIFY2(strError.contains(QStringLiteral("no size")), qPrintable(strError));
    QVERIFY(!QFile::exists(strPath));
}

void TestExportPicture::targetPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("name only") << "picture.png" << "/exports/" << "/exports/picture.png";
    QTest::newRow("folder without separator") << "picture.png" << "/exports" << "/exports/picture.png";
    QTest::newRow("absolute") << "/tmp/picture.png" << "/exports/" << "/tmp/picture.png";
    QTest::newRow("relative folder") << "sub/picture.png" << "/exports/" << "sub/picture.png";
    QTest::newRow("no export folder") << "picture.png" << "" << "picture.png";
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
    const QString strFolder = dir.path() + QLatin1Char('/');
    QString strError;
    QVERIFY(ExportPicture(model, QSize(20, 10), ExportTargetPath(QStringLiteral("picture.png"), strFolder),
                          Clsid("image/png"), nullptr, strError));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("picture.png"))).size(), QSize(20, 10));
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("picture.png"))));
}

QTEST_GUILESS_MAIN(TestExportPicture)
#include "tst_exportpicture.moc"
