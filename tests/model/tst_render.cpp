/*
 * Tests how CTemplateModel paints a template and builds its mask. Most tests load a 40 × 20
 * fixture from a hand-built file body. They render it into a picture pre-filled with green, so any
 * pixel that `Render` skips stays green, and compare chosen pixels against textures or against
 * another render. The tests cover region fills tiled from each region's box corner, selection and
 * mask drawn only in the view, outlines in export or with smooth lines, and cached fill pictures
 * that follow the area's changed flag. They also check partial renders against whole renders, the
 * fitting and rasterising done by `BuildMask` with its failure path, and the thumbnail against the
 * export render scaled down.
 */
#include "model/TemplateModel.h"
#include "support/WorkControl.h"

#include "HelperChecks.h"
#include "ModelTestSupport.h"

#include <QPainter>
#include <QTest>

#include <limits>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;

// A 40 x 20 template: white mask with a black column at x = 20; regions A
// (2,2)-(10,10) and B (10,2)-(18,10) in area "Both", C (22,2)-(30,10) in no
// area; one outline, a line along y = 15.
[[nodiscard]] bool LoadFixture(CTemplateModel& model)
{
    // Each row is 6 bytes: 40 pixels padded to whole 16-bit words. A set bit is white, and the
    // most significant bit comes first. In byte 2, F7 clears bit 0x08, which is pixel 2 × 8 + 4 =
    // 20, the black column; the final 00 is padding.
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y)
        rows += QByteArray::fromHex("FFFFF7FFFF00");
    // A record count comes first, then one record per region; the last two groups of four in each
    // list are the region's box corners.
    const QByteArray regions = Dword(3) + RegionRecord("A", Ints({ 32, 1, 1, 16, 2, 2, 10, 10, 2, 2, 10, 10 }))
                               + RegionRecord("B", Ints({ 32, 1, 1, 16, 10, 2, 18, 10, 10, 2, 18, 10 }))
                               + RegionRecord("C", Ints({ 32, 1, 1, 16, 22, 2, 30, 10, 22, 2, 30, 10 }));
    // An area count, then the area's name, its member count and the member region names.
    const QByteArray areas = Dword(1) + Str("Both") + Dword(2) + Str("A") + Str("B") + Dword(0);
    const QByteArray body = Body(Str("fixture"), areas, Dword(0), Dword(0), regions,
                                 Dword(kWidth) + Dword(kHeight) + MaskHeader(kWidth, kHeight, 6) + rows);
    HELPER_COMPARE(LoadBytes(model, body), 0);
    // The outline is appended after loading, not stored in the body.
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddLine(QPointF(0, 15), QPointF(39, 15));
    model.AppendOutline(std::move(pOutline));
    return true;
}

// 4 x 4 texture whose every pixel differs.
QImage Texture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(x * 60, y * 60, 100));
    return image;
}

// Green marks every pixel that `Render` leaves untouched, which is how tests see what a render did
// not paint.
QImage RenderModel(CTemplateModel& model, bool bExport, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(kWidth, kHeight, format);
    picture.fill(Qt::green); // anything Render does not paint shows up
    QPainter painter(&picture);
    model.Render(painter, bExport);
    return picture;
}

bool Near(QRgb a, QRgb b)
{
    // Fills pass through 16-bit colour.
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// A template of the given size read from a body: no regions, a white mask
// that is black over the band.
[[nodiscard]] bool LoadSized(CTemplateModel& model, int nWidth, int nHeight, const QRect& blackBand)
{
    // Rows are padded to 16-bit words: width 40 gives (55 / 16) × 2 = 6 bytes, width 2000 gives
    // 125 × 2 = 250.
    const int nRow = (nWidth + 15) / 16 * 2;
    QByteArray bits(nRow * nHeight, char(0xFF));
    for (int y = blackBand.top(); y <= blackBand.bottom(); ++y)
        for (int x = blackBand.left(); x <= blackBand.right(); ++x)
            bits[y * nRow + x / 8] = char(bits[y * nRow + x / 8] & ~(0x80 >> (x % 8)));
    // Zero counts for the areas and regions, so the template has only the mask.
    const QByteArray body = Body(Str("sized"), Dword(0), Dword(0), Dword(0), Dword(0),
                                 Dword(nWidth) + Dword(nHeight) + MaskHeader(nWidth, nHeight, nRow) + bits);
    HELPER_COMPARE(LoadBytes(model, body), 0);
    return true;
}

// The region is appended last, so its index is the earlier region count.
void AddRegion(CTemplateModel& model, const QRegion& region)
{
    CRgn rgn;
    rgn.SetRegion(region);
    auto pRegion = std::make_unique<CRegion>();
    pRegion->SetRegion(&rgn);
    model.AppendRegion(std::move(pRegion));
}

// Groups the regions into a new area with the image.
void AddArea(CTemplateModel& model, const QList<int>& regions, const QImage& image)
{
    // Deselecting before and after means only the listed regions go into the area and no selection
    // colour is left to affect later renders.
    model.DeselectAllRegions();
    for (const int i : regions)
        model.GetRegion(i)->SetSelected(true);
    model.CreateAreaFromSelection(QStringLiteral("area"));
    model.DeselectAllRegions();
    // The new area is the last one, so the image goes to index count − 1.
    model.SetAreaImage(model.GetAreaCount() - 1, image);
}

// Shading in both directions with a finer ripple, not a multiple of the cells.
QImage Shaded(int nWidth, int nHeight, int nSeed)
{
    // Red ramps across x and green down y. Green also ripples with period 5 and blue with period
    // 7, finer than the cells. `nSeed` shifts red and blue, so seeds 1 and 2 give different
    // textures.
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / nWidth + nSeed * 70) % 256, (y * 255 / nHeight + (x % 5) * 8) % 256,
                                (nSeed * 90 + (x + y) % 7 * 10) % 256));
    return image;
}

// The largest difference of a colour channel.
int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({ qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)) });
}

} // namespace

class TestRender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void regionsWithoutFill_data();
    void regionsWithoutFill();
    void fillsTileFromEachRegionsCorner();
    void opaqueTexturesFillAsTheirBrushes_data();
    void opaqueTexturesFillAsTheirBrushes();
    void transparentTexturesLieOnWhite();
    void fillPicturesCoverWhatCanBeSeen();
    void cachedFillsFollowTheFlag();
    void regionInTwoAreasTakesTheFirstImage();
    void outlinesAndMask();
    void renderOfAPartTouchesOnlyThatPart_data();
    void renderOfAPartTouchesOnlyThatPart();
    void strokesFollowTheOutlines_data();
    void strokesFollowTheOutlines();
    void buildMaskFitsAndRasterizes_data();
    void buildMaskFitsAndRasterizes();
    void buildMaskTooLargeLeavesTheModel();
    void previewIsTheExportRenderingScaledDown_data();
    void previewIsTheExportRenderingScaledDown();
};

// Region C, at pixel (25, 5), is red only when selected in the normal view; correction mode and
// export leave it white.
void TestRender::regionsWithoutFill_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<bool>("correction");
    QTest::addColumn<QRgb>("selectedC"); // region C, selected, in no area
    QTest::newRow("view: selection red") << false << false << kRed;
    QTest::newRow("view in correction mode: no red") << false << true << kWhite;
    QTest::newRow("export: invisible") << true << false << kWhite;
}

void TestRender::regionsWithoutFill()
{
    QFETCH(bool, exporting);
    QFETCH(bool, correction);
    QFETCH(QRgb, selectedC);
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    model.SetCorrectionMode(correction);
    model.GetRegion(2)->SetSelected(true);
    const QImage picture = RenderModel(model, exporting);
    QCOMPARE(picture.pixel(25, 5), selectedC);
    QCOMPARE(picture.pixel(5, 5), kWhite);                       // A: unselected, its area has no image
    // x = 20 is the mask's black column.
    QCOMPARE(picture.pixel(20, 5), exporting ? kWhite : kBlack); // the mask only in the view
}

// Region A's box starts at (2, 2), so pixel (5, 3) takes texture pixel ((5−2) % 4, (3−2) % 4) =
// (3, 1). B restarts at x = 10, so (13, 4) takes (3, 2).
void TestRender::fillsTileFromEachRegionsCorner()
{
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    const QImage texture = Texture();
    model.SetAreaImage(0, texture);
    model.GetRegion(0)->SetSelected(true); // a fill hides the selection
    const QImage picture = RenderModel(model, false);
    for (const QPoint pt : { QPoint(2, 2), QPoint(5, 3), QPoint(9, 9) })
        QVERIFY2(Near(picture.pixel(pt), texture.pixel((pt.x() - 2) % 4, (pt.y() - 2) % 4)), "region A");
    // B starts its own tiles at x = 10, not where A's tiles would be.
    for (const QPoint pt : { QPoint(10, 2), QPoint(13, 4), QPoint(17, 9) })
        QVERIFY2(Near(picture.pixel(pt), texture.pixel((pt.x() - 10) % 4, (pt.y() - 2) % 4)), "region B");
    // Tiling from the picture's origin would put texture column 10 % 4 = 2 at x = 10 instead of
    // column 0; this confirms that those two columns differ, so the mistake would show.
    QVERIFY(!Near(texture.pixel(0, 0), texture.pixel(2, 0)));
    QCOMPARE(picture.pixel(1, 1), kWhite); // outside the regions
    // Rendering clears the area's fill-changed flag.
    QVERIFY(!model.GetArea(0)->IsFillChanged());
    // The fill picture is the size of A's 8 × 8 box and is stored as RGB16.
    QCOMPARE(model.GetRegion(0)->GetFillBitmap()->size(), QSize(8, 8));
    QCOMPARE(model.GetRegion(0)->GetFillBitmap()->format(), QImage::Format_RGB16);
}

void TestRender::opaqueTexturesFillAsTheirBrushes_data()
{
    QTest::addColumn<QImage>("texture");
    // A 13 × 7 texture does not divide the 8 × 8 regions, so tile wrap-around falls inside each
    // fill.
    const QImage shaded = Shaded(13, 7, 1);
    QTest::newRow("32-bit") << shaded;
    QTest::newRow("24-bit") << shaded.convertToFormat(QImage::Format_RGB888);
    QTest::newRow("indexed") << shaded.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("16-bit") << shaded.convertToFormat(QImage::Format_RGB16);
}

void TestRender::opaqueTexturesFillAsTheirBrushes()
{
    QFETCH(QImage, texture);
    // Whatever way the fill pictures are made, each holds the pixels that
    // the texture's own brush paints into a 16-bit picture.
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    model.SetAreaImage(0, texture);
    // Only the fill pictures this render leaves on the regions are examined, not the rendered
    // picture.
    RenderModel(model, false, QImage::Format_RGB16);
    for (const int nRegion : { 0, 1 }) {
        CRegion* pRegion = model.GetRegion(nRegion);
        const QImage* pBitmap = pRegion->GetFillBitmap();
        QVERIFY(pBitmap != nullptr);
        const QPoint origin = pRegion->GetFillBitmapOrigin();
        QImage expected(pBitmap->size(), QImage::Format_RGB16);
        expected.fill(Qt::green);
        {
            QPainter painter(&expected);
            // Moving the brush origin to the box corner, in bitmap coordinates, makes the expected
            // tiles start where the model's do.
            painter.setBrushOrigin(pRegion->GetRegion().GetRgnBox().topLeft() - origin);
            for (const QRect& rect : pRegion->GetRegion().GetRegion().translated(-origin))
                painter.fillRect(rect, QBrush(texture));
        }
        // An exact comparison with no tolerance: each format must give the same pixels as Qt's own
        // texture brush.
        QCOMPARE(*pBitmap, expected);
    }
}

void TestRender::transparentTexturesLieOnWhite()
{
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    // Clear, half and fully covering pixels.
    QImage texture(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture.setPixel(x, y, qRgba(20 + x * 50, 200 - y * 40, 90, (x + y) % 3 == 0 ? 0 : (x + y) % 3 * 127));
    QImage flattened(4, 4, QImage::Format_RGB32);
    flattened.fill(Qt::white);
    // `flattened` is the texture drawn over white, which is what each fill pixel must show.
    QPainter(&flattened).drawImage(0, 0, texture);
    model.SetAreaImage(0, texture);
    {
        // Leave a freed picture of the fill picture's size behind, so that
        // memory reused without being cleared shows.
        QImage used(8, 8, QImage::Format_RGB16);
        used.fill(Qt::darkGreen);
    }
    const QImage picture = RenderModel(model, true);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 18; ++x) {
            // Tile columns count from A's corner x = 2 left of x = 10 and from B's corner x = 10
            // from there on.
            const QRgb expected = flattened.pixel((x - (x < 10 ? 2 : 10)) % 4, (y - 2) % 4);
            QVERIFY2(Near(picture.pixel(x, y), expected), qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
}

void TestRender::fillPicturesCoverWhatCanBeSeen()
{
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    // Regions that reach far beyond the 40 x 20 template, as a file may claim.
    AddRegion(model, QRegion(-3, 12, 13, 6));
    // This box reaches y = 1 at the bottom and covers the whole width far beyond the picture.
    AddRegion(model, QRegion(-1000000000, -1000000000, 2000000000, 1000000000 + 2));
    const QImage texture = Texture();
    AddArea(model, { 3, 4 }, texture);
    const QImage picture = RenderModel(model, true);
    // The tiles still start at the corner of each region's box.
    // (The export's outline runs along y = 15.)
    for (const QPoint pt : { QPoint(0, 12), QPoint(5, 13), QPoint(9, 17) })
        QVERIFY(Near(picture.pixel(pt), texture.pixel((pt.x() + 3) % 4, (pt.y() - 12) % 4)));
    // 1000000000 is a multiple of 4, so (7, 1) takes texture pixel (3, 1).
    QVERIFY(Near(picture.pixel(7, 1), texture.pixel((7 + 1000000000) % 4, (1 + 1000000000) % 4)));
    // (12, 12) lies right of region 3's box, which ends at x = 9.
    QCOMPARE(picture.pixel(12, 12), kWhite);
    // Region 3 is clipped to what the picture can show: x 0 to 9 and rows 12 to 17 give 10 × 6,
    // starting at (0, 12).
    QCOMPARE(model.GetRegion(3)->GetFillBitmap()->size(), QSize(10, 6));
    QCOMPARE(model.GetRegion(3)->GetFillBitmapOrigin(), QPoint(0, 12));
    // Region 4 keeps only rows 0 and 1 across the 40-pixel width.
    QCOMPARE(model.GetRegion(4)->GetFillBitmap()->size(), QSize(40, 2));

    // A fill picture that does not fit beside what other pictures hold is not made.
    CRegion region;
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 100, 100);
    region.SetRegion(&rgn);
    QVERIFY(region.CreateFillBitmap(QRect(0, 0, 100, 100), std::numeric_limits<qint64>::max() / 2) == nullptr);
    // The picture covers only the overlap of the given rectangle with the 100 × 100 region: x from
    // 50 to 99, which is 50 × 100.
    const QImage* pBitmap = region.CreateFillBitmap(QRect(50, 0, 100, 100), 0);
    QVERIFY(pBitmap != nullptr);
    QCOMPARE(pBitmap->size(), QSize(50, 100));
    QCOMPARE(pBitmap->pixel(49, 99), kWhite);
}

void TestRender::cachedFillsFollowTheFlag()
{
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    model.SetAreaImage(0, blue);
    RenderModel(model, true);
    // A region painted before keeps its cached fill until the area's image changes.
    CArea& area = const_cast<CArea&>(*model.GetArea(0));
    QImage yellow(2, 2, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    area.SetFillImage(yellow);
    area.ClearFillChanged();
    // The region keeps its cached blue fill because the flag says nothing changed.
    QVERIFY(Near(RenderModel(model, true).pixel(5, 5), qRgb(0, 0, 255)));
    // `SetAreaImage` marks the change, so the next render rebuilds the fill in yellow.
    model.SetAreaImage(0, yellow);
    QVERIFY(Near(RenderModel(model, true).pixel(5, 5), qRgb(255, 255, 0)));
}

void TestRender::regionInTwoAreasTakesTheFirstImage()
{
    // A file may list a region in more than one area: "First" lists A,
    // "Second" lists A and B.
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y)
        rows += QByteArray::fromHex("FFFFFFFFFF00");
    const QByteArray regions = Dword(2) + RegionRecord("A", Ints({ 32, 1, 1, 16, 2, 2, 10, 10, 2, 2, 10, 10 }))
                               + RegionRecord("B", Ints({ 32, 1, 1, 16, 10, 2, 18, 10, 10, 2, 18, 10 }));
    const QByteArray areas = Dword(2) + Str("First") + Dword(1) + Str("A") + Dword(0) + Str("Second") + Dword(2)
                             + Str("A") + Str("B") + Dword(0);
    CTemplateModel model;
    QCOMPARE(LoadBytes(model, Body(Str(""), areas, Dword(0), Dword(0), regions,
                                   Dword(kWidth) + Dword(kHeight) + MaskHeader(kWidth, kHeight, 6) + rows)),
             0);
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QImage yellow(2, 2, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    // Only area 1, "Second", has an image, so both A and B are blue.
    model.SetAreaImage(1, blue);
    QImage picture = RenderModel(model, true);
    QVERIFY(Near(picture.pixel(5, 5), qRgb(0, 0, 255)));
    QVERIFY(Near(picture.pixel(15, 5), qRgb(0, 0, 255)));
    // The first area with an image wins; B is only in the second.
    model.SetAreaImage(0, yellow);
    picture = RenderModel(model, true);
    QVERIFY(Near(picture.pixel(5, 5), qRgb(255, 255, 0)));
    QVERIFY(Near(picture.pixel(15, 5), qRgb(0, 0, 255)));
}

void TestRender::outlinesAndMask()
{
    CTemplateModel model;
    QVERIFY(LoadFixture(model));
    model.SetSmoothLines(false);
    // (5, 15) lies on the fixture's outline at y = 15.
    QCOMPARE(RenderModel(model, false).pixel(5, 15), kWhite);    // no outlines in the view
    QVERIFY(qGray(RenderModel(model, true).pixel(5, 15)) < 100); // but in the export
    model.SetSmoothLines(true);
    // The smooth lines' antialiased pixels are lighter than a solid line, hence the looser
    // threshold.
    QVERIFY(qGray(RenderModel(model, false).pixel(5, 15)) < 200);
}

void TestRender::renderOfAPartTouchesOnlyThatPart_data()
{
    // Each row gives the part of the picture to repaint, whether it is an export, and the
    // picture's format; one part reaches past the 40 × 20 picture and one is empty.
    QTest::addColumn<QRegion>("area");
    QTest::addColumn<bool>("bExport");
    QTest::addColumn<QImage::Format>("format");
    const QImage::Format rgb32 = QImage::Format_RGB32;
    const QImage::Format rgb16 = QImage::Format_RGB16;
    QTest::newRow("corner of a fill") << QRegion(6, 6, 7, 3) << false << rgb32;
    QTest::newRow("across the smooth lines") << (QRegion(0, 12, 9, 8) + QRegion(14, 0, 5, 20)) << false << rgb32;
    QTest::newRow("regions of two kinds") << (QRegion(2, 2, 8, 8) + QRegion(22, 2, 8, 8)) << false << rgb32;
    QTest::newRow("away from every fill") << QRegion(31, 0, 9, 20) << false << rgb32;
    QTest::newRow("beyond the picture") << QRegion(30, 10, 50, 50) << false << rgb32;
    QTest::newRow("export, across the lines") << QRegion(3, 3, 30, 15) << true << rgb32;
    QTest::newRow("nothing") << QRegion() << false << rgb32;
    // The view's back buffer is 16-bit.
    QTest::newRow("16-bit, across the smooth lines")
        << (QRegion(0, 12, 9, 8) + QRegion(14, 0, 5, 20)) << false << rgb16;
    QTest::newRow("16-bit, regions of two kinds") << (QRegion(2, 2, 8, 8) + QRegion(22, 2, 8, 8)) << false << rgb16;
}

void TestRender::renderOfAPartTouchesOnlyThatPart()
{
    QFETCH(QRegion, area);
    QFETCH(bool, bExport);
    QFETCH(QImage::Format, format);
    // The fixture with a fill, a selected region, and a slanted outline whose
    // smooth edges cross the parts.
    const auto prepare = [](CTemplateModel& model) {
        HELPER_VERIFY(LoadFixture(model));
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddLine(QPointF(1, 19), QPointF(37, 1));
        model.AppendOutline(std::move(pOutline));
        model.SetSmoothLines(true);
        model.GetRegion(2)->SetSelected(true);
        model.SetAreaImage(0, Texture());
        return true;
    };
    CTemplateModel whole;
    QVERIFY(prepare(whole));
    const QImage expected = RenderModel(whole, bExport, format);

    CTemplateModel model;
    QVERIFY(prepare(model));
    QImage picture(kWidth, kHeight, format);
    picture.fill(Qt::green);
    {
        QPainter painter(&picture);
        model.Render(painter, bExport, area);
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Inside the part the pixels must equal the whole render exactly; outside, the green
            // fill must survive untouched.
            const QRgb wanted = area.contains(QPoint(x, y)) ? expected.pixel(x, y) : QColor(Qt::green).rgb();
            QVERIFY2(picture.pixel(x, y) == wanted, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }
    // The changed fill was made for the regions away from the part too.
    QCOMPARE(RenderModel(model, bExport, format), expected);
}

namespace {

// What changes the outlines of a rendered model.
enum OutlineChange { appended, transformed, fitted, loaded, emptied };

[[nodiscard]] bool ChangeOutlines(CTemplateModel& model, int nChange)
{
    switch (nChange) {
    case appended: {
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddLine(QPointF(1, 19), QPointF(37, 1));
        model.AppendOutline(std::move(pOutline));
        break;
    }
    case transformed:
        // Moves the y = 15 line up to y = 6, across the fills of A and B.
        model.TransformOutlines(QTransform::fromTranslate(0, -9));
        break;
    case fitted:
        model.FitOutlines(2, 3, 30, 4);
        break;
    case loaded: {
        // The fixture of another file: its outline runs across the fills.
        CTemplateModel other;
        HELPER_VERIFY(LoadFixture(other));
        // The other file's line ends up at y = 5; the store-and-load round trip replaces the
        // model's whole content with it.
        other.TransformOutlines(QTransform::fromTranslate(0, -10));
        HELPER_COMPARE(LoadBytes(model, StoreBytes(other)), 0);
        break;
    }
    case emptied:
        // After `Reset` the model has no areas, so the second half of `strokesFollowTheOutlines`
        // returns early.
        model.Reset();
        break;
    }
    return true;
}

// The picture of the format, green where Render paints nothing.
QImage RenderInto(CTemplateModel& model, QImage::Format format)
{
    QImage picture(kWidth, kHeight, format);
    picture.fill(Qt::green);
    QPainter painter(&picture);
    model.Render(painter, false);
    return picture;
}

} // namespace

void TestRender::strokesFollowTheOutlines_data()
{
    QTest::addColumn<int>("nChange");
    QTest::addColumn<int>("nFormat");
    // 5 changes × 3 formats give 15 rows named like "appended, 16-bit".
    const std::pair<const char*, int> changes[] = {
        { "appended", appended }, { "transformed", transformed }, { "fitted", fitted },
        { "loaded", loaded },     { "emptied", emptied },
    };
    const std::pair<const char*, QImage::Format> formats[] = {
        { "16-bit", QImage::Format_RGB16 },
        { "32-bit", QImage::Format_RGB32 },
        { "32-bit with alpha", QImage::Format_ARGB32 },
    };
    for (const auto& [pszChange, nChange] : changes)
        for (const auto& [pszFormat, format] : formats)
            QTest::addRow("%s, %s", pszChange, pszFormat) << nChange << static_cast<int>(format);
}

void TestRender::strokesFollowTheOutlines()
{
    QFETCH(int, nChange);
    QFETCH(int, nFormat);
    const auto format = static_cast<QImage::Format>(nFormat);
    const auto prepare = [](CTemplateModel& model) {
        HELPER_VERIFY(LoadFixture(model));
        model.SetSmoothLines(true);
        model.SetAreaImage(0, Texture());
        return true;
    };
    // Rendered before and after the change...
    CTemplateModel model;
    QVERIFY(prepare(model));
    // Rendering first lets the model cache strokes and fills, which the change must invalidate.
    const QImage before = RenderInto(model, format);
    QVERIFY(ChangeOutlines(model, nChange));
    const QImage after = RenderInto(model, format);
    // ...and made in its final state without a render before.
    CTemplateModel fresh;
    QVERIFY(prepare(fresh));
    QVERIFY(ChangeOutlines(fresh, nChange));
    QImage expected = RenderInto(fresh, format);
    // Every change must alter the picture, or the next comparison proves nothing.
    QVERIFY(expected != before);
    // Equal to a model that never rendered before the change, so nothing cached survives the
    // change.
    QCOMPARE(after, expected);

    // A fill change rendered in its part gives the whole render's pixels.
    if (model.GetAreaCount() == 0)
        return;
    const QImage texture = Shaded(4, 4, 3);
    model.SetAreaImage(0, texture);
    fresh.SetAreaImage(0, texture);
    QImage picture = after;
    {
        QPainter painter(&picture);
        // The part covers the boxes of A and B, the only regions whose fills take the new texture.
        model.Render(painter, false, QRegion(2, 2, 16, 8));
    }
    expected = RenderInto(fresh, format);
    QCOMPARE(picture, expected);
}

void TestRender::buildMaskFitsAndRasterizes_data()
{
    QTest::addColumn<QRectF>("outline");
    QTest::addColumn<QRect>("fitted");
    // `BuildMask(300, 200)` fits the outline into 300 × 200 inside a 10-pixel margin. For 600 ×
    // 100 the scale is 0.5, giving 300 × 50 at y = 10 + (200 − 50) / 2 = 85. For 100 × 800 the
    // scale is 0.25, giving 25 × 200 at x = 10 + 137.5, rounded to 147.
    QTest::newRow("relatively wide: fills the width, centred vertically")
        << QRectF(0, 0, 600, 100) << QRect(10, 85, 300, 50);
    QTest::newRow("relatively tall: fills the height, centred horizontally")
        << QRectF(0, 0, 100, 800) << QRect(147, 10, 25, 200);
    QTest::newRow("same shape") << QRectF(-30, -20, 150, 100) << QRect(10, 10, 300, 200);
}

void TestRender::buildMaskFitsAndRasterizes()
{
    QFETCH(QRectF, outline);
    QFETCH(QRect, fitted);
    CTemplateModel model;
    CRecordingView view;
    model.SetView(&view);
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddRectangle(outline);
    model.AppendOutline(std::move(pOutline));
    QStringList stages;
    // Records each stage name the build reports, in order.
    const CWorkControl control([&stages](const QString& strStage, qint64, qint64) { stages.append(strStage); });
    QVERIFY(model.BuildMask(300, 200, &control).Ok());
    // The template is the fitted size plus the margin on both sides: 300 + 20 by 200 + 20.
    QCOMPARE(model.GetWidth(), 320);
    QCOMPARE(model.GetHeight(), 220);
    QCOMPARE(model.GetOutline(0)->GetPath().GetBoundsI(), fitted);
    const CMonoBitmap& mask = model.GetMask();
    QCOMPARE(QSize(mask.GetWidth(), mask.GetHeight()), QSize(320, 220));
    // Lines are black, cells and the margin white.
    const QRect box = fitted;
    // The middle of the top edge and of the left edge lie on the outline's stroke.
    QVERIFY(!mask.IsWhite(box.center().x(), box.top()));
    QVERIFY(!mask.IsWhite(box.left(), box.center().y()));
    QVERIFY(mask.IsWhite(box.center().x(), box.center().y()));
    QVERIFY(mask.IsWhite(2, 2));
    QVERIFY(mask.IsWhite(317, 217));
    QCOMPARE(stages, (QStringList { "Resizing...", "Creating bitmap..." }));
    // The recording view keeps every scroll size it was given, in the order given.
    QCOMPARE(view.m_scrollSizes, (QList<QSize> { QSize(320, 220), QSize(640, 480), QSize(10, 10) }));
    QCOMPARE(view.m_nFullInvalidations, 1);
    QCOMPARE(view.m_nRedraws, 1);
}

void TestRender::buildMaskTooLargeLeavesTheModel()
{
    CTemplateModel model;
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddRectangle(QRectF(0, 0, 10, 10));
    model.AppendOutline(std::move(pOutline));
    // 50 × 40 plus the 10-pixel margins makes the template 70 wide.
    QVERIFY(model.BuildMask(50, 40).Ok());
    const QByteArray bits = model.GetMask().GetFileBits();
    QStringList stages;
    const CWorkControl control([&stages](const QString& strStage, qint64, qint64) { stages.append(strStage); });
    // 400000 × 400000 is too large to build, so it must fail.
    const CResult<void> built = model.BuildMask(400000, 400000, &control);
    QVERIFY(!built);
    QCOMPARE(built.Failure().Kind(), FailureKind::OutOfMemory);
    QVERIFY2(built.Failure().Message().contains(QStringLiteral("too large")), qPrintable(built.Failure().Message()));
    QCOMPARE(model.GetLoadResult(), CTemplateModel::LoadResult::tooLarge);
    // The build fails before any stage is reported, and the earlier width and mask bits stay as
    // they were.
    QVERIFY(stages.isEmpty());
    QCOMPARE(model.GetWidth(), 70);
    QCOMPARE(model.GetMask().GetFileBits(), bits);
}

void TestRender::previewIsTheExportRenderingScaledDown_data()
{
    QTest::addColumn<bool>("smoothLines");
    QTest::newRow("smooth lines") << true;
    QTest::newRow("aliased lines") << false;
}

void TestRender::previewIsTheExportRenderingScaledDown()
{
    QFETCH(bool, smoothLines);
    // 2000 x 1200: the mask black on the left, dense outlines beside it,
    // filled cells of 200 x 200 on the right (some notched, one selected without a fill).
    CTemplateModel model;
    // The mask is black over x 0 to 199 for the full height.
    QVERIFY(LoadSized(model, 2000, 1200, QRect(0, 0, 200, 1200)));
    model.SetSmoothLines(smoothLines);
    // 100 lines two pixels apart, from y = 400 to y = 598 and from x = 200 to x = 400.
    for (int y = 400; y < 600; y += 2) {
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddLine(QPointF(200, y), QPointF(400, y));
        model.AppendOutline(std::move(pOutline));
    }
    // 8 columns × 6 rows of 200 × 200 cells from x = 400. Each third cell, starting with cell 0,
    // loses an 80 × 80 notch 60 pixels in.
    for (int i = 0; i < 48; ++i) {
        QRegion cell(400 + (i % 8) * 200, (i / 8) * 200, 200, 200);
        if (i % 3 == 0)
            cell -= QRegion(460 + (i % 8) * 200, (i / 8) * 200 + 60, 80, 80);
        AddRegion(model, cell);
    }
    QList<int> first, second;
    // Even regions go into the first area and odd ones into the second; region 47 joins neither
    // and is the one selected.
    for (int i = 0; i < 47; ++i)
        (i % 2 == 0 ? first : second).append(i);
    AddArea(model, first, Shaded(37, 23, 1));
    AddArea(model, second, Shaded(64, 64, 2));
    model.GetRegion(47)->SetSelected(true);

    const QImage preview = model.RenderThumbnail();
    // 2000 × 1200 scaled to 100 × 60 is 1/20 in both directions.
    QCOMPARE(preview.size(), QSize(100, 60));
    // What the preview was before: the full-size export rendering, scaled down.
    QImage full(2000, 1200, QImage::Format_RGB16);
    {
        QPainter painter(&full);
        painter.fillRect(full.rect(), Qt::white);
        model.Render(painter, true);
    }
    const QImage expected = full.scaled(100, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The textures ripple finer than the drawing's pixels, so the two
    // smoothings differ a little everywhere and somewhat at tile seams.
    qint64 nTotal = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const int n = ChannelDistance(preview.pixel(x, y), expected.pixel(x, y));
            // Each pixel may differ by at most 32 in any channel.
            QVERIFY2(n <= 32, qPrintable(QStringLiteral("pixel %1, %2 differs by %3").arg(x).arg(y).arg(n)));
            nTotal += n;
        }
    // 6000 pixels with a mean difference of at most 6 allows a total of 36000.
    QVERIFY2(nTotal <= 6 * 6000, qPrintable(QStringLiteral("mean difference %1").arg(nTotal / 6000.0)));
    // No mask, no selection; the outlines darken their band.
    QCOMPARE(preview.pixel(5, 30), kWhite);
    // (95, 55) covers x 1900 and y 1100 onward, which is cell 5 × 8 + 7 = 47: selected, with no
    // fill, so white.
    QCOMPARE(preview.pixel(95, 55), kWhite);
    // (15, 25) covers x 300 to 319 and y 500 to 519, inside the band of outlines.
    QVERIFY(qGray(preview.pixel(15, 25)) < 230);
}

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
