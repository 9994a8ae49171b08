/*
 * Feeds hand-built EMF and WMF byte streams, assembled with the MetafileBytes.h helpers, to
 * CMetafileReader and checks what Read keeps. The records test turns GetRecords into one text line
 * per record through Describe and compares that with the expected text. The rejected test damages
 * one field of an otherwise valid stream and expects Read to fail with GetRecords left empty.
 */
#include "platform/MetafileReader.h"

#include "MetafileBytes.h"

#include <QTest>

namespace {

// "type:(x,y)(x,y)[counts]" per record, one record per line.
QString Describe(const QList<CMetafileReader::Record>& records)
{
    // Each line is the type, every point in order, then the part counts in brackets only when
    // there are any, e.g. "8:(70000,0)(1,2)[2]"; a record with neither prints just "7:".
    QStringList lines;
    for (const CMetafileReader::Record& record : records) {
        QString strLine = QString::number(record.nType) + QLatin1Char(':');
        for (const QPoint& pt : record.points)
            strLine += QStringLiteral("(%1,%2)").arg(pt.x()).arg(pt.y());
        if (!record.counts.isEmpty()) {
            QStringList counts;
            for (const quint32 n : record.counts)
                counts.append(QString::number(n));
            strLine += QLatin1Char('[') + counts.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        lines.append(strLine);
    }
    return lines.join(QLatin1Char('\n'));
}

// Replaces the 32-bit value at nOffset.
QByteArray Patched(QByteArray bytes, qsizetype nOffset, quint32 nValue)
{
    // Exactly four bytes are replaced, so the stream keeps its length and only the chosen field
    // changes.
    bytes.replace(nOffset, 4, Dword(nValue));
    return bytes;
}

} // namespace

class TestMetafileReader : public QObject {
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void rejected_data();
    void rejected();
};

void TestMetafileReader::records_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("emf boxes") << Emf(EmfBox(42, 1, 2, 30, 40) + EmfBox(43, -5, -6, 7, 8))
                               << QStringLiteral("42:(1,2)(30,40)\n43:(-5,-6)(7,8)");
    // The point -32768 checks that 16-bit coordinates come back sign-extended.
    QTest::newRow("emf 16-bit polys") << Emf(EmfPoly16(86, { { 1, 2 }, { -3, 4 }, { 5, -32768 } })
                                             + EmfPoly16(87, { { 0, 0 }, { 9, 9 } }))
                                      << QStringLiteral("86:(1,2)(-3,4)(5,-32768)\n87:(0,0)(9,9)");
    // 100000 here and 70000 below do not fit in 16 bits, so these records must keep 32-bit
    // coordinates.
    QTest::newRow("emf 32-bit polys") << Emf(EmfPoly32(3, { { 100000, -2 }, { 3, 4 } }) + EmfPoly32(4, { { 7, 8 } }))
                                      << QStringLiteral("3:(100000,-2)(3,4)\n4:(7,8)");
    // The points of all parts are listed in one run, with the per-part counts 3 and 2 kept
    // separately; a record with no parts still appears, as a bare "7:".
    QTest::newRow("emf poly-polys") << Emf(
        EmfPolyPoly(91, { { { 0, 0 }, { 1, 0 }, { 1, 1 } }, { { 5, 5 }, { 6, 6 } } }, true)
        + EmfPolyPoly(8, { { { 70000, 0 }, { 1, 2 } } }, false) + EmfPolyPoly(7, {}, false))
                                    << QStringLiteral("91:(0,0)(1,0)(1,1)(5,5)(6,6)[3,2]\n8:(70000,0)(1,2)[2]\n7:");
    QTest::newRow("emf path records") << Emf(
        EmfRecord(59, {}) + EmfPoint(27, 1, 2) + EmfPoint(54, 3, 4) + EmfPoly32(6, { { 5, 6 } })
        + EmfPoly16(88, { { 1, 1 }, { 2, 2 }, { 3, 3 } }) + EmfRecord(61, {})
        + EmfRecord(60, {})) << QStringLiteral("59:\n27:(1,2)\n54:(3,4)\n6:(5,6)\n88:(1,1)(2,2)(3,3)\n61:\n60:");
    // Types 37 and 22 carry payload but are dropped, and the box after them is still read.
    QTest::newRow("emf other records skipped")
        << Emf(EmfRecord(37, Dword(5)) + EmfRecord(22, QByteArray(12, 'x')) + EmfBox(43, 0, 0, 1, 1))
        << QStringLiteral("43:(0,0)(1,1)");
    // The box follows the end record that Emf writes, and nothing is expected, so reading stops at
    // that end record.
    QTest::newRow("emf records after the end record ignored")
        << Emf(QByteArray()) + EmfBox(43, 0, 0, 1, 1) << QString();
    // WMF records come back under the EMF type numbers of the rows above. The four values of a WMF
    // box are stored in reverse, so 40,30,2,1 gives (1,2)(30,40). The poly-polygon shorts are the
    // part count 2, the counts 1 and 2, and then three points.
    QTest::newRow("wmf records as their emf twins")
        << Wmf(WmfRecord(0x0418, Shorts({ 40, 30, 2, 1 })) + WmfRecord(0x041B, Shorts({ 8, 7, -6, -5 }))
               + WmfPoly(0x0324, { { 1, 2 }, { 3, 4 } }) + WmfPoly(0x0325, { { -1, -2 } })
               + WmfRecord(0x0538, Shorts({ 2, 1, 2, 9, 9, 1, 1, 2, 2 })) + WmfRecord(0x0209, Shorts({ 0, 0 })))
        << QStringLiteral("42:(1,2)(30,40)\n43:(-5,-6)(7,8)\n86:(1,2)(3,4)\n87:(-1,-2)\n91:(9,9)(1,1)(2,2)[1,2]");
}

void TestMetafileReader::records()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    CMetafileReader reader;
    QVERIFY(reader.Read(bytes));
    QCOMPARE(Describe(reader.GetRecords()), expected);
}

void TestMetafileReader::rejected_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Every emf row below starts from this one valid two-point polygon and changes a single field.
    const QByteArray emf = Emf(EmfPoly16(86, { { 1, 2 }, { 3, 4 } }));
    // The polygon record starts after the 88-byte header: type, size, bounds, count.
    constexpr qsizetype kPoly = 88;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no metafile") << QByteArray("hello, this is plain text and not a metafile at all, not one bit");
    // mid(22) strips the 22-byte placeable header, and what is left must not be accepted.
    QTest::newRow("wmf without the placeable header") << Wmf(WmfPoly(0x0324, { { 1, 2 } })).mid(22);
    QTest::newRow("emf header cut") << emf.left(40);
    QTest::newRow("emf bad signature") << Patched(emf, 40, 0x12345678);
    // kPoly + 4 is the polygon's size field, and kPoly + 24 is its point count.
    QTest::newRow("emf record size past the end") << Patched(emf, kPoly + 4, 0x7FFFFFF0);
    QTest::newRow("emf record size below 8") << Patched(emf, kPoly + 4, 4);
    QTest::newRow("emf record size not a multiple of 4") << Patched(emf, kPoly + 4, 30);
    // Three points need more bytes than the record holds; 0xFFFFFFFF must be refused as well,
    // however the byte total is computed.
    QTest::newRow("emf point count past the record") << Patched(emf, kPoly + 24, 3);
    QTest::newRow("emf huge point count") << Patched(emf, kPoly + 24, 0xFFFFFFFF);
    QTest::newRow("emf cut inside a record") << emf.left(kPoly + 20);
    QTest::newRow("emf box record too short") << Emf(EmfRecord(42, Ints({ 1, 2, 3 })));
    QTest::newRow("emf move-to too short") << Emf(EmfRecord(27, Ints({ 1 })));
    // In a poly-polygon, kPoly + 24 holds the part count, kPoly + 28 the point total and kPoly +
    // 32 the first part count. The rows below set a first count of 5 against a total of 3, a part
    // count whose table cannot fit, and counts 8 + 1 that match a total of 9 but run past the
    // record.
    const QByteArray polyPoly = Emf(EmfPolyPoly(91, { { { 0, 0 }, { 1, 0 } }, { { 5, 5 } } }, true));
    QTest::newRow("emf part counts beyond the total") << Patched(polyPoly, kPoly + 32, 5);
    QTest::newRow("emf huge part count") << Patched(polyPoly, kPoly + 24, 0x40000000);
    QTest::newRow("emf point total past the record") << Patched(Patched(polyPoly, kPoly + 28, 9), kPoly + 32, 8);
    const QByteArray wmf = Wmf(WmfPoly(0x0324, { { 1, 2 }, { 3, 4 } }));
    // A 22-byte placeable header and an 18-byte header come first, so the first record starts at
    // byte 40 and begins with its size in 16-bit words.
    constexpr qsizetype kWmfRecords = 22 + 18;
    QTest::newRow("wmf size beyond the file") << Patched(wmf, 22 + 6, 0x7FFFFFFF);
    QTest::newRow("wmf header cut") << wmf.left(30);
    QTest::newRow("wmf record size past the end") << Patched(wmf, kWmfRecords, 1000);
    QTest::newRow("wmf record size below 3 words") << Patched(wmf, kWmfRecords, 2);
    QByteArray wmfCount = wmf;
    // The point count is a 16-bit field after the 4-byte size and the 2-byte function, so it is
    // replaced as a Word rather than through Patched.
    wmfCount.replace(kWmfRecords + 6, 2, Word(200));
    QTest::newRow("wmf point count past the record") << wmfCount;
    // Two parts counted 1 and 30 ask for 31 points, but only two are present.
    QTest::newRow("wmf poly-polygon counts past the record")
        << Wmf(WmfRecord(0x0538, Shorts({ 2, 1, 30, 9, 9, 1, 1 })));
    QTest::newRow("wmf box record too short") << Wmf(WmfRecord(0x041B, Shorts({ 1, 2 })));
}

void TestMetafileReader::rejected()
{
    QFETCH(QByteArray, bytes);
    CMetafileReader reader;
    QVERIFY(!reader.Read(bytes));
    // A failed Read must not leave behind records that were parsed before the fault.
    QVERIFY(reader.GetRecords().isEmpty());
}

QTEST_GUILESS_MAIN(TestMetafileReader)
#include "tst_metafilereader.moc"
