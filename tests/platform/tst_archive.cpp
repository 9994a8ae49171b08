/*
 * Checks CArchive, a buffered binary reader and writer over a QIODevice, by storing values into an
 * in-memory QBuffer through Store and loading them back from a second QBuffer. Scalars go out
 * little-endian. Strings carry a length prefix that escapes to wider integers and may carry a
 * marker for UTF-16 text. Blocks larger than the buffer must keep their order among small values.
 * Failures surface as CArchiveException with a cause code that the tests compare. Every archive
 * here except one passes bNoFlushOnDelete, so buffered bytes that are still waiting reach the
 * device through Close rather than through destruction.
 */
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QTest>

namespace {

// Turns a readable hex literal into raw bytes; adjacent literals concatenate, so each group in a
// call can stand for one encoded value.
QByteArray Hex(const char* pszHex)
{
    return QByteArray::fromHex(pszHex);
}

// Runs write against a store-mode archive over an in-memory buffer and returns what reached the
// buffer. nBufSize lets a test force a small internal buffer, so that values straddle it or bypass
// it.
QByteArray Store(const std::function<void(CArchive&)>& write, int nBufSize = 65536)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, nBufSize);
    write(ar);
    // Close pushes the buffered bytes out. Because of bNoFlushOnDelete, returning without it would
    // leave the bytes held back, as archiveDestroyedWithoutCloseKeepsBufferedBytesOut shows.
    ar.Close();
    return bytes;
}

} // namespace

class TestArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scalarsAreLittleEndian();
    void stringLengthPrefix_data();
    void stringLengthPrefix();
    void stringDecoding_data();
    void stringDecoding();
    void largeBlocksMixWithSmallReads();
    void readingPastTheEndThrows_data();
    void readingPastTheEndThrows();
    void wrongDirectionThrows();
    void archiveDestroyedWithoutCloseKeepsBufferedBytesOut();
};

// Each value's bytes appear lowest first: quint16 0x3456 becomes 56 34, and qint32 -2 becomes FE
// FF FF FF. The float and the double use their IEEE 754 bit patterns in the same order.
void TestArchive::scalarsAreLittleEndian()
{
    const QByteArray bytes = Store([](CArchive& ar) {
        ar << quint8(0x12) << quint16(0x3456) << quint32(0x789ABCDE) << qint32(-2) << 1.5f << -0.25;
    });
    const QByteArray expected = Hex("12"
                                    "5634"
                                    "DEBC9A78"
                                    "FEFFFFFF"
                                    "0000C03F"
                                    "000000000000D0BF");
    QCOMPARE(bytes, expected);

    QBuffer buffer;
    buffer.setData(expected);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    quint8 b = 0;
    quint16 w = 0;
    quint32 dw = 0;
    qint32 n = 0;
    float f = 0;
    double d = 0;
    ar >> b >> w >> dw >> n >> f >> d;
    QCOMPARE(b, quint8(0x12));
    QCOMPARE(w, quint16(0x3456));
    QCOMPARE(dw, quint32(0x789ABCDE));
    QCOMPARE(n, -2);
    QCOMPARE(f, 1.5f);
    QCOMPARE(d, -0.25);
    // Nothing left over proves that each read took exactly its type's width: 1 + 2 + 4 + 4 + 4 + 8
    // = 23 bytes.
    QCOMPARE(ar.BytesRemaining(), 0);
}

// Lengths under 255 take one byte. 0xFF escapes to a 16-bit length, so 300 = 0x012C gives FF 2C
// 01. A 16-bit 0xFFFE would read as the Unicode marker used in stringDecoding, and 0xFFFF escapes
// again to 32 bits. That is why 65534 already needs FF FF FF FE FF 00 00, and 70000 = 0x00011170
// ends in 70 11 01 00.
void TestArchive::stringLengthPrefix_data()
{
    QTest::addColumn<int>("nLength");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("0") << 0 << Hex("00");
    QTest::newRow("254") << 254 << Hex("FE");
    QTest::newRow("255") << 255
                         << Hex("FF"
                                "FF00");
    QTest::newRow("300") << 300
                         << Hex("FF"
                                "2C01");
    QTest::newRow("65533") << 65533
                           << Hex("FF"
                                  "FDFF");
    QTest::newRow("65534") << 65534
                           << Hex("FF"
                                  "FFFF"
                                  "FEFF0000");
    QTest::newRow("70000") << 70000
                           << Hex("FF"
                                  "FFFF"
                                  "70110100");
}

void TestArchive::stringLengthPrefix()
{
    QFETCH(int, nLength);
    QFETCH(QByteArray, prefix);
    QString str;
    // Lowercase letters only, so the body written equals toLatin1() byte for byte.
    for (int i = 0; i < nLength; ++i)
        str += QChar(u'a' + i % 26);
    // The trailing 0x5A marker proves the reader stops right after the string. With a 4096-byte
    // buffer, the longer rows must cross buffer refills.
    const QByteArray bytes = Store([&str](CArchive& ar) { ar << str << quint8(0x5A); }, 4096);
    QCOMPARE(bytes, prefix + str.toLatin1() + Hex("5A"));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
    QString strRead;
    quint8 nMarker = 0;
    ar >> strRead >> nMarker;
    QCOMPARE(strRead, str);
    QCOMPARE(nMarker, quint8(0x5A));
}

// The 8-bit rows decode as UTF-8 when the bytes are valid UTF-8 (C3 BC for ü) and as Latin-1
// otherwise (a lone FC). After the marker FF FE FF, a fresh length counts UTF-16 units of two
// bytes each, low byte first, so 'a' is 61 00.
void TestArchive::stringDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("utf-8") << Hex("05"
                                  "4772C3BC6E")
                           << QStringLiteral("Grün");
    QTest::newRow("latin-1 when not utf-8") << Hex("04"
                                                   "4772FC6E")
                                            << QStringLiteral("Grün");
    QTest::newRow("unicode marker, short") << Hex("FF"
                                                  "FEFF"
                                                  "03"
                                                  "610062006300")
                                           << QStringLiteral("abc");
    QTest::newRow("unicode marker, empty") << Hex("FF"
                                                  "FEFF"
                                                  "00")
                                           << QString();
    // Here the length byte after the marker is itself FF, escaping to a 16-bit count of 300 units.
    QByteArray longUnicode = Hex("FF"
                                 "FEFF"
                                 "FF"
                                 "2C01");
    QString strLong;
    for (int i = 0; i < 300; ++i) {
        strLong += QChar(0x3B1 + i % 20);
        // The characters run from 0x3B1 to 0x3C4, so each unit is its low byte followed by the
        // high byte 0x03.
        longUnicode += char((0x3B1 + i % 20) & 0xFF);
        longUnicode += char(0x03);
    }
    QTest::newRow("unicode marker, word length") << longUnicode << strLong;
}

void TestArchive::stringDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    QString str;
    ar >> str;
    QCOMPARE(str, expected);
    // Zero remaining shows the string read consumed its whole encoding, prefix and marker
    // included.
    QCOMPARE(ar.BytesRemaining(), 0);
}

void TestArchive::largeBlocksMixWithSmallReads()
{
    // Blocks larger than the buffer bypass it; the order of bytes must survive.
    QByteArray big(200000, Qt::Uninitialized);
    // A pattern that changes from byte to byte, so a block copied at a wrong offset or in a wrong
    // order would fail the comparison.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    const QByteArray bytes = Store(
        [&big](CArchive& ar) {
            ar << quint32(1);
            ar.Write(big);
            ar << quint16(2);
            ar.Write(big.left(100));
            ar << QStringLiteral("end");
        },
        128);
    // The string "end" takes one length byte plus three Latin-1 bytes, hence the final 4.
    QCOMPARE(bytes.size(), 4 + big.size() + 2 + 100 + 4);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete, 128);
    quint32 nFirst = 0;
    quint16 nSecond = 0;
    QString strEnd;
    ar >> nFirst;
    QCOMPARE(ar.ReadBlock(big.size()), big);
    ar >> nSecond;
    QCOMPARE(ar.ReadBlock(100), big.left(100));
    ar >> strEnd;
    QCOMPARE(nFirst, 1u);
    QCOMPARE(nSecond, quint16(2));
    QCOMPARE(strEnd, QStringLiteral("end"));
}

// endOfFile means the device ran out inside a fixed-width value or length prefix. badFormat means
// a decoded length or count promised more bytes than remain.
void TestArchive::readingPastTheEndThrows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("cause");
    QTest::newRow("dword from 3 bytes") << Hex("010203") << "dword" << int(CArchiveException::endOfFile);
    QTest::newRow("double from nothing") << QByteArray() << "double" << int(CArchiveException::endOfFile);
    // FF asks for a 16-bit length, but only one byte of it is present.
    QTest::newRow("string prefix cut") << Hex("FF01") << "string" << int(CArchiveException::endOfFile);
    QTest::newRow("string longer than data") << Hex("0A616263") << "string" << int(CArchiveException::badFormat);
    // FF, then FF FF escaping to 32 bits, gives FF FF FF 7F = 0x7FFFFFFF characters with one data
    // byte present.
    QTest::newRow("huge dword string length")
        << Hex("FFFFFFFFFFFF7F61") << "string" << int(CArchiveException::badFormat);
    // A 32-bit 0xFFFFFFFF escapes once more to a 64-bit length, here 0x7FFFFFFFFFFFFFFF.
    QTest::newRow("huge qword string length") << Hex("FFFFFFFFFFFFFFFFFF"
                                                     "FFFFFFFFFFFFFF7F"
                                                     "61")
                                              << "string" << int(CArchiveException::badFormat);
    // Marker, then 5 UTF-16 units, which need 10 bytes where only 4 remain.
    QTest::newRow("unicode string longer than data")
        << Hex("FFFEFF05610062") << "string" << int(CArchiveException::badFormat);
    // A count of 1000 (E8 03, low byte first) items of 4 bytes needs 4000 bytes, but only 8
    // follow.
    QTest::newRow("count of 4-byte items beyond data") << Hex("E8030000"
                                                              "0000000000000000")
                                                       << "count" << int(CArchiveException::badFormat);
    QTest::newRow("block beyond data") << Hex("0102") << "block" << int(CArchiveException::badFormat);
}

// The read column picks the operation. QFAIL is reached only when nothing throws, and an exception
// of another type escapes the catch and fails the test.
void TestArchive::readingPastTheEndThrows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, read);
    QFETCH(int, cause);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    try {
        if (read == QLatin1String("dword")) {
            quint32 n = 0;
            ar >> n;
        } else if (read == QLatin1String("double")) {
            double d = 0;
            ar >> d;
        } else if (read == QLatin1String("string")) {
            QString str;
            ar >> str;
        } else if (read == QLatin1String("count")) {
            ar.ReadCount(4);
        } else {
            ar.ReadBlock(0x7FFFFFFF);
        }
        QFAIL("no exception");
    } catch (const CArchiveException& e) {
        QCOMPARE(int(e.m_cause), cause);
    }
}

// Storing into a load-mode archive must fail with readOnly. For loading from a store-mode archive,
// only the exception type is checked.
void TestArchive::wrongDirectionThrows()
{
    QBuffer buffer;
    buffer.setData(Hex("01020304"));
    buffer.open(QIODevice::ReadOnly);
    CArchive loading(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    try {
        loading << quint8(1);
        QFAIL("no exception");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::readOnly);
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    CArchive storing(&out, CArchive::store | CArchive::bNoFlushOnDelete);
    quint8 b = 0;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, storing >> b);
}

// The first archive is destroyed with four bytes still buffered and bNoFlushOnDelete set, so
// nothing reaches the device. The second, without the flag, writes 07 00 00 00 from its
// destructor.
void TestArchive::archiveDestroyedWithoutCloseKeepsBufferedBytesOut()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << quint32(7);
    }
    QVERIFY(bytes.isEmpty());
    {
        CArchive ar(&buffer, CArchive::store);
        ar << quint32(7);
    }
    QCOMPARE(bytes, Hex("07000000"));
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
