/*
 * Checks the image blob format that goes through a CArchive: a little-endian length, then the
 * encoded bytes, with an empty image stored as a zero length. Each test writes or hand-builds blob
 * bytes and adds a marker word after them. It then reads the blob back with ReadImageBlob and
 * reads the marker, so a reader that used too few or too many bytes shows up as a wrong marker.
 * Further tests check that EncodeJpeg's output size follows the quality setting, and that
 * FindEncoderClsid matches MIME types exactly and gives each encoder its own identifier.
 */
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/JpegEncoder.h"
#include "support/EncoderLookup.h"
#include "support/ImageBlob.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <limits>

namespace {

// Builds a smooth test picture in which red rises with x, green rises with y and blue stays at
// 128; with a width of 40, x = 20 gives red 20*255/40 = 127. Smooth content survives JPEG with
// small errors per channel, which roundTrip relies on.
QImage Gradient(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, qRgb(x * 255 / nWidth, y * 255 / nHeight, 128));
    return image;
}

// Fills a square with colours from a linear congruential step with a fixed seed, so every run
// makes the same picture; noise compresses badly, which widens the size gap between JPEG
// qualities.
QImage Noise(int nSize)
{
    QImage image(nSize, nSize, QImage::Format_RGB32);
    quint32 nState = 12345;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            nState = nState * 1103515245u + 12345u;
            // Shifting the state right by 8 leaves 24 bits, which serve as the RGB value; the
            // pixel format keeps no alpha.
            image.setPixel(x, y, nState >> 8);
        }
    return image;
}

// Stores the picture and then a marker word into a byte array; pOk, when given, receives
// WriteImageBlob's result. Close is called before the array is returned so the bytes include the
// archive's pending output.
QByteArray WriteBlob(const QImage& image, int nQuality, bool* pOk = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete);
    const bool bOk = WriteImageBlob(ar, image, nQuality);
    // The marker lets readers check that reading the blob used exactly its own bytes.
    ar << quint32(0xC0FFEE);
    ar.Close();
    if (pOk != nullptr)
        *pOk = bOk;
    return bytes;
}

} // namespace

class TestImageBlob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noImageIsFourZeroBytes();
    void roundTrip();
    void undecodableBytesKeepTheArchiveInStep();
    void lyingLengthIsBadFormat();
    void pictureBeyondMemoryIsNotDecoded();
    void qualityReachesTheEncoder();
    void encoderLookup_data();
    void encoderLookup();
};

void TestImageBlob::noImageIsFourZeroBytes()
{
    bool bOk = false;
    // A null image is stored as a zero length with no data, and the marker follows in
    // little-endian byte order.
    const QByteArray bytes = WriteBlob(QImage(), 100, &bOk);
    QVERIFY(bOk);
    QCOMPARE(bytes, QByteArray::fromHex("00000000"
                                        "EEFFC000"));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    // The target starts as a 3x3 picture so the test can see that reading an empty blob leaves it
    // as it was.
    QImage image = Gradient(3, 3);
    QVERIFY(ReadImageBlob(ar, image));
    QCOMPARE(image.size(), QSize(3, 3)); // untouched
    quint32 nMarker = 0;
    ar >> nMarker;
    QCOMPARE(nMarker, 0xC0FFEEu);
}

void TestImageBlob::roundTrip()
{
    const QImage original = Gradient(40, 30);
    bool bOk = false;
    const QByteArray bytes = WriteBlob(original, 100, &bOk);
    QVERIFY(bOk);
    // The length field counts only the encoded bytes: the total minus 4 for the length itself and
    // 4 for the marker.
    const quint32 nLength = qFromLittleEndian<quint32>(bytes.constData());
    QCOMPARE(qsizetype(nLength), bytes.size() - 8);
    QVERIFY(bytes.mid(4, 2) == QByteArray::fromHex("FFD8")); // a JPEG stream

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    QImage image;
    QVERIFY(ReadImageBlob(ar, image));
    QCOMPARE(image.size(), original.size());
    // JPEG loses detail even at quality 100, so the corners and the centre are compared with a
    // tolerance of 6 per channel.
    for (const QPoint pt : { QPoint(0, 0), QPoint(20, 15), QPoint(39, 29) }) {
        const QRgb a = image.pixel(pt);
        const QRgb b = original.pixel(pt);
        QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 && qAbs(qBlue(a) - qBlue(b)) <= 6,
                 qPrintable(QStringLiteral("pixel %1,%2").arg(pt.x()).arg(pt.y())));
    }
    quint32 nMarker = 0;
    ar >> nMarker;
    QCOMPARE(nMarker, 0xC0FFEEu);
}

void TestImageBlob::undecodableBytesKeepTheArchiveInStep()
{
    QBuffer buffer;
    // A length of five, then five bytes that are not a picture, then the marker. The reader must
    // skip exactly those five bytes even though decoding fails, and it leaves the target null.
    buffer.setData(QByteArray::fromHex("05000000"
                                       "68656C6C6F"
                                       "EEFFC000"));
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    QImage image = Gradient(3, 3);
    QVERIFY(!ReadImageBlob(ar, image));
    QVERIFY(image.isNull());
    quint32 nMarker = 0;
    ar >> nMarker;
    QCOMPARE(nMarker, 0xC0FFEEu);
}

void TestImageBlob::lyingLengthIsBadFormat()
{
    QBuffer buffer;
    // The length field claims far more bytes than the four that follow; the reader is expected to
    // throw a badFormat archive exception rather than return false.
    buffer.setData(QByteArray::fromHex("FFFFFF7F"
                                       "FFD8FFE0"));
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
    QImage image;
    try {
        ReadImageBlob(ar, image);
        QFAIL("no exception");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::badFormat);
    }
}

void TestImageBlob::pictureBeyondMemoryIsNotDecoded()
{
    const QByteArray bytes = WriteBlob(Gradient(40, 30), 100);
    // nHeld goes to ReadImageBlob as its third argument. With 0 the 40x30 picture decodes. With
    // half the largest qint64 the reader refuses the picture, returns false and leaves a null
    // image, yet it still steps past the blob's bytes.
    for (const qint64 nHeld : { qint64(0), std::numeric_limits<qint64>::max() / 2 }) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete);
        QImage image = Gradient(3, 3);
        // Other pictures already hold more than the machine has: this one does not fit beside them.
        QCOMPARE(ReadImageBlob(ar, image, nHeld), nHeld == 0);
        QCOMPARE(image.size(), nHeld == 0 ? QSize(40, 30) : QSize(0, 0));
        quint32 nMarker = 0;
        ar >> nMarker;
        QCOMPARE(nMarker, 0xC0FFEEu);
    }
}

void TestImageBlob::qualityReachesTheEncoder()
{
    const QImage image = Noise(64);
    const QByteArray low = EncodeJpeg(image, 10);
    const QByteArray high = EncodeJpeg(image, 95);
    QVERIFY(!low.isEmpty());
    QVERIFY2(high.size() > 2 * low.size(), qPrintable(QStringLiteral("%1 vs %2").arg(high.size()).arg(low.size())));
    // A null image yields an empty byte array rather than a stream.
    QVERIFY(EncodeJpeg(QImage(), 90).isEmpty());
}

void TestImageBlob::encoderLookup_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("found");
    QTest::newRow("bmp") << "image/bmp" << true;
    QTest::newRow("gif") << "image/gif" << true;
    QTest::newRow("jpeg") << "image/jpeg" << true;
    QTest::newRow("png") << "image/png" << true;
    QTest::newRow("tiff") << "image/tiff" << true;
    // The lookup is case-sensitive, so an upper-case subtype is not found.
    QTest::newRow("exact comparison") << "image/JPEG" << false;
    QTest::newRow("unknown") << "image/x-unknown" << false;
}

void TestImageBlob::encoderLookup()
{
    QFETCH(QString, mime);
    QFETCH(bool, found);
    // A fresh random identifier shows whether the lookup wrote to its output, which must happen
    // only when the type is found.
    const QUuid untouched = QUuid::createUuid();
    QUuid clsid = untouched;
    const int nIndex = FindEncoderClsid(mime, clsid);
    // A non-negative index means the type was found.
    QCOMPARE(nIndex >= 0, found);
    QCOMPARE(clsid == untouched, !found);

    // Every registered encoder has an identifier of its own.
    QSet<QUuid> ids;
    for (const char* pszMime : { "image/bmp", "image/gif", "image/jpeg", "image/png", "image/tiff" }) {
        QUuid id;
        FindEncoderClsid(QLatin1String(pszMime), id);
        ids.insert(id);
    }
    // Five types must give five distinct ids; a shared or default id would make the set smaller.
    QCOMPARE(ids.size(), 5);
}

QTEST_GUILESS_MAIN(TestImageBlob)
#include "tst_imageblob.moc"
