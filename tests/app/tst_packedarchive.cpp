/*
 * Checks CPackedArchive's stored bytes against a container rebuilt here with zlib. The container
 * holds the magic "akz", a flags byte, the content length and the Adler-32 of the compressed data,
 * each little-endian, then the zlib stream. With a password the stream is XORed with one key byte.
 * Helpers pack through a QBuffer and read the whole content back with ReadBlock(BytesRemaining()).
 * The tests cover round trips, passwords, files without the magic, damaged data, and the rule that
 * storing writes only on Close.
 */
#include "app/PackedArchive.h"
#include "platform/Exceptions.h"

#include "ScriptedPrompter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

namespace {

QByteArray ZlibCompress(const QByteArray& content)
{
    // compressBound gives the worst-case size; the buffer is then cut to the length compress
    // reports, and any failure stops the test.
    uLongf nLength = compressBound(static_cast<uLong>(content.size()));
    QByteArray out(static_cast<qsizetype>(nLength), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(out.data()), &nLength, reinterpret_cast<const Bytef*>(content.constData()),
                 static_cast<uLong>(content.size()))
        != Z_OK)
        qFatal("compress failed");
    out.truncate(static_cast<qsizetype>(nLength));
    return out;
}

quint32 Adler(const QByteArray& bytes)
{
    // adler32(0, nullptr, 0) yields the checksum's initial value, which the data is then folded
    // into.
    return static_cast<quint32>(
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

// Builds the 12-byte header, 3 magic bytes, 1 flags byte and two 4-byte fields, and appends the
// data as is. Tests use flags 1 for plain files and 3 for scrambled ones.
QByteArray Container(quint8 nFlags, quint32 nContentLength, quint32 nChecksum, const QByteArray& data)
{
    QByteArray bytes("akz");
    bytes += char(nFlags);
    char field[4];
    qToLittleEndian(nContentLength, field);
    bytes += QByteArray(field, 4);
    qToLittleEndian(nChecksum, field);
    bytes += QByteArray(field, 4);
    return bytes + data;
}

// XORs every byte with cKey; for the password "ab" the key is 'a' ^ 'b', which is 0x03.
QByteArray Xor(QByteArray bytes, char cKey)
{
    for (char& c : bytes)
        c = char(c ^ cKey);
    return bytes;
}

// Deterministic content that varies yet compresses. Bytes 0 to 999 are zero because i / 1000 % 5
// is 0 there, and the pattern repeats every 5000 bytes.
QByteArray SampleContent(int nSize)
{
    QByteArray content(nSize, Qt::Uninitialized);
    for (int i = 0; i < nSize; ++i)
        content[i] = char((i % 97) * (i / 1000 % 5));
    return content;
}

// bNoFlushOnDelete keeps the destructor from closing the archive, so a store without Close writes
// nothing.
constexpr unsigned kLoad = CArchive::load | CArchive::bNoFlushOnDelete;
constexpr unsigned kStore = CArchive::store | CArchive::bNoFlushOnDelete;

QByteArray PackToBytes(const QByteArray& content, const QString& strPassword)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // The 0x10000 buffer is smaller than the 300000-byte sample, which exercises content larger
    // than one buffer.
    CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, strPassword, true);
    ar.Write(content);
    ar.Close();
    return file;
}

// Reads the whole content image back through the archive.
QByteArray Unpack(const QByteArray& file, const QString& strPassword = {})
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    CPackedArchive ar(&buffer, kLoad, 0x10000, nullptr, strPassword, true);
    const QByteArray content = ar.ReadBlock(ar.BytesRemaining());
    ar.Close();
    return content;
}

} // namespace

class TestPackedArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeWritesHeaderAndZlibStream_data();
    void storeWritesHeaderAndZlibStream();
    void passwordScramblesAndChecks();
    void fileWithoutMagicIsPlainContent_data();
    void fileWithoutMagicIsPlainContent();
    void checksumIsOnlyExaminedWhenScrambled();
    void damagedDataIsBadFormat_data();
    void damagedDataIsBadFormat();
    void cleanStreamShorterThanDeclaredKeepsWhatItProduced();
    void storingWithoutCloseWritesNothing();
    void failingWriteIsFileException();
    void realFileRoundTrip();
};

void TestPackedArchive::storeWritesHeaderAndZlibStream_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("small") << QByteArray("TINTOVERA and some body bytes");
    QTest::newRow("larger than the buffer") << SampleContent(300000);
}

void TestPackedArchive::storeWritesHeaderAndZlibStream()
{
    QFETCH(QByteArray, content);
    const QByteArray file = PackToBytes(content, QString());
    const QByteArray compressed = ZlibCompress(content);
    // The whole file must equal the rebuilt container, so the archive's stream must match zlib's
    // default compress output byte for byte.
    QCOMPARE(file, Container(1, quint32(content.size()), Adler(compressed), compressed));
    QCOMPARE(Unpack(file), content);
}

void TestPackedArchive::passwordScramblesAndChecks()
{
    const QByteArray content = SampleContent(5000);
    const QByteArray compressed = ZlibCompress(content);
    const QByteArray file = PackToBytes(content, QStringLiteral("ab"));
    QCOMPARE(file, Container(3, quint32(content.size()), Adler(compressed), Xor(compressed, 'a' ^ 'b')));

    QCOMPARE(Unpack(file, QStringLiteral("ab")), content);
    // Only the XOR of the password bytes matters.
    QCOMPARE(Unpack(file, QStringLiteral("ba")), content);

    CScriptedPrompter prompter;
    try {
        // A wrong password raises exactly one message, with an Ok button and an empty caption, and
        // then throws CUserException.
        Unpack(file, QStringLiteral("x"));
        QFAIL("a wrong password was accepted");
    } catch (const CUserException&) {
    }
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.at(0).strText, QStringLiteral("Password incorrect!!!"));
    QCOMPARE(prompter.m_messages.at(0).strCaption, QString());
    QCOMPARE(prompter.m_messages.at(0).buttons, MessageButtons::Ok);
}

void TestPackedArchive::fileWithoutMagicIsPlainContent_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("shorter than the magic") << QByteArray("ak");
    QTest::newRow("magic later on") << QByteArray("TINTOVERA akz");
    // These 11 bytes are one short of the 12-byte header, so the file is read as plain content.
    QTest::newRow("magic but shorter than the header") << QByteArray("akz\x01\x05\x00\x00\x00\x01\x00\x00", 11);
    // The magic is matched with case, so "AKZ" is plain content.
    QTest::newRow("magic in another case") << Container(1, 0, 0, ZlibCompress({})).replace(0, 3, "AKZ");
}

void TestPackedArchive::fileWithoutMagicIsPlainContent()
{
    QFETCH(QByteArray, file);
    QCOMPARE(Unpack(file), file);
}

void TestPackedArchive::checksumIsOnlyExaminedWhenScrambled()
{
    const QByteArray content("checksum not looked at");
    const QByteArray compressed = ZlibCompress(content);
    CScriptedPrompter prompter;
    // A bad checksum passes with flags 1. With flags 0 a password is not applied and the checksum
    // is not read either.
    QCOMPARE(Unpack(Container(1, quint32(content.size()), 0xDEADBEEF, compressed)), content);
    QCOMPARE(Unpack(Container(0, quint32(content.size()), 0xDEADBEEF, compressed), QStringLiteral("pw")), content);
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestPackedArchive::damagedDataIsBadFormat_data()
{
    const QByteArray content = SampleContent(20000);
    const QByteArray compressed = ZlibCompress(content);
    const quint32 nLength = quint32(content.size());
    QByteArray flipped = compressed;
    flipped[compressed.size() / 2] = char(flipped[compressed.size() / 2] ^ 0x55);

    QTest::addColumn<QByteArray>("file");
    // Each row must raise badFormat. The damage covers a cut stream, no stream, noise, one flipped
    // byte, output beyond the declared length, and declared lengths no stream of this size can
    // produce.
    QTest::newRow("truncated stream") << Container(1, nLength, 0, compressed.left(compressed.size() / 2));
    QTest::newRow("header only") << Container(1, nLength, 0, QByteArray());
    QTest::newRow("garbage data") << Container(1, nLength, 0, QByteArray(500, 'x'));
    QTest::newRow("flipped byte") << Container(1, nLength, 0, flipped);
    QTest::newRow("more output than declared") << Container(1, nLength - 1, 0, compressed);
    QTest::newRow("impossible huge length") << Container(1, 0xFFFFFFF0u, 0, compressed.left(40));
    // A declared length over kMaxInflateRatio times the compressed size is rejected.
    QTest::newRow("huge length beyond the inflate ratio")
        << Container(1, quint32(compressed.size() * CPackedArchive::kMaxInflateRatio + 1), 0, compressed);
}

void TestPackedArchive::damagedDataIsBadFormat()
{
    QFETCH(QByteArray, file);
    try {
        Unpack(file);
        QFAIL("damaged data was accepted");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::badFormat);
    }
}

void TestPackedArchive::cleanStreamShorterThanDeclaredKeepsWhatItProduced()
{
    const QByteArray content("eleven byte");
    // The stream ends cleanly after 11 bytes although 1000 are declared. The archive reports 11
    // remaining, returns them, and throws on a read past them.
    const QByteArray file = Container(1, 1000, 0, ZlibCompress(content));
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    CPackedArchive ar(&buffer, kLoad, 0x10000, nullptr, QString(), true);
    QCOMPARE(ar.BytesRemaining(), content.size());
    QCOMPARE(ar.ReadBlock(content.size()), content);
    quint8 b = 0;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, ar >> b);
}

void TestPackedArchive::storingWithoutCloseWritesNothing()
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    {
        CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, QString(), true);
        // Destroyed without Close, the archive writes nothing to the buffer.
        ar << QStringLiteral("lost") << quint32(42);
    }
    QVERIFY(file.isEmpty());
    {
        CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, QString(), true);
        ar << quint32(42);
        // Abort also writes nothing and detaches the file, so GetFile returns null.
        ar.Abort();
        QCOMPARE(ar.GetFile(), nullptr);
    }
    QVERIFY(file.isEmpty());
    {
        // Without bNoFlushOnDelete the destructor closes, and so writes.
        CPackedArchive ar(&buffer, CArchive::store, 0x10000, nullptr, QString(), true);
        ar << quint32(42);
    }
    // 42 is 0x2A, stored as four little-endian bytes.
    QCOMPARE(Unpack(file), QByteArray("\x2A\0\0\0", 4));
}

void TestPackedArchive::failingWriteIsFileException()
{
    QByteArray file;
    QBuffer buffer(&file);
    // The buffer is open read-only, so the deferred write fails at Close as a CFileException.
    buffer.open(QIODevice::ReadOnly);
    CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, QString(), true);
    ar << quint32(1);
    QVERIFY_THROWS_EXCEPTION(CFileException, ar.Close());
}

void TestPackedArchive::realFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("doc.ctp"));
    {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        CPackedArchive ar(&file, kStore, 0x10000, nullptr, QString(), true);
        // A non-ASCII string and a float are stored and read back through a real file. The magic
        // is checked with peek, which leaves the read position at the start.
        ar << QStringLiteral("Grün") << 2.5f;
        ar.Close();
    }
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.peek(3) == "akz");
    CPackedArchive ar(&file, kLoad, 0x10000, nullptr, QString(), true);
    QString str;
    float f = 0;
    ar >> str >> f;
    QCOMPARE(str, QStringLiteral("Grün"));
    QCOMPARE(f, 2.5f);
    QCOMPARE(ar.GetFileName(), strPath);
}

QTEST_GUILESS_MAIN(TestPackedArchive)
#include "tst_packedarchive.moc"
