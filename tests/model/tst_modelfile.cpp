/*
 * Tests reading and writing of template model files. It covers the exact bytes a model stores and
 * how loading treats damaged, truncated or inconsistent bodies. It also covers which reader
 * LoadFile picks by file name, thumbnails taken from the stored preview, progress reports with
 * cancellation, and the failures ReadFile reports. Bodies are built from helper pieces in file
 * order (tag, preview length, name, areas, outlines, strings, regions, size and mask). They are
 * loaded through LoadBytes or LoadNotices, which report the bytes left unread. Stored bytes are
 * compared with expected bodies after StoreWithoutPreview replaces the preview with a zero length.
 */
#include "model/PackedArchive.h"
#include "model/TemplateModel.h"
#include "platform/Exceptions.h"
#include "platform/JpegEncoder.h"

#include "support/WorkControl.h"

#include "ModelTestSupport.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The stored body with its preview block cut out (written as "no preview"),
// and the preview itself.
QByteArray StoreWithoutPreview(CTemplateModel& model, QImage& preview)
{
    // The stored layout starts with the tag, then a little-endian 32-bit preview length, then that
    // many preview bytes.
    const QByteArray bytes = StoreBytes(model);
    const quint32 nLength = qFromLittleEndian<quint32>(bytes.constData() + kTag.size());
    // A length of 0 means no preview, and preview becomes a null image.
    preview = nLength > 0 ? QImage::fromData(bytes.mid(kTag.size() + 4, nLength)) : QImage();
    // Tag, a zero length, and everything after the preview: with a preview of n bytes, the result
    // is n bytes shorter than what was stored.
    return bytes.left(kTag.size()) + Dword(0) + bytes.mid(kTag.size() + 4 + nLength);
}

QImage Picture(int nWidth, int nHeight)
{
    // Red rises with x and green with y, 8 per pixel, so neighbouring pixels differ.
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 8, 200));
    return image;
}

} // namespace

class TestModelFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedBytes_data();
    void storedBytes();
    void richBodyLoadsAndStoresTheSameBytes();
    void loadedRegionsUseTheCounter();
    void fillImagesRoundTrip();
    void undecodableAreaImage();
    void wrongTagLeavesTheModel();
    void truncatedBodiesThrow();
    void lyingBodiesAreBadFormat_data();
    void lyingBodiesAreBadFormat();
    void maskRowsAreLaidIntoTheMasksOwnRows_data();
    void maskRowsAreLaidIntoTheMasksOwnRows();
    void loadFileDispatch();
    void thumbnailStopsAfterThePreview();
    void fileReadAndWriteStopWhenCancelled_data();
    void fileReadAndWriteStopWhenCancelled();
    void readFileFailures_data();
    void readFileFailures();
};

void TestModelFile::storedBytes_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QSize>("previewSize");
    // The empty model: tag, zero preview length, an empty name as one zero byte, then six zero
    // counts and sizes (areas, outlines, strings, regions, width, height), and kNoMask.
    QTest::newRow("empty model") << "empty"
                                 << kTag + Dword(0) + QByteArray(1, '\0') + Dword(0) + Dword(0) + Dword(0) + Dword(0)
                                        + Dword(0) + Dword(0) + kNoMask
                                 << QSize(0, 0);
    // The length prefix FF 2C 01 carries 300 (0x012C) in its last two bytes, little-endian.
    QTest::newRow("name of 300 characters") << "long name"
                                            << Body(QByteArray::fromHex("FF2C01") + QByteArray(300, 'n'), Dword(0),
                                                    Dword(0), Dword(0), Dword(0), Dword(0) + Dword(0) + kNoMask)
                                            << QSize(0, 0);
    // One area "Area 1" with one member and an image length of 0, one outline with 0 points named
    // Object0, one region with empty region data, and a 100 x 50 mask of 50 rows of 14 bytes, 700
    // in all.
    QTest::newRow("area without image, outline without points, region without rectangles, 100 x 50 mask")
        << "records"
        << Body(Str(""), Dword(1) + Str("Area 1") + Dword(1) + Str("Area0") + Dword(0),
                Dword(1) + Dword(0) + Str("Object0"), Dword(0), Dword(1) + RegionRecord("Area0", kEmptyRgnData),
                Dword(100) + Dword(50) + MaskHeader(100, 50, 14) + QByteArray(700, char(0xA5)))
        << QSize(100, 50);
}

void TestModelFile::storedBytes()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, expected);
    QFETCH(QSize, previewSize);
    // Reading the expected bytes and writing the model again must give them back,
    // and the model must have read what the bytes say.
    CTemplateModel model;
    // Starts at -1, so a load that never sets it fails the comparison with 0.
    qint64 nRemaining = -1;
    // No notices and no bytes left over: the reader consumed the body exactly.
    QCOMPARE(NoticeLines(LoadNotices(model, expected, &nRemaining)), QStringList());
    QCOMPARE(nRemaining, 0);
    if (what == QLatin1String("long name")) {
        QCOMPARE(model.GetName(), QString(300, u'n'));
    } else if (what == QLatin1String("records")) {
        QCOMPARE(model.GetArea(0)->GetMembers(), QStringList { "Area0" });
        QCOMPARE(model.GetArea(0)->GetFillImage(), nullptr);
        QCOMPARE(model.GetOutline(0)->GetPath().GetPointCount(), 0);
        QCOMPARE(model.GetOutline(0)->GetName(), QStringLiteral("Object0"));
        QVERIFY(model.GetRegion(0)->GetRegion().HasHandle());
        QVERIFY(!model.GetRegion(0)->GetRegion().PtInRegion(0, 0));
        QCOMPARE(model.GetMask().GetWidth(), 100);
        QCOMPARE(model.GetMask().GetFileBits(), QByteArray(700, char(0xA5)));
    }
    QImage preview;
    QCOMPARE(StoreWithoutPreview(model, preview), expected);
    // The models without a size store no preview (0 x 0), and the 100 x 50 one stores a 100 x 50
    // preview.
    QCOMPARE(preview.size(), previewSize);
}

void TestModelFile::richBodyLoadsAndStoresTheSameBytes()
{
    CTemplateModel model;
    qint64 nRemaining = -1;
    QCOMPARE(NoticeLines(LoadNotices(model, RichBody(), &nRemaining)), QStringList());
    QCOMPARE(nRemaining, 0);
    QCOMPARE(model.GetName(), QStringLiteral("Rose window"));
    QCOMPARE(model.GetAreaCount(), 2);
    QCOMPARE(model.GetArea(1)->GetMembers(), QStringList { "r3" });
    QCOMPARE(model.GetOutlineCount(), 2);
    const CGraphicsPath& path = model.GetOutline(0)->GetPath();
    QCOMPARE(path.GetPointCount(), 4);
    QCOMPARE(path.GetPathTypes(), (QList<quint8> { 0x00, 0x03, 0x03, 0x83 }));
    QCOMPARE(path.GetPathPoints().at(3), QPointF(0.5, 10));
    QVERIFY(!model.GetOutline(0)->IsSelected());
    QCOMPARE(model.GetStrings(), (QStringList { "stone", "wood" }));
    QCOMPARE(model.GetRegionCount(), 3);
    QCOMPARE(model.GetRegion(1)->GetName(), QStringLiteral("r2"));
    // Region r2 contains (7, 2), but x 8 in the same row lies outside it.
    QVERIFY(model.GetRegion(1)->GetRegion().PtInRegion(7, 2));
    QVERIFY(!model.GetRegion(1)->GetRegion().PtInRegion(8, 2));
    QVERIFY(!model.GetRegion(0)->IsSelected());
    QCOMPARE(model.GetWidth(), 20);
    QCOMPARE(model.GetHeight(), 3);
    QVERIFY(model.GetMask().IsWhite(0, 0));
    QVERIFY(!model.GetMask().IsWhite(4, 0));
    QCOMPARE(model.GetMask().CountWhite(), qint64(12 + 8 + 20));
    QImage preview;
    // The store matches RichBody once the preview is cut out, so RichBody itself carries a preview
    // length of 0.
    QCOMPARE(StoreWithoutPreview(model, preview), RichBody());
    // 20 x 3 gives a preview 100 wide and trunc(3 / 20 * 100) high.
    QCOMPARE(preview.size(), QSize(100, 15));
}

void TestModelFile::loadedRegionsUseTheCounter()
{
    // Each CRegion made takes the next number from a shared counter; mid(4) drops the four letters
    // of "Area" to read that number.
    const int n = CRegion().GetName().mid(4).toInt();
    CTemplateModel model;
    LoadBytes(model, RichBody()); // three regions
    // This probe took n, and the three loaded regions took n + 1 to n + 3, so the next probe gets
    // n + 4.
    QCOMPARE(CRegion().GetName(), QStringLiteral("Area%1").arg(n + 4));
}

void TestModelFile::fillImagesRoundTrip()
{
    CTemplateModel model;
    LoadBytes(model, RichBody());
    const QImage picture = Picture(24, 16);
    // Area 1 gets a 24 x 16 fill image, which the store writes into its area record.
    model.SetAreaImage(1, picture);
    const QByteArray bytes = StoreBytes(model);

    CTemplateModel loaded;
    qint64 nRemaining = -1;
    QCOMPARE(NoticeLines(LoadNotices(loaded, bytes, &nRemaining)), QStringList());
    QCOMPARE(nRemaining, 0);
    const QImage* pFill = loaded.GetArea(1)->GetFillImage();
    QVERIFY(pFill != nullptr);
    QCOMPARE(pFill->size(), picture.size());
    const QRgb a = pFill->pixel(12, 8);
    const QRgb b = picture.pixel(12, 8);
    // The image does not come back exactly, so each channel of the centre pixel may differ by up
    // to 6.
    QVERIFY(qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 && qAbs(qBlue(a) - qBlue(b)) <= 6);
    QCOMPARE(loaded.GetArea(0)->GetFillImage(), nullptr);
    QCOMPARE(loaded.GetRegionCount(), 3);
    // The mask's file bits survive the round trip unchanged.
    QCOMPARE(loaded.GetMask().GetFileBits(), model.GetMask().GetFileBits());
}

void TestModelFile::undecodableAreaImage()
{
    // Two areas: "Broken" with no members and a 5-byte image that is not a picture, then "Next"
    // with member r9.
    const QByteArray areas = Dword(2) + Str("Broken") + Dword(0) + Dword(5) + QByteArray("hello") + Str("Next")
                             + Dword(1) + Str("r9") + Dword(0);
    const QByteArray body = Body(Str("n"), areas, Dword(0), Dword(0), Dword(0), Dword(0) + Dword(0) + kNoMask);
    CTemplateModel model;
    qint64 nRemaining = -1;
    // The bad image gives one error notice, not an exception, and reading goes on.
    QCOMPARE(NoticeLines(LoadNotices(model, body, &nRemaining)), QStringList { "Error|Image::FromStream() error!" });
    QCOMPARE(nRemaining, 0);
    QCOMPARE(model.GetArea(0)->GetFillImage(), nullptr);
    // The 5 declared bytes were stepped over, so the following area is read from the right place.
    QCOMPARE(model.GetArea(1)->GetMembers(), QStringList { "r9" });
}

void TestModelFile::wrongTagLeavesTheModel()
{
    CTemplateModel model;
    LoadBytes(model, RichBody());
    QByteArray body = RichBody();
    body.replace(0, 9, "tintovera");
    qint64 nRemaining = -1;
    // The application's title for a caption.
    QCOMPARE(NoticeLines(LoadNotices(model, body, &nRemaining)), QStringList { "|Wrong file format!" });
    // Only the replaced first 9 bytes were read; everything after them is left unread.
    QCOMPARE(nRemaining, body.size() - 9);
    QCOMPARE(model.GetLoadResult(), CTemplateModel::LoadResult::wrongFormat);
    // The earlier load's content stays: a wrong tag changes nothing in the model.
    QCOMPARE(model.GetName(), QStringLiteral("Rose window"));
    QCOMPARE(model.GetAreaCount(), 2);
    // A body too short to hold the tag is a wrong tag as well.
    QCOMPARE(NoticeLines(LoadNotices(model, QByteArrayLiteral("TINTO"))), QStringList { "|Wrong file format!" });
}

void TestModelFile::truncatedBodiesThrow()
{
    const QByteArray body = RichBody();
    // Each prefix longer than the tag and shorter than the whole body must end in an archive
    // exception, never in a load that appears to succeed.
    for (qsizetype n = kTag.size() + 1; n < body.size(); ++n) {
        CTemplateModel model;
        try {
            LoadBytes(model, body.left(n));
            QFAIL(qPrintable(QStringLiteral("a body cut at %1 bytes loaded").arg(n)));
        } catch (const CArchiveException&) {
        }
    }
}

void TestModelFile::lyingBodiesAreBadFormat_data()
{
    // Width and height of 0, used by the rows that need no size.
    const QByteArray size = Dword(0) + Dword(0);
    QTest::addColumn<QByteArray>("body");
    // Each row is well formed except for one count, length or size that exceeds the bytes after it
    // or disagrees with the rest; loading must end in badFormat.
    QTest::newRow("area count") << Body(Str(""), Dword(0x7FFFFFFF), Dword(0), Dword(0), Dword(0), size + kNoMask);
    QTest::newRow("member count") << Body(Str(""), Dword(1) + Str("a") + Dword(0xFFFFFFF0), Dword(0), Dword(0),
                                          Dword(0), size + kNoMask);
    QTest::newRow("area image length") << Body(Str(""), Dword(1) + Str("a") + Dword(0) + Dword(0x7FFFFFF0), Dword(0),
                                               Dword(0), Dword(0), size + kNoMask);
    QTest::newRow("outline count") << Body(Str(""), Dword(0), Dword(0x10000000), Dword(0), Dword(0), size + kNoMask);
    QTest::newRow("point count") << Body(Str(""), Dword(0), Dword(1) + Dword(0x20000000), Dword(0), Dword(0),
                                         size + kNoMask);
    QTest::newRow("string count") << Body(Str(""), Dword(0), Dword(0), Dword(0xFFFFFFFF), Dword(0), size + kNoMask);
    QTest::newRow("string length") << Body(Str(""), Dword(0), Dword(0),
                                           Dword(1) + QByteArray::fromHex("FFFFFFFFFFFF7F"), Dword(0), size + kNoMask);
    QTest::newRow("region count") << Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0x40000000), size + kNoMask);
    QTest::newRow("region data size") << Body(Str(""), Dword(0), Dword(0), Dword(0),
                                              Dword(1) + Str("r") + Dword(0x7FFFFFFF), size + kNoMask);
    QTest::newRow("rectangles beyond the region data")
        << Body(Str(""), Dword(0), Dword(0), Dword(0),
                Dword(1) + RegionRecord("r", Ints({ 32, 1, 1000, 16000, 0, 0, 1, 1 })), size + kNoMask);
    QTest::newRow("mask rows beyond the data") << Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0),
                                                       Dword(100) + Dword(0x7FFFFFF) + MaskHeader(100, 0x7FFFFFF, 14));
    // 100 one-bit pixels need 13 bytes a row, so rows of 12 bytes cannot hold them.
    QTest::newRow("row too short for the width")
        << Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0), size + MaskHeader(100, 2, 12) + QByteArray(24, '\0'));
    QTest::newRow("negative mask width") << Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0),
                                                 size + MaskHeader(-8, 2, 2) + QByteArray(4, '\0'));
    QTest::newRow("negative bytes per row")
        << Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0), size + MaskHeader(0, 2, -2));
    QTest::newRow("not a one-bit mask") << Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0),
                                                size + MaskHeader(8, 2, 8, 1, 8) + QByteArray(16, '\0'));
    // A template's size is its mask's; edited sizes would drive pictures of that size.
    const QByteArray mask = MaskHeader(20, 3, 4) + QByteArray(12, char(0xFF));
    const auto sized = [](const QByteArray& sizeAndMask) {
        return Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0), sizeAndMask);
    };
    QTest::newRow("negative width") << sized(Dword(quint32(-5)) + Dword(3) + mask);
    QTest::newRow("negative height") << sized(Dword(20) + Dword(0x80000000u) + mask);
    QTest::newRow("negative width without a mask") << sized(Dword(quint32(-5)) + Dword(0) + kNoMask);
    // The size must equal the mask's 20 x 3; a larger size, one column fewer, a zero size with a
    // mask, or a size with no mask are all refused.
    QTest::newRow("30000 x 30000 with a 20 x 3 mask") << sized(Dword(30000) + Dword(30000) + mask);
    QTest::newRow("width 2147483647 with a 20 x 3 mask") << sized(Dword(0x7FFFFFFF) + Dword(3) + mask);
    QTest::newRow("smaller than the mask") << sized(Dword(19) + Dword(3) + mask);
    QTest::newRow("a mask without a size") << sized(Dword(0) + Dword(0) + mask);
    QTest::newRow("a size without a mask") << sized(Dword(300) + Dword(200) + kNoMask);
}

void TestModelFile::lyingBodiesAreBadFormat()
{
    QFETCH(QByteArray, body);
    CTemplateModel model;
    try {
        LoadBytes(model, body);
        QFAIL("a lying body loaded");
    } catch (const CArchiveException& e) {
        // Only badFormat passes; an exception with another cause, such as endOfFile, fails the
        // comparison.
        QCOMPARE(e.m_cause, CArchiveException::badFormat);
    }
}

void TestModelFile::maskRowsAreLaidIntoTheMasksOwnRows_data()
{
    // A 20-pixel-wide mask has rows of 4 bytes in files; stored rows of
    // another length are laid into those rows, as Windows sets bitmap bits.
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<QByteArray>("expectedBits");
    // 18 bytes, enough for three rows of up to 6 bytes.
    const QByteArray stored = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F101112");
    QTest::newRow("rows of 4") << 4 << stored.left(12);
    // Stored bytes are taken as one run, not row by row, so the first 12 fill the mask's three
    // 4-byte rows.
    QTest::newRow("rows of 6: the last 6 bytes are passed over") << 6 << stored.left(12);
    // Nine stored bytes fill two whole 4-byte rows; the ninth byte alone cannot make up the third
    // row, which stays zero.
    QTest::newRow("rows of 3: a last row short of bytes stays black") << 3 << stored.left(8) + QByteArray(4, '\0');
}

void TestModelFile::maskRowsAreLaidIntoTheMasksOwnRows()
{
    QFETCH(int, bytesPerRow);
    QFETCH(QByteArray, expectedBits);
    // Only bytesPerRow * 3 bytes are stored: 12, 18 or 9.
    const QByteArray stored = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F101112").left(bytesPerRow * 3);
    const QByteArray body = Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0),
                                 Dword(20) + Dword(3) + MaskHeader(20, 3, bytesPerRow) + stored + QByteArray("after"));
    CTemplateModel model;
    // The 5 bytes left are those of "after", so the reader consumed exactly bytesPerRow * 3 bytes,
    // whatever it used of them.
    QCOMPARE(LoadBytes(model, body), 5);
    QCOMPARE(model.GetMask().GetFileBits(), expectedBits);
    QCOMPARE(model.GetWidth(), 20);
}

void TestModelFile::loadFileDispatch()
{
    QTemporaryDir dir;
    const QString strPacked = dir.filePath(QStringLiteral("rose.ctp"));
    const QString strPlain = dir.filePath(QStringLiteral("plain"));
    const QString strDrawing = dir.filePath(QStringLiteral("drawing.WMF"));
    // The same rich body is written packed, plain, and under a drawing's extension.
    WriteFile(strPacked, Packed(RichBody()));
    WriteFile(strPlain, RichBody());
    WriteFile(strDrawing, RichBody());

    CTemplateModel model;
    QVERIFY(model.LoadFile(strPacked));
    QCOMPARE(model.GetName(), QStringLiteral("Rose window"));
    QVERIFY(model.LoadFile(strPlain)); // no extension, no container: still a model file
    QCOMPARE(model.GetRegionCount(), 3);
    QVERIFY(!model.LoadFile(strDrawing)); // a drawing's name goes to the import, never to the model file reader
    QCOMPARE(model.GetName(), QString()); // reset first
    const CResult<FileNotices> missing = model.LoadFile(dir.filePath(QStringLiteral("missing.ctp")));
    QVERIFY(!missing);
    // A missing file is a FileError and sets the load result to cannotOpen.
    QCOMPARE(missing.Failure().Kind(), FailureKind::FileError);
    QCOMPARE(model.GetLoadResult(), CTemplateModel::LoadResult::cannotOpen);
    // A damaged file is a failure with the reason's text, nothing of it in the model.
    WriteFile(strPacked, Packed(RichBody().left(40)));
    const CResult<FileNotices> damaged = model.LoadFile(strPacked);
    QVERIFY(!damaged);
    QCOMPARE(damaged.Failure().Kind(), FailureKind::BadFormat);
    // The message is the archive exception's own text for badFormat.
    QCOMPARE(damaged.Failure().Message(), CArchiveException(CArchiveException::badFormat).CauseText());
    QCOMPARE(model.GetName(), QString());
    QCOMPARE(model.GetAreaCount(), 0);
}

void TestModelFile::thumbnailStopsAfterThePreview()
{
    QTemporaryDir dir;
    const QByteArray jpeg = EncodeJpeg(Picture(100, 60), 100);
    const QByteArray brokenArea = Dword(1) + Str("a") + Dword(0) + Dword(5) + QByteArray("hello");
    // A body with a real JPEG preview, followed by an area whose 5-byte image is not a picture.
    const QByteArray body = kTag + Dword(quint32(jpeg.size())) + jpeg + Str("n") + brokenArea;
    const QString strPath = dir.filePath(QStringLiteral("m.clr"));
    WriteFile(strPath, Packed(body));
    // The thumbnail is the 100 x 60 preview; reading stops there, so the broken area after it is
    // never reached.
    const QImage thumbnail = CTemplateModel::LoadFileThumbnail(strPath);
    QCOMPARE(thumbnail.size(), QSize(100, 60));

    WriteFile(strPath, Packed(RichBody()));
    QVERIFY(CTemplateModel::LoadFileThumbnail(strPath).isNull()); // no preview stored
    WriteFile(strPath, Packed(QByteArrayLiteral("NOTAMODEL") + Dword(0)));
    QVERIFY(CTemplateModel::LoadFileThumbnail(strPath).isNull());
    WriteFile(strPath, QByteArrayLiteral("akz\x01\xff\xff\xff\x0f") + QByteArray(20, 'x'));
    QVERIFY(CTemplateModel::LoadFileThumbnail(strPath).isNull()); // damaged container
    QVERIFY(CTemplateModel::LoadFileThumbnail(dir.filePath(QStringLiteral("none.ctp"))).isNull());
    // A scrambled container is no preview either.
    QByteArray scrambled;
    {
        QBuffer buffer(&scrambled);
        buffer.open(QIODevice::WriteOnly);
        // Written as a CPackedArchive with a password, which LoadFileThumbnail, taking only a
        // path, is not given.
        CPackedArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr,
                          QStringLiteral("secret"), true);
        ar.Write(body);
        ar.Close();
    }
    WriteFile(strPath, scrambled);
    QVERIFY(CTemplateModel::LoadFileThumbnail(strPath).isNull());
}

void TestModelFile::fileReadAndWriteStopWhenCancelled_data()
{
    QTest::addColumn<bool>("bWrite");
    QTest::addColumn<int>("nCancelAt"); // the step that cancels; -1 for none
    QTest::newRow("read whole") << false << -1;
    QTest::newRow("read cancelled before it starts") << false << 0;
    // Step 3 is the fourth progress report, counted from 0.
    QTest::newRow("read cancelled in the outlines") << false << 3;
    QTest::newRow("write whole") << true << -1;
    QTest::newRow("write cancelled before it starts") << true << 0;
    QTest::newRow("write cancelled in the outlines") << true << 4;
}

void TestModelFile::fileReadAndWriteStopWhenCancelled()
{
    QFETCH(bool, bWrite);
    QFETCH(int, nCancelAt);
    CTemplateModel source;
    LoadBytes(source, RichBody());
    const QByteArray packed = Packed(RichBody());

    QList<qint64> done;
    QStringList stages;
    // The callback must reach the control it is passed to, so it goes through this pointer, set
    // once the control exists.
    CWorkControl* pControl = nullptr;
    CWorkControl control([&](const QString& strStage, qint64 nDone, qint64 nTotal) {
        // A total of 0 or less means no total is known; otherwise done must lie between 0 and the
        // total.
        QVERIFY(nTotal <= 0 || (nDone >= 0 && nDone <= nTotal));
        stages.append(strStage);
        done.append(nDone);
        // Reports are counted from 0, so nCancelAt 0 cancels on the first report.
        if (done.size() - 1 == nCancelAt)
            pControl->Cancel();
    });
    pControl = &control;

    if (bWrite) {
        QByteArray written;
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        const CResult<FileNotices> result = source.WriteFile(buffer, QImage(), &control);
        QCOMPARE(result.IsCancelled(), nCancelAt >= 0);
        QCOMPARE(stages.first(), QStringLiteral("Saving document..."));
        if (nCancelAt >= 0) {
            // Nothing is written after the step that saw the cancel: the container is written whole in its Close.
            QCOMPARE(done.size(), nCancelAt + 1);
            QVERIFY(written.isEmpty());
            return;
        }
        // A whole write has no notices, and reading it back gives the same name, region count and
        // mask bits.
        QVERIFY(result.Value().empty());
        CTemplateModel back;
        QBuffer readBack(&written);
        readBack.open(QIODevice::ReadOnly);
        QVERIFY(back.ReadFile(readBack).Ok());
        QCOMPARE(back.GetName(), source.GetName());
        QCOMPARE(back.GetRegionCount(), source.GetRegionCount());
        QCOMPARE(back.GetMask().GetFileBits(), source.GetMask().GetFileBits());
        return;
    }
    QBuffer buffer;
    buffer.setData(packed);
    buffer.open(QIODevice::ReadOnly);
    CTemplateModel model;
    // A name set beforehand shows whether a cancelled read clears the model.
    model.SetName(QStringLiteral("before"));
    const CResult<FileNotices> result = model.ReadFile(buffer, &control);
    QCOMPARE(result.IsCancelled(), nCancelAt >= 0);
    if (nCancelAt >= 0) {
        QCOMPARE(done.size(), nCancelAt + 1);
        // Nothing of a cancelled read stays.
        QCOMPARE(model.GetLoadResult(), CTemplateModel::LoadResult::cancelled);
        QCOMPARE(model.GetName(), QString());
        QCOMPARE(model.GetAreaCount(), 0);
        return;
    }
    QCOMPARE(model.GetName(), QStringLiteral("Rose window"));
    QCOMPARE(model.GetRegionCount(), 3);
    // Bytes read so far, never going back, up to the whole body.
    QCOMPARE(stages.first(), QStringLiteral("Opening document..."));
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    QCOMPARE(done.first(), qint64(0));
    // More than 5 reports show that progress comes in steps through the body, not only at its
    // ends.
    QVERIFY(done.size() > 5);
}

void TestModelFile::readFileFailures_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QByteArray scrambled;
    {
        QBuffer buffer(&scrambled);
        buffer.open(QIODevice::WriteOnly);
        CPackedArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr,
                          QStringLiteral("secret"), true);
        ar.Write(RichBody());
        ar.Close();
    }
    // The file is packed under a password that ReadFile is not given, which is an Invalid failure
    // with its own message.
    QTest::newRow("wrong password") << scrambled << int(FailureKind::Invalid) << "Password incorrect!!!";
    // A packed body cut at 60 bytes runs out of data: the kind is BadFormat, but the message is
    // endOfFile's text.
    QTest::newRow("cut short") << Packed(RichBody().left(60)) << int(FailureKind::BadFormat)
                               << CArchiveException(CArchiveException::endOfFile).CauseText();
    // Bytes that do not form a valid container are reported as badFormat.
    QTest::newRow("damaged container") << QByteArrayLiteral("akz\x01\x10\x00\x00\x00\x00\x00\x00\x00garbage")
                                       << int(FailureKind::BadFormat)
                                       << CArchiveException(CArchiveException::badFormat).CauseText();
}

void TestModelFile::readFileFailures()
{
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    CTemplateModel model;
    // The model is loaded first, so the checks below show that a failed read empties it instead of
    // keeping the old content.
    LoadBytes(model, RichBody());
    const CResult<FileNotices> result = model.ReadFile(buffer);
    QVERIFY(!result);
    QCOMPARE(int(result.Failure().Kind()), kind);
    QCOMPARE(result.Failure().Message(), message);
    QCOMPARE(model.GetName(), QString());
    QCOMPARE(model.GetAreaCount(), 0);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestModelFile)
#include "tst_modelfile.moc"
