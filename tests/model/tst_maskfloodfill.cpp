/*
 * Checks CMaskFloodFill, which fills from a clicked pixel across the white pixels of a one-bit
 * mask and turns what it reaches into runs, RGNDATA bytes and a CRgn. Masks are drawn as text with
 * '*' marking the pixels the fill must reach, so Fill and FillRows are compared with MarkedPixels,
 * and RegionData is compared with bytes built by RegionBytes. CReferenceRegion repeats the whole
 * path slowly, pixel by pixel, and matchesTheBreadthFirstFill compares the two on seeded random
 * masks from RandomMask, reusing one fill object throughout. Regions are checked both as built
 * straight from the fill and as rebuilt from the RGNDATA of its runs.
 */
#include "model/MaskFloodFill.h"
#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include "MaskArt.h"
#include "ModelTestSupport.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <climits>

namespace {

// In the masks drawn as text (MaskFromArt), '.' is white and '*' white and
// expected to be reached by the fill.
QList<QPoint> MarkedPixels(const QStringList& art)
{
    QList<QPoint> points;
    // Walks row by row, left to right, so the expected list is in row-major order; QCOMPARE on
    // lists then requires Fill to return its pixels in exactly that order.
    for (int y = 0; y < art.size(); ++y)
        for (int x = 0; x < art.at(y).size(); ++x)
            if (art.at(y).at(x) == QLatin1Char('*'))
                points.append(QPoint(x, y));
    return points;
}

// Sets the bits that pad each row to 32 bits; they are not part of the picture.
void SetPadding(CMonoBitmap& mask)
{
    QImage& image = mask.GetImage();
    const int nWidth = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar* pRow = image.scanLine(y);
        // Bits run from the most significant down, so pixel x is 0x80 >> (x % 8) in byte x / 8;
        // with width 9 and 32-bit rows this sets x = 9 to 31 of each row.
        for (int x = nWidth; x < image.bytesPerLine() * 8; ++x)
            pRow[x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
    }
}

// Draws the mask back as text, '.' white and '#' black, one line per row, for the failure messages
// of the random comparison.
QString ArtOf(const CMonoBitmap& mask)
{
    QString str;
    for (int y = 0; y < mask.GetHeight(); ++y) {
        for (int x = 0; x < mask.GetWidth(); ++x)
            str += mask.IsWhite(x, y) ? QLatin1Char('.') : QLatin1Char('#');
        str += QLatin1Char('\n');
    }
    return str;
}

// Writes each run as "y:first-last", space separated; no runs give an empty string, which the
// event test compares against.
QString RunsText(const QList<CMaskFloodFill::Run>& runs)
{
    QStringList parts;
    for (const CMaskFloodFill::Run& run : runs)
        parts.append(QStringLiteral("%1:%2-%3").arg(run.nY).arg(run.nFirstX).arg(run.nLastX));
    return parts.join(QLatin1Char(' '));
}

// Maximal runs of points given row by row, left to right.
QString RunsText(const QList<QPoint>& points)
{
    QList<CMaskFloodFill::Run> runs;
    for (const QPoint& p : points) {
        // Extends the last run only when the point is on its row and just right of its end; e.g.
        // (3,2), (4,2), (6,2) give "2:3-4 2:6-6".
        if (!runs.isEmpty() && runs.last().nY == p.y() && runs.last().nLastX + 1 == p.x())
            runs.last().nLastX = p.x();
        else
            runs.append(CMaskFloodFill::Run { p.y(), p.x(), p.x() });
    }
    return RunsText(runs);
}

// RGNDATA bytes written out by hand: header with the given bounding box, then
// the rectangles as (left, top, right, bottom).
QByteArray RegionBytes(const QList<QList<int>>& rects, const QList<int>& box)
{
    // Header of 32, 1, the rectangle count and 16 bytes per rectangle (four 32-bit values), then
    // the four box values, then each rectangle; negative coordinates go in as their unsigned bit
    // patterns.
    QByteArray bytes = Ints({ 32, 1, static_cast<qint32>(rects.size()), static_cast<qint32>(rects.size() * 16) });
    for (const int n : box)
        bytes += Dword(static_cast<quint32>(n));
    for (const QList<int>& rect : rects)
        for (const int n : rect)
            bytes += Dword(static_cast<quint32>(n));
    return bytes;
}

// The region creation as first designed, kept here as the yardstick for the
// fast fill: a breadth-first fill over a byte-addressed copy of the mask with
// one list entry per pixel, rows gathered by rescanning the remaining pixels,
// each row's pixels turned into grown rectangles. Slow, plainly right.
class CReferenceRegion {
public:
    // Reaches pixels only through neighbours: each level queues the white, unvisited neighbours of
    // its points, so the click pixel is added only if a white neighbour leads back to it. A click
    // on a black line still spreads into the cells on either side, while an isolated white pixel
    // or a click off the mask yields nothing. The result is in the order reached, not row order.
    QList<QPoint> Fill(const CMonoBitmap& mask, int x, int y)
    {
        const QImage& image = mask.GetImage();
        m_nWidth = image.width();
        m_nHeight = image.height();
        m_nBytesPerRow = image.bytesPerLine();
        // Copies the image bytes with their row padding, so Byte's indexing by m_nBytesPerRow
        // matches the image layout.
        m_copy = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        // One visited bit per mask bit in the same layout, all clear; the click point itself is
        // not marked.
        m_visited = QByteArray(m_copy.size(), '\0');
        QList<QPoint> result;
        QList<QPoint> current { QPoint(x, y) };
        for (;;) {
            QList<QPoint> next;
            if (current.isEmpty())
                break;
            for (const QPoint& p : std::as_const(current)) {
                // Bits 0x01 left, 0x02 up, 0x04 right, 0x08 down; the 0x10 bit for the point
                // itself is never looked at here.
                const quint8 nMask = NeighbourMask(p.x(), p.y(), m_copy);
                const quint8 nVisited = NeighbourMask(p.x(), p.y(), m_visited);
                const struct {
                    quint8 nBit;
                    QPoint step;
                } directions[] = { { 0x01, { -1, 0 } }, { 0x02, { 0, -1 } }, { 0x04, { 1, 0 } }, { 0x08, { 0, 1 } } };
                for (const auto& direction : directions) {
                    // A neighbour is marked visited as soon as it is queued, so a later point in
                    // the same level sees it as visited and it enters result only once.
                    if ((nMask & direction.nBit) != 0 && (nVisited & direction.nBit) == 0) {
                        const QPoint q = p + direction.step;
                        next.append(q);
                        result.append(q);
                        m_visited[Byte(q.x(), q.y())] = static_cast<char>(m_visited[Byte(q.x(), q.y())] | Bit(q.x()));
                    }
                }
            }
            if (next.isEmpty())
                break;
            current = next;
        }
        return result;
    }

    // Groups the reached pixels by row with each row's x sorted ascending, then orders rows by y;
    // each pass rescans what remains, so every y ends up in exactly one group.
    static QList<QPair<int, QList<int>>> Rows(const QList<QPoint>& result)
    {
        QList<QPair<int, QList<int>>> rows;
        QList<QPoint> remaining = result;
        while (!remaining.isEmpty()) {
            const int y = remaining.first().y();
            QList<int> row;
            QList<QPoint> rest;
            for (const QPoint& p : std::as_const(remaining)) {
                if (p.y() == y)
                    row.append(p.x());
                else
                    rest.append(p);
            }
            remaining = rest;
            std::sort(row.begin(), row.end());
            rows.append({ y, row });
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return rows;
    }

    // Turns sorted rows into rectangles (left, top, right and bottom exclusive) grown by one
    // pixel: the first row also covers the row above, the last row the row below, and each row's
    // last run one pixel on each side. An earlier run grows left only if it is first in the row or
    // the gap after it is wider than a pixel, and grows right only before a wide gap or when the
    // next run is the row's last pixel.
    static QByteArray RegionData(const QList<QPair<int, QList<int>>>& rows)
    {
        QList<QList<int>> rects;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const int y = rows.at(i).first;
            const QList<int>& xs = rows.at(i).second;
            const qsizetype n = xs.size();
            // E.g. a single row 5 gets top 4 and bottom 7, so run 3..7 becomes (2, 4, 9, 7), a
            // one-row slit spanning three rows.
            const int nTop = i == 0 ? y - 1 : y;
            const int nBottom = y + 1 + (i == rows.size() - 1 ? 1 : 0);
            qsizetype nRunStart = 0;
            for (qsizetype j = 1; j < n; ++j) {
                if (xs.at(j) == xs.at(j - 1) + 1)
                    continue;
                // For xs 5, 6, 7, 9, 10 on row 3: at x = 9 the gap g is 1, L is 1 as the run is
                // first, E is 0 as 9 is not the last pixel, giving (4, 3, 8, 4); the last run then
                // gives (8, 3, 12, 4).
                const int g = xs.at(j) - xs.at(j - 1) - 1;
                const int L = nRunStart == 0 ? 1 : (g > 1 ? 1 : 0);
                const int E = (j == n - 1 || g > 1) ? 1 : 0;
                rects.append({ xs.at(nRunStart) - L, nTop, xs.at(j - 1) + 1 + E, nBottom });
                nRunStart = j;
            }
            // Rows from Rows never have an empty xs, so xs.at(n - 1) is in range.
            rects.append({ xs.at(nRunStart) - 1, nTop, xs.at(n - 1) + 2, nBottom });
        }
        // No rectangles leave the box at zero, as in the "no runs" case.
        QList<int> box { 0, 0, 0, 0 };
        if (!rects.isEmpty()) {
            box = rects.first();
            for (const QList<int>& r : std::as_const(rects))
                box = { std::min(box[0], r[0]), std::min(box[1], r[1]), std::max(box[2], r[2]),
                        std::max(box[3], r[3]) };
        }
        return RegionBytes(rects, box);
    }

private:
    // Pixels are packed most significant bit first: x = 9 is byte 1 of its row under mask 0x40.
    qsizetype Byte(int x, int y) const { return static_cast<qsizetype>(y) * m_nBytesPerRow + x / 8; }
    static char Bit(int x) { return static_cast<char>(1 << (7 - x % 8)); }
    bool IsSet(int x, int y, const QByteArray& plane) const { return (plane[Byte(x, y)] & Bit(x)) != 0; }

    quint8 NeighbourMask(int x, int y, const QByteArray& plane) const
    {
        // Casting to unsigned turns negatives, INT_MIN included, into huge values that fail the
        // bound, so one test covers both sides.
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(m_nWidth)
            || static_cast<unsigned>(y) >= static_cast<unsigned>(m_nHeight))
            return 0;
        quint8 n = 0;
        if (IsSet(x, y, plane))
            n |= 0x10;
        // The edge checks keep neighbours within width and height, so padding bits past the width
        // never count as neighbours.
        if (x > 0 && IsSet(x - 1, y, plane))
            n |= 0x01;
        if (x < m_nWidth - 1 && IsSet(x + 1, y, plane))
            n |= 0x04;
        if (y > 0 && IsSet(x, y - 1, plane))
            n |= 0x02;
        if (y < m_nHeight - 1 && IsSet(x, y + 1, plane))
            n |= 0x08;
        return n;
    }

    int m_nWidth = 0;
    int m_nHeight = 0;
    qsizetype m_nBytesPerRow = 0;
    // The mask bytes as copied at the start of Fill; m_visited shares their layout.
    QByteArray m_copy;
    QByteArray m_visited;
};

// A random small mask: noise of the given whiteness, or a comb of teeth, or
// hatching, sometimes crossed by black lines (cells like a template's),
// sometimes with its row padding set. Some are wide, so that rows hold
// several words of white.
CMonoBitmap RandomMask(QRandomGenerator& random)
{
    // Widths around the 8-, 32- and 64-bit boundaries, and any other.
    static const int kWidths[] = { 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 191, 193, 320, 449 };
    // A third of the time a width from the list; otherwise 1 to 200, or one time in four 1 to 700.
    const int nWidth = random.bounded(3) == 0 ? kWidths[random.bounded(static_cast<int>(std::size(kWidths)))]
                                              : 1 + random.bounded(random.bounded(4) == 0 ? 700 : 200);
    const int nHeight = 1 + random.bounded(24);
    static const double kWhiteness[] = { 0.5, 0.6, 0.7, 0.85, 0.99, 1.0 };
    const double fWhite = kWhiteness[random.bounded(static_cast<int>(std::size(kWhiteness)))];
    // Values 2 to 5 all give noise, so four masks in six are plain noise.
    const int nPattern = random.bounded(6); // 0 comb, 1 hatching, else noise
    const int nPeriod = 2 + random.bounded(4);
    const int nSpine = random.bounded(nHeight);
    CMonoBitmap mask;
    mask.Create(nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            bool bWhite = random.generateDouble() < fWhite;
            // The comb blacks every nPeriod-th column except on the spine row, which joins the
            // teeth; hatching blacks two diagonals out of every nPeriod + 1, also broken on the
            // spine row.
            if (nPattern == 0)
                bWhite = bWhite && (y == nSpine || x % nPeriod != 0);
            else if (nPattern == 1)
                bWhite = bWhite && (y == nSpine || (x + y) % (nPeriod + 1) < nPeriod - 1);
            mask.SetWhite(x, y, bWhite);
        }
    }
    // Half of the masks get 0 to 5 black columns and 0 to 3 black rows, cutting them into cells.
    if (random.bounded(2) == 0) {
        for (int i = random.bounded(6); i > 0; --i) {
            const int nAt = random.bounded(nWidth);
            for (int y = 0; y < nHeight; ++y)
                mask.SetWhite(nAt, y, false);
        }
        for (int i = random.bounded(4); i > 0; --i) {
            const int nAt = random.bounded(nHeight);
            for (int x = 0; x < nWidth; ++x)
                mask.SetWhite(x, nAt, false);
        }
    }
    // One mask in four gets white padding bits, which the fill must not treat as pixels.
    if (random.bounded(4) == 0)
        SetPadding(mask);
    return mask;
}

} // namespace

// Each _data slot fills the table that the test of the same name reads with QFETCH.
class TestMaskFloodFill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillReachesCells_data();
    void fillReachesCells();
    void neighbourMask_data();
    void neighbourMask();
    void regionData_data();
    void regionData();
    void regionFromRuns_data();
    void regionFromRuns();
    void regionCoversTheCell_data();
    void regionCoversTheCell();
    void regionStraightFromTheFill_data();
    void regionStraightFromTheFill();
    void waitingEventsWaitForTheFill();
    void matchesTheBreadthFirstFill();
};

void TestMaskFloodFill::fillReachesCells_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("click");

    const QStringList twoCells { "###########", "#....#....#", "#....#....#", "###########" };
    QTest::newRow("inside a cell") << QStringList { "###########", "#****#....#", "#****#....#", "###########" }
                                   << QPoint(2, 1);
    // A click on a black pixel fills through its white neighbours, so a click on the wall reaches
    // both cells.
    QTest::newRow("on the line between two cells")
        << QStringList { "###########", "#****#****#", "#****#****#", "###########" } << QPoint(5, 2);
    QTest::newRow("on a line above and below cells")
        << QStringList { "######", "#****#", "######", "#****#", "######" } << QPoint(3, 2);
    // The corner's two neighbours are black, so nothing is reached.
    QTest::newRow("on a corner of the border") << twoCells << QPoint(0, 0);
    QTest::newRow("on a crossing of lines") << QStringList { "#.#.#", "#####", "#.#.#" } << QPoint(2, 1);
    // A white pixel with no white neighbour reaches nothing, not even itself.
    QTest::newRow("isolated white pixel") << QStringList { "#.#..", "###..", "..#.." } << QPoint(1, 0);
    QTest::newRow("white pixel touching a cell at a corner")
        << QStringList { "##...", "#.#..", "###.." } << QPoint(1, 1);
    QTest::newRow("two-pixel cell, click on either") << QStringList { "####", "#**#", "####" } << QPoint(2, 1);
    QTest::newRow("two-pixel cell standing") << QStringList { "###", "#*#", "#*#", "###" } << QPoint(1, 2);
    QTest::newRow("around bends") << QStringList { "#########", "#*******#", "#*#####*#", "#*#***#*#",
                                                   "#*#*#*#*#", "#***#***#", "#########" }
                                  << QPoint(3, 3);
    QTest::newRow("spiral") << QStringList { "***********", "##########*", "*********#*", "*#######*#*",
                                             "*#*****#*#*", "*#*###*#*#*", "*#*#***#*#*", "*#*#####*#*",
                                             "*#*******#*", "*#########*", "***********" }
                            << QPoint(4, 6);
    QTest::newRow("cell on the picture's edges") << QStringList { "***#.", "**##.", "*#..." } << QPoint(0, 0);
    // Clicks off the picture reach nothing, including the INT_MIN and INT_MAX click below.
    QTest::newRow("left of the picture") << twoCells << QPoint(-1, 1);
    QTest::newRow("right of the picture") << twoCells << QPoint(11, 1);
    QTest::newRow("above the picture") << twoCells << QPoint(1, -1);
    QTest::newRow("below the picture") << twoCells << QPoint(1, 4);
    QTest::newRow("far off") << twoCells << QPoint(INT_MIN, INT_MAX);
    // An empty mask: nothing to reach.
    QTest::newRow("no mask") << QStringList() << QPoint(0, 0);
}

void TestMaskFloodFill::fillReachesCells()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, click);
    const CMonoBitmap mask = MaskFromArt(art);
    const QList<QPoint> expected = MarkedPixels(art);

    CMaskFloodFill fill;
    // Fill must match the marked pixels in row-major order, and FillRows must give the same pixels
    // as maximal runs.
    QCOMPARE(fill.Fill(mask, click.x(), click.y()), expected);
    QCOMPARE(RunsText(fill.FillRows(mask, click.x(), click.y())), RunsText(expected));
}

void TestMaskFloodFill::neighbourMask_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<bool>("padding");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");

    const QStringList full { ".........", ".........", "........." };
    // 0x1C is the pixel itself (0x10), right (0x04) and down (0x08); up and left are off the
    // plane.
    QTest::newRow("top left corner") << full << false << QPoint(0, 0) << 0x1C;
    QTest::newRow("top right corner") << full << false << QPoint(8, 0) << 0x19;
    QTest::newRow("bottom left corner") << full << false << QPoint(0, 2) << 0x16;
    QTest::newRow("bottom right corner") << full << false << QPoint(8, 2) << 0x13;
    QTest::newRow("inside") << full << false << QPoint(4, 1) << 0x1F;
    // Pixel 7 is the last bit of byte 0, so its right neighbour lies in the next byte.
    QTest::newRow("across a byte") << full << false << QPoint(7, 1) << 0x1F;
    // 0x1B has no right bit: padding bits past the width are set but are not neighbours.
    QTest::newRow("right edge, padding set") << full << true << QPoint(8, 1) << 0x1B;
    QTest::newRow("left of the plane") << full << false << QPoint(-1, 1) << 0;
    QTest::newRow("right of the plane") << full << false << QPoint(9, 1) << 0;
    QTest::newRow("above the plane") << full << false << QPoint(4, -1) << 0;
    QTest::newRow("below the plane") << full << false << QPoint(4, 3) << 0;
    QTest::newRow("far off") << full << false << QPoint(INT_MIN, 0) << 0;
    QTest::newRow("self only") << QStringList { "###", "#.#", "###" } << false << QPoint(1, 1) << 0x10;
    QTest::newRow("left only") << QStringList { "###", ".##", "###" } << false << QPoint(1, 1) << 0x01;
    QTest::newRow("up only") << QStringList { "#.#", "###", "###" } << false << QPoint(1, 1) << 0x02;
    QTest::newRow("right only") << QStringList { "###", "##.", "###" } << false << QPoint(1, 1) << 0x04;
    QTest::newRow("down only") << QStringList { "###", "###", "#.#" } << false << QPoint(1, 1) << 0x08;
    // Only the four straight neighbours count; black centre and sides give 0.
    QTest::newRow("diagonals count for nothing") << QStringList { ".#.", "###", ".#." } << false << QPoint(1, 1) << 0;
}

void TestMaskFloodFill::neighbourMask()
{
    QFETCH(QStringList, art);
    QFETCH(bool, padding);
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    CMonoBitmap plane = MaskFromArt(art);
    if (padding)
        SetPadding(plane);
    QCOMPARE(int(CMaskFloodFill::NeighbourMask(at.x(), at.y(), plane)), expected);
}

void TestMaskFloodFill::regionData_data()
{
    // Each run is y, first x and last x, as Run takes them.
    QTest::addColumn<QList<QList<int>>>("runs");  // y, first x, last x
    QTest::addColumn<QList<QList<int>>>("rects"); // left, top, right, bottom
    QTest::addColumn<QList<int>>("box");

    QTest::newRow("one-row slit spans three rows")
        << QList<QList<int>> { { 5, 3, 7 } } << QList<QList<int>> { { 2, 4, 9, 7 } } << QList<int> { 2, 4, 9, 7 };
    QTest::newRow("5 6 7, 9 10 between full rows")
        << QList<QList<int>> { { 2, 3, 12 }, { 3, 5, 7 }, { 3, 9, 10 }, { 4, 3, 12 } }
        << QList<QList<int>> { { 2, 1, 14, 3 }, { 4, 3, 8, 4 }, { 8, 3, 12, 4 }, { 2, 4, 14, 6 } }
        << QList<int> { 2, 1, 14, 6 };
    // The gap of three pixels lets the first run grow right to 5 and the second grow left to 6, so
    // the two stay apart.
    QTest::newRow("gap wider than a pixel")
        << QList<QList<int>> { { 0, 2, 3 }, { 0, 7, 8 } } << QList<QList<int>> { { 1, -1, 5, 2 }, { 6, -1, 10, 2 } }
        << QList<int> { 1, -1, 10, 2 };
    // The one-pixel gap at x = 4 comes before the row's last pixel, so the first run grows right
    // to 5 and overlaps the last run's (4, 7).
    QTest::newRow("one-pixel gap before the last pixel")
        << QList<QList<int>> { { 0, 1, 3 }, { 0, 5, 5 } } << QList<QList<int>> { { 0, -1, 5, 2 }, { 4, -1, 7, 2 } }
        << QList<int> { 0, -1, 7, 2 };
    // Run 3..4 has a one-pixel gap after it, so it stays at (3, 5); run 6 has a two-pixel gap
    // after it and grows to (5, 8).
    QTest::newRow("later runs grow left before a wide gap only")
        << QList<QList<int>> { { 0, 1, 1 }, { 0, 3, 4 }, { 0, 6, 6 }, { 0, 9, 9 } }
        << QList<QList<int>> { { 0, -1, 2, 2 }, { 3, -1, 5, 2 }, { 5, -1, 8, 2 }, { 8, -1, 11, 2 } }
        << QList<int> { 0, -1, 11, 2 };
    // Only the first row grows up and only the last grows down, so row 4 between them stays
    // uncovered.
    QTest::newRow("rows apart") << QList<QList<int>> { { 2, 1, 1 }, { 5, 0, 2 } }
                                << QList<QList<int>> { { 0, 1, 3, 3 }, { -1, 5, 4, 7 } } << QList<int> { -1, 1, 4, 7 };
    QTest::newRow("no runs") << QList<QList<int>>() << QList<QList<int>>() << QList<int> { 0, 0, 0, 0 };
}

void TestMaskFloodFill::regionData()
{
    QFETCH(QList<QList<int>>, runs);
    QFETCH(QList<QList<int>>, rects);
    QFETCH(QList<int>, box);
    QList<CMaskFloodFill::Run> input;
    for (const QList<int>& run : std::as_const(runs))
        input.append(CMaskFloodFill::Run { run.at(0), run.at(1), run.at(2) });
    QCOMPARE(CMaskFloodFill::RegionData(input), RegionBytes(rects, box));
}

void TestMaskFloodFill::regionFromRuns_data()
{
    // Reuses the region table: RegionFromRuns is checked on the same runs.
    regionData_data();
}

// The region made from a list of runs is the one their RGNDATA gives.
void TestMaskFloodFill::regionFromRuns()
{
    QFETCH(QList<QList<int>>, runs);
    QList<CMaskFloodFill::Run> input;
    for (const QList<int>& run : std::as_const(runs))
        input.append(CMaskFloodFill::Run { run.at(0), run.at(1), run.at(2) });
    CMaskFloodFill fill;
    CRgn rgn;
    // RegionFromRuns returns true exactly when there are runs.
    QCOMPARE(fill.RegionFromRuns(input, rgn), !input.isEmpty());
    if (input.isEmpty())
        return;
    CRgn fromData;
    QVERIFY(fromData.CreateFromData(CMaskFloodFill::RegionData(input)));
    QCOMPARE(rgn.GetRegionData(), fromData.GetRegionData());
}

void TestMaskFloodFill::regionCoversTheCell_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QRegion>("expected");

    // The grown rectangles cover the walls as well, so the region is the whole 11 by 5 picture.
    QTest::newRow("click on the line between two cells")
        << QStringList { "###########", "#....#....#", "#....#....#", "#....#....#", "###########" } << QPoint(5, 2)
        << QRegion(0, 0, 11, 5);
    QTest::newRow("one-row slit") << QStringList { "########", "##....##", "########" } << QPoint(3, 1)
                                  << QRegion(1, 0, 6, 3);
    // Row 2 reaches only x = 1, and as the last row it grows to (0, 2, 3, 4).
    QTest::newRow("cell with a notch") << QStringList { "######", "#....#", "#.####", "######" } << QPoint(1, 2)
                                       << (QRegion(0, 0, 6, 2) + QRegion(0, 2, 3, 2));
}

void TestMaskFloodFill::regionCoversTheCell()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, click);
    QFETCH(QRegion, expected);
    CMaskFloodFill fill;
    CRgn rgn;
    QVERIFY(rgn.CreateFromData(CMaskFloodFill::RegionData(fill.FillRows(MaskFromArt(art), click.x(), click.y()))));
    QCOMPARE(rgn.GetRegion(), expected);
}

void TestMaskFloodFill::regionStraightFromTheFill_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QList<QRect>>("bands"); // Qt rectangles, right and bottom inclusive

    // Each row of teeth grows into two rectangles that meet and one that
    // overlaps its neighbour (a one-pixel gap before the last pixel); the
    // rows of teeth make one band.
    QTest::newRow("teeth")
        << QStringList { "#########", "#.......#", "#.#.#.#.#", "#.#.#.#.#", "#.#.#.#.#", "#########" } << QPoint(4, 1)
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(8, 1)), QRect(QPoint(0, 2), QPoint(1, 5)),
                          QRect(QPoint(3, 2), QPoint(3, 5)), QRect(QPoint(5, 2), QPoint(8, 5)) };
    // The click on the wall row reaches both cells, but row 2 between them is not covered.
    QTest::newRow("rows apart") << QStringList { "######", "#....#", "######", "#....#", "######" } << QPoint(2, 2)
                                << QList<QRect> { QRect(QPoint(0, 0), QPoint(5, 1)),
                                                  QRect(QPoint(0, 3), QPoint(5, 4)) };

    // Rows of several words: white words reached whole, once from the left
    // and once from the right, and rows whose gaps close when grown.
    const auto row = [](int nWidth, const QList<int>& black) {
        QString str(nWidth, QLatin1Char('.'));
        str[0] = str[nWidth - 1] = QLatin1Char('#');
        for (const int x : black)
            str[x] = QLatin1Char('#');
        return str;
    };
    const QString wall(400, QLatin1Char('#'));
    // Row 2's runs end at 99 and start at 103 with a wide gap, so they grow to 100 and from 102,
    // leaving column 101 open.
    QTest::newRow("wide, a line of three in the middle row")
        << QStringList { QString(300, QLatin1Char('#')), row(300, {}), row(300, { 100, 101, 102 }),
                         QString(300, QLatin1Char('#')) }
        << QPoint(150, 1)
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(299, 1)), QRect(QPoint(0, 2), QPoint(100, 3)),
                          QRect(QPoint(102, 2), QPoint(299, 3)) };
    // The gap at 150 is one pixel before an ordinary run: the first run grows right to 150 and the
    // last starts at 150, so they meet.
    QTest::newRow("wide, reached from the right, a pixel gap closes")
        << QStringList { wall, row(400, {}), row(400, { 150 }), row(400, {}), wall } << QPoint(390, 2)
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(399, 4)) };
    // Only the second of two one-pixel gaps closes: a later run grows to the
    // left before a wide gap alone.
    QTest::newRow("wide, reached from the left, two pixel gaps")
        << QStringList { wall, row(400, { 70, 200 }), row(400, {}), wall } << QPoint(2, 1)
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(69, 1)), QRect(QPoint(71, 0), QPoint(399, 1)),
                          QRect(QPoint(0, 2), QPoint(399, 3)) };
}

void TestMaskFloodFill::regionStraightFromTheFill()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, click);
    QFETCH(QList<QRect>, bands);
    const CMonoBitmap mask = MaskFromArt(art);
    CMaskFloodFill fill;
    CRgn rgn;
    // FillRegion succeeds here, as every click reaches pixels.
    QVERIFY(fill.FillRegion(mask, click.x(), click.y(), rgn));
    // Rectangles are compared in order, so the band layout itself must match.
    QCOMPARE(QList<QRect>(rgn.GetRegion().begin(), rgn.GetRegion().end()), bands);
    // The same region as through the RGNDATA of the runs.
    CRgn fromData;
    QVERIFY(fromData.CreateFromData(CMaskFloodFill::RegionData(fill.FillRows(mask, click.x(), click.y()))));
    QCOMPARE(rgn.GetRegionData(), fromData.GetRegionData());
}

void TestMaskFloodFill::waitingEventsWaitForTheFill()
{
    // The event would open the isolated pixel (1, 0) to its neighbour: the
    // fill delivers no events, so it sees the pixel still closed in (and
    // reaches nothing), and the event runs only once the fill is done.
    CMonoBitmap mask = MaskFromArt({ "#.##" });
    bool bDelivered = false;
    // Queued, so the lambda runs only when posted events are sent.
    QMetaObject::invokeMethod(
        this,
        [&mask, &bDelivered] {
            mask.SetWhite(2, 0, true);
            bDelivered = true;
        },
        Qt::QueuedConnection);
    CMaskFloodFill fill;
    // No white neighbour yet, so no runs and an empty string.
    QCOMPARE(RunsText(fill.FillRows(mask, 1, 0)), QString());
    QCOMPARE(fill.Fill(mask, 1, 0), QList<QPoint>());
    QVERIFY(!bDelivered);
    // Delivers the queued event, opening (2, 0) as a neighbour of the click.
    QCoreApplication::sendPostedEvents();
    QVERIFY(bDelivered);
    QCOMPARE(RunsText(fill.FillRows(mask, 1, 0)), QStringLiteral("0:1-2"));
}

void TestMaskFloodFill::matchesTheBreadthFirstFill()
{
    // One fill object for every mask, as the buffers it keeps from one fill
    // to the next must not leak into the next.
    CMaskFloodFill fill;
    int nNonEmpty = 0;
    for (int nMask = 0; nMask < 400; ++nMask) {
        // Each mask has its own seed, so a failing mask number rebuilds the same mask and clicks.
        QRandomGenerator random(static_cast<quint32>(7919 * nMask + 1));
        const CMonoBitmap mask = RandomMask(random);
        for (int nClick = 0; nClick < 4; ++nClick) {
            // Clicks range from two pixels before to one pixel past each edge, so some fall off
            // the mask.
            const int x = random.bounded(-2, mask.GetWidth() + 2);
            const int y = random.bounded(-2, mask.GetHeight() + 2);
            // The failure message names the mask, its size, the click and its art.
            const QByteArray where = QStringLiteral("mask %1 (%2 x %3), click %4, %5:\n%6")
                                         .arg(nMask)
                                         .arg(mask.GetWidth())
                                         .arg(mask.GetHeight())
                                         .arg(x)
                                         .arg(y)
                                         .arg(ArtOf(mask))
                                         .toLocal8Bit();

            // A fresh reference for each click, so nothing carries over from one comparison to the
            // next.
            CReferenceRegion reference;
            const QList<QPair<int, QList<int>>> rows = CReferenceRegion::Rows(reference.Fill(mask, x, y));
            QList<QPoint> expected;
            // Flattens the sorted rows into row-major order, the order Fill must return.
            for (const auto& row : rows)
                for (const int nX : row.second)
                    expected.append(QPoint(nX, row.first));

            const QList<QPoint> points = fill.Fill(mask, x, y);
            QVERIFY2(points == expected, where.constData());
            const QList<CMaskFloodFill::Run> runs = fill.FillRows(mask, x, y);
            QVERIFY2(RunsText(runs) == RunsText(expected), where.constData());
            // The fast RegionData must give byte for byte what the reference builds from its rows.
            QVERIFY2(CMaskFloodFill::RegionData(runs) == CReferenceRegion::RegionData(rows), where.constData());

            // The region built straight from the fill: the very rectangles the
            // RGNDATA of the runs gives.
            CRgn fromData;
            QVERIFY(fromData.CreateFromData(CReferenceRegion::RegionData(rows)));
            CRgn rgn;
            // FillRegion reports success exactly when the fill reached pixels.
            QVERIFY2(fill.FillRegion(mask, x, y, rgn) == !points.isEmpty(), where.constData());
            if (!points.isEmpty()) {
                QVERIFY2(QList<QRect>(rgn.GetRegion().begin(), rgn.GetRegion().end())
                             == QList<QRect>(fromData.GetRegion().begin(), fromData.GetRegion().end()),
                         where.constData());
                QVERIFY2(rgn.GetRegionData() == fromData.GetRegionData(), where.constData());
            } else {
                // A fill that reaches nothing leaves the region without a handle.
                QVERIFY(!rgn.HasHandle());
            }
            if (!points.isEmpty())
                ++nNonEmpty;
        }
    }
    // Most clicks must land in a cell for the comparison to mean anything.
    QVERIFY2(nNonEmpty > 500, QByteArray::number(nNonEmpty).constData());
}

// Runs the tests without a GUI; the application object this provides delivers the queued event in
// waitingEventsWaitForTheFill.
QTEST_GUILESS_MAIN(TestMaskFloodFill)
#include "tst_maskfloodfill.moc"
