/*
 * Tests the import of SVG drawings. Each row writes a small document to a temporary file, imports
 * it into a CTemplateModel and compares the shapes read, in the drawing's own units, with expected
 * boxes. Shapes are described only by their bounds and whether they are closed, and both lists are
 * sorted, so the rows check what was kept but not its order. Failure rows stop at ReadFile and
 * check the failure kind and the reason text, including the limits on nesting, entity expansion
 * and style-sheet work. Fixture drawings check the fit into the template, the mask, and agreement
 * with an EMF of the same drawing.
 */
#include "ImportTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Wraps a body in an svg root that declares both namespaces, so rows can use xlink:href, with a
// view box that defaults to 200 × 100 units.
QByteArray Svg(const QByteArray& body, const QByteArray& viewBox = "0 0 200 100")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"" + viewBox
           + "\">" + body + "</svg>";
}

// A small square that every drawing of a row may add so that it has a line.
const QByteArray kMarker = R"(<rect x="1" y="1" width="2" height="2" fill="none" stroke="black"/>)";
// What DescribeShape gives for kMarker. A row that expects only this shows that everything else in
// it was left out.
const QString kMarkerShape = QStringLiteral("1 1 2 2 closed");

QString Number(double d)
{
    // Rounds to hundredths before printing: 7.7614 × 100 rounds to 776, which prints as 7.76, and
    // 20.0 prints as 20.
    return QString::number(qRound(d * 100) / 100.0);
}

// "left top width height closed|open" in the drawing's units, to hundredths.
// A figure is closed when it is marked so or ends where it began.
QString DescribeShape(const CGraphicsPath& path)
{
    const QRectF bounds = path.GetBounds();
    const QList<QPointF>& points = path.GetPathPoints();
    // Only the last point's type and the first and last points are looked at. A path of several
    // figures is therefore judged by its last figure's end and its first figure's start.
    const bool bClosed =
        (path.GetPathTypes().last() & CGraphicsPath::PathPointTypeCloseSubpath) != 0 || points.first() == points.last();
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(Number(bounds.left()), Number(bounds.top()), Number(bounds.width()), Number(bounds.height()),
             bClosed ? QStringLiteral("closed") : QStringLiteral("open"));
}

QStringList DescribeShapes(const CDrawingImport& import)
{
    QStringList shapes;
    for (int i = 0; i < import.GetShapeCount(); ++i)
        shapes.append(DescribeShape(import.GetShape(i)->GetPath()));
    // Sorted, so the comparison does not depend on the order the shapes come out in; the expected
    // lists pass through Sorted for the same reason.
    shapes.sort();
    return shapes;
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

QByteArray Nested(int nDepth)
{
    // nDepth empty groups around the marker. 500 reads, while 600 is refused for nesting more than
    // 512 deep.
    return Svg(QByteArray("<g>").repeated(nDepth) + kMarker + QByteArray("</g>").repeated(nDepth));
}

QByteArray EntityBomb()
{
    // e0 has 10 characters, and each further entity is ten references to the one before, so e7
    // stands for 10 × 10^7 = 100,000,000 characters.
    QByteArray dtd = "<!DOCTYPE svg [<!ENTITY e0 \"0123456789\">";
    for (int i = 1; i < 8; ++i)
        dtd += "<!ENTITY e" + QByteArray::number(i) + " \""
               + QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    return dtd + "]>" + Svg("<desc>&e7;</desc>" + kMarker);
}

// An entity of 4,000 characters referenced nReferences times in a path's data.
QByteArray EntityReferences(int nReferences)
{
    // 4000 / 12 is 333 copies of the 12-character text, or 3,996 characters, so the expanded data
    // is still path commands.
    const QByteArray value = QByteArray("M0 0 L10 10 ").repeated(4000 / 12);
    // All references sit back to back in one d attribute. With 4,200 of them that is 16,783,200
    // characters, just past the 16,777,216 of 16 MiB.
    return "<!DOCTYPE svg [<!ENTITY e \"" + value + "\">]>"
           + Svg(R"(<path fill="none" stroke="black" d=")" + QByteArray("&e;").repeated(nReferences) + "\"/>");
}

// nRules rules "g .cN" over nDepth nested groups of classes c0, c1 and so on.
QByteArray StyledGroups(int nRules, int nDepth)
{
    QByteArray sheet;
    // Each rule has a descendant combinator, which the refusal message counts separately as a
    // selector with a combinator.
    for (int i = 0; i < nRules; ++i)
        sheet += "g .c" + QByteArray::number(i) + " { stroke: black }\n";
    QByteArray groups;
    // The groups nest one inside the next: c0 is outermost and the marker is innermost.
    for (int i = 0; i < nDepth; ++i)
        groups += "<g class=\"c" + QByteArray::number(i) + "\">";
    return Svg("<style>" + sheet + "</style>" + groups + kMarker + QByteArray("</g>").repeated(nDepth));
}

} // namespace

// The private slots are the tests; each _data slot gives the rows for the slot of the same name.
class TestSvgImport : public QObject {
    Q_OBJECT

private slots:
    void handDrawing();
    void shapes_data();
    void shapes();
    void failures_data();
    void failures();
    void hugeDrawingIsFitted();
    void inkscapeSvgAndEmfAgree();
};

void TestSvgImport::handDrawing()
{
    CDrawingImport import;
    CTemplateModel model;
    // A 400 × 200 template gives a 420 × 220 model with the 10-pixel margin.
    QVERIFY(ImportFile(import, model, Fixture(QStringLiteral("drawings/cells-by-hand.svg")), QSize(400, 200)));
    QVERIFY(!model.GetMask().IsNull());
    // In the drawing's user units: the groups' transforms applied, the
    // three lines of the triangle chained into one closed figure, the
    // filled and stroked rectangle kept once, the open fill closed, the
    // invisible rectangle and the text left out.
    QCOMPARE(DescribeShapes(import), Sorted({
                                         QStringLiteral("10 10 60 40 closed"),
                                         QStringLiteral("90 10 40 40 closed"),
                                         QStringLiteral("150 10 20 40 closed"),
                                         QStringLiteral("10 70 50 20 open"),
                                         QStringLiteral("75 60 40 30 closed"),
                                         QStringLiteral("140 60 20 30 closed"),
                                         QStringLiteral("175 60 20 30 closed"),
                                         QStringLiteral("180 65 10 20 closed"),
                                     }));
    QCOMPARE(model.GetOutlineCount(), 8);
    QCOMPARE(model.GetWidth(), 420);
    QCOMPARE(model.GetHeight(), 220);
    // The drawing spans 185 x 80 units: fitted, it fills the 400 pixels across.
    QRectF bounds;
    for (int i = 0; i < model.GetOutlineCount(); ++i)
        bounds |= model.GetOutline(i)->GetPath().GetBounds();
    // The scale 400 / 185 ≈ 2.162 makes the 80 units about 173 pixels high, within the 200
    // available, so the width decides the fit.
    QVERIFY2(qAbs(bounds.left() - 10) < 1 && qAbs(bounds.right() - 410) < 1
                 && qAbs(bounds.height() - 80 * 400 / 185.0) < 1,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.right())
                            .arg(bounds.bottom())));
    // The largest outline comes first: the rectangle with the line only.
    QVERIFY(qAbs(model.GetOutline(0)->GetPath().GetBounds().width() - 60 * 400 / 185.0) < 0.01);
    // The circle's edge is black and its inside white in the mask (black
    // cells are 0); a line lands on one of the pixels beside its position.
    const double dScale = 400 / 185.0;
    // Counts the black pixels in the 3 × 3 block around a drawing point mapped with the same
    // scale. The circle at 90 10 40 40 has its top at 110,10 and its centre at 110,30.
    const auto black = [&](double x, double y) {
        const QPoint pt(qRound(bounds.left() + (x - 10) * dScale), qRound(bounds.top() + (y - 10) * dScale));
        int nBlack = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                nBlack += model.GetMask().GetImage().pixelIndex(pt.x() + dx, pt.y() + dy) == 0 ? 1 : 0;
        return nBlack;
    };
    QVERIFY(black(110, 10) > 0);
    QCOMPARE(black(110, 30), 0);
}

void TestSvgImport::shapes_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QStringList>("expected");

    // Each row lists DescribeShape strings; their order does not matter.
    QTest::newRow("fill and line kept once")
        << Svg(R"(<rect x="10" y="10" width="20" height="10" fill="red" stroke="black"/>)")
        << QStringList { QStringLiteral("10 10 20 10 closed") };
    // The fill closes the polyline: bounds of 10..50 by 10..40 give 10 10 40 30.
    QTest::newRow("filled polyline kept once")
        << Svg(R"(<polyline points="10,10 50,10 30,40" fill="yellow" stroke="black"/>)")
        << QStringList { QStringLiteral("10 10 40 30 closed") };
    QTest::newRow("stroked polyline stays open")
        << Svg(R"(<polyline points="10,10 50,10 30,40" fill="none" stroke="black"/>)")
        << QStringList { QStringLiteral("10 10 40 30 open") };
    // The dash pattern does not split the line into separate dashes.
    QTest::newRow("dashed line is one line")
        << Svg(R"(<line x1="10" y1="50" x2="90" y2="50" stroke="black" stroke-dasharray="4 4"/>)")
        << QStringList { QStringLiteral("10 50 80 0 open") };
    // The second line runs from 50,40 up to 50,10 and so meets the first line's end.
    QTest::newRow("lines that meet are chained") << Svg(
        R"(<line x1="10" y1="10" x2="50" y2="10" stroke="black"/><line x1="50" y1="40" x2="50" y2="10" stroke="black"/>)")
                                                 << QStringList { QStringLiteral("10 10 40 30 open") };
    // scale(0.5) makes the 40-unit square 20 units at 10,10, then translate(100 0) moves it to
    // 110,10.
    QTest::newRow("nested transforms") << Svg(
        R"x(<g transform="translate(100 0)"><g transform="scale(0.5)">)x"
        R"(<rect x="20" y="20" width="40" height="40" fill="none" stroke="black"/></g></g>)")
                                       << QStringList { QStringLiteral("110 10 20 20 closed") };
    // The shape stays at 520,310 rather than being shifted by the view box's 500 300 origin.
    QTest::newRow("view box with an offset keeps user units")
        << Svg(R"(<rect x="520" y="310" width="30" height="20" fill="none" stroke="black"/>)", "500 300 100 50")
        << QStringList { QStringLiteral("520 310 30 20 closed") };
    // Both link attributes are followed, and each use places the 10 × 10 path at its own x and y.
    QTest::newRow("uses are copies") << Svg(
        R"(<defs><path id="p" d="M 0 0 L 10 0 L 10 10 Z" fill="none" stroke="black"/></defs>)"
        R"(<use xlink:href="#p" x="20" y="30"/><use href="#p" x="50" y="30"/>)")
                                     << QStringList { QStringLiteral("20 30 10 10 closed"),
                                                      QStringLiteral("50 30 10 10 closed") };
    // Class n gives no fill and no stroke, so its rectangle draws nothing and is left out.
    QTest::newRow("style sheet") << Svg(
        R"(<style><![CDATA[ .l { fill: none; stroke: black } .n { fill: none } ]]></style>)"
        R"(<rect class="l" x="10" y="10" width="5" height="5"/><rect class="n" x="30" y="10" width="5" height="5"/>)")
                                 << QStringList { QStringLiteral("10 10 5 5 closed") };
    // A fill of zero opacity with no stroke counts as invisible.
    QTest::newRow("transparent fill without line")
        << Svg(R"(<rect x="10" y="10" width="5" height="5" fill="red" fill-opacity="0"/>)" + kMarker)
        << QStringList { kMarkerShape };
    // The group's zero opacity hides even a stroked rectangle inside it.
    QTest::newRow("invisible group") << Svg(
        R"(<g opacity="0"><rect x="10" y="10" width="5" height="5" stroke="black"/></g>)" + kMarker)
                                     << QStringList { kMarkerShape };
    QTest::newRow("hidden element") << Svg(R"(<rect x="10" y="10" width="5" height="5" stroke="black" display="none"/>)"
                                           + kMarker)
                                    << QStringList { kMarkerShape };
    QTest::newRow("text left out") << Svg(R"(<text x="10" y="50" font-size="12">A<tspan>B</tspan></text>)" + kMarker)
                                   << QStringList { kMarkerShape };
    // Neither image reference adds a shape, and shapes() also requires that no warning is left.
    QTest::newRow("pictures left out") << Svg(
        R"(<image x="0" y="0" width="50" height="50" xlink:href="/etc/hostname"/>)"
        R"(<image width="9" height="9" href="http://127.0.0.1:9/x.png"/>)"
        + kMarker) << QStringList { kMarkerShape };
    // The external entity's text is not taken in, yet the drawing still reads.
    QTest::newRow("external entity not read")
        << "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>" + Svg("<desc>&x;</desc>" + kMarker)
        << QStringList { kMarkerShape };
    // Entities defined in the document are expanded, even in the namespace attribute; &w; gives
    // the width 20.
    QTest::newRow("internal entity resolved") << QByteArray(
        "<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\"><!ENTITY w \"20\">]>"
        R"(<svg xmlns="&ns;" viewBox="0 0 100 100"><rect x="10" y="10" width="&w;" height="5" stroke="black"/></svg>)")
                                              << QStringList { QStringLiteral("10 10 20 5 closed") };
    // A use inside the group it refers to adds nothing, and the marker is still read.
    QTest::newRow("recursive use") << Svg(R"(<g id="a"><use xlink:href="#a"/></g>)" + kMarker)
                                   << QStringList { kMarkerShape };
    QTest::newRow("nesting within the limit") << Nested(500) << QStringList { kMarkerShape };
}

void TestSvgImport::shapes()
{
    QFETCH(QByteArray, svg);
    QFETCH(QStringList, expected);
    const QTemporaryDir dir;
    // The upper-case extension is still read as SVG.
    const QString strPath = WriteFile(dir.filePath(QStringLiteral("drawing.SVG")), svg);
    CDrawingImport import;
    CTemplateModel model;
    const CResult<void> imported = ImportFile(import, model, strPath, QSize(200, 100));
    // On failure, the import's message is printed with the test failure.
    QVERIFY2(imported, qPrintable(imported ? QString() : imported.Failure().Message()));
    QCOMPARE(DescribeShapes(import), Sorted(expected));
    QCOMPARE(model.GetOutlineCount(), expected.size());
    // None of these rows may leave a warning behind.
    QVERIFY(import.GetWarnings().isEmpty());
}

void TestSvgImport::failures_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<FailureKind>("kind");
    QTest::addColumn<QString>("strWhy");

    // BadFormat rows are matched by a part of their message, and Invalid rows by the whole
    // message.
    const auto notDrawing = FailureKind::BadFormat;
    const auto noShapes = FailureKind::Invalid;
    const QString strNoLines = QStringLiteral("The drawing holds no lines to import.");
    QTest::newRow("empty file") << QByteArray() << notDrawing << QStringLiteral("Not well-formed XML");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << notDrawing
                            << QStringLiteral("Not well-formed XML");
    // The reason names the line of the error, which is 1 here because the whole document is on one
    // line.
    QTest::newRow("unclosed element") << QByteArray(
        R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"></svg>)")
                                      << notDrawing << QStringLiteral("line 1");
    // Dropping the last three characters cuts off part of the closing tag.
    QTest::newRow("cut short") << Svg(kMarker).chopped(3) << notDrawing << QStringLiteral("Not well-formed XML");
    QTest::newRow("not svg") << QByteArray("<html><body/></html>") << notDrawing
                             << QStringLiteral("root element is <html>");
    QTest::newRow("nested too deep") << Nested(600) << notDrawing << QStringLiteral("nested more than 512");
    QTest::newRow("entity expansion") << EntityBomb() << notDrawing << QStringLiteral("Not well-formed XML");
    // 4,200 references of 3,996 characters: more than 16 MiB.
    QTest::newRow("entities expanding too far")
        << EntityReferences(4200) << notDrawing << QStringLiteral("entities expand to more than 16 MB of text");
    // 1,000 combined selectors over 303 elements up to 302 deep: 91.5 million tests.
    QTest::newRow("style sheet of too much work")
        << StyledGroups(1000, 300) << notDrawing
        << QStringLiteral("1000 selectors (1000 with combinators) over 303 elements nested up to 302 deep make "
                          "91506000 selector tests, more than 50000000");
    // A width and height of 10^12 are refused while reading, before any shape is drawn.
    QTest::newRow("size beyond Qt SVG") << QByteArray(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e12" height="1e12"><rect width="5" height="5"/></svg>)")
                                        << notDrawing << QStringLiteral("Qt SVG cannot render");
    // These documents read but draw nothing, so they fail as Invalid with the no-lines message.
    QTest::newRow("no shapes") << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)") << noShapes << strNoLines;
    QTest::newRow("only text") << Svg("<text x=\"5\" y=\"5\">Hello</text>") << noShapes << strNoLines;
    QTest::newRow("only invisible shapes")
        << Svg(R"(<rect width="5" height="5" fill="none"/>)") << noShapes << strNoLines;
    // Even a stroked rectangle of 10^30 units ends with the no-lines message.
    QTest::newRow("beyond reach") << Svg(R"(<rect width="1e30" height="1e30" stroke="black"/>)") << noShapes
                                  << strNoLines;
}

void TestSvgImport::failures()
{
    QFETCH(QByteArray, svg);
    QFETCH(FailureKind, kind);
    QFETCH(QString, strWhy);
    const QTemporaryDir dir;
    const QString strPath = WriteFile(dir.filePath(QStringLiteral("bad.svg")), svg);
    CDrawingImport import;
    // Refused by reading, before the size question, with the text the user
    // is shown: the reader's reason, or the whole message.
    const CResult<CDrawingImport::Summary> read = import.ReadFile(strPath, CWorkControl());
    // A failed read leaves no shapes and no outlines behind.
    QVERIFY(!read);
    QCOMPARE(read.Failure().Kind(), kind);
    QCOMPARE(import.GetOutlineCount(), 0);
    QCOMPARE(import.GetShapeCount(), 0);
    // A bad format needs only to contain the reason; the other kind must match the message
    // exactly.
    if (kind == FailureKind::BadFormat)
        QVERIFY2(read.Failure().Message().contains(strWhy), qPrintable(read.Failure().Message()));
    else
        QCOMPARE(read.Failure().Message(), strWhy);
}

void TestSvgImport::hugeDrawingIsFitted()
{
    const QTemporaryDir dir;
    // A circle of radius 5 × 10^8 in a view box 10^9 units wide.
    const QString strPath =
        WriteFile(dir.filePath(QStringLiteral("huge.svg")),
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e9" height="1e9" viewBox="0 0 1e9 1e9">)"
                  R"(<circle cx="5e8" cy="5e8" r="5e8" fill="none" stroke="black"/></svg>)");
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, strPath, QSize(100, 100)));
    QCOMPARE(model.GetOutlineCount(), 1);
    const QRectF bounds = model.GetOutline(0)->GetPath().GetBounds();
    // Fitted to the 100 × 100 template inside the 10-pixel margin, the circle's box runs from
    // 10,10 to 110,110 within half a pixel.
    QVERIFY2(qAbs(bounds.left() - 10) < 0.5 && qAbs(bounds.top() - 10) < 0.5 && qAbs(bounds.width() - 100) < 0.5
                 && qAbs(bounds.height() - 100) < 0.5,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.width())
                            .arg(bounds.height())));
    // 60,60 is the centre, inside the circle; 60,10 is the circle's top, on the line.
    QCOMPARE(model.GetMask().GetImage().pixelIndex(60, 60), 1);
    QCOMPARE(model.GetMask().GetImage().pixelIndex(60, 10), 0);
}

void TestSvgImport::inkscapeSvgAndEmfAgree()
{
    // Inkscape wrote the same drawing both ways: a frame, a circle, five
    // petals, a stem, a leaf, an ellipse and a filled triangle.
    QList<QRectF> boxes[2];
    const QStringList files { QStringLiteral("drawings/flower-inkscape.svg"),
                              QStringLiteral("drawings/flower-inkscape.emf") };
    // Both files must give 11 outlines, one for each listed figure: frame, circle, five petals,
    // stem, leaf, ellipse and triangle.
    for (int i = 0; i < 2; ++i) {
        CDrawingImport import;
        CTemplateModel model;
        QVERIFY(ImportFile(import, model, Fixture(files[i]), QSize(400, 300)));
        QCOMPARE(model.GetOutlineCount(), 11);
        for (int j = 0; j < model.GetOutlineCount(); ++j)
            boxes[i].append(model.GetOutline(j)->GetPath().GetBounds());
    }
    // Fitted into the same template, the outlines lie where their twins lie.
    const auto byCorner = [](const QRectF& a, const QRectF& b) {
        return std::pair(qRound(a.left()), qRound(a.top())) < std::pair(qRound(b.left()), qRound(b.top()));
    };
    std::sort(boxes[0].begin(), boxes[0].end(), byCorner);
    std::sort(boxes[1].begin(), boxes[1].end(), byCorner);
    for (qsizetype j = 0; j < boxes[0].size(); ++j) {
        const QRectF& a = boxes[0][j];
        const QRectF& b = boxes[1][j];
        // Each edge must lie within 1.5 pixels of its twin's.
        QVERIFY2(qAbs(a.left() - b.left()) < 1.5 && qAbs(a.top() - b.top()) < 1.5 && qAbs(a.right() - b.right()) < 1.5
                     && qAbs(a.bottom() - b.bottom()) < 1.5,
                 qPrintable(QStringLiteral("%1 %2 %3 %4 / %5 %6 %7 %8")
                                .arg(a.left())
                                .arg(a.top())
                                .arg(a.right())
                                .arg(a.bottom())
                                .arg(b.left())
                                .arg(b.top())
                                .arg(b.right())
                                .arg(b.bottom())));
    }
}

// The import and the mask images need only a QCoreApplication, so this runner also starts without
// a GUI.
QTEST_GUILESS_MAIN(TestSvgImport)
#include "tst_svgimport.moc"
