/*
 * Tests the DXF import from the tokenizer's splitting of group pairs and its number parsing,
 * through the reader's handling of entities, layers, blocks and inserts, to the chaining of paths
 * into shapes and the fitting of outlines and a mask into a template model. Helpers in the unnamed
 * namespace build DXF text as lists of "code value" strings. Pairs turns those strings into two
 * lines per pair, and Drawing wraps them in a layer table, a block section and an entity section.
 * Most tests write that text to a temporary file and read it through CDrawingImport, either with
 * ReadFile alone, judging the paths and their bounds in hundredths of a unit, or with ImportFile
 * into a CTemplateModel of a given size. Others compare the import's chaining with
 * ReferenceChainPaths, or compare the serialized result from ImportResult with stored files and
 * checksums.
 */
#include "model/import/DxfReader.h"
#include "model/import/DxfTokenizer.h"

#include "ImportTestSupport.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <QDataStream>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Group pairs, one "code value" string each.
QByteArray Pairs(const QStringList& pairs)
{
    // Each pair becomes two lines, the code and then the value, each ended by a newline, which is
    // the form the tokenizer reads.
    QByteArray text;
    for (const QString& strPair : pairs) {
        // Splits at the first space, so the value keeps any later spaces. A string that starts
        // with a space gives an empty code. A string with no space at all gives the whole string
        // as both code and value, since left(-1) and mid(0) each return all of it.
        const qsizetype nSpace = strPair.indexOf(QLatin1Char(' '));
        text += strPair.left(nSpace).toUtf8() + "\n" + strPair.mid(nSpace + 1).toUtf8() + "\n";
    }
    return text;
}

// A LAYER table entry with its name in group 2, its colour in group 62 and flags 0. The rows below
// hide a layer by giving it a negative colour, while colour 0 stays visible.
QStringList Layer(const QString& strName, int nColour)
{
    return { "0 LAYER", "2 " + strName, "62 " + QString::number(nColour), "70 0" };
}

QStringList Line(double x1, double y1, double x2, double y2, const QString& strLayer = QStringLiteral("a"))
{
    // The start point goes in groups 10 and 20 and the end in 11 and 21. The default layer "a" is
    // the one that Drawing lists as visible.
    return { "0 LINE",
             "8 " + strLayer,
             "10 " + QString::number(x1),
             "20 " + QString::number(y1),
             "11 " + QString::number(x2),
             "21 " + QString::number(y2) };
}

// A block definition of the entities with its base point.
QStringList Block(const QString& strName, const QStringList& entities, double dBaseX = 0, double dBaseY = 0)
{
    // The header sits on layer 0, with the name in group 2 and the base point in groups 10 and 20.
    // The base-point row of reading_data shows that an insert places the block's entities relative
    // to this point.
    return QStringList {
        "0 BLOCK", "8 0", "2 " + strName, "70 0", "10 " + QString::number(dBaseX), "20 " + QString::number(dBaseY)
    } + entities
           + QStringList { "0 ENDBLK", "8 0" };
}

// An insert of the block at (x, y) on layer "a", with further groups (scale, rotation, rows and columns).
QStringList Insert(const QString& strBlock, double x, double y, const QStringList& groups = {})
{
    // The extra groups follow the position, so a further group 8 such as "8 off" comes after "8
    // a". The hidden-insert rows expect this later group to put the insert on that layer.
    return QStringList { "0 INSERT", "8 a", "2 " + strBlock, "10 " + QString::number(x), "20 " + QString::number(y) }
           + groups;
}

// An old-style polyline on layer "a" with its flags, its vertices (x, y and
// further groups each) and its end.
QStringList Polyline(int nFlags, const QList<QStringList>& vertices)
{
    // Group 66 1 announces the vertices that follow, and the header's own point is zero. The rows
    // that use the flags in group 70 show them choosing closed, 3D, mesh or spline-fit handling.
    QStringList entity { "0 POLYLINE", "8 a", "66 1", "10 0", "20 0", "30 0", "70 " + QString::number(nFlags) };
    for (const QStringList& vertex : vertices)
        entity += QStringList { "0 VERTEX", "8 a" } + vertex;
    // SEQEND closes the vertex list. Rows that need a polyline without one build its groups by
    // hand.
    return entity + QStringList { "0 SEQEND", "8 a" };
}

// A drawing with layer "a" visible: the tables, a block section, the
// entities and the end of the file.
QByteArray Drawing(const QStringList& entities, const QStringList& blocks = {},
                   const QStringList& layers = Layer("a", 7))
{
    // The sections come in the order TABLES, BLOCKS, ENTITIES, then EOF, so block definitions
    // always precede the entities that insert them. The layer table holds only the given layers.
    return Pairs(QStringList { "0 SECTION", "2 TABLES", "0 TABLE", "2 LAYER" } + layers
                 + QStringList { "0 ENDTAB", "0 ENDSEC", "0 SECTION", "2 BLOCKS" } + blocks
                 + QStringList { "0 ENDSEC", "0 SECTION", "2 ENTITIES" } + entities
                 + QStringList { "0 ENDSEC", "0 EOF" });
}

QRectF ImportPathBounds(const CDrawingImport& import)
{
    // Starts null, so the first point's rectangle becomes the bounds as it is.
    QRectF bounds;
    for (int i = 0; i < import.GetPathCount(); ++i) {
        const CGraphicsPath path = import.GetPath(i);
        for (const QPointF& pt : path.GetPathPoints())
            bounds |= QRectF(pt, QSizeF(0, 0)).normalized().adjusted(0, 0, 1e-9, 1e-9);
    }
    return bounds;
}

bool Near(const QRectF& a, const QRectF& b, double dTolerance)
{
    // Each edge must lie within the tolerance on its own, in absolute units. Two null rectangles
    // pass, since all their edges are zero.
    return std::abs(a.left() - b.left()) <= dTolerance && std::abs(a.top() - b.top()) <= dTolerance
           && std::abs(a.right() - b.right()) <= dTolerance && std::abs(a.bottom() - b.bottom()) <= dTolerance;
}

// Gives a shape as readable text, so that a failing QCOMPARE of two lists shows where two
// chainings part. Points are written as x,y and separated by spaces, " / " comes before a point
// that starts a new figure, and " z" comes after a point that closes one.
QString DescribePath(const CGraphicsPath& path)
{
    QString str;
    const QList<QPointF>& points = path.GetPathPoints();
    const QList<quint8>& types = path.GetPathTypes();
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The bits under the path-type mask decide the separator. The close flag is tested on its
        // own because it is OR-ed onto the type.
        if (i > 0)
            str += (types[i] & CGraphicsPath::PathPointTypePathTypeMask) == CGraphicsPath::PathPointTypeStart
                       ? QStringLiteral(" / ")
                       : QStringLiteral(" ");
        str += QStringLiteral("%1,%2").arg(points[i].x()).arg(points[i].y());
        if (types[i] & CGraphicsPath::PathPointTypeCloseSubpath)
            str += QStringLiteral(" z");
    }
    return str;
}

double Rounded(double dValue)
{
    const double dTruncated = std::trunc(dValue);
    return dValue - dTruncated >= 0.5 ? dTruncated + 1 : dTruncated;
}

// Two ends meet when both of their coordinates round to the same whole number under Rounded. With
// quarter steps, 0.25 and -0.75 meet, since both give 0. By contrast, 0.5 and 0.25 do not meet,
// since they give 1 and 0.
bool SameEnd(const QPointF& a, const QPointF& b)
{
    return Rounded(a.x()) == Rounded(b.x()) && Rounded(a.y()) == Rounded(b.y());
}

// The path chaining as the procedure states it: every attachment rescans the
// remaining paths from the start. Kept here to check the indexed chaining against.
QStringList ReferenceChainPaths(std::vector<CGraphicsPath> paths)
{
    // The deque holds pointers into the function's own copy of the paths. That vector is never
    // resized afterwards, so the pointers stay valid, and reversing a path here leaves the
    // caller's list as it was.
    std::deque<CGraphicsPath*> remaining;
    for (CGraphicsPath& path : paths)
        remaining.push_back(&path);
    QStringList shapes;
    while (!remaining.empty()) {
        // Each chain starts from the first path still remaining, so shapes come out in the order
        // of their first paths.
        std::deque<CGraphicsPath*> chain { remaining.front() };
        remaining.pop_front();
        QPointF ptStart;
        QPointF ptEnd;
        // A path with no last point gets no attachments and forms a chain on its own.
        if (chain.front()->GetLastPoint(ptEnd)) {
            // The chain's open ends are the first path's first point and its last point.
            ptStart = chain.front()->GetPathPoints().first();
            bool bAttached = true;
            while (bAttached) {
                bAttached = false;
                // Each attachment rescans from the front, so the earliest candidate that fits
                // wins, whatever later ones would also fit.
                for (auto it = remaining.begin(); it != remaining.end(); ++it) {
                    CGraphicsPath* pCandidate = *it;
                    QPointF pt1;
                    if (!pCandidate->GetLastPoint(pt1))
                        continue;
                    const QPointF pt0 = pCandidate->GetPathPoints().first();
                    // The four tests run in a fixed order. A candidate whose start meets the
                    // chain's start is reversed and put in front, and one whose end meets it goes
                    // in front as it is. A candidate whose start meets the chain's end goes
                    // behind, and one whose end meets it is reversed and goes behind. The first
                    // test that holds decides, even when a candidate would fit either way.
                    if (SameEnd(pt0, ptStart)) {
                        pCandidate->Reverse();
                        chain.push_front(pCandidate);
                    } else if (SameEnd(pt1, ptStart)) {
                        chain.push_front(pCandidate);
                    } else if (SameEnd(pt0, ptEnd)) {
                        chain.push_back(pCandidate);
                    } else if (SameEnd(pt1, ptEnd)) {
                        pCandidate->Reverse();
                        chain.push_back(pCandidate);
                    } else {
                        continue;
                    }
                    // Erasing invalidates the iterator, so the loop breaks here and the outer loop
                    // starts a fresh scan.
                    remaining.erase(it);
                    // Both ends are read afresh from the new front and back paths, since either of
                    // them may have changed.
                    ptStart = chain.front()->GetPathPoints().first();
                    chain.back()->GetLastPoint(ptEnd);
                    // Attaching continues only while the chain is open. Once its start and end
                    // meet, as when the fourth side of a square comes in, the chain is complete.
                    bAttached = !SameEnd(ptStart, ptEnd);
                    break;
                }
            }
        }
        // The chain's paths are joined into one shape, and an empty shape adds no string.
        CShape shape;
        for (const CGraphicsPath* pPath : chain)
            shape.AddPath(*pPath);
        if (!shape.IsEmpty())
            shapes.append(DescribePath(shape.GetPath()));
    }
    return shapes;
}

// A mid-size drawing of every entity kind, in shuffled order: a 12 x 12 grid
// of squares of varied sizes, each of four LINEs (half of them backwards),
// with a circle in every fourteenth cell, an arc closed by a line in every
// twenty-second and a closed light-weight polyline with a bulge in every
// thirteenth. It spans 144 x 144 units.
QByteArray ShuffledDrawing()
{
    QList<QStringList> entities;
    // Ten significant digits write the quarter and eighth fractions of the coordinates in full.
    const auto number = [](double dValue) { return QString::number(dValue, 'g', 10); };
    for (int nCell = 0; nCell < 144; ++nCell) {
        // Cells lie 12 units apart, offset by 0.25 and 0.5. For example, cell 13 sits in column 1,
        // row 1, at (12.25, 12.5).
        const double x = (nCell % 12) * 12 + 0.25;
        const double y = (nCell / 12) * 12 + 0.5;
        // Sides run from 3 to 10.5, which leaves a gap before the next cell. For cell 13, 13 x 7 %
        // 8 is 3 and 13 % 5 is 3, so the side is 3 + 3 + 0.375 = 6.375.
        const double dSide = 3 + (nCell * 7 % 8) + 0.125 * (nCell % 5);
        entities.append(Line(x, y, x + dSide, y));
        entities.append(Line(x + dSide, y, x + dSide, y + dSide));
        entities.append(Line(x + dSide, y + dSide, x, y + dSide));
        entities.append(Line(x, y + dSide, x, y));
        const double cx = x + dSide / 2;
        const double cy = y + dSide / 2;
        // Cells 0, 14, ..., 140 get circles centred in their squares: eleven of them, with radii
        // from 0.3 to 0.45.
        if (nCell % 14 == 0)
            entities.append({ "0 CIRCLE", "8 a", "10 " + number(cx), "20 " + number(cy),
                              "40 " + number(0.3 + 0.05 * (nCell % 4)) });
        // Cells 0, 22, ..., 132 get seven arcs of radius 0.5 from 30 to 200 degrees. Each arc is
        // closed by a line between its two ends.
        if (nCell % 22 == 0) {
            entities.append({ "0 ARC", "8 a", "10 " + number(cx), "20 " + number(cy), "40 0.5", "50 30", "51 200" });
            entities.append(Line(cx + 0.5 * std::cos(M_PI / 6), cy + 0.5 * std::sin(M_PI / 6),
                                 cx + 0.5 * std::cos(M_PI * 200 / 180), cy + 0.5 * std::sin(M_PI * 200 / 180)));
        }
        // Cells 0, 13, ..., 143 get twelve closed polylines of three vertices, with the second
        // segment bent by bulge 0.2. Together with the 144 squares, the circles and the arcs, this
        // gives the 174 outlines the shuffled test expects.
        if (nCell % 13 == 0) {
            entities.append({ "0 LWPOLYLINE", "8 a", "70 1", "10 " + number(x + 1), "20 " + number(y + 1),
                              "10 " + number(x + 2), "20 " + number(y + 1), "42 0.2", "10 " + number(x + 2),
                              "20 " + number(y + 2) });
        }
    }
    // A fixed seed keeps the shuffle and the line flips the same from run to run. The stored
    // result and the checksums depend on that.
    QRandomGenerator random(11);
    std::shuffle(entities.begin(), entities.end(), random);
    QStringList all;
    for (QStringList& entity : entities) {
        // Only lines draw a coin, since && skips the draw for every other entity. Which lines get
        // flipped therefore follows the shuffled order.
        if (entity.first() == QLatin1String("0 LINE") && random.bounded(2) == 1) {
            // Entries 2 to 5 of a LINE are its 10, 20, 11 and 21 groups. Swapping the strings
            // moves the points but keeps their old codes, so the two-character codes are written
            // back in their places.
            std::swap(entity[2], entity[4]);
            std::swap(entity[3], entity[5]);
            entity[2].replace(0, 2, QStringLiteral("10"));
            entity[3].replace(0, 2, QStringLiteral("20"));
            entity[4].replace(0, 2, QStringLiteral("11"));
            entity[5].replace(0, 2, QStringLiteral("21"));
        }
        all += entity;
    }
    return Drawing(all);
}

// Everything an import leaves behind: each outline's name (counted from the
// first), points and types, then the size and the mask's rows.
int MaskRowBytes(const CTemplateModel& model)
{
    // Bytes per mask row at one bit per pixel, rounded up. For example, a width of 420 needs (420
    // + 7) / 8 = 53 bytes.
    return (model.GetMask().GetImage().width() + 7) / 8;
}

QByteArray ImportResult(const CTemplateModel& model)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed byte order and single-precision floats give the same bytes on every platform. That
    // lets the result be compared with a stored file and a checksum.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Reads the outline's name from its seventh character on as a number. Each number is written
    // relative to the first outline's, so the result does not depend on where the naming starts.
    const auto number = [](const QString& strName) { return strName.mid(6).toInt(); };
    out << qint32(model.GetOutlineCount());
    for (int i = 0; i < model.GetOutlineCount(); ++i) {
        const COutline& outline = *model.GetOutline(i);
        out << qint32(number(outline.GetName()) - number(model.GetOutline(0)->GetName()));
        const CGraphicsPath& path = outline.GetPath();
        out << qint32(path.GetPointCount());
        for (const QPointF& pt : path.GetPathPoints())
            out << float(pt.x()) << float(pt.y());
        // The point types go in raw, one byte per point.
        out.writeRawData(reinterpret_cast<const char*>(path.GetPathTypes().constData()), int(path.GetPointCount()));
    }
    const QImage& mask = model.GetMask().GetImage();
    out << qint32(model.GetWidth()) << qint32(model.GetHeight()) << qint32(mask.width()) << qint32(mask.height());
    // Only the used bytes of each scan line are written. QImage pads its lines to 32 bits, and
    // those padding bytes stay out of the result.
    for (int y = 0; y < mask.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(mask.constScanLine(y)), MaskRowBytes(model));
    return bytes;
}

} // namespace

// Each private slot is a test. A slot with the _data suffix supplies the rows that its test
// fetches with QFETCH.
class TestDxfImport : public QObject {
    Q_OBJECT

private slots:
    void tokenizerSplitsPairs();
    void tokenizerNumbers_data();
    void tokenizerNumbers();
    void reading_data();
    void reading();
    void squareFromLinesInAnyOrder_data();
    void squareFromLinesInAnyOrder();
    void chainingMatchesTheReference_data();
    void chainingMatchesTheReference();
    void bulgeHalfCircleStaysOnTopAfterTheFlip();
    void closedPolylineBulgeOnTheClosingSegment();
    void numbersNoDrawingHolds_data();
    void numbersNoDrawingHolds();
    void hugeDrawingsAreFlattenedByWhatCanBeSeen_data();
    void hugeDrawingsAreFlattenedByWhatCanBeSeen();
    void failuresAndEmptyFiles();
    void nothingToImport_data();
    void nothingToImport();
    void sizeTooLargeToAllocate_data();
    void sizeTooLargeToAllocate();
    void ezdxfFixture();
    void shuffledDrawingKeepsItsResult();
    void curvedCellsAreClosed_data();
    void curvedCellsAreClosed();
    void drawingsWithoutBlocksAsBefore_data();
    void drawingsWithoutBlocksAsBefore();
    void ezdxfPolylinesAndBlocks_data();
    void ezdxfPolylinesAndBlocks();
    void insertsAreBounded_data();
    void insertsAreBounded();
    void cutDrawingIsToldAndImported();
};

void TestDxfImport::tokenizerSplitsPairs()
{
    // Line ends of every kind, white space around codes and values, and a last line without its end.
    CDxfTokenizer tokens(QByteArrayView("  0\r\nLINE \n\t8\n\n10\r\n1.5"));
    // The checks below show the code coming back without its leading spaces or tab: "  0" gives
    // "0" and "\t8" gives "8".
    std::string_view code;
    std::string_view value;
    QVERIFY(tokens.NextPair(code, value));
    QCOMPARE(QByteArrayView(code), QByteArrayView("0"));
    // The value matches the keyword regardless of letter case, despite its trailing space.
    QVERIFY(CDxfTokenizer::IsKeyword(value, "line"));
    QVERIFY(tokens.NextPair(code, value));
    QCOMPARE(QByteArrayView(code), QByteArrayView("8"));
    // The blank line after code 8 is read as an empty value, not skipped, so the next pair is 10
    // and 1.5.
    QVERIFY(value.empty());
    QVERIFY(tokens.NextPair(code, value));
    QCOMPARE(CDxfTokenizer::ToInt(code), 10);
    QCOMPARE(CDxfTokenizer::ToDouble(value), 1.5);
    // The last value needs no line end, and after it no pair is left.
    QVERIFY(!tokens.NextPair(code, value));
    // A keyword must match in full: a longer word or a changed letter fails.
    QVERIFY(!CDxfTokenizer::IsKeyword("LINES", "line"));
    QVERIFY(!CDxfTokenizer::IsKeyword("L1NE", "line"));
    QVERIFY(CDxfTokenizer::IsKeyword("EndSec", "endsec"));
}

void TestDxfImport::tokenizerNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("nInt"); // the integer at the start
    QTest::newRow("integer") << QByteArray("42") << 42.0 << 42;
    // ToInt stops at the first character that cannot continue an integer, so "+7.25" gives 7 and
    // "1e3" gives 1.
    QTest::newRow("plus sign") << QByteArray("+7.25") << 7.25 << 7;
    QTest::newRow("negative") << QByteArray("-3") << -3.0 << -3;
    QTest::newRow("exponent") << QByteArray("1e3") << 1000.0 << 1;
    QTest::newRow("decimal point whatever the locale") << QByteArray("0.5") << 0.5 << 0;
    // The comma ends the number, which leaves 0.
    QTest::newRow("comma is no decimal point") << QByteArray("0,5") << 0.0 << 0;
    QTest::newRow("not a number") << QByteArray("abc") << 0.0 << 0;
    // Overflow reads as infinity of the same sign, while ToInt still takes the leading 1.
    // Underflow reads as 0.
    QTest::newRow("beyond double") << QByteArray("1e400") << HUGE_VAL << 1;
    QTest::newRow("negative beyond double") << QByteArray("-1e400") << -HUGE_VAL << -1;
    QTest::newRow("tiny") << QByteArray("1e-400") << 0.0 << 1;
}

// Each row runs both parsers on the same text.
void TestDxfImport::tokenizerNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(int, nInt);
    const std::string_view view(text.constData(), std::size_t(text.size()));
    // QCOMPARE on doubles treats infinities of the same sign as equal, so the rows beyond double
    // can compare with HUGE_VAL.
    QCOMPARE(CDxfTokenizer::ToDouble(view), value);
    QCOMPARE(CDxfTokenizer::ToInt(view), nInt);
}

void TestDxfImport::reading_data()
{
    QTest::addColumn<QByteArray>("dxf");
    QTest::addColumn<int>("nPaths");
    // Bounds of every import path point, in hundredths of a drawing unit (y up).
    QTest::addColumn<QRectF>("bounds");

    // A line from (0, 0) to (10, 5) gives bounds of 0 to 1000 by 0 to 500.
    QTest::newRow("line") << Drawing(Line(0, 0, 10, 5)) << 1 << QRectF(0, 0, 1000, 500);
    // The block holds a line, an arc, a circle and a polyline, but nothing inserts it, so only the
    // entity section's line remains.
    QTest::newRow("a block's entities are drawn only through inserts") << Drawing(
        Line(0, 0, 10, 5),
        Block("b", Line(0, 0, 50, 50) + QStringList { "0 ARC", "8 a", "10 0", "20 0", "40 30", "50 0", "51 90" }
                       + QStringList { "0 CIRCLE", "8 a", "10 5", "20 5", "40 1" }
                       + QStringList { "0 LWPOLYLINE", "8 a", "10 0", "20 0", "10 70", "20 0" }))
                                                                       << 1 << QRectF(0, 0, 1000, 500);
    // A closed square with bulge 1 on the side from (10, 0) to (10, 10) and on the closing side
    // from (0, 10) to (0, 0). Each of those sides bends outward into a half circle of radius 5,
    // reaching x = 15 and x = -5. That gives a left edge of -500 and a width of 2000.
    QTest::newRow("polyline with a bulge and a closing bulge") << Drawing(Polyline(
        1, { { "10 0", "20 0" }, { "10 10", "20 0", "42 1" }, { "10 10", "20 10" }, { "10 0", "20 10", "42 1" } }))
                                                               << 1 << QRectF(-500, 0, 2000, 1000);
    // Flag 8 with z values of 5 and 9: only x and y count, so (0, 0) to (3, 4) gives 300 by 400.
    QTest::newRow("3D polyline taken flat")
        << Drawing(Polyline(8, { { "10 0", "20 0", "30 5" }, { "10 3", "20 4", "30 9", "70 32" } })) << 1
        << QRectF(0, 0, 300, 400);
    // The flag-64 and flag-16 polylines add nothing, so only the line from (0, 0) to (1, 1)
    // remains.
    QTest::newRow("polyface and polygon meshes skipped") << Drawing(
        Polyline(64, { { "10 50", "20 50", "70 192" }, { "10 60", "20 50", "70 192" }, { "71 1", "72 2", "70 128" } })
        + Polyline(16, { { "10 -50", "20 0" }, { "10 -60", "20 0" } }) + Line(0, 0, 1, 1))
                                                         << 1 << QRectF(0, 0, 100, 100);
    // Vertices flagged 16 drop out; otherwise the one at (50, 50) would widen the bounds. Those
    // flagged 8, at (0, 0) and (2, 1), form the path.
    QTest::newRow("spline frame points of a polyline skipped") << Drawing(Polyline(4, { { "10 0", "20 0", "70 16" },
                                                                                        { "10 50", "20 50", "70 16" },
                                                                                        { "10 0", "20 0", "70 8" },
                                                                                        { "10 2", "20 1", "70 8" } }))
                                                               << 1 << QRectF(0, 0, 200, 100);
    // The first polyline is on the visible layer "a" and keeps both vertices, despite their "off"
    // layer and the group 60 on one of them. The second polyline sits on the hidden layer "off"
    // and drops its vertices on "a" at (9, 9) and (8, 8).
    QTest::newRow("vertices go with their polyline's layer")
        << Drawing(Polyline(0, { { "8 off", "10 0", "20 0" }, { "8 off", "60 1", "10 2", "20 1" } })
                       + QStringList { "0 POLYLINE", "8 off", "66 1", "70 0", "0 VERTEX", "8 a", "10 9", "20 9",
                                       "0 VERTEX", "8 a", "10 8", "20 8", "0 SEQEND" },
                   {}, Layer("a", 7) + Layer("off", -1))
        << 1 << QRectF(0, 0, 200, 100);
    // The vertices at (0, 0) and (0, 3) end where the LINE begins. That gives two paths that
    // together span 4 by 3.
    QTest::newRow("polyline without its end ends at the next entity")
        << Drawing(QStringList { "0 POLYLINE", "8 a", "70 0", "0 VERTEX", "10 0", "20 0", "0 VERTEX", "10 0", "20 3" }
                   + Line(0, 3, 4, 0))
        << 2 << QRectF(0, 0, 400, 300);
    // Centre (1, 2), major axis (3, 0), ratio 0.5: x runs from -2 to 4 and y from 0.5 to 3.5.
    QTest::newRow("full ellipse") << Drawing({ "0 ELLIPSE", "8 a", "10 1", "20 2", "11 3", "21 0", "40 0.5" }) << 1
                                  << QRectF(-200, 50, 600, 300);
    // The curve goes from (0, 2) at 0, through (-1, 0), to (0, -2) at pi, so x spans -1 to 0.
    QTest::newRow("half ellipse from 0 to pi")
        << Drawing({ "0 ELLIPSE", "8 a", "10 0", "20 0", "11 0", "21 2", "40 0.5", "41 0", "42 3.14159265358979" }) << 1
        << QRectF(-100, -200, 100, 400);
    // Group 230 -1 mirrors x, so the same half lies between x 0 and 1.
    QTest::newRow("ellipse with its normal downwards") << Drawing(
        { "0 ELLIPSE", "8 a", "10 0", "20 0", "11 0", "21 2", "40 0.5", "41 0", "42 3.14159265358979", "230 -1" })
                                                       << 1 << QRectF(0, -200, 100, 400);
    // The parameter wraps past 2 pi, running from (0, -1) through (2, 0) to (0, 1).
    QTest::newRow("ellipse from 3/2 pi round through 0 to pi/2") << Drawing(
        { "0 ELLIPSE", "8 a", "10 0", "20 0", "11 2", "21 0", "40 0.5", "41 4.71238898038469", "42 1.5707963267949" })
                                                                 << 1 << QRectF(0, -100, 200, 200);
    // Relative to the base (1, 1), the line runs from (0, 0) to (2, 0). The x scale of 2 makes it
    // 4 long, the 90-degree turn points it upward, and the insert moves it to (10, 10) to (10,
    // 14). The y scale has nothing to act on.
    QTest::newRow("insert with base point, scales and rotation")
        << Drawing(Insert("b", 10, 10, { "41 2", "42 3", "50 90" }), Block("b", Line(1, 1, 3, 1), 1, 1)) << 1
        << QRectF(1000, 1000, 0, 400);
    // The end at (2, 1) becomes (-2, 1).
    QTest::newRow("negative scale mirrors")
        << Drawing(Insert("b", 0, 0, { "41 -1" }), Block("b", Line(0, 0, 2, 1))) << 1 << QRectF(-200, 0, 200, 100);
    // Three columns 5 apart and two rows 7 apart make six copies, with x from 0 to 10 + 1 and y
    // from 0 to 7.
    QTest::newRow("multiple insert of 2 rows and 3 columns")
        << Drawing(Insert("b", 0, 0, { "70 3", "71 2", "44 5", "45 7" }), Block("b", Line(0, 0, 1, 0))) << 6
        << QRectF(0, 0, 1100, 700);
    // The 90-degree turn sends the columns along y and the rows along -x, so x runs from -7 to 0
    // and y from 0 to 11.
    QTest::newRow("multiple insert turns its grid")
        << Drawing(Insert("b", 0, 0, { "50 90", "70 3", "71 2", "44 5", "45 7" }), Block("b", Line(0, 0, 1, 0))) << 6
        << QRectF(-700, 0, 700, 1100);
    // The outer line becomes (100, 0) to (102, 0). The inner line, placed at (10, 0) in the outer
    // block and scaled by 2, becomes (120, 0) to (120, 2). The bounds therefore run from 100 to
    // 120 by 0 to 2.
    QTest::newRow("nested inserts, the inner block defined after the outer")
        << Drawing(Insert("outer", 100, 0, { "41 2", "42 2" }),
                   Block("outer", Insert("inner", 10, 0) + Line(0, 0, 1, 0)) + Block("inner", Line(0, 0, 0, 1)))
        << 2 << QRectF(10000, 0, 2000, 200);
    // Layer 0 is hidden by its colour. The block's line on layer 0 is drawn on the insert's layer
    // "a", while the entity section's line on layer 0 is not drawn.
    QTest::newRow("layer 0 in a block takes the insert's layer")
        << Drawing(Insert("b", 0, 0) + Line(5, 5, 9, 9, QStringLiteral("0")),
                   Block("b", Line(0, 0, 1, 2, QStringLiteral("0"))), Layer("a", 7) + Layer("0", -7))
        << 1 << QRectF(0, 0, 100, 200);
    // Of the three inserts, only the first draws, and only its line on the block's own layer.
    QTest::newRow("hidden entities of a block, inserts on a hidden layer or hidden by group 60")
        << Drawing(Insert("b", 0, 0) + Insert("b", 50, 50, { "8 off" }) + Insert("b", 70, 70, { "60 1" }),
                   Block("b", Line(0, 0, 1, 2) + Line(0, 0, 40, 40, QStringLiteral("off"))),
                   Layer("a", 7) + Layer("off", -7))
        << 1 << QRectF(0, 0, 100, 200);
    QTest::newRow("block names in any letter case")
        << Drawing(Insert("PART", 0, 0), Block("Part", Line(0, 0, 1, 2))) << 1 << QRectF(0, 0, 100, 200);
    // Nothing is drawn for the missing block, the zero x scale or the NaN y scale. The nested 1e20
    // scales reach 1e40 and are dropped, so only the lone line remains.
    QTest::newRow("unknown block, zero or NaN scale, huge scales draw nothing")
        << Drawing(Line(0, 0, 1, 1) + Insert("nowhere", 0, 0) + Insert("b", 0, 0, { "41 0" })
                       + Insert("b", 0, 0, { "42 nan" }) + Insert("big", 0, 0, { "41 1e20" }),
                   Block("b", Line(0, 0, 5, 5)) + Block("big", Insert("b", 0, 0, { "41 1e20" })))
        << 1 << QRectF(0, 0, 100, 100);
    // Each level adds a unit line one unit further along, so sixteen lines span x from 0 to 16.
    QTest::newRow("a block inserting itself stops 16 deep")
        << Drawing(Insert("s", 0, 0), Block("s", Line(0, 0, 1, 0) + Insert("s", 1, 0))) << 16 << QRectF(0, 0, 1600, 0);
    // A placed point is held against the largest coordinate once rounded to
    // float: the end at 1e30 (read as a float a little above it) comes to lie
    // just beyond 10 x 1e30 in the path, and rounds to the float below.
    QTest::newRow("placed points are rounded before the size limit")
        << Drawing(Insert("b", 0, 0), Block("b", Line(0, 0, 1e30, 0))) << 1 << QRectF(0, 0, double(1e32f), 0);
    // Every CAD program draws an entity on a layer that the table does not
    // list, with the layer's default properties.
    QTest::newRow("layer without a table entry")
        << Drawing(Line(0, 0, 10, 5, QStringLiteral("nowhere"))) << 1 << QRectF(0, 0, 1000, 500);
    // Without a layer table, both "Walls" and "0" are drawn, running from (0, 0) to (3, 4) to (6,
    // 0).
    QTest::newRow("no tables section") << Pairs(
        QStringList { "0 SECTION", "2 ENTITIES" } + Line(0, 0, 3, 4, QStringLiteral("Walls"))
        + Line(3, 4, 6, 0, QStringLiteral("0")) + QStringList { "0 ENDSEC", "0 EOF" })
                                       << 2 << QRectF(0, 0, 600, 400);
    // Colour -7 hides "off", while colour 0 leaves "a" visible.
    QTest::newRow("layer with a negative colour")
        << Drawing(Line(0, 0, 10, 5, QStringLiteral("off")) + Line(0, 0, 1, 1), {}, Layer("off", -7) + Layer("a", 0))
        << 1 << QRectF(0, 0, 100, 100);
    // A group 60 of 1 after the first line hides it, and a 0 after the second keeps it.
    QTest::newRow("group 60 other than 0")
        << Drawing(Line(0, 0, 10, 5) + QStringList { "60 1" } + Line(0, 0, 1, 1) + QStringList { "60 0" }) << 1
        << QRectF(0, 0, 100, 100);
    // Layer names match regardless of case: the table lists "OutLines" and the line uses
    // "OUTLINES".
    QTest::newRow("upper-case keywords and layer names")
        << Pairs(QStringList { "0 SECTION", "2 TABLES", "0 LAYER", "2 OutLines", "62 3", "0 ENDSEC", "0 SECTION",
                               "  2  ", "  ENTITIES  " }
                 + Line(0, 0, 2, 3, QStringLiteral("OUTLINES")) + QStringList { "0 ENDSEC", "0 EOF" })
        << 1 << QRectF(0, 0, 200, 300);
    // With radius 100, x runs from 100 cos 10 degrees, or 98.4808, to 100, and y stays within plus
    // or minus 17.3648. Each of these is times 100 in hundredths.
    QTest::newRow("arc from 350 to 10 sweeps 20 degrees")
        << Drawing({ "0 ARC", "8 a", "10 0", "20 0", "40 100", "50 350", "51 10" }) << 1
        << QRectF(9848.08, -1736.48, 151.92, 3472.96);
    // Radius 0.5 about (1, 2) gives 50 to 150 by 150 to 250.
    QTest::newRow("circle") << Drawing({ "0 CIRCLE", "8 a", "10 1", "20 2", "40 0.5" }) << 1
                            << QRectF(50, 150, 100, 100);
    // A half circle of radius 1 above the chord, with y from 0 to 1.
    QTest::newRow("bulge 1 from (1, 0) to (-1, 0)")
        << Drawing({ "0 LWPOLYLINE", "8 a", "90 2", "70 0", "10 1", "20 0", "42 1", "10 -1", "20 0" }) << 1
        << QRectF(-100, 0, 200, 100);
    // The negative bulge puts the half circle below the chord, with y from -1 to 0.
    QTest::newRow("bulge -1 bends the other way")
        << Drawing({ "0 LWPOLYLINE", "8 a", "10 1", "20 0", "42 -1", "10 -1", "20 0" }) << 1
        << QRectF(-100, -100, 200, 100);
    QTest::newRow("a bulge too small to see is a straight segment")
        << Drawing({ "0 LWPOLYLINE", "8 a", "10 0", "20 0", "42 1e-20", "10 10", "20 0" }) << 1
        << QRectF(0, 0, 1000, 0);
    QTest::newRow("bulge 0 is a straight segment")
        << Drawing({ "0 LWPOLYLINE", "8 a", "10 0", "20 0", "42 0", "10 10", "20 0" }) << 1 << QRectF(0, 0, 1000, 0);
    // The fit points in groups 11 and 21 win over the control points in 10 and 20. The fit points
    // (0, 0), (1, 2) and (3, 1) give 300 by 200, with the control points far outside.
    QTest::newRow("spline through fit points") << Drawing(
        { "0 SPLINE", "8 a", "10 -5", "20 -5", "10 50", "20 50", "11 0", "21 0", "11 1", "21 2", "11 3", "21 1" })
                                               << 1 << QRectF(0, 0, 300, 200);
    // With control points only, the curve runs between (-5, -5) and (5, 6).
    QTest::newRow("spline through control points")
        << Drawing({ "0 SPLINE", "8 a", "10 -5", "20 -5", "10 5", "20 6" }) << 1 << QRectF(-500, -500, 1000, 1100);
    // The y of 7 comes before any x and is dropped, leaving the points (1, 1) and (2, 2).
    QTest::newRow("y before any point is ignored")
        << Drawing({ "0 LWPOLYLINE", "8 a", "20 7", "10 1", "20 1", "10 2", "20 2" }) << 1
        << QRectF(100, 100, 100, 100);
    // "abc" and "--" read as 0, while "5x" and "+5" both read as 5. The line therefore runs from
    // (0, 0) to (5, 5).
    QTest::newRow("garbage numbers are 0")
        << Drawing(QStringList { "0 LINE", "8 a", "10 abc", "20 --", "11 5x", "21 +5" }) << 1 << QRectF(0, 0, 500, 500);
    // The file ends without ENDSEC or EOF. The second line, still open at that point, is lost, and
    // only (0, 0) to (1, 1) stays.
    QTest::newRow("the entity being read at the end of the file is dropped")
        << Pairs(QStringList { "0 LAYER", "2 a", "0 SECTION", "2 ENTITIES" } + Line(0, 0, 1, 1) + Line(0, 0, 5, 5)) << 1
        << QRectF(0, 0, 100, 100);
    // The last pair has a code of 8 but no value line, and the unfinished LINE is dropped.
    QTest::newRow("a file cut in the middle of a pair")
        << Pairs(QStringList { "0 LAYER", "2 a", "0 SECTION", "2 ENTITIES" } + Line(0, 0, 1, 1)
                 + QStringList { "0 LINE" })
               + "8\n"
        << 1 << QRectF(0, 0, 100, 100);
    // Circles of radius 1 at (0, 0) and (4, 0) span -1 to 5 by -1 to 1. The line before them is
    // not counted.
    QTest::newRow("no entities section: lines ignored, circles kept, read to the end") << Pairs(
        QStringList { "0 LAYER", "2 a" } + Line(0, 0, 9, 9)
        + QStringList { "0 CIRCLE", "8 a", "10 0", "20 0", "40 1", "0 CIRCLE", "8 a", "10 4", "20 0", "40 1", "0 EOF" })
                                                                                       << 2
                                                                                       << QRectF(-100, -100, 600, 200);
    // The circle after the entity section's ENDSEC is not read.
    QTest::newRow("reading stops at the end of the entities") << Pairs(
        QStringList { "0 LAYER", "2 a", "0 SECTION", "2 ENTITIES" } + Line(0, 0, 1, 1)
        + QStringList { "0 ENDSEC", "0 SECTION", "2 OBJECTS", "0 CIRCLE", "8 a", "10 9", "20 9", "40 1", "0 EOF" })
                                                              << 1 << QRectF(0, 0, 100, 100);
    // Every newline becomes CR LF.
    QTest::newRow("Windows line ends") << Drawing(Line(0, 0, 1, 2)).replace("\n", "\r\n") << 1
                                       << QRectF(0, 0, 100, 200);
    // Nothing is read, giving no paths and a null rectangle, which Near matches against the null
    // bounds.
    QTest::newRow("empty file") << QByteArray() << 0 << QRectF();
}

// Reads each row with ReadFile alone, without fitting into a template, so the bounds are those of
// the import's own paths.
void TestDxfImport::reading()
{
    QFETCH(QByteArray, dxf);
    QFETCH(int, nPaths);
    QFETCH(QRectF, bounds);
    const QTemporaryDir dir;
    CDrawingImport import;
    // A drawing without a single line is refused before the size question.
    QCOMPARE(bool(import.ReadFile(WriteFile(dir.filePath(QStringLiteral("d.dxf")), dxf), CWorkControl())), nPaths > 0);
    QCOMPARE(import.GetPathCount(), nPaths);
    const QRectF actual = ImportPathBounds(import);
    // Allows half a hundredth of tolerance. On failure, the message lists the bounds actually
    // found.
    QVERIFY2(Near(actual, bounds, 0.5), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                       .arg(actual.left())
                                                       .arg(actual.top())
                                                       .arg(actual.width())
                                                       .arg(actual.height())));
    // Curves arrive flattened, so no path point may be a Bezier point.
    for (int i = 0; i < import.GetPathCount(); ++i)
        QVERIFY(!import.GetPath(i).GetPathTypes().contains(quint8(CGraphicsPath::PathPointTypeBezier)));
}

void TestDxfImport::squareFromLinesInAnyOrder_data()
{
    QTest::addColumn<QStringList>("entities");
    // Ends that meet once rounded but differ get a joining line.
    QTest::addColumn<int>("nPoints");
    const QStringList a = Line(0, 0, 10, 0);
    const QStringList b = Line(10, 0, 10, 10);
    const QStringList c = Line(10, 10, 0, 10);
    const QStringList d = Line(0, 10, 0, 0);
    const QStringList bBack = Line(10, 10, 10, 0);
    const QStringList dBack = Line(0, 0, 0, 10);
    // Four joined lines give five points, whatever their order and direction.
    QTest::newRow("in order") << a + b + c + d << 5;
    QTest::newRow("reversed order") << d + c + b + a << 5;
    QTest::newRow("shuffled") << c + a + d + b << 5;
    QTest::newRow("mixed directions") << a + bBack + c + dBack << 5;
    QTest::newRow("shuffled, mixed directions") << dBack + c + a + bBack << 5;
    // Two pairs of ends differ but meet once rounded: (10.001, 0) with (10.004, 0.002), and
    // (0.003, 0.004) with (0, 0). Each pair gets a joining line, giving 5 + 2 = 7 points.
    QTest::newRow("ends off by less than a hundredth")
        << Line(0, 0, 10.001, 0) + Line(10.004, 0.002, 10, 10) + Line(10, 10, 0, 10) + Line(0, 10, 0.003, 0.004) << 7;
}

// Imports into a 100 by 100 template and expects a single shape and a single outline, whatever the
// order and direction of the lines.
void TestDxfImport::squareFromLinesInAnyOrder()
{
    QFETCH(QStringList, entities);
    QFETCH(int, nPoints);
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    // The upper-case ".DXF" extension is read too. A 10-unit square in a 100 by 100 template fills
    // it inside a 10-pixel margin.
    QVERIFY(ImportFile(import, model, WriteFile(dir.filePath(QStringLiteral("square.DXF")), Drawing(entities)),
                       QSize(100, 100)));
    QCOMPARE(import.GetShapeCount(), 1);
    QCOMPARE(model.GetOutlineCount(), 1);
    QCOMPARE(model.GetOutline(0)->GetPath().GetPointCount(), nPoints);
    const QRectF bounds = model.GetOutline(0)->GetPath().GetBounds();
    // The corners must lie at 10 and 110, within a tenth of a pixel.
    QVERIFY(Near(bounds, QRectF(10, 10, 100, 100), 0.1));
}

void TestDxfImport::chainingMatchesTheReference_data()
{
    QTest::addColumn<quint32>("seed");
    // Forty seeds, each giving a different random set of paths.
    for (quint32 nSeed = 1; nSeed <= 40; ++nSeed)
        QTest::addRow("seed %u", nSeed) << nSeed;
}

// Compares the import's chaining with ReferenceChainPaths on random paths, shape by shape.
void TestDxfImport::chainingMatchesTheReference()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Quarter steps around zero, so that the rounding of halves and of
    // negative values decides which ends meet.
    const auto point = [&]() { return QPointF(random.bounded(16) * 0.25 - 2, random.bounded(12) * 0.25 - 1.5); };
    std::vector<CGraphicsPath> paths;
    // Between 20 and 219 paths.
    const int nCount = 20 + static_cast<int>(random.bounded(200));
    for (int i = 0; i < nCount; ++i) {
        CGraphicsPath path;
        // Kind 0 is a closed triangle and kind 1 an empty path. Kinds 2 to 7 are open runs of 1 +
        // kind % 3 points, that is 3, 1, 2, 3, 1 and 2 points in turn. Single points and empty
        // paths are therefore tested too.
        const int nKind = static_cast<int>(random.bounded(8));
        if (nKind == 0)
            path.AddPolygon({ point(), point(), point() });
        else if (nKind != 1)
            path.AddLines(QList<QPointF> { point(), point(), point() }.mid(0, 1 + nKind % 3));
        paths.push_back(path);
    }
    CDrawingImport import;
    for (const CGraphicsPath& path : paths)
        import.AppendPath(path);
    QVERIFY(import.ChainPaths(CWorkControl()));
    QStringList shapes;
    for (int i = 0; i < import.GetShapeCount(); ++i)
        shapes.append(DescribePath(import.GetShape(i)->GetPath()));
    // Both must give the same shapes in the same order, point for point. The reference works on
    // its own copy, since the vector is passed by value.
    QCOMPARE(shapes, ReferenceChainPaths(paths));
}

void TestDxfImport::bulgeHalfCircleStaysOnTopAfterTheFlip()
{
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    // A half circle from (1, 0) over to (-1, 0), closed by a line back. In a 200 by 100 template,
    // that is 100 pixels a unit inside a 10-pixel margin.
    QVERIFY(ImportFile(import, model,
                       WriteFile(dir.filePath(QStringLiteral("half.dxf")),
                                 Drawing(QStringList { "0 LWPOLYLINE", "8 a", "10 1", "20 0", "42 1", "10 -1", "20 0" }
                                         + Line(-1, 0, 1, 0))),
                       QSize(200, 100)));
    QCOMPARE(model.GetOutlineCount(), 1);
    // The chord is the outline's lowest line on the screen; the arc rises above it.
    const CGraphicsPath& path = model.GetOutline(0)->GetPath();
    const QRectF bounds = path.GetBounds();
    QVERIFY(Near(bounds, QRectF(10, 10, 200, 100), 0.01));
    // y is turned down, so the chord at drawing y 0 becomes the bottom edge, where the outline's
    // first point lies.
    QCOMPARE(path.GetPathPoints().first().y(), bounds.bottom());
    const QImage& mask = model.GetMask().GetImage();
    // Mask index 0 marks a line and 1 a cell. At x 110, the arc's top at y 10 and the chord at y
    // 110 are lines, while y 60 lies inside.
    QCOMPARE(mask.pixelIndex(110, 10), 0);
    QCOMPARE(mask.pixelIndex(110, 60), 1);
    QCOMPARE(mask.pixelIndex(110, 110), 0);
}

void TestDxfImport::closedPolylineBulgeOnTheClosingSegment()
{
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model,
                       WriteFile(dir.filePath(QStringLiteral("closed.dxf")),
                                 Drawing({ "0 LWPOLYLINE", "8 a", "90 4", "70 1", "10 0", "20 0", "10 10", "20 0",
                                           "10 10", "20 10", "10 0", "20 10", "42 1" })),
                       QSize(100, 100)));
    QCOMPARE(import.GetPathCount(), 1);
    // Three straight sides, then the closing side from (0, 10) to (0, 0) bent
    // into a half circle to the left.
    const CGraphicsPath path = import.GetPath(0);
    const QList<QPointF>& points = path.GetPathPoints();
    // Import points are in hundredths, and the three straight sides pass through the corners
    // unchanged.
    QCOMPARE(points.mid(0, 4), (QList<QPointF> { { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 } }));
    // More than eight points means the half circle has been flattened into many segments.
    QVERIFY(points.size() > 8);
    QCOMPARE(points.last(), QPointF(0, 0));
    // The half circle of radius 5 reaches x -5, so x spans -500 to 1000.
    QVERIFY(Near(ImportPathBounds(import), QRectF(-500, 0, 1500, 1000), 0.5));
    QCOMPARE(model.GetOutlineCount(), 1);
}

void TestDxfImport::numbersNoDrawingHolds_data()
{
    QTest::addColumn<QByteArray>("entity");
    QTest::newRow("circle of radius NaN") << Pairs({ "0 CIRCLE", "8 a", "10 0", "20 0", "40 nan" });
    QTest::newRow("circle of infinite radius") << Pairs({ "0 CIRCLE", "8 a", "10 0", "20 0", "40 -INF" });
    QTest::newRow("circle of radius 1e300") << Pairs({ "0 CIRCLE", "8 a", "10 0", "20 0", "40 1e300" });
    QTest::newRow("radius beyond double") << Pairs({ "0 CIRCLE", "8 a", "10 0", "20 0", "40 1e400" });
    QTest::newRow("line to 1e31") << Pairs(Line(0, 0, 1e31, 0));
    QTest::newRow("arc from a NaN angle") << Pairs({ "0 ARC", "8 a", "10 0", "20 0", "40 1", "50 nan", "51 90" });
    QTest::newRow("polyline with an infinite vertex")
        << Pairs({ "0 LWPOLYLINE", "8 a", "10 0", "20 0", "10 inf", "20 0" });
    QTest::newRow("polyline with a bulge of 1e300")
        << Pairs({ "0 LWPOLYLINE", "8 a", "10 0", "20 0", "42 1e300", "10 1", "20 0" });
    QTest::newRow("spline through a NaN point") << Pairs({ "0 SPLINE", "8 a", "11 0", "21 0", "11 1", "21 nan" });
    QByteArray spline = Pairs({ "0 SPLINE", "8 a" });
    // One fit point more than CDxfReader::kMaxEntityItems, cycling through x from 0 to 6 and y
    // from 0 to 4.
    for (std::size_t i = 0; i <= CDxfReader::kMaxEntityItems; ++i)
        spline += "11\n" + QByteArray::number(uint(i % 7)) + "\n21\n" + QByteArray::number(uint(i % 5)) + "\n";
    QTest::newRow("spline of more points than a drawing needs") << spline;
}

void TestDxfImport::numbersNoDrawingHolds()
{
    QFETCH(QByteArray, entity);
    QByteArray dxf = Drawing(Line(0, 0, 1, 1) + Line(1, 1, 2, 0));
    // The last ENDSEC in Drawing closes the entity section, so the row's entity goes in as its
    // final entity.
    dxf.insert(dxf.lastIndexOf("0\nENDSEC\n"), entity);
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    // The entity is left out; the rest of the drawing is imported.
    QVERIFY(ImportFile(import, model, WriteFile(dir.filePath(QStringLiteral("d.dxf")), dxf), QSize(100, 100)));
    // Only the two lines remain as paths. They meet at (1, 1) and form one outline.
    QCOMPARE(import.GetPathCount(), 2);
    QVERIFY(Near(ImportPathBounds(import), QRectF(0, 0, 200, 100), 0.01));
    QCOMPARE(model.GetOutlineCount(), 1);
}

void TestDxfImport::hugeDrawingsAreFlattenedByWhatCanBeSeen_data()
{
    QTest::addColumn<QStringList>("entities");
    QTest::addColumn<int>("nCurves");
    // A radius of 1e30 far exceeds any template, yet the circle must be flattened by what the
    // template can show.
    QTest::newRow("circle of radius 1e30") << QStringList { "0 CIRCLE", "8 a", "10 0", "20 0", "40 1e30" } << 1;
    QTest::newRow("arc of radius 1e30 closed by a line")
        << QStringList { "0 ARC", "8 a", "10 0", "20 0", "40 1e30", "50 0", "51 180" } + Line(-1e30, 0, 1e30, 0) << 1;
    QTest::newRow("half circle of bulge 1 across 2e29")
        << QStringList { "0 LWPOLYLINE", "8 a", "70 1", "10 -1e29", "20 0", "42 1", "10 1e29", "20 0" } << 1;
    QStringList circles;
    for (int i = 0; i < 10; ++i)
        circles += QStringList { "0 CIRCLE", "8 a", "10 " + QString::number(i * 2) + "e29", "20 0", "40 1e29" };
    // Circles of radius 1e29 centred at 0, 2e29, ..., 1.8e30 touch one another in a row.
    QTest::newRow("ten circles of radius 1e29 in a row") << circles << 10;
}

void TestDxfImport::hugeDrawingsAreFlattenedByWhatCanBeSeen()
{
    QFETCH(QStringList, entities);
    QFETCH(int, nCurves);
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, WriteFile(dir.filePath(QStringLiteral("huge.dxf")), Drawing(entities)),
                       QSize(200, 100)));
    // Finer lines than a sixty-fourth of a pixel of a 65,536-pixel template
    // would be lost on any template; a circle of that size needs a few
    // thousand points.
    qsizetype nPoints = 0;
    for (int i = 0; i < import.GetPathCount(); ++i)
        nPoints += import.GetPath(i).GetPointCount();
    // At most 8200 points per curve.
    QVERIFY2(nPoints <= 8200 * nCurves, qPrintable(QString::number(nPoints)));
    // Fitted by the true size: inside the template, filling its width or height.
    QRectF bounds;
    for (int i = 0; i < model.GetOutlineCount(); ++i)
        bounds |= model.GetOutline(i)->GetPath().GetBounds();
    // Allows half a pixel of slack around the 10-pixel margin of a 200 by 100 template, and
    // requires the fitted drawing to fill at least one side.
    QVERIFY2(bounds.left() >= 9.5 && bounds.top() >= 9.5 && bounds.right() <= 210.5 && bounds.bottom() <= 110.5
                 && (bounds.width() > 199 || bounds.height() > 99),
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.width())
                            .arg(bounds.height())));
}

void TestDxfImport::failuresAndEmptyFiles()
{
    const QTemporaryDir dir;
    CDrawingImport import;
    import.AppendPath(CGraphicsPath());
    const CResult<CDrawingImport::Summary> missing =
        import.ReadFile(dir.filePath(QStringLiteral("missing.dxf")), CWorkControl());
    // A missing file fails as a file error.
    QVERIFY(!missing);
    QCOMPARE(missing.Failure().Kind(), FailureKind::FileError);
    QVERIFY(missing.Failure().Message().isEmpty()); // the caller names the file

    // Read, and the size question cancelled: the model untouched, the paths kept until the next reading.
    CTemplateModel model;
    // ReadFile only reads. Without Finish and HandOver, the model stays empty.
    QVERIFY(import.ReadFile(WriteFile(dir.filePath(QStringLiteral("square.dxf")), Drawing(Line(0, 0, 1, 1))),
                            CWorkControl()));
    QCOMPARE(import.GetShapeCount(), 1);
    QCOMPARE(import.GetPathCount(), 1);
    QCOMPARE(model.GetOutlineCount(), 0);
    // Reading empty bytes through ReadDxf clears the paths and shapes of the earlier reading.
    QVERIFY(import.ReadDxf(QByteArray(), CWorkControl()));
    QCOMPARE(import.GetPathCount(), 0);
    QCOMPARE(import.GetShapeCount(), 0);
}

void TestDxfImport::nothingToImport_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray jpeg;
    {
        // A small red JPEG made in memory: a file that is not DXF text at all.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
    }
    QTest::newRow("a JPEG named .dxf") << QStringLiteral("picture.dxf") << jpeg;
    QTest::newRow("empty") << QStringLiteral("empty.dxf") << QByteArray();
    // Five hundred carriage returns and no pair.
    QTest::newRow("carriage returns only") << QStringLiteral("cr.DXF") << QByteArray(500, '\r');
    // Only a line on a hidden layer, so nothing is left to draw.
    QTest::newRow("entities on hidden layers only")
        << QStringLiteral("hidden.dxf") << Drawing(Line(0, 0, 10, 5, QStringLiteral("off")), {}, Layer("off", -7));
}

void TestDxfImport::nothingToImport()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, bytes);
    const QTemporaryDir dir;
    CDrawingImport import;
    // Refused by reading, before the size question.
    const CResult<CDrawingImport::Summary> read =
        import.ReadFile(WriteFile(dir.filePath(strName), bytes), CWorkControl());
    QVERIFY(!read);
    QCOMPARE(read.Failure().Kind(), FailureKind::Invalid);
    // Every row gives this same message.
    QCOMPARE(read.Failure().Message(), QStringLiteral("The drawing holds no lines to import."));
    // The import keeps no outline and no mask.
    QCOMPARE(import.GetOutlineCount(), 0);
    QVERIFY(import.GetMask().IsNull());
}

void TestDxfImport::sizeTooLargeToAllocate_data()
{
    QTest::addColumn<QSize>("size");
    // Ten to the twelfth pixels.
    QTest::newRow("a million pixels square") << QSize(1000000, 1000000);
    // INT_MAX wide, so adding the 10-pixel margin on each side goes past int.
    QTest::newRow("width beyond int with its margin") << QSize(2147483647, 10);
    // 2147483640 plus 20 also passes INT_MAX, which is 2147483647.
    QTest::newRow("height beyond int with its margin") << QSize(10, 2147483640);
}

void TestDxfImport::sizeTooLargeToAllocate()
{
    QFETCH(QSize, size);
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    const CResult<void> imported = ImportFile(
        import, model, WriteFile(dir.filePath(QStringLiteral("square.dxf")), Drawing(Line(0, 0, 1, 1))), size);
    QVERIFY(!imported);
    // A failed allocation is an out-of-memory failure whose message says the size is too large.
    QCOMPARE(imported.Failure().Kind(), FailureKind::OutOfMemory);
    QVERIFY2(imported.Failure().Message().contains(QStringLiteral("too large")),
             qPrintable(imported.Failure().Message()));
    // Nothing of the model changed; the import's outlines stay unfitted.
    QCOMPARE(model.GetWidth(), 0);
    QCOMPARE(model.GetHeight(), 0);
    QVERIFY(model.GetMask().IsNull());
    QCOMPARE(model.GetOutlineCount(), 0);
    QCOMPARE(import.GetOutlineCount(), 1);
    // The import's outline stays unfitted, in hundredths with y negated: (0, 0) to (1, 1) spans x
    // from 0 to 100 and y from -100 to 0.
    QCOMPARE(import.GetOutline(0)->GetPath().GetBounds(), QRectF(0, -100, 100, 100));
}

// Imports the shapes fixture from the directory in TINTOVERA_FIXTURES into 400 by 300 and probes
// the mask at known places.
void TestDxfImport::ezdxfFixture()
{
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(
        import, model,
        QDir(qEnvironmentVariable("TINTOVERA_FIXTURES")).filePath(QStringLiteral("drawings/shapes-ezdxf.dxf")),
        QSize(400, 300)));
    // The square of four lines, the circle, the arc closed by a line, the
    // closed polyline with a bulge, the spline with its line; the circle on
    // the hidden layer is left out.
    QCOMPARE(model.GetOutlineCount(), 5);
    // 400 by 300 plus a 10-pixel margin on each side.
    QCOMPARE(model.GetWidth(), 420);
    QCOMPARE(model.GetHeight(), 320);
    // The drawing spans x 0..140 and y 0..100 (y up): 2.857 pixels a unit.
    const double dScale = 400.0 / 140;
    // 100 units at 2.857 pixels make 285.7 pixels. Centred in 320, that leaves 17.14 above.
    const double dTop = (320 - 100 * dScale) / 2;
    const QImage& mask = model.GetMask().GetImage();
    const auto pixel = [&](double x, double y) {
        // Drawing y grows upward and image y downward, hence 100 - y.
        return mask.pixelIndex(qRound(10 + x * dScale), qRound(dTop + (100 - y) * dScale));
    };
    // A line lands within a pixel of where the drawing puts it.
    const auto line = [&](double x, double y) {
        const int nX = qRound(10 + x * dScale);
        const int nY = qRound(dTop + (100 - y) * dScale);
        // A line passes if any pixel in the 3 by 3 neighbourhood is a line pixel.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (mask.pixelIndex(nX + dx, nY + dy) == 0)
                    return true;
        return false;
    };
    QVERIFY(line(20, 0));       // the square's bottom side
    QCOMPARE(pixel(20, 20), 1); // inside the square
    QVERIFY(line(70, 35));      // the circle's top
    QVERIFY(line(20, 100));     // the arc's top
    QCOMPARE(pixel(20, 90), 1); // under the arc
    QVERIFY(line(50, 80));      // the polyline's bulge, 10 units left of x = 60
    QCOMPARE(pixel(55, 80), 1); // inside the bulge
    QCOMPARE(pixel(80, 80), 1); // inside the polyline
}

// Imports ShuffledDrawing into 500 by 400 and compares the serialized result with a stored one.
void TestDxfImport::shuffledDrawingKeepsItsResult()
{
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, WriteFile(dir.filePath(QStringLiteral("shuffled.dxf")), ShuffledDrawing()),
                       QSize(500, 400)));
    // 144 squares, 11 circles, 7 arcs and 12 polylines.
    QCOMPARE(model.GetOutlineCount(), 144 + 11 + 7 + 12);
    const QByteArray actual = ImportResult(model);
    // What the import made of this drawing before it was reworked for speed; never rewritten from today's import.
    QFile file(Fixture(QStringLiteral("drawings/shuffled-import.bin")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stored result is held compressed in qCompress form.
    const QByteArray expected = qUncompress(file.readAll());
    // Lengths are checked first, so the comparisons below can index both arrays alike.
    QCOMPARE(actual.size(), expected.size());
    // Outlines and sizes stay byte for byte. The mask has since closed the
    // single-pixel gaps that one-pixel strokes leave in finely flattened
    // curves: it may only have turned white pixels black, each beside a
    // pixel that was black before.
    const qsizetype nMaskStart = actual.size() - qsizetype(MaskRowBytes(model)) * model.GetMask().GetHeight();
    // Every byte before the mask must match.
    const auto mismatch = std::mismatch(actual.begin(), actual.begin() + nMaskStart, expected.begin());
    QVERIFY2(mismatch.first == actual.begin() + nMaskStart,
             qPrintable(QStringLiteral("first difference at byte %1").arg(mismatch.first - actual.begin())));
    const int nRowBytes = MaskRowBytes(model);
    const auto black = [&](const QByteArray& bytes, int x, int y) {
        // Pixels outside the mask count as white, so neighbours past the border add nothing.
        if (x < 0 || y < 0 || x >= model.GetMask().GetWidth() || y >= model.GetMask().GetHeight())
            return false;
        // Bits run from the high bit of each byte, and a cleared bit counts as black.
        return (uchar(bytes[nMaskStart + qsizetype(y) * nRowBytes + x / 8]) & (0x80 >> (x % 8))) == 0;
    };
    int nClosed = 0;
    for (int y = 0; y < model.GetMask().GetHeight(); ++y) {
        for (int x = 0; x < model.GetMask().GetWidth(); ++x) {
            if (black(actual, x, y) == black(expected, x, y))
                continue;
            // A changed pixel may only have turned black.
            QVERIFY2(black(actual, x, y), qPrintable(QStringLiteral("pixel %1, %2 turned white").arg(x).arg(y)));
            bool bBesideLine = false;
            // It must also touch, in its 3 by 3 neighbourhood, a pixel that is black in the stored
            // mask.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    bBesideLine = bBesideLine || black(expected, x + dx, y + dy);
            QVERIFY2(bBesideLine, qPrintable(QStringLiteral("pixel %1, %2 is off every line").arg(x).arg(y)));
            ++nClosed;
        }
    }
    // Fewer than 200 such pixels in all.
    QVERIFY(nClosed < 200);
}

void TestDxfImport::curvedCellsAreClosed_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("inside"); // in drawing units, y up

    // The circle and the polyline with a bulge leaked into the whole template at this size.
    QTest::newRow("circle, 1100 x 760") << QSize(1100, 760) << QPointF(70, 20);
    QTest::newRow("polyline with a bulge, 1100 x 760") << QSize(1100, 760) << QPointF(80, 80);
    QTest::newRow("arc, 1100 x 760") << QSize(1100, 760) << QPointF(20, 90);
    QTest::newRow("circle, 400 x 300") << QSize(400, 300) << QPointF(70, 20);
}

void TestDxfImport::curvedCellsAreClosed()
{
    QFETCH(QSize, size);
    QFETCH(QPointF, inside);
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(
        import, model,
        QDir(qEnvironmentVariable("TINTOVERA_FIXTURES")).filePath(QStringLiteral("drawings/shapes-ezdxf.dxf")), size));
    // The drawing spans x 0..140 and y 0..100, fitted into the size with a 10-pixel margin.
    const double dScale = std::min(size.width() / 140.0, size.height() / 100.0);
    // The centring offsets follow from the model's size, which includes the margin.
    const double dLeft = (model.GetWidth() - 140 * dScale) / 2;
    const double dTop = (model.GetHeight() - 100 * dScale) / 2;
    // Toggling at the point selects the one cell that holds it.
    model.ToggleRegionAt(float(dLeft + inside.x() * dScale), float(dTop + (100 - inside.y()) * dScale));
    QCOMPARE(model.GetRegionCount(), 1);
    const QRect box = model.GetRegion(0)->GetRegion().GetRgnBox();
    // A cell of the drawing, not the ground around every shape.
    QVERIFY2(box.left() > 0 && box.top() > 0 && box.width() < model.GetWidth() / 2,
             qPrintable(QStringLiteral("region box %1, %2, %3 x %4")
                            .arg(box.left())
                            .arg(box.top())
                            .arg(box.width())
                            .arg(box.height())));
}

void TestDxfImport::drawingsWithoutBlocksAsBefore_data()
{
    QTest::addColumn<QByteArray>("dxf");
    // What the import made of each drawing before it read blocks (measured
    // once on that import): paths and their points, outlines and their
    // points, the outlines' bounds fitted into 400 x 300, and the 16-bit CRC
    // of everything the import leaves (ImportResult).
    QTest::addColumn<int>("nPaths");
    QTest::addColumn<int>("nPathPoints");
    QTest::addColumn<int>("nOutlines");
    QTest::addColumn<int>("nOutlinePoints");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("nChecksum");
    // The fixture file is read into the row. A failure stops the whole run, because a data
    // function has no row to fail.
    QFile ezdxf(Fixture(QStringLiteral("drawings/shapes-ezdxf.dxf")));
    if (!ezdxf.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture");
    // A square of four lines in mixed directions, a triangle of three lines and one lone line.
    // That makes 8 paths of 2 points each, and outlines holding 5 + 4 + 2 = 11 points.
    QTest::newRow("lines") << Drawing(Line(0, 0, 10, 0) + Line(10, 10, 10, 0) + Line(10, 10, 0, 10) + Line(0, 0, 0, 10)
                                      + Line(20, 0, 35, 5) + Line(35, 5, 20, 5) + Line(20, 5, 20, 0)
                                      + Line(-3, 2, 7, 8))
                           << 8 << 16 << 3 << 11 << QRectF(QPointF(10.4211, 107.7368), QPointF(410.4211, 213.0))
                           << 22860;
    QTest::newRow("shapes-ezdxf.dxf") << ezdxf.readAll() << 10 << 2710 << 5 << 2705
                                      << QRectF(QPointF(10, 17.2857), QPointF(410, 303)) << 36545;
    // The 613 paths and 174 outlines that the import makes of ShuffledDrawing.
    QTest::newRow("shuffled") << ShuffledDrawing() << 613 << 5700 << 174 << 5268
                              << QRectF(QPointF(61.5272, 10.9455), QPointF(357.8365, 310.9455)) << 24536;
}

void TestDxfImport::drawingsWithoutBlocksAsBefore()
{
    QFETCH(QByteArray, dxf);
    QFETCH(int, nPaths);
    QFETCH(int, nPathPoints);
    QFETCH(int, nOutlines);
    QFETCH(int, nOutlinePoints);
    QFETCH(QRectF, bounds);
    QFETCH(int, nChecksum);
    const QTemporaryDir dir;
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, WriteFile(dir.filePath(QStringLiteral("d.dxf")), dxf), QSize(400, 300)));
    // None of these drawings gives a warning.
    QVERIFY(import.GetWarnings().isEmpty());
    qsizetype nPoints = 0;
    for (int i = 0; i < import.GetPathCount(); ++i)
        nPoints += import.GetPath(i).GetPointCount();
    QCOMPARE(import.GetPathCount(), nPaths);
    QCOMPARE(nPoints, qsizetype(nPathPoints));
    nPoints = 0;
    QRectF actual;
    for (int i = 0; i < model.GetOutlineCount(); ++i) {
        nPoints += model.GetOutline(i)->GetPath().GetPointCount();
        actual |= model.GetOutline(i)->GetPath().GetBounds();
    }
    QCOMPARE(model.GetOutlineCount(), nOutlines);
    QCOMPARE(nPoints, qsizetype(nOutlinePoints));
    QVERIFY(Near(actual, bounds, 0.001));
    // qChecksum is the 16-bit CRC over the serialized result.
    QCOMPARE(int(qChecksum(ImportResult(model))), nChecksum);
}

void TestDxfImport::ezdxfPolylinesAndBlocks_data()
{
    QTest::addColumn<QString>("strFixture");
    QTest::addColumn<int>("nOutlines");
    // The drawing's extent as ezdxf gives it (make_blocks_dxf.py), y up.
    QTest::addColumn<QRectF>("extent");
    // A point inside one part of the drawing and that part's box, y up.
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QRectF>("part");

    const QString strPolylines = QStringLiteral("drawings/polylines-r12-ezdxf.dxf");
    // The extent runs from x -5 to 40 and y 0 to 10.
    const QRectF polylines(QPointF(-5, 0), QPointF(40, 10));
    // The 2D polyline and the 3D one; the polyface and the polygon mesh are left out.
    QTest::newRow("2D polyline, inside its bulged side")
        << strPolylines << 2 << polylines << QPointF(21.5, 5) << QRectF(QPointF(-5, 0), QPointF(22.5, 10));
    QTest::newRow("2D polyline, inside its closing half circle")
        << strPolylines << 2 << polylines << QPointF(-4, 5) << QRectF(QPointF(-5, 0), QPointF(22.5, 10));
    QTest::newRow("3D polyline") << strPolylines << 2 << polylines << QPointF(35, 5)
                                 << QRectF(QPointF(30, 0), QPointF(40, 10));

    const QString strBlocks = QStringLiteral("drawings/blocks-ezdxf.dxf");
    const QRectF blocks(QPointF(-1, -2), QPointF(90, 33));
    // Two ellipses, three inserts and two nested ones of a triangle with a
    // circle, and the six squares of the multiple insert: 2 + 5 x 2 + 6.
    const int nBlocksOutlines = 18;
    QTest::newRow("full ellipse") << strBlocks << nBlocksOutlines << blocks << QPointF(10, 10)
                                  << QRectF(QPointF(2, 6), QPointF(18, 14));
    QTest::newRow("half ellipse closed by a line")
        << strBlocks << nBlocksOutlines << blocks << QPointF(28.5, 10) << QRectF(QPointF(27, 4), QPointF(30, 16));
    QTest::newRow("plain insert") << strBlocks << nBlocksOutlines << blocks << QPointF(52, 0.5)
                                  << QRectF(QPointF(49, 0), QPointF(55, 3));
    QTest::newRow("insert scaled by 2, turned 90 degrees")
        << strBlocks << nBlocksOutlines << blocks << QPointF(63, 6) << QRectF(QPointF(58, -2), QPointF(64, 10));
    QTest::newRow("mirrored insert") << strBlocks << nBlocksOutlines << blocks << QPointF(68.5, 0.3)
                                     << QRectF(QPointF(67, 0), QPointF(73, 3));
    QTest::newRow("inserted circle, mirrored")
        << strBlocks << nBlocksOutlines << blocks << QPointF(71.5, 1) << QRectF(QPointF(71, 0.5), QPointF(72, 1.5));
    QTest::newRow("nested insert") << strBlocks << nBlocksOutlines << blocks << QPointF(0, 30.5)
                                   << QRectF(QPointF(-1, 30), QPointF(5, 33));
    QTest::newRow("nested insert turned 180 degrees")
        << strBlocks << nBlocksOutlines << blocks << QPointF(12.5, 28.2) << QRectF(QPointF(7, 27), QPointF(13, 30));
    QTest::newRow("multiple insert, row 2, column 3")
        << strBlocks << nBlocksOutlines << blocks << QPointF(89, 6) << QRectF(QPointF(88, 5), QPointF(90, 7));
}

void TestDxfImport::ezdxfPolylinesAndBlocks()
{
    QFETCH(QString, strFixture);
    QFETCH(int, nOutlines);
    QFETCH(QRectF, extent);
    QFETCH(QPointF, inside);
    QFETCH(QRectF, part);
    // For both fixtures the width limits the scale: 1000 / 45 against 400 / 10, and 1000 / 91
    // against 400 / 35.
    const QSize size(1000, 400);
    CDrawingImport import;
    CTemplateModel model;
    QVERIFY(ImportFile(import, model, Fixture(strFixture), size));
    QVERIFY(import.GetWarnings().isEmpty());
    QCOMPARE(model.GetOutlineCount(), nOutlines);
    // Fitted with a 10-pixel margin and centred, y turned down.
    const double dScale = std::min(size.width() / extent.width(), size.height() / extent.height());
    const double dLeft = (model.GetWidth() - extent.width() * dScale) / 2;
    const double dTop = (model.GetHeight() - extent.height() * dScale) / 2;
    const auto toTemplate = [&](const QPointF& pt) {
        // Points are measured from the extent's left edge and from its bottom. For a y-up QRectF,
        // the bottom is its largest y, so y is turned down.
        return QPointF(dLeft + (pt.x() - extent.left()) * dScale, dTop + (extent.bottom() - pt.y()) * dScale);
    };
    QRectF bounds;
    for (int i = 0; i < model.GetOutlineCount(); ++i)
        bounds |= model.GetOutline(i)->GetPath().GetBounds();
    // normalized() is needed because turning y swaps top and bottom.
    const QRectF fitted = QRectF(toTemplate(extent.topLeft()), toTemplate(extent.bottomRight())).normalized();
    // The fit truncates its centring offsets to whole pixels.
    QVERIFY2(Near(bounds, fitted, 1), qPrintable(QStringLiteral("outlines %1, %2, %3 x %4; drawing %5, %6, %7 x %8")
                                                     .arg(bounds.left())
                                                     .arg(bounds.top())
                                                     .arg(bounds.width())
                                                     .arg(bounds.height())
                                                     .arg(fitted.left())
                                                     .arg(fitted.top())
                                                     .arg(fitted.width())
                                                     .arg(fitted.height())));
    const QPointF ptInside = toTemplate(inside);
    // Selects the cell under the point inside the part.
    model.ToggleRegionAt(float(ptInside.x()), float(ptInside.y()));
    QCOMPARE(model.GetRegionCount(), 1);
    const QRectF box = model.GetRegion(0)->GetRegion().GetRgnBox();
    // The part's box in template pixels, to compare with the cell's box.
    const QRectF expected = QRectF(toTemplate(part.topLeft()), toTemplate(part.bottomRight())).normalized();
    // The cell lies inside the part's lines, which are a pixel or two wide.
    QVERIFY2(Near(box, expected, 3), qPrintable(QStringLiteral("cell %1, %2, %3 x %4; part %5, %6, %7 x %8")
                                                    .arg(box.left())
                                                    .arg(box.top())
                                                    .arg(box.width())
                                                    .arg(box.height())
                                                    .arg(expected.left())
                                                    .arg(expected.top())
                                                    .arg(expected.width())
                                                    .arg(expected.height())));
}

void TestDxfImport::insertsAreBounded_data()
{
    QTest::addColumn<QByteArray>("dxf");
    QTest::addColumn<qint64>("nBudget");
    QTest::addColumn<bool>("bCut");
    // -1: as many as the budget allows.
    QTest::addColumn<int>("nPaths");

    // A block of 1,000 lines, ten of it in the next block, three levels up:
    // a million lines through one insert.
    QStringList thousand;
    // These lines are on layer 0, so they take the layer of the inserts that place them.
    for (int i = 0; i < 1000; ++i)
        thousand += Line(i, 0, i, 1, QStringLiteral("0"));
    // b0 holds the thousand lines. Each of b1 to b3 inserts the level below ten times, spaced 2 x
    // 10^(level - 1) units apart vertically: b1 at 0, 2, ..., 18, and b2 at 0, 20, ..., 180.
    QStringList tree = Block("b0", thousand);
    for (int nLevel = 1; nLevel <= 3; ++nLevel) {
        QStringList inserts;
        for (int i = 0; i < 10; ++i)
            inserts += Insert(QStringLiteral("b%1").arg(nLevel - 1), 0, 2 * i * std::pow(10, nLevel - 1));
        tree += Block(QStringLiteral("b%1").arg(nLevel), inserts);
    }
    // Under the reader's full budget, the million lines are read uncut, so their two million
    // points fit within it.
    const qint64 nFull = CDxfReader::kMaxPrimitives;
    QTest::newRow("1,000 lines placed 1,000 times through nesting")
        << Drawing(Insert("b3", 0, 0), tree) << nFull << false << 1000000;
    // The same drawings under a small budget: the bound is the same, the test quicker.
    const qint64 nSmall = 100000;
    // b2 places 100 x 1000 lines, or 200,000 points, which is twice the budget, so the reading is
    // cut.
    QTest::newRow("a tenth of them, under a budget of 100,000")
        << Drawing(Insert("b2", 0, 0), tree) << nSmall << true << -1;
    // Each level inserts itself in a grid of 10^9 by 10^9 cells.
    QTest::newRow("a block inserting itself a billion times") << Drawing(
        Insert("s", 0, 0),
        Block("s", Line(0, 0, 1, 0) + Insert("s", 1, 0, { "70 1000000000", "71 1000000000", "44 1", "45 1" })))
                                                              << nSmall << true << -1;
    QStringList empty;
    // e0 to e15 each insert the next block in a 1000 by 1000 grid, and e16 does not exist. Nothing
    // is drawn, yet the visits use up the budget and the reading is cut.
    for (int i = 0; i < 16; ++i)
        empty += Block(QStringLiteral("e%1").arg(i),
                       Insert(QStringLiteral("e%1").arg(i + 1), 0, 0, { "70 1000", "71 1000" }));
    QTest::newRow("a tree of blocks that draw nothing")
        << Drawing(Line(0, 0, 1, 1) + Insert("e0", 0, 0), empty) << nSmall << true << 1;
    // 100,000 by 100,000 placements of a block whose only line is hidden, so only the plain line
    // is drawn.
    QTest::newRow("a tree of hidden entities")
        << Drawing(Line(0, 0, 1, 1) + Insert("h", 0, 0, { "70 100000", "71 100000" }),
                   Block("h", Line(0, 0, 2, 2, QStringLiteral("off"))), Layer("a", 7) + Layer("off", -7))
        << nSmall << true << 1;
    // Each copy is 13 points before flattening and a few hundred after.
    QTest::newRow("circles placed on one spot, beyond the budget once flattened")
        << Drawing(Insert("c", 0, 0, { "70 2000" }), Block("c", { "0 CIRCLE", "8 0", "10 0", "20 0", "40 100" }))
        << nSmall << true << -1;
    // Twenty copies stay within the budget, giving twenty paths and no cut.
    QTest::newRow("the same circles within the budget")
        << Drawing(Insert("c", 0, 0, { "70 20" }), Block("c", { "0 CIRCLE", "8 0", "10 0", "20 0", "40 100" }))
        << nSmall << false << 20;
}

void TestDxfImport::insertsAreBounded()
{
    QFETCH(QByteArray, dxf);
    QFETCH(qint64, nBudget);
    QFETCH(bool, bCut);
    QFETCH(int, nPaths);
    // A reader with the row's budget, reading the bytes straight into a list of paths.
    CDxfReader reader(nBudget);
    CResult<CPathList> read = reader.Read(dxf, CWorkControl());
    QVERIFY(read);
    const CPathList paths = read.TakeValue();
    QCOMPARE(reader.IsCut(), bCut);
    // A count of -1 leaves the number of paths unchecked.
    if (nPaths >= 0)
        QCOMPARE(paths.GetCount(), nPaths);
    qint64 nPoints = 0;
    for (int i = 0; i < paths.GetCount(); ++i)
        nPoints += qint64(paths.GetPoints(i).size());
    // The points read never exceed the budget.
    QVERIFY2(nPoints <= nBudget, qPrintable(QString::number(nPoints)));
    // A cut drawing keeps what fitted: here at least a third of the budget
    // goes to points, the rest to the visits of blocks and cells.
    QVERIFY(paths.GetCount() > 0);
    if (bCut && nPaths < 0)
        QVERIFY2(nPoints >= nBudget / 3, qPrintable(QString::number(nPoints)));
}

void TestDxfImport::cutDrawingIsToldAndImported()
{
    const QTemporaryDir dir;
    CDrawingImport import;
    // A square placed three times, then ten billion visits of a block whose line is hidden.
    const CResult<CDrawingImport::Summary> read = import.ReadFile(
        WriteFile(dir.filePath(QStringLiteral("cut.dxf")),
                  Drawing(Insert("square", 0, 0, { "70 3", "44 2" }) + Insert("h", 0, 0, { "70 100000", "71 100000" }),
                          Block("square", { "0 LWPOLYLINE", "8 0", "70 1", "10 0", "20 0", "10 1", "20 0", "10 1",
                                            "20 1", "10 0", "20 1" })
                              + Block("h", Line(0, 0, 2, 2, QStringLiteral("off"))),
                          Layer("a", 7) + Layer("off", -7))),
        CWorkControl());
    // Read, with a warning to show before the size question.
    QVERIFY(read);
    // Exactly one warning, and it names the reader's budget.
    QCOMPARE(read.Value().warnings.size(), 1);
    QVERIFY2(read.Value().warnings.at(0).contains(QString::number(CDxfReader::kMaxPrimitives)),
             qPrintable(read.Value().warnings.at(0)));
    // The template is made of what was placed.
    CTemplateModel model;
    // Finish fits the paths into 200 by 200, and HandOver then passes the result to the model.
    QVERIFY(import.Finish(200, 200, CWorkControl()));
    import.HandOver(model);
    // The three placed squares, 2 units apart, become three outlines, and the hidden line adds
    // none.
    QCOMPARE(model.GetOutlineCount(), 3);
    QVERIFY(!model.GetMask().IsNull());
}

// A core application without a GUI runs the slots in their declared order, each test with its
// _data rows.
QTEST_GUILESS_MAIN(TestDxfImport)
#include "tst_dxfimport.moc"
