/*
 * Tests the compressed container that CPackedArchive reads and writes. The container is a header
 * made of the letters "akz", a flag byte, and the content length and an Adler-32 checksum as
 * little-endian 32-bit fields, followed by zlib data that may be XORed with a key. The helpers in
 * the anonymous namespace build such files straight from zlib, so the tests check both directions.
 * Archive output must satisfy plain zlib `uncompress`, and streams made with many zlib settings
 * must read back through the archive. The later tests cover files without the magic, passwords,
 * damaged data, and what closing, aborting or destroying an archive writes.
 */
#include "model/PackedArchive.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

namespace {

// Makes a one-shot zlib stream at the default level; `qFatal` stops the whole test run if
// compression fails, so callers never see a partial result.
QByteArray ZlibCompress(const QByteArray& content)
{
    // `compressBound` gives the worst-case size, so `compress` cannot run out of room; on return
    // `nLength` holds the bytes it actually wrote.
    uLongf nLength = compressBound(static_cast<uLong>(content.size()));
    QByteArray out(static_cast<qsizetype>(nLength), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(out.data()), &nLength, reinterpret_cast<const Bytef*>(content.constData()),
                 static_cast<uLong>(content.size()))
        != Z_OK)
        qFatal("compress failed");
    out.truncate(static_cast<qsizetype>(nLength));
    return out;
}

// A zlib stream as zlib's deflate writes it with the given settings, flushed
// (a block boundary and an empty stored block) after every piece of the given size.
QByteArray ZlibDeflate(const QByteArray& content, int nLevel, int nWindowBits, int nStrategy, qsizetype nPiece)
{
    // Zero-initialising the stream leaves the allocator fields null, so zlib uses its default
    // allocators.
    z_stream zs {};
    if (deflateInit2(&zs, nLevel, Z_DEFLATED, nWindowBits, 8, nStrategy) != Z_OK)
        qFatal("deflateInit2 failed");
    // The room beyond `deflateBound` covers the block boundaries and empty stored blocks that each
    // `Z_FULL_FLUSH` adds. For example, 250000 bytes flushed every 1000 bytes gives about 250
    // flushes, well inside the extra 15625 + 64 bytes.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(content.size()))) + content.size() / 16
                       + 64,
                   Qt::Uninitialized);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // Each pass feeds one piece, and the output pointer carries on from the previous pass, so the
    // whole stream lands in one contiguous buffer. When `nPiece` equals the content size, the
    // first pass is also the last and issues a single `Z_FINISH`.
    for (qsizetype nPos = 0;; nPos += nPiece) {
        const qsizetype nLength = std::min(nPiece, content.size() - nPos);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData() + nPos));
        zs.avail_in = static_cast<uInt>(nLength);
        // With 250000 bytes and pieces of 1000, this first becomes true at `nPos` 249000, whose
        // piece reaches the end.
        const bool bLast = nPos + nPiece >= content.size();
        // `Z_FINISH` only returns `Z_STREAM_END` once the whole stream fits in the output; a full
        // flush returns `Z_OK`. Any other result means the buffer was too small or the settings
        // were refused.
        if (deflate(&zs, bLast ? Z_FINISH : Z_FULL_FLUSH) != (bLast ? Z_STREAM_END : Z_OK))
            qFatal("deflate failed");
        if (bLast)
            break;
    }
    out.truncate(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// What zlib's uncompress, as every earlier version of the program read the
// data, makes of a stream into a buffer of the declared length; empty with
// a failure.
QByteArray ZlibUncompress(const QByteArray& compressed, quint32 nDeclared, bool& bOk)
{
    // At least one byte is allocated so `data()` points at real memory even when the declared
    // length is zero. `nLength` starts as the declared capacity, so a stream that produces more
    // than declared fails instead of growing the buffer.
    QByteArray out(qMax<qsizetype>(nDeclared, 1), Qt::Uninitialized);
    uLongf nLength = nDeclared;
    bOk = uncompress(reinterpret_cast<Bytef*>(out.data()), &nLength,
                     reinterpret_cast<const Bytef*>(compressed.constData()), static_cast<uLong>(compressed.size()))
          == Z_OK;
    out.truncate(bOk ? static_cast<qsizetype>(nLength) : 0);
    return out;
}

// `adler32(0, nullptr, 0)` yields zlib's initial Adler value, so the result is the checksum of
// exactly these bytes.
quint32 Adler(const QByteArray& bytes)
{
    return static_cast<quint32>(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                        static_cast<uInt>(bytes.size())));
}

// Lays out the 12-byte header field by field: three magic letters, the flag byte, then length and
// checksum each as 4 little-endian bytes. The data follows unchanged, so a test can set any field,
// including a wrong one.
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

// The array is taken by value, so the caller's copy is unchanged; applying the same key twice
// restores the input.
QByteArray Xor(QByteArray bytes, char cKey)
{
    for (char& c : bytes)
        c = char(c ^ cKey);
    return bytes;
}

// Multiplies `i % 97` by a factor that steps through 0 to 4 every 1000 bytes, truncated to a byte.
// Bytes 0–999 are therefore all zero, and bytes 1000–1999 repeat 0..96, giving compressible runs
// and repeats.
QByteArray SampleContent(int nSize)
{
    QByteArray content(nSize, Qt::Uninitialized);
    for (int i = 0; i < nSize; ++i)
        content[i] = char((i % 97) * (i / 1000 % 5));
    return content;
}

// Bytes that do not compress, as JPEG data in a document.
QByteArray Noise(int nSize)
{
    QByteArray content(nSize, Qt::Uninitialized);
    quint32 nState = 2463534242u;
    for (char& c : content) {
        nState ^= nState << 13;
        nState ^= nState >> 17;
        nState ^= nState << 5;
        c = char(nState);
    }
    return content;
}

// Offset 4 holds the content length and offset 8 the checksum; callers first make sure the file is
// longer than the header.
quint32 HeaderField(const QByteArray& file, int nOffset)
{
    return qFromLittleEndian<quint32>(file.constData() + nOffset);
}

// With `bNoFlushOnDelete`, destroying an archive writes nothing (see
// `storingWithoutCloseWritesNothing`), so these helpers must call `Close` themselves.
constexpr unsigned kLoad = CArchive::load | CArchive::bNoFlushOnDelete;
constexpr unsigned kStore = CArchive::store | CArchive::bNoFlushOnDelete;

// The `QBuffer` writes into `file`, and only `Close` pushes the packed container into it.
QByteArray PackToBytes(const QByteArray& content, const QString& strPassword)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, strPassword, true);
    ar.Write(content);
    ar.Close();
    return file;
}

// Reads the whole content image back through the archive.
QByteArray Unpack(const QByteArray& file, const QString& strPassword = {})
{
    // `BytesRemaining` right after construction is the length of the decoded content. A file
    // without the magic comes back byte for byte.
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
    void storedFilesAreReadByZlib_data();
    void storedFilesAreReadByZlib();
    void zlibWrittenFilesAreRead_data();
    void zlibWrittenFilesAreRead();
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

// 300000 bytes exceeds the archive's 0x10000-byte buffer several times over; the last row mixes
// compressible runs, noise and a constant run.
void TestPackedArchive::storedFilesAreReadByZlib_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("small") << QByteArray("TINTOVERA and some body bytes");
    QTest::newRow("larger than the buffer") << SampleContent(300000);
    QTest::newRow("runs and noise") << SampleContent(100000) + Noise(100000) + QByteArray(100000, char(0xFF));
}

void TestPackedArchive::storedFilesAreReadByZlib()
{
    QFETCH(QByteArray, content);
    const QByteArray file = PackToBytes(content, QString());
    // Even empty content yields more than the header, because a zlib stream always carries its own
    // header and trailer.
    QVERIFY(file.size() > CPackedArchive::kHeaderSize);
    // Without a password the archive writes flag 1.
    QCOMPARE(file.left(4), QByteArray("akz\x01"));
    QCOMPARE(HeaderField(file, 4), quint32(content.size()));
    const QByteArray data = file.mid(CPackedArchive::kHeaderSize);
    QCOMPARE(HeaderField(file, 8), Adler(data));
    bool bOk = false;
    // Passing the content size as the capacity proves the declared length is exact: plain
    // `uncompress` fails if the stream produces more.
    QCOMPARE(ZlibUncompress(data, quint32(content.size()), bOk), content);
    QVERIFY(bOk);
    QCOMPARE(Unpack(file), content);
}

// One content stream in many zlib encodings, so the reader is tested against every block type and
// against flush markers, not only against what `compress` writes.
void TestPackedArchive::zlibWrittenFilesAreRead_data()
{
    const QByteArray content = SampleContent(150000) + Noise(30000) + SampleContent(70000);
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("compress, as earlier versions wrote") << ZlibCompress(content) << content;
    QTest::newRow("empty content") << ZlibCompress({}) << QByteArray();
    QTest::newRow("level 0: stored blocks")
        << ZlibDeflate(content, 0, 15, Z_DEFAULT_STRATEGY, content.size()) << content;
    QTest::newRow("level 1") << ZlibDeflate(content, 1, 15, Z_DEFAULT_STRATEGY, content.size()) << content;
    QTest::newRow("level 9, small window") << ZlibDeflate(content, 9, 9, Z_DEFAULT_STRATEGY, content.size()) << content;
    QTest::newRow("fixed codes") << ZlibDeflate(content, 6, 15, Z_FIXED, content.size()) << content;
    QTest::newRow("Huffman only") << ZlibDeflate(content, 6, 15, Z_HUFFMAN_ONLY, content.size()) << content;
    QTest::newRow("run lengths") << ZlibDeflate(content, 6, 15, Z_RLE, content.size()) << content;
    QTest::newRow("flushed every 1000 bytes") << ZlibDeflate(content, 6, 15, Z_DEFAULT_STRATEGY, 1000) << content;
    // The checksum in the test covers the trailing bytes too, so this row shows that the reader
    // stops at the end of the stream and ignores what follows.
    QTest::newRow("bytes after the end of the stream") << ZlibCompress(content) + QByteArray("trailing") << content;
}

void TestPackedArchive::zlibWrittenFilesAreRead()
{
    QFETCH(QByteArray, compressed);
    QFETCH(QByteArray, content);
    // Flag 1 with a checksum over the whole data, matching what the archive writes unscrambled.
    QCOMPARE(Unpack(Container(1, quint32(content.size()), Adler(compressed), compressed)), content);
}

void TestPackedArchive::passwordScramblesAndChecks()
{
    const QByteArray content = SampleContent(5000);
    const QByteArray file = PackToBytes(content, QStringLiteral("ab"));
    // With a password the flag is 3.
    QCOMPARE(file.left(4), QByteArray("akz\x03"));
    QCOMPARE(HeaderField(file, 4), quint32(content.size()));
    // The checksum is taken before scrambling.
    const QByteArray data = Xor(file.mid(CPackedArchive::kHeaderSize), 'a' ^ 'b');
    QCOMPARE(HeaderField(file, 8), Adler(data));
    bool bOk = false;
    QCOMPARE(ZlibUncompress(data, quint32(content.size()), bOk), content);
    QVERIFY(bOk);

    QCOMPARE(Unpack(file, QStringLiteral("ab")), content);
    // Only the XOR of the password bytes matters.
    QCOMPARE(Unpack(file, QStringLiteral("ba")), content);
    // A scrambled file written by zlib reads as well.
    const QByteArray compressed = ZlibCompress(content);
    // zlib's own stream, scrambled with the same one-byte key and marked with flag 3, so reading
    // depends on the flag and key, not on who wrote the data.
    QCOMPARE(Unpack(Container(3, quint32(content.size()), Adler(compressed), Xor(compressed, 'a' ^ 'b')),
                    QStringLiteral("ab")),
             content);

    // A wrong password tells nothing itself: its exception carries the text.
    try {
        // "x" yields a different key, the unscrambled data no longer matches the header checksum,
        // and `CPasswordException` is thrown before `QFAIL` is reached.
        Unpack(file, QStringLiteral("x"));
        QFAIL("a wrong password was accepted");
    } catch (const CPasswordException& e) {
        QCOMPARE(e.GetErrorMessage(), QStringLiteral("Password incorrect!!!"));
    }
}

// Each row either lacks the exact lower-case magic at offset 0 or is shorter than the 12-byte
// header; the 11-byte row has the magic but is one byte short.
void TestPackedArchive::fileWithoutMagicIsPlainContent_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("shorter than the magic") << QByteArray("ak");
    QTest::newRow("magic later on") << QByteArray("TINTOVERA akz");
    QTest::newRow("magic but shorter than the header") << QByteArray("akz\x01\x05\x00\x00\x00\x01\x00\x00", 11);
    QTest::newRow("magic in another case") << Container(1, 0, 0, ZlibCompress({})).replace(0, 3, "AKZ");
}

void TestPackedArchive::fileWithoutMagicIsPlainContent()
{
    QFETCH(QByteArray, file);
    // Such files are handed back as plain content, unchanged.
    QCOMPARE(Unpack(file), file);
}

void TestPackedArchive::checksumIsOnlyExaminedWhenScrambled()
{
    const QByteArray content("checksum not looked at");
    const QByteArray compressed = ZlibCompress(content);
    // Flag 1 with a mismatching checksum still reads.
    QCOMPARE(Unpack(Container(1, quint32(content.size()), 0xDEADBEEF, compressed)), content);
    // Flag 0 with a password also reads the data unscrambled. So unscrambling and the checksum
    // test follow the flag, not whether a password was given.
    QCOMPARE(Unpack(Container(0, quint32(content.size()), 0xDEADBEEF, compressed), QStringLiteral("pw")), content);
}

// Every row uses flag 1 and checksum 0, so only the zlib stream and the declared length can cause
// the failure.
void TestPackedArchive::damagedDataIsBadFormat_data()
{
    const QByteArray content = SampleContent(20000);
    const QByteArray compressed = ZlibCompress(content);
    const quint32 nLength = quint32(content.size());
    QByteArray flipped = compressed;
    flipped[compressed.size() / 2] = char(flipped[compressed.size() / 2] ^ 0x55);

    QTest::addColumn<QByteArray>("file");
    QTest::newRow("truncated stream") << Container(1, nLength, 0, compressed.left(compressed.size() / 2));
    QTest::newRow("header only") << Container(1, nLength, 0, QByteArray());
    QTest::newRow("garbage data") << Container(1, nLength, 0, QByteArray(500, 'x'));
    QTest::newRow("flipped byte") << Container(1, nLength, 0, flipped);
    QByteArray badTrailer = compressed;
    // The last byte belongs to zlib's own Adler-32 trailer, so inflate itself detects the change.
    badTrailer[badTrailer.size() - 1] = char(badTrailer[badTrailer.size() - 1] ^ 1);
    QTest::newRow("stream's own checksum wrong") << Container(1, nLength, 0, badTrailer);
    QTest::newRow("stream cut inside its own checksum") << Container(1, nLength, 0, compressed.chopped(2));
    QTest::newRow("more output than declared") << Container(1, nLength - 1, 0, compressed);
    QTest::newRow("impossible huge length") << Container(1, 0xFFFFFFF0u, 0, compressed.left(40));
    // Declares one byte more than the compressed size times `kMaxInflateRatio`, so the reader must
    // refuse the length from the ratio alone.
    QTest::newRow("huge length beyond the inflate ratio")
        << Container(1, quint32(compressed.size() * CPackedArchive::kMaxInflateRatio + 1), 0, compressed);
}

// Every row must end in `CArchiveException` with cause `badFormat`, never in some other exception
// or in content.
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

// The declared length is 1000, but the stream cleanly ends after 11 bytes. The archive keeps those
// 11, reports them as remaining, and throws only when a 12th byte is read.
void TestPackedArchive::cleanStreamShorterThanDeclaredKeepsWhatItProduced()
{
    const QByteArray content("eleven byte");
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

// Three cases. Destroying with `bNoFlushOnDelete` writes nothing; `Abort` writes nothing and
// detaches the device; without the flag the destructor closes and writes. The `quint32` 42 comes
// back as the four little-endian bytes 2A 00 00 00.
void TestPackedArchive::storingWithoutCloseWritesNothing()
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    {
        CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, QString(), true);
        ar << QStringLiteral("lost") << quint32(42);
    }
    QVERIFY(file.isEmpty());
    {
        CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, QString(), true);
        ar << quint32(42);
        ar.Abort();
        QCOMPARE(ar.GetFile(), nullptr);
    }
    QVERIFY(file.isEmpty());
    {
        // Without bNoFlushOnDelete the destructor closes, and so writes.
        CPackedArchive ar(&buffer, CArchive::store, 0x10000, nullptr, QString(), true);
        ar << quint32(42);
    }
    QCOMPARE(Unpack(file), QByteArray("\x2A\0\0\0", 4));
}

// The buffer is open read-only, so `<<` only fills the archive's own buffer, and the failed device
// write surfaces as `CFileException` from `Close`.
void TestPackedArchive::failingWriteIsFileException()
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    CPackedArchive ar(&buffer, kStore, 0x10000, nullptr, QString(), true);
    ar << quint32(1);
    QVERIFY_THROWS_EXCEPTION(CFileException, ar.Close());
}

// Round trip through a real file, with a non-ASCII string and a float.
void TestPackedArchive::realFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("doc.ctp"));
    {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        CPackedArchive ar(&file, kStore, 0x10000, nullptr, QString(), true);
        ar << QStringLiteral("Grün") << 2.5f;
        ar.Close();
    }
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // `peek` does not move the read position, so the archive still sees the magic at offset 0.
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
