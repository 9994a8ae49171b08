/*
 * Tests the import of EMF and WMF drawings. Byte streams are built with the helpers from
 * MetafileBytes.h, written to temporary files, and then read, chained, converted and handed to a
 * CTemplateModel by CDrawingImport. Each shape's path is turned into a string of points, so a
 * single QCOMPARE checks point order, closing marks and figure breaks. The stages are driven one
 * at a time (AppendCurve, ChainCurves, ConvertShapesToOutlines) and also whole, through ReadFile
 * followed by Finish and HandOver, or through the ImportFile helper. ReferenceChainCurves is a
 * plain restart-from-the-front chaining that the importer's own chaining must match on random
 * curves.
 */
#include "ImportTestSupport.h"
#include "MetafileBytes.h"
#include "TestFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <deque>

namespace {

using Types = QList<quint8>;
// DescribePath compares kStartType with the masked point type, but tests kClose as a separate bit,
// so a point that closes a figure still keeps its own type.
constexpr quint8 kStartType = CGraphicsPath::PathPointTypeStart;
constexpr quint8 kClose = CGraphicsPath::PathPointTypeCloseSubpath;

// "x,y x,y z / x,y ...": the points, " z" after a closing point, " /" between figures.
QString DescribePath(const CGraphicsPath& path)
{
    QString str;
    const QList<QPointF>& points = path.GetPathPoints();
    const QList<quint8>& types = path.GetPathTypes();
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The separator goes in before the point is written, because a start type on any point
        // after the first opens a new figure. For example, 0,0 10,0 10,10 closed and then a start
        // at 10,10 gives "0,0 10,0 10,10 z / 10,10 ...".
        if (i > 0)
            str += (types[i] & CGraphicsPath::PathPointTypePathTypeMask) == kStartType ? QStringLiteral(" / ")
                                                                                       : QStringLiteral(" ");
        // QString::arg(double) prints in general form with six significant digits, so whole
        // numbers print without a decimal point and the ellipse row reads 7.76142.
        str += QStringLiteral("%1,%2").arg(points[i].x()).arg(points[i].y());
        if (types[i] & kClose)
            str += QStringLiteral(" z");
    }
    return str;
}

// Keeps the importer's shape order, so the expected lists also check which curve starts each chain
// and in what order the chains come out.
QStringList DescribeShapes(const CDrawingImport& import)
{
    QStringList shapes;
    for (int i = 0; i < import.GetShapeCount(); ++i)
        shapes.append(DescribePath(import.GetShape(i)->GetPath()));
    return shapes;
}

// Skips the first six characters, which is the length of the "Object" prefix that curveBasics
// checks, and reads the rest as a number. "Object12" gives 12; a rest that is not a number gives 0
// from toInt.
int NameNumber(const QString& strName)
{
    return strName.mid(6).toInt();
}

// The curveToPath rows pass kinds as raw numbers, and each row's name tells what the number
// selects. Points are added in the order given, so the first and last points are the ends that
// chaining compares.
CCurve MakeCurve(int nKind, bool bClosed, const QList<CurvePoint>& points)
{
    CCurve curve;
    curve.SetKind(nKind);
    curve.SetClosed(bClosed);
    for (const CurvePoint& pt : points)
        curve.AddPoint(pt);
    return curve;
}

// The chaining as the procedure states it: after every attachment the
// remaining curves are scanned again from the start. Kept here to check the
// indexed chaining against.
QStringList ReferenceChainCurves(std::vector<CCurve> curves)
{
    // The curves are taken by value because Reverse changes a curve in place. The deque holds
    // pointers into this local vector, which is never resized, so the pointers stay valid.
    std::deque<CCurve*> remaining;
    for (CCurve& curve : curves)
        remaining.push_back(&curve);
    QStringList shapes;
    while (!remaining.empty()) {
        // Each round starts a new chain with the earliest remaining curve, so chains come out in
        // the order of their first curves.
        std::deque<CCurve*> chain { remaining.front() };
        remaining.pop_front();
        CurvePoint ptStart;
        CurvePoint ptEnd;
        // Only an open curve with both ends can be extended; a closed curve or one without points
        // stays a chain of one. Candidates are attached whether they are closed or not.
        if (!chain.front()->IsClosed() && chain.front()->FirstPoint(ptStart) && chain.front()->LastPoint(ptEnd)) {
            bool bAttached = true;
            while (bAttached) {
                bAttached = false;
                for (auto it = remaining.begin(); it != remaining.end(); ++it) {
                    CCurve* pCandidate = *it;
                    CurvePoint pt0;
                    CurvePoint pt1;
                    // A candidate without points has no ends to compare. It stays in the deque and
                    // later starts its own chain.
                    if (!pCandidate->FirstPoint(pt0) || !pCandidate->LastPoint(pt1))
                        continue;
                    // The chain's start is tried before its end, and a candidate's first point
                    // before its last. A candidate whose first point meets the start is reversed
                    // so that its last point joins. A candidate whose last point meets the end is
                    // reversed so that its first point joins.
                    if (pt0 == ptStart) {
                        pCandidate->Reverse();
                        chain.push_front(pCandidate);
                    } else if (pt1 == ptStart) {
                        chain.push_front(pCandidate);
                    } else if (pt0 == ptEnd) {
                        chain.push_back(pCandidate);
                    } else if (pt1 == ptEnd) {
                        pCandidate->Reverse();
                        chain.push_back(pCandidate);
                    } else {
                        continue;
                    }
                    // Erasing invalidates the iterator, so the scan breaks at once and the next
                    // pass starts again from the front of the deque.
                    remaining.erase(it);
                    chain.front()->FirstPoint(ptStart);
                    chain.back()->LastPoint(ptEnd);
                    // Once the ends meet, the chain is closed and grows no further. In the "c-a
                    // closes the chain" row this leaves the last curve, which also starts at 0,0,
                    // as a separate shape.
                    bAttached = !(ptStart == ptEnd);
                    break;
                }
            }
        }
        // Curves go into the shape in chain order, front-attached ones first. Empty shapes are not
        // listed, just as DescribeShapes only sees shapes the importer kept.
        CShape shape;
        for (const CCurve* pCurve : chain)
            shape.AddCurve(*pCurve);
        if (!shape.IsEmpty())
            shapes.append(DescribePath(shape.GetPath()));
    }
    return shapes;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data twin runs once for each row
// added there.
class TestMetafileImport : public QObject {
    Q_OBJECT

private slots:
    void curveBasics();
    void curveToPath_data();
    void curveToPath();
    void chaining_data();
    void chaining();
    void chainingMatchesTheReference_data();
    void chainingMatchesTheReference();
    void pathBeziersAreFlattened();
    void conversionSortsAndNames();
    void paintDuringTheSortSeesValidOutlines();
    void hugeEllipseIsFitted();
    void importBuildsTheMask();
    void importFailures_data();
    void importFailures();
    void fixtures_data();
    void fixtures();
};

void TestMetafileImport::curveBasics()
{
    CCurve curve;
    // On an empty curve, FirstPoint and LastPoint report failure and leave the out-parameter as it
    // was, which is why pt starts at 7,7 and still holds 7 afterwards.
    CurvePoint pt { 7, 7, 0, 0 };
    QVERIFY(!curve.FirstPoint(pt));
    QVERIFY(!curve.LastPoint(pt));
    QCOMPARE(pt.fX, 7.0f);
    curve.SetKind(CurveKindPolyline);
    curve.SetClosed(true);
    curve.AddPoint({ 1, 2, 0, 0 });
    curve.AddPoint({ 3, 4, 42, 0.5 });
    QVERIFY(curve.FirstPoint(pt));
    QCOMPARE(pt, (CurvePoint { 1, 2, 0, 0 }));
    // Reverse flips the point order: 1,2 becomes the last point, and 3,4, with its code 42 and
    // value 0.5, becomes the first.
    curve.Reverse();
    QVERIFY(curve.LastPoint(pt));
    QCOMPARE(pt, (CurvePoint { 1, 2, 0, 0 }));
    QVERIFY(curve.FirstPoint(pt));
    QCOMPARE(pt, (CurvePoint { 3, 4, 42, 0.5 }));
    // The copy is taken before Reset to show that it keeps its own two points and its kind.
    const CCurve copy = curve;
    // Reset empties the points and sets the kind to 0, but leaves the closed flag set.
    curve.Reset();
    QCOMPARE(curve.GetPoints().size(), 0);
    QCOMPARE(curve.GetKind(), 0);
    QVERIFY(curve.IsClosed());
    QCOMPARE(copy.GetPoints().size(), 2);
    QCOMPARE(copy.GetKind(), int(CurveKindPolyline));

    CShape shape;
    QVERIFY(shape.IsEmpty());
    // Default names come from a running count, so two shapes named one after the other differ by
    // exactly one.
    shape.AssignDefaultName();
    CShape next;
    next.AssignDefaultName();
    QVERIFY(shape.GetName().startsWith(QLatin1String("Object")));
    QCOMPARE(NameNumber(next.GetName()), NameNumber(shape.GetName()) + 1);
    QVERIFY(!shape.IsSelected());
}

void TestMetafileImport::curveToPath_data()
{
    QTest::addColumn<CCurve>("curve");
    QTest::addColumn<QString>("expected");

    // Expected strings use DescribePath's form; an empty string means the curve added nothing to
    // the path.
    QTest::newRow("polyline") << MakeCurve(1, false, { { 0, 0 }, { 5, 0 }, { 5, 5 } }) << QStringLiteral("0,0 5,0 5,5");
    QTest::newRow("polygon") << MakeCurve(2, false, { { 0, 0 }, { 5, 0 }, { 5, 5 } })
                             << QStringLiteral("0,0 5,0 5,5 z");
    // The expected corners fit truncating the smaller corner and the extent. -1.5 gives -1, and
    // the width of 12.2 gives 12, so the right edge is 11. 2.2 gives 2, and the height of 18.7
    // gives 18, so the bottom is 20.
    QTest::newRow("rectangle from any two corners, truncated")
        << MakeCurve(3, false, { { 10.7f, 20.9f }, { -1.5f, 2.2f } }) << QStringLiteral("-1,2 11,2 11,20 -1,20 z");
    // Only the first two points are drawn; the third point, 9,9, leaves no trace.
    QTest::newRow("line") << MakeCurve(5, false, { { 1, 2 }, { 3, 4 }, { 9, 9 } }) << QStringLiteral("1,2 3,4");
    QTest::newRow("spline draws nothing") << MakeCurve(7, false, { { 1, 2 }, { 3, 4 } }) << QString();
    QTest::newRow("unknown kind draws nothing") << MakeCurve(0, false, { { 1, 2 }, { 3, 4 } }) << QString();
    // One corner is too few for a rectangle and two points are too few for an arc, so these curves
    // add nothing rather than a partial figure.
    QTest::newRow("rectangle short of points") << MakeCurve(3, false, { { 1, 2 } }) << QString();
    QTest::newRow("arc short of points") << MakeCurve(6, false, { { 1, 2 }, { 3, 4 } }) << QString();
}

void TestMetafileImport::curveToPath()
{
    QFETCH(CCurve, curve);
    QFETCH(QString, expected);
    // A fresh path for each row, so the description holds only what AddToPath appended.
    CGraphicsPath path;
    curve.AddToPath(path);
    QCOMPARE(DescribePath(path), expected);
}

void TestMetafileImport::chaining_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("shapes");

    // Record types are plain numbers, and each row's name says what its records build. Expected
    // shapes are listed in the importer's order.
    const QByteArray ab = EmfPoly16(87, { { 0, 0 }, { 10, 0 } });
    QTest::newRow("a-b and b-c chain") << Emf(ab + EmfPoly16(87, { { 10, 0 }, { 10, 10 } }))
                                       << QStringList { QStringLiteral("0,0 10,0 10,10") };
    // c-a meets the chain's start first, so it goes in front.
    QTest::newRow("c-a closes the chain, which then ends")
        << Emf(ab + EmfPoly16(87, { { 10, 0 }, { 10, 10 } }) + EmfPoly16(87, { { 10, 10 }, { 0, 0 } })
               + EmfPoly16(87, { { 0, 0 }, { -5, -5 } }))
        << QStringList { QStringLiteral("10,10 0,0 10,0 10,10"), QStringLiteral("0,0 -5,-5") };
    // The second polyline runs from 10,10 to 10,0. Its last point meets the chain's end, so it is
    // reversed and appended.
    QTest::newRow("a backwards polyline is reversed")
        << Emf(ab + EmfPoly16(87, { { 10, 10 }, { 10, 0 } })) << QStringList { QStringLiteral("0,0 10,0 10,10") };
    // Here the chain starts with 10,0 to 10,10. ab's last point meets that start, so ab goes in
    // front without being reversed.
    QTest::newRow("attached in front") << Emf(EmfPoly16(87, { { 10, 0 }, { 10, 10 } }) + ab)
                                       << QStringList { QStringLiteral("0,0 10,0 10,10") };
    // Both closed parts stand alone, so the open line that starts on the first part's first point
    // is not joined to it.
    QTest::newRow("poly-polygon parts stay closed")
        << Emf(EmfPolyPoly(91, { { { 0, 0 }, { 10, 0 }, { 10, 10 } }, { { 10, 10 }, { 20, 20 }, { 20, 10 } } }, true)
               + EmfPoly16(87, { { 0, 0 }, { -5, 5 } }))
        << QStringList { QStringLiteral("0,0 10,0 10,10 z"), QStringLiteral("10,10 20,20 20,10 z"),
                         QStringLiteral("0,0 -5,5") };
    // Although the polygon's own figure closes, the line from its last point 10,10 is appended,
    // giving one shape of two figures.
    QTest::newRow("a polygon record chains at its ends")
        << Emf(EmfPoly16(86, { { 0, 0 }, { 10, 0 }, { 10, 10 } }) + EmfPoly16(87, { { 10, 10 }, { 20, 20 } }))
        << QStringList { QStringLiteral("0,0 10,0 10,10 z / 10,10 20,20") };
    // Only the stored corners 0,0 and 10,10 act as ends. The line ending at 10,0 meets a drawn
    // corner, not a stored one, and stays separate. The line from 10,10 is appended.
    QTest::newRow("a rectangle chains at its stored corners")
        << Emf(EmfBox(43, 0, 0, 10, 10) + EmfPoly16(87, { { 30, 0 }, { 10, 0 } })
               + EmfPoly16(87, { { 10, 10 }, { 20, 20 } }))
        << QStringList { QStringLiteral("0,0 10,0 10,10 0,10 z / 10,10 20,20"), QStringLiteral("30,0 10,0") };
    // Ends must be equal; 10,0 and 11,0 are one unit apart and stay two shapes.
    QTest::newRow("a one-unit gap does not join")
        << Emf(ab + EmfPoly16(87, { { 11, 0 }, { 20, 0 } }))
        << QStringList { QStringLiteral("0,0 10,0"), QStringLiteral("11,0 20,0") };
    // Four cubic Béziers from 10,5 give 1 + 4 × 3 = 13 points. The control points lie 5 × 0.552285
    // ≈ 2.76142 from the middle of each side, hence 7.76142 and 2.23858.
    QTest::newRow("ellipse") << Emf(EmfBox(42, 0, 0, 10, 10))
                             << QStringList { QStringLiteral("10,5 10,7.76142 7.76142,10 5,10 2.23858,10 0,7.76142 0,5 "
                                                             "0,2.23858 2.23858,0 5,0 7.76142,0 10,2.23858 10,5 z") };
    // Nothing in this file is drawn, so reading fails with the no-lines message.
    QTest::newRow("no supported records") << Emf(EmfRecord(37, Dword(5))) << QStringList {};
    // 100000 does not fit in 16 bits, so this row checks that 32-bit points are kept whole. The
    // poly-polyline's first part continues the polyline; its second part stays apart.
    QTest::newRow("32-bit polyline and poly-polyline chain like their 16-bit twins")
        << Emf(EmfPoly32(4, { { 0, 0 }, { 100000, 0 } })
               + EmfPolyPoly(7, { { { 100000, 0 }, { 100000, 10 } }, { { 50, 50 }, { 60, 60 } } }, false))
        << QStringList { QStringLiteral("0,0 100000,0 100000,10"), QStringLiteral("50,50 60,60") };
    QTest::newRow("32-bit polygon and poly-polygon")
        << Emf(EmfPoly32(3, { { 0, 0 }, { 10, 0 }, { 10, 10 } })
               + EmfPolyPoly(8, { { { 10, 10 }, { 20, 20 }, { 20, 10 } } }, false))
        << QStringList { QStringLiteral("0,0 10,0 10,10 z / 10,10 20,20 20,10 z") };
    // The first figure's four points end closed; the second starts anew at 20,20 and ends open, so
    // each becomes its own shape.
    QTest::newRow("path figures, closed and open")
        << Emf(EmfRecord(59, {}) + EmfPoint(27, 0, 0) + EmfPoint(54, 10, 0) + EmfPoly32(6, { { 10, 10 }, { 0, 10 } })
               + EmfRecord(61, {}) + EmfPoint(27, 20, 20) + EmfPoly16(89, { { 30, 20 } }) + EmfRecord(60, {}))
        << QStringList { QStringLiteral("0,0 10,0 10,10 0,10 z"), QStringLiteral("20,20 30,20") };
    QTest::newRow("a figure goes on from where the closed one began")
        << Emf(EmfRecord(59, {}) + EmfPoint(27, 0, 0) + EmfPoint(54, 10, 0) + EmfPoint(54, 10, 10) + EmfRecord(61, {})
               + EmfPoint(54, -10, 0) + EmfRecord(60, {}))
        << QStringList { QStringLiteral("0,0 10,0 10,10 z"), QStringLiteral("0,0 -10,0") };
    // Nothing is drawn here either, so this row also expects the no-lines failure.
    QTest::newRow("line-to outside a path and an aborted path draw nothing")
        << Emf(EmfPoint(27, 0, 0) + EmfPoint(54, 10, 0) + EmfRecord(59, {}) + EmfPoint(54, 10, 10) + EmfRecord(68, {}))
        << QStringList {};
    QTest::newRow("16-bit poly-polyline and Béziers outside a path draw nothing") << Emf(
        EmfPolyPoly(90, { { { 0, 0 }, { 10, 0 } } }, true) + EmfPoly16(85, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } })
        + EmfPoint(27, 0, 0) + EmfPoly16(88, { { 1, 1 }, { 2, 2 }, { 3, 3 } })) << QStringList {};
    // The first two polylines join, with the second reversed, as in the EMF rows.
    QTest::newRow("wmf records") << Wmf(WmfPoly(0x0325, { { 0, 0 }, { 10, 0 } })
                                        + WmfPoly(0x0325, { { 10, 10 }, { 10, 0 } })
                                        + WmfRecord(0x041B, Shorts({ 50, 50, 40, 40 }))
                                        + WmfRecord(0x0538, Shorts({ 1, 3, 100, 100, 105, 105, 100, 105 })))
                                 << QStringList { QStringLiteral("0,0 10,0 10,10"),
                                                  QStringLiteral("40,40 50,40 50,50 40,50 z"),
                                                  QStringLiteral("100,100 105,105 100,105 z") };
}

void TestMetafileImport::chaining()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shapes);
    const QTemporaryDir dir;
    // Files that begin with this dword get a .wmf name and all others a .emf name, so each file's
    // extension matches its bytes.
    const bool bWmf = bytes.startsWith(Dword(0x9AC6CDD7));
    const QString strPath = WriteFile(dir.filePath(bWmf ? QStringLiteral("d.wmf") : QStringLiteral("d.emf")), bytes);
    CDrawingImport import;
    CTemplateModel model;
    // A drawing without a single shape is refused, with its message, by reading: before the size question.
    const CResult<CDrawingImport::Summary> read = import.ReadFile(strPath, CWorkControl());
    // Reading succeeds exactly when shapes are expected. The shapes are compared in either case,
    // so a failed read must leave none.
    QCOMPARE(bool(read), !shapes.isEmpty());
    QCOMPARE(DescribeShapes(import), shapes);
    if (read) {
        QCOMPARE(read.Value().nShapes, shapes.size());
        // Finish with a 100 × 80 template turns the shapes into outlines, and HandOver gives them
        // to the model.
        QVERIFY(import.Finish(100, 80, CWorkControl()));
        import.HandOver(model);
    } else {
        QCOMPARE(read.Failure().Message(), QStringLiteral("The drawing holds no lines to import."));
    }
    // After a failed read the model was never handed anything, so its count of 0 matches the empty
    // list.
    QCOMPARE(model.GetOutlineCount(), shapes.size());
    // Shapes are named in order with consecutive numbers.
    for (int i = 1; i < import.GetShapeCount(); ++i)
        QCOMPARE(NameNumber(import.GetShape(i)->GetName()), NameNumber(import.GetShape(i - 1)->GetName()) + 1);
}

void TestMetafileImport::chainingMatchesTheReference_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("nGrid");
    // Forty fixed seeds make the random rows repeatable. nGrid cycles through 3, 4, 5, 6 and 2 for
    // seeds 1 to 5, then repeats.
    for (quint32 nSeed = 1; nSeed <= 40; ++nSeed)
        QTest::addRow("seed %u", nSeed) << nSeed << int(2 + nSeed % 5);
}

void TestMetafileImport::chainingMatchesTheReference()
{
    QFETCH(quint32, seed);
    QFETCH(int, nGrid);
    QRandomGenerator random(seed);
    // Few distinct points, so that many ends meet; the code and value take
    // part in the comparison too.
    const auto point = [&]() {
        CurvePoint pt;
        // x lies in -1 to nGrid - 2 and y in 0 to nGrid - 1. With nGrid 2 that is only four
        // positions.
        pt.fX = static_cast<float>(random.bounded(nGrid)) - 1.0f;
        pt.fY = static_cast<float>(random.bounded(nGrid));
        // About one point in eight gets the code 42, and, independently, about one in eight gets
        // the value 0.5.
        if (random.bounded(8) == 0)
            pt.nCode = 42;
        if (random.bounded(8) == 0)
            pt.dValue = 0.5;
        return pt;
    };
    std::vector<CCurve> curves;
    // 20 to 219 curves. About a quarter are polygons, about a sixth are marked closed, and about a
    // tenth have no points; the rest have one to five points.
    const int nCount = 20 + static_cast<int>(random.bounded(200));
    for (int i = 0; i < nCount; ++i) {
        const int nKind = random.bounded(4) == 0 ? CurveKindPolygon : CurveKindPolyline;
        QList<CurvePoint> points;
        const int nPoints = random.bounded(10) == 0 ? 0 : 1 + static_cast<int>(random.bounded(5));
        for (int j = 0; j < nPoints; ++j)
            points.append(point());
        curves.push_back(MakeCurve(nKind, random.bounded(6) == 0, points));
    }
    CDrawingImport import;
    // The importer gets copies, and the reference gets its own copy of curves by value, so neither
    // run sees the other's reversals.
    for (const CCurve& curve : curves)
        import.AppendCurve(std::make_unique<CCurve>(curve));
    QVERIFY(import.ChainCurves(CWorkControl()));
    QCOMPARE(DescribeShapes(import), ReferenceChainCurves(curves));
}

void TestMetafileImport::pathBeziersAreFlattened()
{
    const QTemporaryDir dir;
    // One closed path of two cubics: from 0,0 through controls 0,100 and 100,100 to 100,0, then
    // back through 100,-50 and 0,-50 to 0,0.
    const QString strPath =
        WriteFile(dir.filePath(QStringLiteral("b.emf")),
                  Emf(EmfRecord(59, {}) + EmfPoint(27, 0, 0) + EmfPoly16(88, { { 0, 100 }, { 100, 100 }, { 100, 0 } })
                      + EmfPoly32(5, { { 100, -50 }, { 0, -50 }, { 0, 0 } }) + EmfRecord(61, {}) + EmfRecord(60, {})));
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, strPath, QSize(100, 100)));
    // The whole path becomes a single curve, closed and of the polygon kind, with more than ten
    // flattened points.
    QCOMPARE(import.GetCurveCount(), 1);
    const CCurve* pCurve = import.GetCurve(0);
    QVERIFY(pCurve->IsClosed());
    QCOMPARE(pCurve->GetKind(), int(CurveKindPolygon));
    QVERIFY(pCurve->GetPoints().size() > 10);
    QCOMPARE(pCurve->GetPoints().first(), (CurvePoint { 0, 0, 0, 0 }));
    // The turning point of the first cubic, and nothing outside the control polygons.
    bool bTop = false;
    for (const CurvePoint& pt : pCurve->GetPoints()) {
        QVERIFY(pt.fX >= 0 && pt.fX <= 100 && pt.fY >= -50 && pt.fY <= 100);
        // At t = 0.5 the first cubic is at x = (0 + 3·0 + 3·100 + 100) / 8 = 50 and y = (0 + 3·100
        // + 3·100 + 0) / 8 = 75. The bounds check holds because a cubic stays inside its control
        // polygon.
        bTop = bTop || (qAbs(pt.fX - 50) < 0.01f && qAbs(pt.fY - 75) < 0.01f);
    }
    QVERIFY(bTop);
    // The shape's path holds only straight segments, with a closing mark on its last point.
    const QList<quint8>& types = import.GetShape(0)->GetPath().GetPathTypes();
    QVERIFY(types.last() & kClose);
    QVERIFY(!types.contains(quint8(CGraphicsPath::PathPointTypeBezier)));
}

void TestMetafileImport::conversionSortsAndNames()
{
    CDrawingImport import;
    // Integer boxes, grown by half the pen on each side: 7 x 7, 22 x 12, 12 x 22, 4 x 4.
    for (const QRectF& rect :
         { QRectF(0, 0, 5, 5), QRectF(0, 0, 20, 10), QRectF(50, 50, 10, 20), QRectF(9, 9, 2, 2) }) {
        // Each shape holds one rectangle curve from the box's top-left corner to its bottom-right
        // corner.
        auto pShape = std::make_unique<CShape>();
        CCurve curve =
            MakeCurve(CurveKindRectangle, false,
                      { { float(rect.left()), float(rect.top()) }, { float(rect.right()), float(rect.bottom()) } });
        pShape->AddCurve(curve);
        import.AddShape(std::move(pShape));
    }
    QStringList stages;
    int nSteps = 0;
    // A new stage must start at 0 done. Every later report in the same stage counts as a step, and
    // no report may pass its total.
    const CWorkControl control([&](const QString& strStage, qint64 nDone, qint64 nTotal) {
        if (stages.isEmpty() || stages.last() != strStage) {
            stages.append(strStage);
            QCOMPARE(nDone, 0);
        } else {
            ++nSteps;
        }
        QVERIFY(nDone <= nTotal);
    });
    QVERIFY(import.ConvertShapesToOutlines(control));
    QCOMPARE(import.GetOutlineCount(), 4);
    QList<qint64> areas;
    for (int i = 0; i < 4; ++i) {
        const QRect box = import.GetOutline(i)->GetPath().GetBoundsI(nullptr, 1.0f);
        areas.append(qint64(box.width()) * box.height());
        if (i > 0)
            QCOMPARE(NameNumber(import.GetOutline(i)->GetName()), NameNumber(import.GetOutline(i - 1)->GetName()) + 1);
    }
    // Outlines are sorted by box area, largest first. 22 × 12 and 12 × 22 both give 264, then 7 ×
    // 7 = 49 and 4 × 4 = 16.
    QCOMPARE(areas, (QList<qint64> { 264, 264, 49, 16 }));
    QCOMPARE(stages, (QStringList { QStringLiteral("Converting to areas..."), QStringLiteral("Sorting..."),
                                    QStringLiteral("Renaming...") }));
    // Eight reports beyond the three stage openings, written as 4 + 4 for the four shapes.
    QCOMPARE(nSteps, 4 + 4);

    // Converting again starts over from the shapes.
    QVERIFY(import.ConvertShapesToOutlines(CWorkControl()));
    // Still four, not eight: the earlier outlines are replaced, not added to.
    QCOMPARE(import.GetOutlineCount(), 4);
}

void TestMetafileImport::paintDuringTheSortSeesValidOutlines()
{
    // A model that shows a template while another drawing is imported for it.
    CTemplateModel model;
    // The model's one outline has two points, which is what every report checks is still true.
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddLine(QPointF(1, 1), QPointF(5, 5));
    model.AppendOutline(std::move(pOutline));
    CDrawingImport import;
    for (int i = 0; i < 300; ++i) {
        auto pShape = std::make_unique<CShape>();
        // Sides are 1 + (i × 37) mod 101. 37 and the prime 101 share no factor, so every side from
        // 1 to 101 appears, 98 of them three times and 3 of them twice over the 300 shapes.
        const float fSide = float(1 + (i * 37) % 101);
        CCurve curve = MakeCurve(CurveKindRectangle, false, { { 0, 0 }, { fSide, fSide } });
        pShape->AddCurve(curve);
        import.AddShape(std::move(pShape));
    }
    // A paint of the model at every report sees its own outline only, whole.
    int nPaints = 0;
    int nInvalid = 0;
    const CWorkControl control([&](const QString&, qint64, qint64) {
        ++nPaints;
        if (model.GetOutlineCount() != 1 || model.GetOutline(0)->GetPath().GetPointCount() != 2)
            ++nInvalid;
    });
    // Each progress report from Finish stands for a paint of the model, which must still see only
    // its own outline.
    QVERIFY(import.Finish(100, 100, control));
    // More reports than shapes, so the model is looked at many times while the work runs.
    QVERIFY(nPaints > 300);
    QCOMPARE(nInvalid, 0);
    QCOMPARE(import.GetOutlineCount(), 300);
    import.HandOver(model);
    QCOMPARE(model.GetOutlineCount(), 300);
    // The largest outline comes first: the 101-unit square fitted into the 100 × 100 template
    // measures exactly 100 × 100.
    QCOMPARE(model.GetOutline(0)->GetPath().GetBounds().size(), QSizeF(100, 100));
}

void TestMetafileImport::hugeEllipseIsFitted()
{
    // The widest box a metafile can hold: bounds far beyond 10^9.
    const int nMin = std::numeric_limits<int>::min();
    const int nMax = std::numeric_limits<int>::max();
    const QTemporaryDir dir;
    const QString strPath =
        WriteFile(dir.filePath(QStringLiteral("huge.emf")), Emf(EmfBox(42, nMin, nMin, nMax, nMax)));
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, strPath, QSize(100, 100)));
    QCOMPARE(model.GetOutlineCount(), 1);
    const QRectF bounds = model.GetOutline(0)->GetPath().GetBounds();
    // The model adds a 10-pixel margin around the 100 × 100 template. So the fitted ellipse must
    // lie within 10 to 110, with half a pixel of slack, and span nearly all of it.
    QVERIFY2(bounds.left() >= 9.5 && bounds.top() >= 9.5 && bounds.right() <= 110.5 && bounds.bottom() <= 110.5
                 && bounds.width() > 99 && bounds.height() > 99,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.width())
                            .arg(bounds.height())));
    // The ellipse touches the middle of each side of the template's inner rectangle.
    const QImage& mask = model.GetMask().GetImage();
    // Mask pixels are 0 on lines and 1 elsewhere. 60,60 is the centre; 60,10 and 10,60 sit on the
    // ellipse at its top and its left.
    QCOMPARE(mask.pixelIndex(60, 60), 1);
    QCOMPARE(mask.pixelIndex(60, 10), 0);
    QCOMPARE(mask.pixelIndex(10, 60), 0);
}

void TestMetafileImport::importBuildsTheMask()
{
    const QTemporaryDir dir;
    // Four lines in mixed directions around a 100-unit square. The upper-case extension is still
    // read as EMF.
    const QString strPath =
        WriteFile(dir.filePath(QStringLiteral("square.EMF")),
                  Emf(EmfPoly16(87, { { 0, 0 }, { 100, 0 } }) + EmfPoly16(87, { { 100, 100 }, { 100, 0 } })
                      + EmfPoly16(87, { { 0, 100 }, { 100, 100 } }) + EmfPoly16(87, { { 0, 100 }, { 0, 0 } })));
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, strPath, QSize(50, 50)));
    // The four lines chain into a single closed shape.
    QCOMPARE(import.GetShapeCount(), 1);
    QCOMPARE(model.GetOutlineCount(), 1);
    // A 50 × 50 template gives a 70 × 70 model: a 10-pixel margin on each side, where the outline
    // begins.
    QCOMPARE(model.GetWidth(), 70);
    QCOMPARE(model.GetHeight(), 70);
    QCOMPARE(model.GetOutline(0)->GetPath().GetBoundsI(), QRect(10, 10, 50, 50));
    const QImage& mask = model.GetMask().GetImage();
    QCOMPARE(mask.size(), QSize(70, 70));
    QCOMPARE(mask.pixelIndex(35, 35), 1);
    QCOMPARE(mask.pixelIndex(35, 10), 0);
    // 5,5 lies in the margin outside the square and is 1, like the inside. Only the edge at 35,10
    // is 0.
    QCOMPARE(mask.pixelIndex(5, 5), 1);
}

void TestMetafileImport::importFailures_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray emf = Emf(EmfPoly16(87, { { 0, 0 }, { 100, 0 } }));
    // An empty name stands for a path that is never written, which is the only row expected to
    // fail as a file error.
    QTest::newRow("missing file") << QString() << QByteArray();
    QTest::newRow("text") << QStringLiteral("t.emf") << QByteArray("not a metafile");
    // The dword at byte 92 becomes 0x10000000, a record size far beyond the end of the file.
    QTest::newRow("record size lies") << QStringLiteral("l.emf")
                                      << emf.left(88 + 4) + Dword(0x10000000) + emf.mid(88 + 8);
    // The dword at byte 112 becomes 0x0FFFFFFF, a point count the record cannot hold.
    QTest::newRow("point count lies") << QStringLiteral("c.emf")
                                      << emf.left(88 + 24) + Dword(0x0FFFFFFF) + emf.mid(88 + 28);
    // Dropping the first 22 bytes leaves the records without the header named in the row.
    QTest::newRow("wmf without the placeable header")
        << QStringLiteral("w.wmf") << Wmf(WmfPoly(0x0325, { { 0, 0 }, { 1, 1 } })).mid(22);
    // Bytes 28 to 31 become 0x40000000, a size larger than the whole file.
    QTest::newRow("wmf size lies") << QStringLiteral("s.wmf")
                                   << Wmf(WmfPoly(0x0325, { { 0, 0 }, { 1, 1 } })).replace(28, 4, Dword(0x40000000));
}

void TestMetafileImport::importFailures()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, bytes);
    const QTemporaryDir dir;
    // The missing file is just a path inside the empty temporary directory.
    const QString strPath =
        strName.isEmpty() ? dir.filePath(QStringLiteral("missing.emf")) : WriteFile(dir.filePath(strName), bytes);
    CDrawingImport import;
    // Left over from an earlier reading: a failed one leaves nothing behind.
    import.AppendCurve(std::make_unique<CCurve>(MakeCurve(CurveKindPolyline, false, { { 0, 0 }, { 1, 1 } })));
    // Chaining and converting the left-over curve fills curves, shapes and outlines, so the three
    // counts at the end each show what the failed read removed.
    QVERIFY(import.ChainCurves(CWorkControl()));
    QVERIFY(import.ConvertShapesToOutlines(CWorkControl()));
    // Refused by reading, before the size question; the caller words it around the file's name.
    const CResult<CDrawingImport::Summary> read = import.ReadFile(strPath, CWorkControl());
    QVERIFY(!read);
    // Only the missing file is a file error; every file that exists but is broken fails as a bad
    // format.
    QCOMPARE(read.Failure().Kind(), strName.isEmpty() ? FailureKind::FileError : FailureKind::BadFormat);
    QVERIFY(read.Failure().Message().isEmpty());
    QCOMPARE(import.GetOutlineCount(), 0);
    QCOMPARE(import.GetShapeCount(), 0);
    QCOMPARE(import.GetCurveCount(), 0);
}

void TestMetafileImport::fixtures_data()
{
    // Both fixtures hold the same drawing, so both rows expect the same outline count and the same
    // placement.
    QTest::addColumn<QString>("strFile");
    QTest::addColumn<int>("nOutlines");

    // LibreOffice draws the four figures of the drawing as 55 filled
    // outlines of their strokes: in the EMF, 34 as paths and 21 as polygons
    // with 32-bit points; in the WMF, all as polygons.
    QTest::newRow("LibreOffice EMF") << QStringLiteral("drawings/shapes-libreoffice.emf") << 55;
    QTest::newRow("LibreOffice WMF") << QStringLiteral("drawings/shapes-libreoffice.wmf") << 55;
}

void TestMetafileImport::fixtures()
{
    QFETCH(QString, strFile);
    QFETCH(int, nOutlines);
    CDrawingImport import;
    CTemplateModel model;
    // A 400 × 240 template gives a 420 × 260 model with the 10-pixel margin.
    QVERIFY(ImportFile(import, model, Fixture(strFile), QSize(400, 240)));
    QCOMPARE(model.GetOutlineCount(), nOutlines);
    QCOMPARE(model.GetWidth(), 420);
    QCOMPARE(model.GetHeight(), 260);
    // The figures span 180 x 105 units of the drawing: fitted, they fill
    // the 400 pixels across and lie about centred down.
    QRectF bounds;
    for (int i = 0; i < model.GetOutlineCount(); ++i)
        bounds |= model.GetOutline(i)->GetPath().GetBounds();
    // 180 × 105 units scaled by 400 / 180 are about 233 pixels high, under the 240 available, so
    // the width decides the fit. That gives a left edge of 10, a right edge of 410, and a top plus
    // bottom near 260, the sum when the figures are centred in the model.
    QVERIFY2(qAbs(bounds.left() - 10) < 1 && qAbs(bounds.right() - 410) < 1 && bounds.top() >= 10
                 && bounds.bottom() <= 250 && qAbs(bounds.top() + bounds.bottom() - 260) < 3,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.right())
                            .arg(bounds.bottom())));
    // The rectangle's top edge and inside, the circle's top and centre.
    const QImage& mask = model.GetMask().GetImage();
    // Maps a drawing point to a mask pixel through the figures' bounds, taking the figures to
    // begin at 10,10 units. For example, x = 50 lands 40 / 180 × 400 ≈ 89 pixels right of the left
    // bound.
    const auto pixel = [&](double x, double y) {
        return mask.pixelIndex(qRound(bounds.left() + (x - 10) / 180 * bounds.width()),
                               qRound(bounds.top() + (y - 10) / 105 * bounds.height()));
    };
    QCOMPARE(pixel(50, 10), 0);
    QCOMPARE(pixel(50, 35), 1);
    QCOMPARE(pixel(140, 40), 1);
    QCOMPARE(pixel(140, 10), 0);
}

// The import and the mask images need only a QCoreApplication, so the runner starts without a GUI.
QTEST_GUILESS_MAIN(TestMetafileImport)
#include "tst_metafileimport.moc"
