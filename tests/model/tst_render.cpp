#include "model/TemplateModel.h"

#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;

// A 40 x 20 template: white mask with a black column at x = 20; regions A
// (2,2)-(10,10) and B (10,2)-(18,10) in area "Both", C (22,2)-(30,10) in no
// area; one outline, a line along y = 15.
void LoadFixture(CTemplateModel& model)
{
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y)
        rows += QByteArray::fromHex("FFFFF7FFFF00");
    const QByteArray regions = Dword(3) + RegionRecord("A", Ints({ 32, 1, 1, 16, 2, 2, 10, 10, 2, 2, 10, 10 }))
        + RegionRecord("B", Ints({ 32, 1, 1, 16, 10, 2, 18, 10, 10, 2, 18, 10 }))
        + RegionRecord("C", Ints({ 32, 1, 1, 16, 22, 2, 30, 10, 22, 2, 30, 10 }));
    const QByteArray areas = Dword(1) + Str("Both") + Dword(2) + Str("A") + Str("B") + Dword(0);
    const QByteArray body = Body(Str("fixture"), areas, Dword(0), Dword(0), regions,
                                 Dword(kWidth) + Dword(kHeight) + MaskHeader(kWidth, kHeight, 6) + rows);
    QCOMPARE(LoadBytes(model, body), 0);
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddLine(QPointF(0, 15), QPointF(39, 15));
    model.AppendOutline(std::move(pOutline));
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

QImage RenderModel(CTemplateModel& model, bool bExport)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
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

} // namespace

class TestRender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void regionsWithoutFill_data();
    void regionsWithoutFill();
    void fillsTileFromEachRegionsCorner();
    void cachedFillsFollowTheFlag();
    void outlinesAndMask();
    void buildMaskFitsAndRasterizes_data();
    void buildMaskFitsAndRasterizes();
    void cancelledSizeResetsTheModel();
};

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
    LoadFixture(model);
    model.SetCorrectionMode(correction);
    model.GetRegion(2)->SetSelected(true);
    const QImage picture = RenderModel(model, exporting);
    QCOMPARE(picture.pixel(25, 5), selectedC);
    QCOMPARE(picture.pixel(5, 5), kWhite); // A: unselected, its area has no image
    QCOMPARE(picture.pixel(20, 5), exporting ? kWhite : kBlack); // the mask only in the view
}

void TestRender::fillsTileFromEachRegionsCorner()
{
    CTemplateModel model;
    LoadFixture(model);
    const QImage texture = Texture();
    model.SetAreaImage(0, texture);
    model.GetRegion(0)->SetSelected(true); // a fill hides the selection
    const QImage picture = RenderModel(model, false);
    for (const QPoint pt : { QPoint(2, 2), QPoint(5, 3), QPoint(9, 9) })
        QVERIFY2(Near(picture.pixel(pt), texture.pixel((pt.x() - 2) % 4, (pt.y() - 2) % 4)), "region A");
    // B starts its own tiles at x = 10, not where A's tiles would be.
    for (const QPoint pt : { QPoint(10, 2), QPoint(13, 4), QPoint(17, 9) })
        QVERIFY2(Near(picture.pixel(pt), texture.pixel((pt.x() - 10) % 4, (pt.y() - 2) % 4)), "region B");
    QVERIFY(!Near(texture.pixel(0, 0), texture.pixel(2, 0)));
    QCOMPARE(picture.pixel(1, 1), kWhite); // outside the regions
    QVERIFY(!model.GetArea(0)->IsFillChanged());
    QCOMPARE(model.GetRegion(0)->GetFillBitmap()->size(), QSize(8, 8));
    QCOMPARE(model.GetRegion(0)->GetFillBitmap()->format(), QImage::Format_RGB16);
}

void TestRender::cachedFillsFollowTheFlag()
{
    CTemplateModel model;
    LoadFixture(model);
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
    QVERIFY(Near(RenderModel(model, true).pixel(5, 5), qRgb(0, 0, 255)));
    model.SetAreaImage(0, yellow);
    QVERIFY(Near(RenderModel(model, true).pixel(5, 5), qRgb(255, 255, 0)));
}

void TestRender::outlinesAndMask()
{
    CTemplateModel model;
    LoadFixture(model);
    model.SetSmoothLines(false);
    QCOMPARE(RenderModel(model, false).pixel(5, 15), kWhite); // no outlines in the view
    QVERIFY(qGray(RenderModel(model, true).pixel(5, 15)) < 100); // but in the export
    model.SetSmoothLines(true);
    QVERIFY(qGray(RenderModel(model, false).pixel(5, 15)) < 200);
}

void TestRender::buildMaskFitsAndRasterizes_data()
{
    QTest::addColumn<QRectF>("outline");
    QTest::addColumn<QRect>("fitted");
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
    CScriptedPrompter prompter;
    prompter.m_sizes = { QSize(300, 200) };
    CTemplateModel model;
    CRecordingView view;
    model.SetView(&view);
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddRectangle(outline);
    model.AppendOutline(std::move(pOutline));
    QVERIFY(model.BuildMask());
    QCOMPARE(model.GetWidth(), 320);
    QCOMPARE(model.GetHeight(), 220);
    QCOMPARE(model.GetOutline(0)->GetPath().GetBoundsI(), fitted);
    const CMonoBitmap& mask = model.GetMask();
    QCOMPARE(QSize(mask.GetWidth(), mask.GetHeight()), QSize(320, 220));
    // Lines are black, cells and the margin white.
    const QRect box = fitted;
    QVERIFY(!mask.IsWhite(box.center().x(), box.top()));
    QVERIFY(!mask.IsWhite(box.left(), box.center().y()));
    QVERIFY(mask.IsWhite(box.center().x(), box.center().y()));
    QVERIFY(mask.IsWhite(2, 2));
    QVERIFY(mask.IsWhite(317, 217));
    QCOMPARE(prompter.m_progressTexts, (QStringList { "Resizing...", "Creating bitmap..." }));
    QCOMPARE(view.m_scrollSizes, (QList<QSize> { QSize(320, 220), QSize(640, 480), QSize(10, 10) }));
    QCOMPARE(view.m_nFullInvalidations, 1);
    QCOMPARE(view.m_nRedraws, 1);
}

void TestRender::cancelledSizeResetsTheModel()
{
    CScriptedPrompter prompter;
    CTemplateModel model;
    LoadFixture(model);
    QVERIFY(!model.BuildMask());
    QCOMPARE(prompter.m_nSizeQuestions, 1);
    QCOMPARE(model.GetOutlineCount(), 0);
    QCOMPARE(model.GetAreaCount(), 0);
    QVERIFY(prompter.m_progressTexts.isEmpty());
}

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
