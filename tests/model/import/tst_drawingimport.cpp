/*
 * Tests CDrawingImport, the import that turns a DXF, metafile or SVG drawing into outlines and a
 * mask for a CTemplateModel. The calls come in order: ReadFile gives the shapes and their bounds,
 * Finish builds the outlines and the mask at a target size, PrepareOutlineLayer can optionally
 * make the strokes, and HandOver moves everything into the model. ImportFile from the test support
 * runs the whole chain. FillModel gives a model content that HasItsContent recognises, so a test
 * can check that a cancelled, failed or refused import left the model unchanged. Cancels come
 * through CWorkControl, set either before a call or from its progress callback. Generated DXF and
 * SVG input checks the limit on stroke work.
 */
#include "ImportTestSupport.h"
#include "TestFiles.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// One fixture per format, used by index: 0 is DXF, 1 is EMF, 2 is SVG.
const QString kFixtures[] = {
    QStringLiteral("drawings/shapes-ezdxf.dxf"),
    QStringLiteral("drawings/shapes-libreoffice.emf"),
    QStringLiteral("drawings/cells-by-hand.svg"),
};

// A model with content of its own, as a document's model has before an import.
void FillModel(CTemplateModel& model)
{
    model.SetName(QStringLiteral("Before"));
    model.SetStrings({ QStringLiteral("bricks") });
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddLine(QPointF(1, 1), QPointF(7, 3));
    model.AppendOutline(std::move(pOutline));
    CArea area;
    area.SetName(QStringLiteral("Area 1"));
    model.AppendArea(area);
}

bool HasItsContent(const CTemplateModel& model)
{
    // Every value here is set by FillModel or left at its default, such as width 0 and a null
    // mask. The line from (1, 1) to (7, 3) has bounds QRectF(1, 1, 6, 2), so any change a
    // hand-over would make breaks at least one of these tests.
    return model.GetName() == QLatin1String("Before") && model.GetStrings() == QStringList { QStringLiteral("bricks") }
           && model.GetOutlineCount() == 1 && model.GetOutline(0)->GetPath().GetBounds() == QRectF(1, 1, 6, 2)
           && model.GetAreaCount() == 1 && model.GetWidth() == 0 && model.GetMask().IsNull();
}

// One 11-point zigzag, 10 units long and 1 high, in a block placed nCopies x
// nCopies times on the same spot by one MINSERT: the copies' ends all meet,
// so they chain in pairs into outlines that all run over the same pixels.
QByteArray StackedZigzagsDxf(int nCopies)
{
    QByteArray zigzag;
    for (int i = 0; i <= 10; ++i)
        zigzag += "10\n" + QByteArray::number(i) + "\n20\n" + QByteArray::number(i % 2) + "\n";
    // Block Z is placed at the origin, and INSERT group codes 70 and 71 give the column and row
    // counts, so StackedZigzagsDxf(200) makes 40,000 copies.
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nZ\n10\n0\n20\n0\n0\nLWPOLYLINE\n" + zigzag
           + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nZ\n70\n" + QByteArray::number(nCopies)
           + "\n71\n" + QByteArray::number(nCopies) + "\n0\nENDSEC\n0\nEOF\n";
}

// One polyline of nPoints points going back and forth across its 1000 x 1000
// view box, its lines crossing each other.
QByteArray CrossingPolylineSvg(int nPoints)
{
    QByteArray points;
    // The cycle (0,0), (1000,1000), (0,1000), (1000,0) makes two diagonals of about 1414 and two
    // sides of 1000, for an average of about 1207 per line.
    const char* corners[] = { "0,0 ", "1000,1000 ", "0,1000 ", "1000,0 " };
    for (int i = 0; i < nPoints; ++i)
        points += corners[i % 4];
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">"
           "<polyline fill=\"none\" stroke=\"black\" points=\""
           + points + "\"/></svg>";
}

} // namespace

class TestDrawingImport : public QObject {
    Q_OBJECT

private slots:
    void formatOf_data();
    void formatOf();
    void readingTellsTheBounds();
    void shapesTakeTheDocumentKind();
    void handOverReplacesTheContent();
    void cancelledBeforeTheStart_data();
    void cancelledBeforeTheStart();
    void cancelledFromTheProgress_data();
    void cancelledFromTheProgress();
    void failedFinishLeavesTheModelUntouched();
    void strokeWorkIsBounded_data();
    void strokeWorkIsBounded();
    void preparedStrokesRenderAsTheModelsOwn_data();
    void preparedStrokesRenderAsTheModelsOwn();
    void cancelledStrokes();
};

void TestDrawingImport::formatOf_data()
{
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<int>("nFormat"); // -1: no drawing
    QTest::newRow("dxf") << QStringLiteral("/a/b.dxf") << int(CDrawingImport::Format::Dxf);
    QTest::newRow("DXF") << QStringLiteral("B.DXF") << int(CDrawingImport::Format::Dxf);
    QTest::newRow("wmf") << QStringLiteral("b.wmf") << int(CDrawingImport::Format::Metafile);
    QTest::newRow("Emf") << QStringLiteral("b.Emf") << int(CDrawingImport::Format::Metafile);
    QTest::newRow("svg") << QStringLiteral("b.svg") << int(CDrawingImport::Format::Svg);
    QTest::newRow("template") << QStringLiteral("b.ctp") << -1;
    QTest::newRow("svgz") << QStringLiteral("b.svgz") << -1;
    // With no dot, "dxf" is the whole file name and has no extension.
    QTest::newRow("no extension") << QStringLiteral("dxf") << -1;
    // Only the file name's suffix counts, not that of a folder in the path.
    QTest::newRow("folder named like a drawing") << QStringLiteral("a.dxf/b") << -1;
}

void TestDrawingImport::formatOf()
{
    QFETCH(QString, strPath);
    QFETCH(int, nFormat);
    const std::optional<CDrawingImport::Format> format = CDrawingImport::FormatOf(strPath);
    // A missing format is mapped to -1 so it can be compared with the table.
    QCOMPARE(format ? int(*format) : -1, nFormat);
}

void TestDrawingImport::readingTellsTheBounds()
{
    // The ezdxf drawing spans x 0..140 and y 0..100 (y up); read, y down, in hundredths of a unit.
    CDrawingImport import;
    const CResult<CDrawingImport::Summary> read = import.ReadFile(Fixture(kFixtures[0]), CWorkControl());
    QVERIFY(read);
    QCOMPARE(read.Value().nShapes, import.GetShapeCount());
    QVERIFY(read.Value().warnings.isEmpty());
    const QRectF bounds = read.Value().bounds;
    // With y turned down, y from 0 to 100 becomes -100 to 0, which in hundredths puts the top at
    // -10000. Each value may differ by less than one hundredth.
    QVERIFY2(qAbs(bounds.left()) < 1 && qAbs(bounds.top() + 10000) < 1 && qAbs(bounds.width() - 14000) < 1
                 && qAbs(bounds.height() - 10000) < 1,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.width())
                            .arg(bounds.height())));
    // Nothing is built before the size is known.
    QCOMPARE(import.GetOutlineCount(), 0);
    QVERIFY(import.GetMask().IsNull());
}

void TestDrawingImport::shapesTakeTheDocumentKind()
{
    CDrawingImport::Options options;
    options.nDocumentKind = CTemplateModel::kindMosavelle;
    CDrawingImport import(options);
    import.AddShape(std::make_unique<CShape>());
    // A shape added by hand takes nDocumentKind from the options, and the loop below checks that
    // shapes read from a file do too.
    QCOMPARE(import.GetShape(0)->GetKind(), int(CTemplateModel::kindMosavelle));
    options.nDocumentKind = CTemplateModel::kindTemplate;
    CDrawingImport other(options);
    QVERIFY(other.ReadFile(Fixture(kFixtures[2]), CWorkControl()));
    QVERIFY(other.GetShapeCount() > 0);
    for (int i = 0; i < other.GetShapeCount(); ++i)
        QCOMPARE(other.GetShape(i)->GetKind(), int(CTemplateModel::kindTemplate));
}

void TestDrawingImport::handOverReplacesTheContent()
{
    CTemplateModel model;
    FillModel(model);
    model.SetDocumentKind(CTemplateModel::kindTemplate);
    CDrawingImport import;
    QVERIFY(import.ReadFile(Fixture(kFixtures[2]), CWorkControl()));
    // The model ends up 20 larger than the size given to Finish in each direction, so 200 x 100
    // becomes 220 x 120 for both the model and its mask.
    QVERIFY(import.Finish(200, 100, CWorkControl()));
    const int nOutlines = import.GetOutlineCount();
    QVERIFY(nOutlines > 1);
    QVERIFY(HasItsContent(model)); // untouched up to the hand-over
    import.HandOver(model);
    QCOMPARE(model.GetOutlineCount(), nOutlines);
    QCOMPARE(model.GetWidth(), 220);
    QCOMPARE(model.GetHeight(), 120);
    QCOMPARE(model.GetMask().GetWidth(), 220);
    QCOMPARE(model.GetMask().GetHeight(), 120);
    // The hand-over clears the name, the strings and the areas, but keeps the document kind set on
    // the model beforehand.
    QCOMPARE(model.GetName(), QString());
    QVERIFY(model.GetStrings().isEmpty());
    QCOMPARE(model.GetAreaCount(), 0);
    QCOMPARE(model.GetDocumentKind(), int(CTemplateModel::kindTemplate));
    QCOMPARE(model.GetLoadResult(), CTemplateModel::LoadResult::loaded);
    // The import gave away what it built.
    QCOMPARE(import.GetOutlineCount(), 0);
    QVERIFY(import.GetMask().IsNull());
}

void TestDrawingImport::cancelledBeforeTheStart_data()
{
    QTest::addColumn<QString>("strFixture");
    for (const QString& strFixture : kFixtures)
        QTest::newRow(qPrintable(strFixture)) << strFixture;
}

void TestDrawingImport::cancelledBeforeTheStart()
{
    QFETCH(QString, strFixture);
    CWorkControl control;
    // Cancelled before ReadFile, the read must fail as cancelled and add no shapes.
    control.Cancel();
    CDrawingImport import;
    const CResult<CDrawingImport::Summary> read = import.ReadFile(Fixture(strFixture), control);
    QVERIFY(!read);
    QVERIFY(read.IsCancelled());
    QCOMPARE(import.GetShapeCount(), 0);

    // Read without a cancel, the finish is cancelled before it builds anything.
    CTemplateModel model;
    FillModel(model);
    QVERIFY(import.ReadFile(Fixture(strFixture), CWorkControl()));
    // The same cancelled control is reused, so Finish stops before building a mask.
    const CResult<void> finished = import.Finish(100, 100, control);
    QVERIFY(finished.IsCancelled());
    QVERIFY(import.GetMask().IsNull());
    QVERIFY(HasItsContent(model));
}

void TestDrawingImport::cancelledFromTheProgress_data()
{
    QTest::addColumn<QString>("strFixture");
    QTest::addColumn<QString>("strStage");
    // The texts of the stages reported through the progress callback, each one used as a point to
    // cancel at.
    const QString stages[] = { QStringLiteral("Converting to areas..."), QStringLiteral("Sorting..."),
                               QStringLiteral("Renaming..."), QStringLiteral("Resizing..."),
                               QStringLiteral("Creating bitmap...") };
    for (const QString& strFixture : kFixtures) {
        for (const QString& strStage : stages)
            QTest::addRow("%s at %s", qPrintable(strFixture), qPrintable(strStage)) << strFixture << strStage;
    }
}

void TestDrawingImport::cancelledFromTheProgress()
{
    QFETCH(QString, strFixture);
    QFETCH(QString, strStage);
    CTemplateModel model;
    FillModel(model);
    CDrawingImport import;
    QStringList stages;
    // Cancel comes from the progress callback, as from a window's button.
    CWorkControl control([&](const QString& strReported, qint64, qint64) {
        if (stages.isEmpty() || stages.last() != strReported)
            stages.append(strReported);
        if (strReported == strStage)
            control.Cancel();
    });
    const CResult<void> imported = ImportFile(import, model, Fixture(strFixture), QSize(300, 200), control);
    QVERIFY(!imported);
    QVERIFY(imported.IsCancelled());
    // A cancel carries an empty message.
    QVERIFY(imported.Failure().Message().isEmpty()); // nothing to tell
    // The stage that cancelled is the last one reported, so no later stage began after the cancel.
    QCOMPARE(stages.last(), strStage);
    QVERIFY(HasItsContent(model));
}

void TestDrawingImport::failedFinishLeavesTheModelUntouched()
{
    CTemplateModel model;
    FillModel(model);
    CDrawingImport import;
    // A width of 2147483647, the largest int, must fail as OutOfMemory without a crash and without
    // touching the model.
    const CResult<void> imported = ImportFile(import, model, Fixture(kFixtures[1]), QSize(2147483647, 10));
    QVERIFY(!imported);
    QCOMPARE(imported.Failure().Kind(), FailureKind::OutOfMemory);
    QVERIFY(HasItsContent(model));
}

void TestDrawingImport::strokeWorkIsBounded_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QByteArray>("drawing");
    QTest::addColumn<int>("nSide");
    QTest::addColumn<bool>("bRefused");
    // 40,000 zigzags of 14.1 units fitted 10 units to 2000 pixels: 113 million
    // pixels of lines; 100 pixels across make 5.7 million, and the 420,000
    // points and 20,000 outlines count as about 2 million more.
    const QByteArray zigzags = StackedZigzagsDxf(200);
    QTest::newRow("stacked zigzags, large") << QStringLiteral("zigzags.dxf") << zigzags << 2000 << true;
    QTest::newRow("stacked zigzags, small") << QStringLiteral("zigzags.dxf") << zigzags << 100 << false;
    // 30,000 lines of 1207 units on average fitted 1000 units to 4000 pixels:
    // 145 million pixels of lines; 100 pixels across make 3.6 million.
    const QByteArray crossing = CrossingPolylineSvg(30000);
    QTest::newRow("crossing lines, large") << QStringLiteral("crossing.svg") << crossing << 4000 << true;
    QTest::newRow("crossing lines, small") << QStringLiteral("crossing.svg") << crossing << 100 << false;
}

void TestDrawingImport::strokeWorkIsBounded()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, drawing);
    QFETCH(int, nSide);
    QFETCH(bool, bRefused);
    const QTemporaryDir dir;
    // WriteFile returns the path of the file it wrote.
    const QString strPath = WriteFile(dir.filePath(strName), drawing);
    CTemplateModel model;
    FillModel(model);
    CDrawingImport import;
    const CResult<void> imported = ImportFile(import, model, strPath, QSize(nSide, nSide));
    if (!bRefused) {
        QVERIFY2(imported, qPrintable(imported ? QString() : imported.Failure().Message()));
        QVERIFY(model.GetOutlineCount() > 0);
        // The model's width is the side plus the margin of 20.
        QCOMPARE(model.GetWidth(), nSide + 20);
        return;
    }
    QVERIFY(!imported);
    QCOMPARE(imported.Failure().Kind(), FailureKind::Invalid);
    // A refusal must name the size it was asked for and state the limit of 100 million drawn
    // pixels.
    const QString strSize = QStringLiteral("At %1 x %1 ").arg(nSide);
    QVERIFY2(imported.Failure().Message().startsWith(strSize)
                 && imported.Failure().Message().contains(QLatin1String("the 100 million that are drawn")),
             qPrintable(imported.Failure().Message()));
    // A refused import builds no mask.
    QVERIFY(import.GetMask().IsNull());
    QVERIFY(HasItsContent(model));
}

void TestDrawingImport::preparedStrokesRenderAsTheModelsOwn_data()
{
    QTest::addColumn<QString>("strFixture");
    for (const QString& strFixture : kFixtures)
        QTest::newRow(qPrintable(strFixture)) << strFixture;
}

void TestDrawingImport::preparedStrokesRenderAsTheModelsOwn()
{
    QFETCH(QString, strFixture);
    // The same drawing twice, once with its strokes made by the import.
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        CTemplateModel model;
        CDrawingImport import;
        QVERIFY(import.ReadFile(Fixture(strFixture), CWorkControl()));
        QVERIFY(import.Finish(300, 200, CWorkControl()));
        // Only the second pass prepares the strokes, so the two pictures can be compared pixel for
        // pixel.
        if (i == 1)
            QVERIFY(import.PrepareOutlineLayer(CWorkControl()));
        import.HandOver(model);
        QVERIFY(model.IsSmoothLines());
        pictures[i] = QImage(model.GetWidth(), model.GetHeight(), QImage::Format_RGB32);
        QPainter painter(&pictures[i]);
        model.Render(painter, false);
    }
    QVERIFY(!pictures[0].isNull());
    QCOMPARE(pictures[1], pictures[0]);
}

void TestDrawingImport::cancelledStrokes()
{
    CTemplateModel model;
    FillModel(model);
    CDrawingImport import;
    QVERIFY(import.ReadFile(Fixture(kFixtures[0]), CWorkControl()));
    QVERIFY(import.Finish(300, 200, CWorkControl()));
    CWorkControl control;
    control.Cancel();
    // A cancelled PrepareOutlineLayer reports the cancel and leaves the model as FillModel made
    // it.
    QVERIFY(import.PrepareOutlineLayer(control).IsCancelled());
    QVERIFY(HasItsContent(model));
}

// No widgets are shown here, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestDrawingImport)
#include "tst_drawingimport.moc"
