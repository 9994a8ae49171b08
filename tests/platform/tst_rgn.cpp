/*
 * Checks how CRgn converts between QRegion and RGNDATA bytes: a 32-byte header (size, type,
 * rectangle count, rectangle bytes, bounds), then 16-byte rectangles with exclusive right and
 * bottom. Regions enter through SetRegion, CreateFromData or CreateFromBands. GetRegionData is
 * compared with the bytes that SetRegion writes for the same pixels built by union, so every route
 * must give the same top-to-bottom, joined band form. Combining, offsetting and hit tests are also
 * checked, along with CMonoBitmap's padded file rows.
 */
#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include <QTest>
#include <QtEndian>

namespace {

// Each value is written as a 4-byte little-endian integer, which is the layout of every expected
// byte string below.
QByteArray Ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (const qint32 n : values) {
        char field[4];
        qToLittleEndian(n, field);
        bytes.append(field, 4);
    }
    return bytes;
}

} // namespace

class TestRgn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void regionDataIsBandedRgnData_data();
    void regionDataIsBandedRgnData();
    void regionFromData_data();
    void regionFromData();
    void bandedDataBecomesCanonical_data();
    void bandedDataBecomesCanonical();
    void regionFromBands_data();
    void regionFromBands();
    void manyTinyBands();
    void qtBandsAreWrittenJoined();
    void combineOffsetAndHitTest();
    void maskFileRowsArePaddedTo16Bits();
};

void TestRgn::regionDataIsBandedRgnData_data()
{
    QTest::addColumn<QList<QRect>>("rects"); // unioned in this order, Qt rectangles
    QTest::addColumn<QByteArray>("expected");
    // QRect(2,3,4,5) covers x 2..5 and y 3..7, so with exclusive ends it is written as 2,3,6,8,
    // and the bounds are the same.
    QTest::newRow("one rectangle") << QList<QRect> { QRect(2, 3, 4, 5) }
                                   << Ints({ 32, 1, 1, 16, 2, 3, 6, 8, 2, 3, 6, 8 });
    // An L shape: a wide band on top, a narrow one below.
    QTest::newRow("two bands") << QList<QRect> { QRect(0, 2, 2, 3), QRect(0, 0, 5, 2) }
                               << Ints({ 32, 1, 2, 32, 0, 0, 5, 5, 0, 0, 5, 2, 0, 2, 2, 5 });
    // Two rectangles side by side in one band, listed left to right.
    QTest::newRow("one band, two rectangles") << QList<QRect> { QRect(10, 0, 2, 2), QRect(0, 0, 2, 2) }
                                              << Ints({ 32, 1, 2, 32, 0, 0, 12, 2, 0, 0, 2, 2, 10, 0, 12, 2 });
    // An empty region still gets the full header, with count, byte size and bounds all zero.
    QTest::newRow("empty") << QList<QRect>() << Ints({ 32, 1, 0, 0, 0, 0, 0, 0 });
}

void TestRgn::regionDataIsBandedRgnData()
{
    QFETCH(QList<QRect>, rects);
    QFETCH(QByteArray, expected);
    QRegion region;
    for (const QRect& r : std::as_const(rects))
        region += r;
    CRgn rgn;
    QCOMPARE(rgn.GetRegionData(), QByteArray()); // no handle, no data
    rgn.SetRegion(region);
    // In the two-band row, the top band (0,0,5,2) comes before (0,2,2,5) whatever the union order,
    // and the bounds 0,0,5,5 enclose both.
    QCOMPARE(rgn.GetRegionData(), expected);

    // Reading the bytes back must give the same QRegion and write identical bytes again.
    CRgn back;
    QVERIFY(back.CreateFromData(expected));
    QCOMPARE(back.GetRegion(), region);
    QCOMPARE(back.GetRegionData(), expected);
}

void TestRgn::regionFromData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("created");
    QTest::addColumn<qint64>("pixels");
    // A header with no rectangles is accepted and gives a handle on an empty region.
    QTest::newRow("no rectangles") << Ints({ 32, 1, 0, 0, 0, 0, 0, 0 }) << true << qint64(0);
    // (2,2,4,4) lies inside (0,0,4,4), so the union is 16 pixels; the rectangles need not be
    // sorted or disjoint.
    QTest::newRow("unsorted, overlapping")
        << Ints({ 32, 1, 2, 32, 0, 0, 4, 4, 2, 2, 4, 4, 0, 0, 4, 4 }) << true << qint64(16);
    // (5,5,5,9) has zero width, so only the 3 by 3 square counts, giving 9 pixels.
    QTest::newRow("degenerate rectangle ignored")
        << Ints({ 32, 1, 2, 32, 0, 0, 3, 3, 0, 0, 3, 3, 5, 5, 5, 9 }) << true << qint64(9);
    // Five rectangles are claimed but only one is present. Such data is refused, as are a header
    // size of 28, a type of 2 and a buffer shorter than the header.
    QTest::newRow("count beyond the bytes") << Ints({ 32, 1, 5, 80, 0, 0, 1, 1, 0, 0, 1, 1 }) << false << qint64(0);
    QTest::newRow("wrong header size") << Ints({ 28, 1, 0, 0, 0, 0, 0, 0 }) << false << qint64(0);
    QTest::newRow("wrong type") << Ints({ 32, 2, 0, 0, 0, 0, 0, 0 }) << false << qint64(0);
    QTest::newRow("shorter than the header") << Ints({ 32, 1 }) << false << qint64(0);
}

void TestRgn::regionFromData()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, created);
    QFETCH(qint64, pixels);
    CRgn rgn;
    QCOMPARE(rgn.CreateFromData(data), created);
    // A refused buffer leaves no handle and a pixel count of zero.
    QCOMPARE(rgn.HasHandle(), created);
    QCOMPARE(rgn.GetPixelCount(), pixels);
    // A region with no pixels must not contain the origin, even when it was created.
    if (pixels == 0)
        QVERIFY(!rgn.PtInRegion(0, 0));
}

void TestRgn::bandedDataBecomesCanonical_data()
{
    // Rectangles (left, top, right, bottom) as a fill writes them: one band per pixel row.
    QTest::addColumn<QList<QRect>>("rows");
    QTest::addColumn<int>("count");
    // Three rows with equal spans join into the single rectangle (1,0)-(5,3).
    QTest::newRow("equal rows join") << QList<QRect> {
        QRect(QPoint(1, 0), QPoint(4, 0)), QRect(QPoint(1, 1), QPoint(4, 1)), QRect(QPoint(1, 2), QPoint(4, 2))
    } << 1;
    // 4..7 and 8..11 touch, so rows 0 and 1 join into 4..11, which then matches row 2: one
    // rectangle.
    QTest::newRow("touching rectangles of a row join")
        << QList<QRect> { QRect(QPoint(4, 0), QPoint(7, 1)), QRect(QPoint(8, 0), QPoint(11, 1)),
                          QRect(QPoint(4, 2), QPoint(11, 2)) }
        << 1;
    // Row 0 is full, rows 1 and 2 split into 0..2 and 6..9, and row 3 is full. The middle rows
    // join into one band of two rectangles, so 1 + 2 + 1 = 4.
    QTest::newRow("changing spans") << QList<QRect> {
        QRect(QPoint(0, 0), QPoint(9, 0)), QRect(QPoint(0, 1), QPoint(2, 1)), QRect(QPoint(6, 1), QPoint(9, 1)),
        QRect(QPoint(0, 2), QPoint(2, 2)), QRect(QPoint(6, 2), QPoint(9, 2)), QRect(QPoint(0, 3), QPoint(9, 3))
    } << 4;
    // A run, a one-pixel gap and a last pixel grow into overlapping rectangles.
    QTest::newRow("overlapping rectangles of a row join")
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(8, 0)), QRect(QPoint(7, 0), QPoint(11, 0)) } << 1;
    // Rows 0 and 5 are not neighbours, so equal spans still leave two rectangles.
    QTest::newRow("rows apart") << QList<QRect> { QRect(QPoint(0, 0), QPoint(3, 0)), QRect(QPoint(0, 5), QPoint(3, 5)) }
                                << 2;
}

void TestRgn::bandedDataBecomesCanonical()
{
    QFETCH(QList<QRect>, rows);
    QFETCH(int, count);
    QRegion united;
    // The bounds are left zero, and CreateFromData still accepts the data.
    QByteArray data = Ints({ 32, 1, qint32(rows.size()), qint32(rows.size() * 16), 0, 0, 0, 0 });
    for (const QRect& r : std::as_const(rows)) {
        united += r;
        // Qt's right and bottom are inclusive, so 1 is added to each to write them exclusive.
        data += Ints({ r.left(), r.top(), r.right() + 1, r.bottom() + 1 });
    }
    CRgn expected;
    expected.SetRegion(united);
    CRgn rgn;
    QVERIFY(rgn.CreateFromData(data));
    // An empty xor means both regions hold exactly the same pixels, whatever their rectangles.
    QVERIFY(rgn.GetRegion().xored(united).isEmpty()); // the same pixels
    QCOMPARE(rgn.GetRectCount(), count);
    QCOMPARE(rgn.GetRegionData(), expected.GetRegionData());
    // With 4 rectangles the data is 32 + 64 = 96 bytes.
    QCOMPARE(rgn.GetRegionData().size(), 32 + 16 * count);
}

void TestRgn::regionFromBands_data()
{
    // Rectangles as Qt takes them (right and bottom inclusive).
    QTest::addColumn<QList<QRect>>("bands");
    QTest::addColumn<bool>("canonical");
    QTest::newRow("none") << QList<QRect>() << true;
    QTest::newRow("one rectangle") << QList<QRect> { QRect(QPoint(2, 3), QPoint(5, 7)) } << true;
    QTest::newRow("bands of changing spans")
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(9, 1)), QRect(QPoint(0, 2), QPoint(2, 4)),
                          QRect(QPoint(6, 2), QPoint(9, 4)), QRect(QPoint(0, 5), QPoint(9, 5)) }
        << true;
    QTest::newRow("equal bands apart") << QList<QRect> { QRect(QPoint(0, 0), QPoint(3, 0)),
                                                         QRect(QPoint(0, 2), QPoint(3, 2)) }
                                       << true;
    // A one-pixel gap at x 4 keeps these two rectangles apart, so the list is already canonical.
    QTest::newRow("rectangles of a band a pixel apart")
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(3, 1)), QRect(QPoint(5, 0), QPoint(7, 1)) } << true;
    // This row and the following ones are refused: touching or overlapping rectangles in a band,
    // right-to-left order, equal neighbouring rows left apart, bands sharing row 2, bands bottom
    // up, and a zero-width rectangle.
    QTest::newRow("touching rectangles in a band")
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(3, 1)), QRect(QPoint(4, 0), QPoint(7, 1)) } << false;
    QTest::newRow("overlapping rectangles in a band")
        << QList<QRect> { QRect(QPoint(0, 0), QPoint(8, 0)), QRect(QPoint(7, 0), QPoint(11, 0)) } << false;
    QTest::newRow("a band left to right the wrong way")
        << QList<QRect> { QRect(QPoint(5, 0), QPoint(7, 1)), QRect(QPoint(0, 0), QPoint(3, 1)) } << false;
    QTest::newRow("equal neighbouring bands unjoined")
        << QList<QRect> { QRect(QPoint(1, 0), QPoint(4, 0)), QRect(QPoint(1, 1), QPoint(4, 1)) } << false;
    QTest::newRow("bands overlapping") << QList<QRect> { QRect(QPoint(0, 0), QPoint(3, 2)),
                                                         QRect(QPoint(5, 2), QPoint(6, 3)) }
                                       << false;
    QTest::newRow("bands bottom up") << QList<QRect> { QRect(QPoint(0, 5), QPoint(3, 5)),
                                                       QRect(QPoint(0, 0), QPoint(1, 0)) }
                                     << false;
    QTest::newRow("empty rectangle") << QList<QRect> { QRect(QPoint(0, 0), QPoint(3, 0)), QRect(4, 4, 0, 3) } << false;
}

void TestRgn::regionFromBands()
{
    QFETCH(QList<QRect>, bands);
    QFETCH(bool, canonical);
    CRgn rgn;
    // The region starts with a handle, so a refused list must also drop that handle.
    rgn.CreateRectRgn(0, 0, 1, 1);
    QCOMPARE(rgn.CreateFromBands(bands.constData(), bands.size()), canonical);
    QCOMPARE(rgn.HasHandle(), canonical);
    if (!canonical)
        return;
    // The same region, rectangle for rectangle, as the same rectangles through RGNDATA.
    QByteArray data = Ints({ 32, 1, qint32(bands.size()), qint32(bands.size() * 16), 0, 0, 0, 0 });
    for (const QRect& r : std::as_const(bands))
        data += Ints({ r.left(), r.top(), r.right() + 1, r.bottom() + 1 });
    CRgn fromData;
    QVERIFY(fromData.CreateFromData(data));
    // Accepted bands are kept rectangle for rectangle, so iterating the region gives back the
    // input list.
    QCOMPARE(QList<QRect>(rgn.GetRegion().begin(), rgn.GetRegion().end()), bands);
    QCOMPARE(rgn.GetRegion(), fromData.GetRegion());
    QCOMPARE(rgn.GetRegionData(), fromData.GetRegionData());
    QCOMPARE(rgn.GetRects(), bands);
}

void TestRgn::manyTinyBands()
{
    // A band per pixel row, every other one the same: nothing joins, and the
    // bytes are those of a region built by union.
    QList<QRect> bands;
    QRegion united;
    // Odd rows shift each rectangle one pixel right, so neighbouring bands always differ and
    // nothing joins: 2000 rows of 10 rectangles stay 20000.
    for (int y = 0; y < 2000; ++y) {
        const int nShift = y % 2;
        for (int x = 0; x < 40; x += 4) {
            bands.append(QRect(x + nShift, y, 2, 1));
            united += QRect(x + nShift, y, 2, 1);
        }
    }
    CRgn rgn;
    QVERIFY(rgn.CreateFromBands(bands.constData(), bands.size()));
    CRgn expected;
    expected.SetRegion(united);
    QCOMPARE(rgn.GetRectCount(), 20000);
    QCOMPARE(rgn.GetRegionData(), expected.GetRegionData());
    // Row 1999 is odd, so its first rectangle covers x 1 and 2 but not x 0.
    QVERIFY(rgn.PtInRegion(1, 1999));
    QVERIFY(!rgn.PtInRegion(0, 1999));
}

void TestRgn::qtBandsAreWrittenJoined()
{
    // Qt keeps equal neighbouring bands apart when given them so; GDI and
    // the files join them.
    QRegion region;
    // Rows 0-1 and row 2 both span x 1..4, so they are written joined as (1,0,5,3), followed by
    // (0,3,3,4), with bounds 0,0,5,4.
    const QRect rects[] = { QRect(QPoint(1, 0), QPoint(4, 1)), QRect(QPoint(1, 2), QPoint(4, 2)),
                            QRect(QPoint(0, 3), QPoint(2, 3)) };
    region.setRects(rects, 3);
    CRgn rgn;
    rgn.SetRegion(region);
    QCOMPARE(rgn.GetRegionData(), Ints({ 32, 1, 2, 32, 0, 0, 5, 4, 1, 0, 5, 3, 0, 3, 3, 4 }));
}

void TestRgn::combineOffsetAndHitTest()
{
    CRgn a;
    a.CreateRectRgn(0, 0, 10, 10);
    CRgn b;
    b.CreateRectRgn(5, 5, 15, 15);
    CRgn u;
    // A fresh CRgn has no handle until CombineRgn fills it.
    QVERIFY(!u.HasHandle());
    u.CombineRgn(a, &b, CRgn::RGN_OR);
    // Two 10 by 10 squares that overlap in a 5 by 5 corner give 100 + 100 - 25 = 175 pixels.
    QCOMPARE(u.GetPixelCount(), qint64(175));
    // Right and bottom are exclusive, as in GDI.
    QVERIFY(u.PtInRegion(9, 0));
    QVERIFY(!u.PtInRegion(10, 0));
    QVERIFY(u.PtInRegion(14, 14));
    QVERIFY(!u.PtInRegion(15, 15));
    // The box starts at the origin and is 15 wide and 15 high, enclosing both squares.
    QCOMPARE(u.GetRgnBox(), QRect(0, 0, 15, 15));
    // Shifting by (-5, 100) moves the old origin to (-5, 100) and leaves (0,0) outside.
    u.OffsetRgn(-5, 100);
    QVERIFY(u.PtInRegion(-5, 100));
    QVERIFY(!u.PtInRegion(0, 0));
    // Combining again replaces the shifted result; the 5 by 5 overlap gives 25.
    u.CombineRgn(a, &b, CRgn::RGN_AND);
    QCOMPARE(u.GetPixelCount(), qint64(25));
    u.DeleteObject();
    QVERIFY(!u.HasHandle());
    QVERIFY(!u.PtInRegion(6, 6));
}

void TestRgn::maskFileRowsArePaddedTo16Bits()
{
    CMonoBitmap mask;
    // Before Create, the 24-byte header is all zeros.
    QCOMPARE(mask.GetFileHeader(), QByteArray(24, '\0'));
    mask.Create(20, 2);
    // 20 pixels need 3 bytes, and rounding up to a 16-bit multiple gives 4 bytes per row.
    QCOMPARE(mask.GetFileBytesPerRow(), 4);
    QCOMPARE(mask.GetFileHeader(), Ints({ 0, 20, 2, 4 }) + QByteArray::fromHex("01000100") + Ints({ 0 }));
    QCOMPARE(mask.CountWhite(), qint64(0));
    // Pixel (0,0) is the top bit of row 0's first byte, 0x80. Pixel (19,1) is bit 3 from the top
    // of row 1's third byte, 0x10. The fourth byte of each row is padding.
    mask.SetWhite(0, 0, true);
    mask.SetWhite(19, 1, true);
    // Padding bits and bytes are zero, never left over from memory.
    QCOMPARE(mask.GetFileBits(), QByteArray::fromHex("80000000"
                                                     "00001000"));
    QCOMPARE(mask.CountWhite(), qint64(2));

    // Bits read from a file: white in bit 1, leftmost pixel in the top bit.
    CMonoBitmap read;
    read.Create(20, 2);
    // Row 0 sets the first 20 bits and row 1 sets bits 16 to 19, giving 24 white pixels; x 15 of
    // row 1 stays black.
    read.SetFileBits(QByteArray::fromHex("FFFFF000"
                                         "0000F000"));
    QCOMPARE(read.CountWhite(), qint64(24));
    QVERIFY(read.IsWhite(19, 1));
    QVERIFY(!read.IsWhite(15, 1));
    QVERIFY(read.IsWhite(0, 0));
    // Writing the bits back gives the same bytes, with the padding still zero.
    QCOMPARE(read.GetFileBits(), QByteArray::fromHex("FFFFF000"
                                                     "0000F000"));
}

QTEST_GUILESS_MAIN(TestRgn)
#include "tst_rgn.moc"
