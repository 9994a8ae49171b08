#include "model/GapClosingFill.h"
#include "model/MaskFloodFill.h"
#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include "MaskArt.h"

#include <QRandomGenerator>
#include <QRegion>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Run = CMaskFloodFill::Run;

// In the masks drawn as text (MaskFromArt) of the expectations, 'a' marks
// white pixels the fill must take, 'b' white pixels it must not take (or
// must, where the fill is said to leak) and '.' white pixels left open.

// One flag per pixel, row by row.
using Plane = std::vector<bool>;

Plane PlaneOf(const QList<Run>& runs, int nWidth, int nHeight)
{
    Plane plane(static_cast<size_t>(nWidth * nHeight), false);
    for (const Run& run : runs)
        for (int x = run.nFirstX; x <= run.nLastX; ++x)
            plane[static_cast<size_t>(run.nY * nWidth + x)] = true;
    return plane;
}

QList<Run> RunsOf(const Plane& plane, int nWidth, int nHeight)
{
    QList<Run> runs;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            if (!plane[static_cast<size_t>(y * nWidth + x)])
                continue;
            if (!runs.isEmpty() && runs.last().nY == y && runs.last().nLastX == x - 1)
                runs.last().nLastX = x;
            else
                runs.append(Run { y, x, x });
        }
    }
    return runs;
}

QString Picture(const CMonoBitmap& mask, const Plane& reached)
{
    QString str;
    for (int y = 0; y < mask.GetHeight(); ++y) {
        for (int x = 0; x < mask.GetWidth(); ++x) {
            if (!mask.IsWhite(x, y))
                str += QLatin1Char('#');
            else
                str += reached[static_cast<size_t>(y * mask.GetWidth() + x)] ? QLatin1Char('*') : QLatin1Char('.');
        }
        str += QLatin1Char('\n');
    }
    return str;
}

// The fill as its rules say, pixel by pixel: the mask closed by squares, the
// closed cells within the closing's radius of the click's white neighbours,
// and every pixel within that radius of them that no other cell of the
// closed mask is as near to; smaller closings where that finds nothing,
// and the plain fill last.
Plane ReferenceFill(const CMonoBitmap& mask, QPoint click, int nGap)
{
    const int nWidth = mask.GetWidth();
    const int nHeight = mask.GetHeight();
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < nWidth && y < nHeight; };
    const auto white = [&](int x, int y) { return inside(x, y) && mask.IsWhite(x, y); };
    const auto index = [nWidth](int x, int y) { return static_cast<size_t>(y * nWidth + x); };
    Plane none(static_cast<size_t>(nWidth * nHeight), false);
    QList<QPoint> starts;
    for (const QPoint& p : { click + QPoint(-1, 0), click + QPoint(0, -1), click + QPoint(1, 0), click + QPoint(0, 1) })
        if (white(p.x(), p.y()))
            starts.append(p);
    if (!inside(click.x(), click.y()))
        return none;
    // The 4-connected pixels of open from p.
    const auto component = [&](const Plane& open, QPoint p) {
        Plane seen(open.size(), false);
        std::vector<QPoint> stack { p };
        seen[index(p.x(), p.y())] = true;
        while (!stack.empty()) {
            const QPoint q = stack.back();
            stack.pop_back();
            for (const QPoint& n : { q + QPoint(-1, 0), q + QPoint(0, -1), q + QPoint(1, 0), q + QPoint(0, 1) }) {
                if (inside(n.x(), n.y()) && open[index(n.x(), n.y())] && !seen[index(n.x(), n.y())]) {
                    seen[index(n.x(), n.y())] = true;
                    stack.push_back(n);
                }
            }
        }
        return seen;
    };
    for (int nRadius = (std::min(nGap, 16) + 1) / 2; nRadius > 0; --nRadius) {
        Plane closed(none.size(), false);
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                bool bOpen = true;
                for (int dy = -nRadius; dy <= nRadius && bOpen; ++dy)
                    for (int dx = -nRadius; dx <= nRadius && bOpen; ++dx)
                        bOpen = white(x + dx, y + dy);
                closed[index(x, y)] = bOpen;
            }
        }
        Plane cells = none;
        bool bAny = false;
        for (const QPoint& s : starts) {
            for (int y = s.y() - nRadius; y <= s.y() + nRadius; ++y) {
                for (int x = s.x() - nRadius; x <= s.x() + nRadius; ++x) {
                    if (!inside(x, y) || !closed[index(x, y)] || cells[index(x, y)])
                        continue;
                    const Plane cell = component(closed, QPoint(x, y));
                    if (std::count(cell.begin(), cell.end(), true) < 2)
                        continue; // a lone pixel has no white neighbour to start from
                    for (size_t i = 0; i < cell.size(); ++i)
                        cells[i] = cells[i] || cell[i];
                    bAny = true;
                }
            }
        }
        if (!bAny)
            continue;
        // A white pixel of the closed mask with a white 4-neighbour.
        const auto inCell = [&](int x, int y) {
            return inside(x, y) && closed[index(x, y)]
                   && ((inside(x - 1, y) && closed[index(x - 1, y)]) || (inside(x + 1, y) && closed[index(x + 1, y)])
                       || (inside(x, y - 1) && closed[index(x, y - 1)])
                       || (inside(x, y + 1) && closed[index(x, y + 1)]));
        };
        // The distance of the nearest pixel of the cells (bCells) or of the
        // other cells of the closed mask; nRadius + 1 when none is nearer.
        const auto distance = [&](int x, int y, bool bCells) {
            int nNearest = nRadius + 1;
            for (int dy = -nRadius; dy <= nRadius; ++dy) {
                for (int dx = -nRadius; dx <= nRadius; ++dx) {
                    if (!inCell(x + dx, y + dy) || cells[index(x + dx, y + dy)] != bCells)
                        continue;
                    nNearest = std::min(nNearest, std::max(std::abs(dx), std::abs(dy)));
                }
            }
            return nNearest;
        };
        Plane grown = none;
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                const int nCells = distance(x, y, true);
                grown[index(x, y)] = nCells <= nRadius && nCells < distance(x, y, false);
            }
        }
        return grown;
    }
    Plane plain = none;
    Plane whites(none.size());
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            whites[index(x, y)] = white(x, y);
    for (const QPoint& s : starts) {
        const Plane cell = component(whites, s);
        for (size_t i = 0; i < cell.size(); ++i)
            plain[i] = plain[i] || cell[i];
    }
    return plain;
}

// A mask of lines with breaks: a border, straight and diagonal segments,
// rectangles, some pixels cleared along the lines and some set alone.
CMonoBitmap RandomMask(quint32 nSeed, int nWidth, int nHeight)
{
    QRandomGenerator random(nSeed);
    CMonoBitmap mask;
    mask.Create(nWidth, nHeight);
    QImage& image = mask.GetImage();
    image.fill(1);
    const auto setBlack = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < nWidth && y < nHeight)
            mask.SetWhite(x, y, false);
    };
    for (int i = 0; i < 9; ++i) {
        int x = random.bounded(nWidth);
        int y = random.bounded(nHeight);
        const int dx = random.bounded(3) - 1;
        const int dy = dx == 0 ? (random.bounded(2) == 0 ? -1 : 1) : random.bounded(3) - 1;
        const int nLength = 5 + random.bounded(nWidth);
        const int nThick = random.bounded(4) == 0 ? 2 : 1;
        for (int n = 0; n < nLength; ++n, x += dx, y += dy)
            for (int t = 0; t < nThick; ++t)
                setBlack(x + (dy != 0 ? t : 0), y + (dy == 0 ? t : 0));
    }
    for (int i = 0; i < 25; ++i) {
        const int x = random.bounded(nWidth);
        const int y = random.bounded(nHeight);
        const int nSize = 1 + random.bounded(4);
        for (int dy = 0; dy < nSize; ++dy)
            for (int dx = 0; dx < nSize; ++dx)
                if (x + dx < nWidth && y + dy < nHeight)
                    mask.SetWhite(x + dx, y + dy, true);
    }
    for (int i = 0; i < 6; ++i)
        setBlack(random.bounded(nWidth), random.bounded(nHeight));
    return mask;
}

const QStringList kVerticalGap3 {
    "######################", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#",
    "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#",
    "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#", "######################",
};

const QStringList kHorizontalGap4 {
    "##############", "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#",
    "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#", "#aaaaaaaaaaaa#", "#####....#####", "#bbbbbbbbbbbb#",
    "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#",
    "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#", "#bbbbbbbbbbbb#", "##############",
};

// A door in a wall: a rectangle of one-pixel lines whose left side and
// bottom stop short of their corner, nBreak pixels apart both ways, so that
// the door opens into the wall by a diagonal slit. The door's pixels are
// 'a', the wall's 'b' and the pixels on the straight line between the two
// line ends '.'. The wall is wide enough all round for a closing of 8.
QStringList DoorWithBrokenCorner(int nBreak)
{
    constexpr int kWidth = 44;
    constexpr int kHeight = 40;
    constexpr int kLeft = 12;
    constexpr int kTop = 11;
    constexpr int kRight = 31;
    constexpr int kBottom = 28;
    QStringList art;
    for (int y = 0; y < kHeight; ++y) {
        QString row;
        for (int x = 0; x < kWidth; ++x) {
            const bool bBorder = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
            const bool bDoor = ((y == kTop || (y == kBottom && x >= kLeft + nBreak)) && x >= kLeft && x <= kRight)
                               || ((x == kRight || (x == kLeft && y <= kBottom - nBreak)) && y >= kTop && y <= kBottom);
            // Where the slit lies: right of, above or on its line.
            const int nSide = (x - kLeft) - (y - (kBottom - nBreak));
            const bool bInside = x > kLeft && x < kRight && y > kTop && y < kBottom;
            const bool bCorner = x >= kLeft && y <= kBottom && x <= kLeft + nBreak && y >= kBottom - nBreak;
            if (bBorder || bDoor)
                row += QLatin1Char('#');
            else if (bCorner && nSide == 0)
                row += QLatin1Char('.');
            else if (bInside && (!bCorner || nSide > 0))
                row += QLatin1Char('a');
            else
                row += QLatin1Char('b');
        }
        art << row;
    }
    return art;
}

} // namespace

class TestGapClosingFill : public QObject {
    Q_OBJECT

private slots:
    void gapsClose_data();
    void gapsClose();
    void followsTheRules_data();
    void followsTheRules();
    void zeroGapIsThePlainFill_data();
    void zeroGapIsThePlainFill();
    void cellsWithoutGapsKeepTheirRegion_data();
    void cellsWithoutGapsKeepTheirRegion();
    void neighboursMeetInTheGap_data();
    void neighboursMeetInTheGap();
    void closedCornerKeepsToItsSide_data();
    void closedCornerKeepsToItsSide();
    void closedMaskFollowsTheMask();
    void closeLines_data();
    void closeLines();
};

void TestGapClosingFill::gapsClose_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("leaks");

    const QStringList verticalGap5 {
        "######################", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#",
        "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa.bbbbbbbbbb#",
        "#aaaaaaaaa.bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#", "#aaaaaaaaa#bbbbbbbbbb#",
        "#aaaaaaaaa#bbbbbbbbbb#", "######################",
    };
    // A one-pixel diagonal line broken for two pixels.
    const QStringList diagonalBreak {
        "########################", "##.....................#", "#.#....................#", "#..#.....aaaaaaaaaaaa..#",
        "#...#.....aaaaaaaaaaa..#", "#....#.....aaaaaaaaaa..#", "#.....#.....aaaaaaaaa..#", "#......#.....aaaaaaaa..#",
        "#.......#.....aaaaaaa..#", "#..b.....#.....aaaaaa..#", "#..bb.....#.....aaaaa..#", "#..bbb...........aaaa..#",
        "#..bbbb...........aaa..#", "#..bbbbb.....#.....aa..#", "#..bbbbbb.....#.....a..#", "#..bbbbbbb.....#.......#",
        "#..bbbbbbbb.....#......#", "#..bbbbbbbbb.....#.....#", "#..bbbbbbbbbb.....#....#", "#..bbbbbbbbbbb.....#...#",
        "#..bbbbbbbbbbbb.....#..#", "#....................#.#", "#.....................##", "########################",
    };
    // A cell with a channel three pixels wide: a gap size of 4 cuts it off at
    // its mouth, a smaller one leaves it to the cell. A click inside it takes
    // the cell with it.
    const QStringList channelCut {
        "##############################", "#aaaaaaaaaaaaa################", "#aaaaaaaaaaaaa################",
        "#aaaaaaaaaaaaa################", "#aaaaaaaaaaaaa################", "#aaaaaaaaaaaaa################",
        "#aaaaaaaaaaaaa..bbbbbbbbbbbb##", "#aaaaaaaaaaaaa..bbbbbbbbbbbb##", "#aaaaaaaaaaaaa..bbbbbbbbbbbb##",
        "#aaaaaaaaaaaaa################", "#aaaaaaaaaaaaa################", "#aaaaaaaaaaaaa################",
        "#aaaaaaaaaaaaa################", "##############################",
    };
    QStringList channelTaken = channelCut;
    for (QString& row : channelTaken)
        row.replace(QLatin1Char('b'), QLatin1Char('a')).replace(QLatin1Char('.'), QLatin1Char('a'));

    QTest::newRow("gap 3, plain fill") << kVerticalGap3 << QPoint(4, 5) << 0 << true;
    QTest::newRow("gap 3, size 2") << kVerticalGap3 << QPoint(4, 5) << 2 << true;
    QTest::newRow("gap 3, size 3") << kVerticalGap3 << QPoint(4, 5) << 3 << false;
    QTest::newRow("gap 3, size 4") << kVerticalGap3 << QPoint(4, 5) << 4 << false;
    QTest::newRow("gap 3, size 16, cells narrower than the closing") << kVerticalGap3 << QPoint(4, 5) << 16 << false;
    QTest::newRow("gap 3, click on the line") << kVerticalGap3 << QPoint(10, 2) << 4 << true;
    QTest::newRow("horizontal gap 4, size 4") << kHorizontalGap4 << QPoint(6, 3) << 4 << false;
    QTest::newRow("horizontal gap 4, size 3") << kHorizontalGap4 << QPoint(6, 3) << 3 << false;
    QTest::newRow("horizontal gap 4, size 2") << kHorizontalGap4 << QPoint(6, 3) << 2 << true;
    QTest::newRow("gap 5, size 4") << verticalGap5 << QPoint(4, 6) << 4 << true;
    QTest::newRow("gap 5, size 6") << verticalGap5 << QPoint(4, 6) << 6 << false;
    QTest::newRow("diagonal break, plain fill") << diagonalBreak << QPoint(15, 5) << 0 << true;
    QTest::newRow("diagonal break, size 2") << diagonalBreak << QPoint(15, 5) << 2 << false;
    QTest::newRow("diagonal break, size 4") << diagonalBreak << QPoint(15, 5) << 4 << false;
    QTest::newRow("channel, size 4, click in the cell") << channelCut << QPoint(6, 6) << 4 << false;
    QTest::newRow("channel, size 2, click in the cell") << channelCut << QPoint(6, 6) << 2 << true;
    QTest::newRow("channel, size 4, click in the channel") << channelTaken << QPoint(22, 7) << 4 << false;
    QTest::newRow("channel, size 16, click in the channel") << channelTaken << QPoint(22, 7) << 16 << false;
}

void TestGapClosingFill::gapsClose()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, click);
    QFETCH(int, gap);
    QFETCH(bool, leaks);
    const CMonoBitmap mask = MaskFromArt(art);
    CGapClosingFill fill;
    const Plane reached = PlaneOf(fill.FillRows(mask, click.x(), click.y(), gap), mask.GetWidth(), mask.GetHeight());
    for (int y = 0; y < art.size(); ++y) {
        for (int x = 0; x < art.at(y).size(); ++x) {
            const QChar c = art.at(y).at(x);
            const bool bReached = reached[static_cast<size_t>(y * mask.GetWidth() + x)];
            if (c == QLatin1Char('#'))
                QVERIFY2(!bReached, qPrintable(QStringLiteral("black pixel %1,%2 taken\n").arg(x).arg(y)
                                               + Picture(mask, reached)));
            else if (c == QLatin1Char('a') || (c == QLatin1Char('b') && leaks))
                QVERIFY2(bReached,
                         qPrintable(QStringLiteral("%1,%2 left out\n").arg(x).arg(y) + Picture(mask, reached)));
            else if (c == QLatin1Char('b'))
                QVERIFY2(!bReached, qPrintable(QStringLiteral("%1,%2 taken\n").arg(x).arg(y) + Picture(mask, reached)));
        }
    }
}

void TestGapClosingFill::followsTheRules_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("gap");
    for (quint32 nSeed = 1; nSeed <= 12; ++nSeed) {
        for (const int nGap : { 1, 2, 4, 5, 8 })
            QTest::addRow("mask %u, gap %d", nSeed, nGap) << nSeed << nGap;
    }
}

// Against the rules applied pixel by pixel, at clicks all over random masks
// whose sizes put the right edge inside a word and on its end; one fill
// object for all clicks, as the model keeps it.
void TestGapClosingFill::followsTheRules()
{
    QFETCH(quint32, seed);
    QFETCH(int, gap);
    const int nWidth = seed % 2 == 0 ? 64 : 45;
    const int nHeight = 37;
    const CMonoBitmap mask = RandomMask(seed, nWidth, nHeight);
    CGapClosingFill fill;
    QRandomGenerator random(seed * 7919);
    for (int i = 0; i < 12; ++i) {
        const QPoint click(random.bounded(-1, nWidth + 1), random.bounded(-1, nHeight + 1));
        const QList<Run> runs = fill.FillRows(mask, click.x(), click.y(), gap);
        const Plane expected = ReferenceFill(mask, click, gap);
        QVERIFY2(runs == RunsOf(expected, nWidth, nHeight),
                 qPrintable(QStringLiteral("click %1,%2\nexpected\n%3got\n%4")
                                .arg(click.x())
                                .arg(click.y())
                                .arg(Picture(mask, expected), Picture(mask, PlaneOf(runs, nWidth, nHeight)))));
        // The region is the one the rules for runs give.
        CRgn rgn;
        const bool bMade = fill.FillRegion(mask, click.x(), click.y(), gap, rgn);
        QCOMPARE(bMade, !runs.isEmpty());
        if (bMade) {
            CRgn fromData;
            QVERIFY(fromData.CreateFromData(CMaskFloodFill::RegionData(runs)));
            QCOMPARE(rgn.GetRegionData(), fromData.GetRegionData());
        }
    }
}

void TestGapClosingFill::zeroGapIsThePlainFill_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("gap 3") << kVerticalGap3 << 0u;
    QTest::newRow("horizontal gap 4") << kHorizontalGap4 << 0u;
    QTest::newRow("teeth") << QStringList { "#########", "#.......#", "#.#.#.#.#", "#.#.#.#.#", "#########" } << 0u;
    for (quint32 nSeed = 21; nSeed <= 26; ++nSeed)
        QTest::addRow("random mask %u", nSeed) << QStringList() << nSeed;
}

// Gap size 0 gives the regions of a fresh plain fill, bit for bit, also
// after the object filled with other sizes and on other masks.
void TestGapClosingFill::zeroGapIsThePlainFill()
{
    QFETCH(QStringList, art);
    QFETCH(quint32, seed);
    const CMonoBitmap mask = art.isEmpty() ? RandomMask(seed, 70, 41) : MaskFromArt(art);
    const CMonoBitmap other = RandomMask(seed + 100, 130, 90);
    CGapClosingFill fill;
    for (int y = -1; y <= mask.GetHeight(); ++y) {
        for (int x = -1; x <= mask.GetWidth(); ++x) {
            CRgn plain;
            const bool bPlain = CMaskFloodFill().FillRegion(mask, x, y, plain);
            CRgn rgn;
            QCOMPARE(fill.FillRegion(mask, x, y, 0, rgn), bPlain);
            QCOMPARE(rgn.GetRegionData(), plain.GetRegionData());
            if ((x + y) % 17 == 0) {
                CRgn dropped;
                fill.FillRegion(other, x, y, 4, dropped);
            }
        }
    }
}

void TestGapClosingFill::cellsWithoutGapsKeepTheirRegion_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("gap");
    // Cells whose every part is wider than the closing.
    QStringList twoCells;
    twoCells << QString(40, QLatin1Char('#'));
    for (int y = 1; y < 29; ++y)
        twoCells << QStringLiteral("#%1#%2#").arg(QString(18, QLatin1Char('.')), QString(19, QLatin1Char('.')));
    twoCells << QString(40, QLatin1Char('#'));
    QStringList ell = twoCells;
    for (int y = 12; y < 29; ++y)
        ell[y].replace(10, 9, QString(9, QLatin1Char('#')));
    for (const int nGap : { 2, 4, 8 }) {
        QTest::addRow("rectangle, gap %d", nGap) << twoCells << QPoint(30, 14) << nGap;
        QTest::addRow("L shape, gap %d", nGap) << ell << QPoint(4, 4) << nGap;
        QTest::addRow("L shape, click by its inner corner, gap %d", nGap) << ell << QPoint(9, 13) << nGap;
    }
}

void TestGapClosingFill::cellsWithoutGapsKeepTheirRegion()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, click);
    QFETCH(int, gap);
    const CMonoBitmap mask = MaskFromArt(art);
    CRgn plain;
    QVERIFY(CMaskFloodFill().FillRegion(mask, click.x(), click.y(), plain));
    CGapClosingFill fill;
    CRgn rgn;
    QVERIFY(fill.FillRegion(mask, click.x(), click.y(), gap, rgn));
    QCOMPARE(rgn.GetRegionData(), plain.GetRegionData());
}

void TestGapClosingFill::neighboursMeetInTheGap_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::newRow("vertical gap") << kVerticalGap3 << QPoint(4, 5) << QPoint(15, 5);
    QTest::newRow("horizontal gap") << kHorizontalGap4 << QPoint(6, 3) << QPoint(6, 15);
}

// The two cells of a gap, each clicked, reach under their lines and into the
// gap as far as the plain regions reach under a line: together they cover
// the whole mask, with no seam left in the gap.
void TestGapClosingFill::neighboursMeetInTheGap()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    const CMonoBitmap mask = MaskFromArt(art);
    CGapClosingFill fill;
    CRgn one;
    CRgn two;
    QVERIFY(fill.FillRegion(mask, first.x(), first.y(), 4, one));
    QVERIFY(fill.FillRegion(mask, second.x(), second.y(), 4, two));
    QVERIFY(!one.PtInRegion(second.x(), second.y()));
    QVERIFY(!two.PtInRegion(first.x(), first.y()));
    QCOMPARE(one.GetRegion() + two.GetRegion(), QRegion(0, 0, mask.GetWidth(), mask.GetHeight()));
}

void TestGapClosingFill::closedCornerKeepsToItsSide_data()
{
    QTest::addColumn<int>("slit");
    QTest::addColumn<int>("gap");
    for (const auto& [nSlit, nGap] : { std::pair(3, 2), std::pair(3, 4), std::pair(4, 4), std::pair(4, 6),
                                       std::pair(4, 8), std::pair(6, 6), std::pair(6, 8) })
        QTest::addRow("slit %d, gap %d", nSlit, nGap) << nSlit << nGap;
}

// A door whose corner is broken, closed from both sides: neither region
// reaches past the line that closes the slit into the other's pixels (but
// for the one pixel the region rules grow every region by, as under a line),
// each fills its own side up to that line, and no white pixel is left to
// neither.
void TestGapClosingFill::closedCornerKeepsToItsSide()
{
    QFETCH(int, slit);
    QFETCH(int, gap);
    const QStringList art = DoorWithBrokenCorner(slit);
    const CMonoBitmap mask = MaskFromArt(art);
    CGapClosingFill fill;
    CRgn door;
    CRgn wall;
    QVERIFY(fill.FillRegion(mask, 20, 18, gap, door));
    QVERIFY(fill.FillRegion(mask, 3, 3, gap, wall));
    // Made with the gaps closed, neither reaches past them.
    QVERIFY(!fill.ReachesPastGaps(mask, 20, 18, gap, door));
    QVERIFY(!fill.ReachesPastGaps(mask, 3, 3, gap, wall));
    // The pixels around the slit: upper case where a pixel is in the wrong region.
    const auto picture = [&] {
        QString str;
        for (int y = 20; y < 35; ++y) {
            for (int x = 6; x < 22; ++x) {
                const QChar c = art.at(y).at(x);
                const bool bDoor = door.PtInRegion(x, y);
                const bool bWall = wall.PtInRegion(x, y);
                if (c == QLatin1Char('a'))
                    str += bWall ? QLatin1Char('W') : bDoor ? QLatin1Char('d') : QLatin1Char('?');
                else if (c == QLatin1Char('b'))
                    str += bDoor ? QLatin1Char('D') : bWall ? QLatin1Char('w') : QLatin1Char('?');
                else
                    str += c;
            }
            str += QLatin1Char('\n');
        }
        return str;
    };
    const auto nextToTheLine = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (art.at(y + dy).at(x + dx) == QLatin1Char('.'))
                    return true;
        return false;
    };
    for (int y = 0; y < art.size(); ++y) {
        for (int x = 0; x < art.at(y).size(); ++x) {
            const QChar c = art.at(y).at(x);
            const QString strWhere = QStringLiteral("%1,%2 ").arg(x).arg(y);
            if (c == QLatin1Char('a')) {
                QVERIFY2(door.PtInRegion(x, y), qPrintable(strWhere + "not in the door\n" + picture()));
                QVERIFY2(!wall.PtInRegion(x, y) || nextToTheLine(x, y),
                         qPrintable(strWhere + "of the door in the wall\n" + picture()));
            } else if (c == QLatin1Char('b')) {
                QVERIFY2(wall.PtInRegion(x, y), qPrintable(strWhere + "not in the wall\n" + picture()));
                QVERIFY2(!door.PtInRegion(x, y) || nextToTheLine(x, y),
                         qPrintable(strWhere + "of the wall in the door\n" + picture()));
            } else if (c == QLatin1Char('.')) {
                QVERIFY2(door.PtInRegion(x, y) || wall.PtInRegion(x, y),
                         qPrintable(strWhere + "in neither\n" + picture()));
            }
        }
    }
}

// The closed masks are kept, but never past a change of the mask.
void TestGapClosingFill::closedMaskFollowsTheMask()
{
    CMonoBitmap mask = MaskFromArt(kVerticalGap3);
    CGapClosingFill fill;
    const QPoint right(15, 5);
    const auto takesRight = [&] {
        const QList<Run> runs = fill.FillRows(mask, 4, 5, 4);
        return std::any_of(runs.begin(), runs.end(), [&](const Run& run) {
            return run.nY == right.y() && run.nFirstX <= right.x() && run.nLastX >= right.x();
        });
    };
    QVERIFY(!takesRight());
    for (int y = 2; y <= 8; ++y)
        mask.SetWhite(10, y, true);
    QVERIFY(takesRight());
    for (int y = 1; y <= 10; ++y)
        mask.SetWhite(10, y, false);
    QVERIFY(!takesRight());
    mask = MaskFromArt(kHorizontalGap4);
    const QList<Run> runs = fill.FillRows(mask, 6, 3, 4);
    QVERIFY(!runs.isEmpty());
    QCOMPARE(runs.constLast().nY, 9);
}

void TestGapClosingFill::closeLines_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QStringList>("closed");
    QTest::newRow("a dot, radius 1") << QStringList { ".......", ".......", "...#...", ".......", "......." } << 1
                                     << QStringList { "#######", "#.###.#", "#.###.#", "#.###.#", "#######" };
    QTest::newRow("a dot, radius 2") << QStringList {
        "...........", "...........", "...........", "...........", ".....#.....",
        "...........", "...........", "...........", "..........."
    } << 2 << QStringList { "###########", "###########", "##.#####.##", "##.#####.##", "##.#####.##",
                            "##.#####.##", "##.#####.##", "###########", "###########" };
    QTest::newRow("gap of two closes, radius 1")
        << QStringList { "........", "........", "##..####", "........", "........" } << 1
        << QStringList { "########", "########", "########", "########", "########" };
}

void TestGapClosingFill::closeLines()
{
    QFETCH(QStringList, art);
    QFETCH(int, radius);
    QFETCH(QStringList, closed);
    const CMonoBitmap result = CGapClosingFill::CloseLines(MaskFromArt(art), radius);
    QStringList rows;
    for (int y = 0; y < result.GetHeight(); ++y) {
        QString row;
        for (int x = 0; x < result.GetWidth(); ++x)
            row += result.IsWhite(x, y) ? QLatin1Char('.') : QLatin1Char('#');
        rows << row;
    }
    QCOMPARE(rows, closed);
}

QTEST_GUILESS_MAIN(TestGapClosingFill)
#include "tst_gapclosingfill.moc"
