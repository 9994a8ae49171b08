/*
 * Tests WriteImage by encoding generated pictures as BMP, PNG, GIF, JPEG and TIFF, then reading
 * the bytes back with QImageReader or libtiff. Each test builds a picture with Quadrants, Gradient
 * or Noise, looks up the encoder's class id with Clsid, writes to a QBuffer, a file or one of the
 * two custom devices, and checks the decoded size, pixels, TIFF tags or reported error.
 * Data-driven tests pair each _data function with the test of the same name, and each row runs the
 * test once. Write and Decode are the usual round trip, and ReadTiff reads the tags and pixels of
 * a TIFF file.
 */
#include "platform/ImageWriter.h"
#include "support/EncoderLookup.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <memory>

// Registers EncoderParameters with the meta-type system so it can be a QTest column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(EncoderParameters)

namespace {

// Returns the encoder class id for a MIME type. A negative result from FindEncoderClsid calls
// qFatal, which stops the whole test run rather than only the current row.
QUuid Clsid(const char* pszMime)
{
    QUuid clsid;
    if (FindEncoderClsid(QString::fromLatin1(pszMime), clsid) < 0)
        qFatal("no encoder for %s", pszMime);
    return clsid;
}

// Encodes the image into a memory buffer and returns whatever bytes were written. A failed write
// only logs a warning, so the caller gets an empty or partial array, Decode returns a null image,
// and the caller's own checks then fail.
QByteArray Write(const QImage& image, const char* pszMime, const EncoderParameters& params)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString strError;
    if (!WriteImage(image, buffer, Clsid(pszMime), &params, strError))
        qWarning("%s: %s", pszMime, qPrintable(strError));
    return buffer.data();
}

// Decodes bytes of any format QImageReader recognises; it picks the format from the content, and a
// null image means the bytes could not be read.
QImage Decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

// Four quadrants: black, white, red, blue.
QImage Quadrants(int nWidth, int nHeight, QImage::Format format = QImage::Format_RGB32)
{
    // Each pixel takes colours[row half * 2 + column half]. For 37 x 21 the split is at x = 18 and
    // y = 10, so (20, 5) is white and (2, 15) is red.
    QImage image(nWidth, nHeight, format);
    const QRgb colours[4] = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255) };
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, colours[(y >= nHeight / 2 ? 2 : 0) + (x >= nWidth / 2 ? 1 : 0)]);
    return image;
}

// Every pixel a different colour: more than any palette holds.
QImage Gradient(int nWidth, int nHeight)
{
    // Width and height must each be at least 2, because red and green are scaled by one less than
    // them. Red runs 0 to 255 across and green 0 to 255 down, so 128 x 96 gives far more than 256
    // distinct colours.
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (nWidth - 1), y * 255 / (nHeight - 1), (x + y) % 256));
    return image;
}

QImage Noise(int nWidth, int nHeight)
{
    // Pseudo-random pixels from a fixed seed, so every run produces the same picture; the colours
    // barely compress and change from pixel to pixel.
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    quint32 nState = 12345;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            // Linear congruential step; the unsigned 32-bit arithmetic wraps around, and red and
            // green come from bits 8 to 23 of the new state.
            nState = nState * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb((nState >> 8) & 0xFF, (nState >> 16) & 0xFF, (x * 3 + y) & 0xFF));
        }
    return image;
}

// Largest absolute difference in red, green or blue over all pixels, ignoring alpha. It walks a's
// size, so b must be at least as large as a.
int MaxChannelError(const QImage& a, const QImage& b)
{
    int nMax = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            nMax = std::max(
                { nMax, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
        }
    return nMax;
}

// A device that takes no bytes, as a full disk does.
class CRefusingDevice : public QIODevice {
public:
    // Opened in the constructor, so WriteImage sees a writable device and fails only when it
    // actually writes.
    CRefusingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override
    {
        // Every write fails with this error string; failuresAreReported checks that WriteImage
        // passes it through unchanged.
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

// A device that cannot seek, as a pipe: it keeps what it is given.
class CStreamDevice : public QIODevice {
public:
    CStreamDevice() { open(QIODevice::WriteOnly); }
    // Sequential, so the writer cannot seek back to patch earlier bytes and must produce the
    // picture in one forward pass.
    bool isSequential() const override { return true; }

    // Holds every byte written, including anything the test wrote before the picture.
    QByteArray m_bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 nSize) override
    {
        m_bytes.append(pData, nSize);
        return nSize;
    }
};

// Values read from a TIFF file; the zeros and the null picture stay in place when the file cannot
// be opened.
struct TiffTags {
    int nCompression = 0;
    int nBitsPerSample = 0;
    int nSamplesPerPixel = 0;
    int nPhotometric = 0;
    QImage picture;
};

TiffTags ReadTiff(const QString& strPath)
{
    TiffTags tags;
    // The unique_ptr closes the file on every return path, including the early ones.
    std::unique_ptr<TIFF, void (*)(TIFF*)> pTiff(TIFFOpen(qPrintable(strPath), "r"), TIFFClose);
    if (!pTiff)
        return tags;
    uint16_t nValue = 0;
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    // The compression tag is read into nValue while it is still 0, so a file without that tag
    // reports 0.
    TIFFGetField(pTiff.get(), TIFFTAG_COMPRESSION, &nValue);
    tags.nCompression = nValue;
    // The defaulted form supplies the TIFF default when bits per sample or samples per pixel are
    // absent, so the tags describe how a reader will interpret the file.
    TIFFGetFieldDefaulted(pTiff.get(), TIFFTAG_BITSPERSAMPLE, &nValue);
    tags.nBitsPerSample = nValue;
    TIFFGetFieldDefaulted(pTiff.get(), TIFFTAG_SAMPLESPERPIXEL, &nValue);
    tags.nSamplesPerPixel = nValue;
    TIFFGetField(pTiff.get(), TIFFTAG_PHOTOMETRIC, &nValue);
    tags.nPhotometric = nValue;
    TIFFGetField(pTiff.get(), TIFFTAG_IMAGEWIDTH, &nWidth);
    TIFFGetField(pTiff.get(), TIFFTAG_IMAGELENGTH, &nHeight);
    std::vector<uint32_t> raster(size_t(nWidth) * nHeight);
    // Decodes to 32-bit packed pixels with row 0 at the top. On failure the tags already read are
    // returned with a null picture.
    if (!TIFFReadRGBAImageOriented(pTiff.get(), nWidth, nHeight, raster.data(), ORIENTATION_TOPLEFT, 0))
        return tags;
    // ARGB32 keeps the alpha that TIFFGetA extracts, so an alpha channel in the file survives into
    // the picture.
    tags.picture = QImage(int(nWidth), int(nHeight), QImage::Format_ARGB32);
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x) {
            const uint32_t n = raster[size_t(y) * nWidth + x];
            tags.picture.setPixel(int(x), int(y), qRgba(TIFFGetR(n), TIFFGetG(n), TIFFGetB(n), TIFFGetA(n)));
        }
    return tags;
}

} // namespace

// QtTest runs each private slot as a test, and calls name_data first to build the rows for the
// slot called name.
class TestImageWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesAtTheRightSize_data();
    void decodesAtTheRightSize();
    void picturesStartWhereTheDeviceStands_data();
    void picturesStartWhereTheDeviceStands();
    void tiffTagsSayWhatWasChosen_data();
    void tiffTagsSayWhatWasChosen();
    void tiffKeepsAlpha();
    void higherJpegQualityGivesALargerFile();
    void transformationsMoveTheMarkedCorner_data();
    void transformationsMoveTheMarkedCorner();
    void palettesKeepFewColoursExactly_data();
    void palettesKeepFewColoursExactly();
    void palettesComeCloseToManyColours_data();
    void palettesComeCloseToManyColours();
    void failuresAreReported_data();
    void failuresAreReported();
    void unknownEncoderIsReported();
};

void TestImageWriter::decodesAtTheRightSize_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<EncoderParameters>("params");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    using K = EncoderParameterKind;
    // Every row writes a 37 x 21 Quadrants picture in the given format; the size column is what
    // the decoder must report.
    QTest::newRow("bmp") << QByteArray("image/bmp") << EncoderParameters {} << QImage::Format_RGB32 << QSize(37, 21);
    QTest::newRow("png") << QByteArray("image/png") << EncoderParameters {} << QImage::Format_RGB32 << QSize(37, 21);
    QTest::newRow("gif") << QByteArray("image/gif") << EncoderParameters {} << QImage::Format_RGB32 << QSize(37, 21);
    // An RGB16 source checks that the writer converts formats it does not take directly.
    QTest::newRow("gif from RGB16") << QByteArray("image/gif") << EncoderParameters {} << QImage::Format_RGB16
                                    << QSize(37, 21);
    QTest::newRow("jpeg default") << QByteArray("image/jpeg") << EncoderParameters {} << QImage::Format_RGB32
                                  << QSize(37, 21);
    for (int nQuality : { 0, 55, 100 })
        QTest::addRow("jpeg quality %d", nQuality)
            << QByteArray("image/jpeg") << EncoderParameters { { K::Quality, nQuality } } << QImage::Format_RGB32
            << QSize(37, 21);
    // Codes 13 and 15 must swap width and height, giving 21 x 37.
    for (int nCode : { 13, 15 })
        QTest::addRow("jpeg turn %d", nCode)
            << QByteArray("image/jpeg") << EncoderParameters { { K::Transformation, nCode } } << QImage::Format_RGB32
            << QSize(21, 37);
    // The other codes, including -1 and 12, must keep the 37 x 21 size.
    for (int nCode : { -1, 14, 16, 17, 12 })
        QTest::addRow("jpeg transformation %d", nCode)
            << QByteArray("image/jpeg") << EncoderParameters { { K::Transformation, nCode } } << QImage::Format_RGB32
            << QSize(37, 21);
    QTest::newRow("tiff default") << QByteArray("image/tiff") << EncoderParameters {} << QImage::Format_RGB32
                                  << QSize(37, 21);
    // The RGB16 source is combined with an explicit depth of 8, so this row also exercises the
    // palette path.
    QTest::newRow("tiff from RGB16") << QByteArray("image/tiff") << EncoderParameters { { K::ColorDepth, 8 } }
                                     << QImage::Format_RGB16 << QSize(37, 21);
}

void TestImageWriter::decodesAtTheRightSize()
{
    QFETCH(QByteArray, mime);
    QFETCH(EncoderParameters, params);
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    const QImage decoded = Decode(Write(Quadrants(37, 21, format), mime.constData(), params));
    QVERIFY(!decoded.isNull());
    QCOMPARE(decoded.size(), size);
}

void TestImageWriter::picturesStartWhereTheDeviceStands_data()
{
    QTest::addColumn<QByteArray>("mime");
    for (const char* pszMime : { "image/bmp", "image/gif", "image/jpeg", "image/png", "image/tiff" })
        QTest::newRow(pszMime) << QByteArray(pszMime);
}

void TestImageWriter::picturesStartWhereTheDeviceStands()
{
    QFETCH(QByteArray, mime);
    CStreamDevice stream;
    // Four bytes sit ahead of the picture, so a writer that assumes it starts at offset 0 of the
    // device would produce bytes that fail to decode from offset 4.
    stream.write("head"); // the picture starts where the stream stands
    QString strError;
    // A null parameter pointer asks for the encoder's defaults.
    QVERIFY2(WriteImage(Quadrants(31, 17), stream, Clsid(mime.constData()), nullptr, strError), qPrintable(strError));
    QVERIFY(stream.m_bytes.startsWith("head"));
    QCOMPARE(Decode(stream.m_bytes.mid(4)).size(), QSize(31, 17));
    // Likewise on a device that seeks: offsets inside the picture count from its start.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write("head");
    QVERIFY2(WriteImage(Quadrants(31, 17), buffer, Clsid(mime.constData()), nullptr, strError), qPrintable(strError));
    QCOMPARE(Decode(buffer.data().mid(4)).size(), QSize(31, 17));
}

void TestImageWriter::tiffTagsSayWhatWasChosen_data()
{
    QTest::addColumn<EncoderParameters>("params");
    QTest::addColumn<int>("compressionTag");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("samplesPerPixel");
    QTest::addColumn<int>("photometric");
    using K = EncoderParameterKind;
    struct Compression {
        int nCode;
        int nTag;
    };
    // Maps the compression code passed to the encoder to the tag libtiff should find in the file.
    const Compression compressions[] = { { 2, COMPRESSION_LZW },
                                         { 3, COMPRESSION_CCITTFAX3 },
                                         { 4, COMPRESSION_CCITTFAX4 },
                                         { 5, COMPRESSION_CCITTRLE },
                                         { 6, COMPRESSION_NONE } };
    for (const Compression& compression : compressions) {
        // Only LZW and no compression accept every depth; for the three CCITT schemes the expected
        // bit depth is always 1.
        const bool bOneBitOnly = compression.nTag != COMPRESSION_LZW && compression.nTag != COMPRESSION_NONE;
        for (int nDepth : { 1, 4, 8, 24, 32 }) {
            // The expected tags follow from the bit depth actually used. For example, code 3 with
            // depth 24 gives 1 bit, 1 sample and min-is-black, while code 2 with depth 32 gives 8
            // bits, 4 samples and RGB.
            const int nBits = bOneBitOnly ? 1 : nDepth;
            QTest::addRow("compression %d depth %d", compression.nCode, nDepth)
                << EncoderParameters { { K::Compression, compression.nCode }, { K::ColorDepth, nDepth } }
                << compression.nTag << (nBits > 8 ? 8 : nBits)
                << (nBits == 32   ? 4
                    : nBits == 24 ? 3
                                  : 1)
                << (nBits == 1   ? PHOTOMETRIC_MINISBLACK
                    : nBits <= 8 ? PHOTOMETRIC_PALETTE
                                 : PHOTOMETRIC_RGB);
        }
    }
    // With no parameters, or with values outside those offered (compression 7, depth 16), the
    // writer must fall back to 24-bit RGB with LZW.
    QTest::newRow("nothing chosen") << EncoderParameters {} << COMPRESSION_LZW << 8 << 3 << PHOTOMETRIC_RGB;
    QTest::newRow("values not offered") << EncoderParameters { { K::Compression, 7 }, { K::ColorDepth, 16 } }
                                        << COMPRESSION_LZW << 8 << 3 << PHOTOMETRIC_RGB;
}

void TestImageWriter::tiffTagsSayWhatWasChosen()
{
    QFETCH(EncoderParameters, params);
    QFETCH(int, compressionTag);
    QFETCH(int, bitsPerSample);
    QFETCH(int, samplesPerPixel);
    QFETCH(int, photometric);
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("picture.tif"));
    const QImage image = Quadrants(45, 30);
    {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString strError;
        QVERIFY2(WriteImage(image, file, Clsid("image/tiff"), &params, strError), qPrintable(strError));
    }
    const TiffTags tags = ReadTiff(strPath);
    QCOMPARE(tags.nCompression, compressionTag);
    QCOMPARE(tags.nBitsPerSample, bitsPerSample);
    QCOMPARE(tags.nSamplesPerPixel, samplesPerPixel);
    QCOMPARE(tags.nPhotometric, photometric);
    QCOMPARE(tags.picture.size(), image.size());
    if (bitsPerSample == 1) {
        // Black stays black and white stays white; the dark colours turn black.
        QCOMPARE(tags.picture.pixel(2, 2), qRgb(0, 0, 0));
        QCOMPARE(tags.picture.pixel(40, 2), qRgb(255, 255, 255));
        QCOMPARE(tags.picture.pixel(2, 28), qRgb(0, 0, 0));
    } else {
        // Four colours fit every palette: the picture comes back exactly.
        QCOMPARE(tags.picture.convertToFormat(QImage::Format_RGB32), image);
    }
}

void TestImageWriter::tiffKeepsAlpha()
{
    // One fully transparent pixel and one half-transparent pixel, on an opaque background, test
    // that colour is kept where alpha is low.
    QImage image(9, 5, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    image.setPixel(4, 2, qRgba(90, 80, 70, 0));
    image.setPixel(0, 0, qRgba(20, 40, 60, 128));
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("alpha.tif"));
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString strError;
    const EncoderParameters params { { EncoderParameterKind::ColorDepth, 32 } };
    QVERIFY(WriteImage(image, file, Clsid("image/tiff"), &params, strError));
    file.close();
    TIFF* pTiff = TIFFOpen(qPrintable(strPath), "r");
    QVERIFY(pTiff);
    uint16_t nCount = 0;
    uint16_t* pExtra = nullptr;
    // A single unassociated alpha sample means colours are stored without being multiplied by
    // alpha, so the expected bytes below equal the values given to setPixel.
    QVERIFY(TIFFGetField(pTiff, TIFFTAG_EXTRASAMPLES, &nCount, &pExtra));
    QCOMPARE(nCount, uint16_t(1));
    QCOMPARE(pExtra[0], uint16_t(EXTRASAMPLE_UNASSALPHA));
    std::vector<uchar> row(size_t(TIFFScanlineSize(pTiff)));
    QVERIFY(TIFFReadScanline(pTiff, row.data(), 0, 0) == 1);
    // Row 0 starts with pixel (0, 0) and then pixel (1, 0), each as red, green, blue, alpha.
    QCOMPARE((std::vector<uchar>(row.begin(), row.begin() + 8)),
             (std::vector<uchar> { 20, 40, 60, 128, 10, 200, 30, 255 }));
    // LZW strips are read from their start, so row 2 after row 1.
    QVERIFY(TIFFReadScanline(pTiff, row.data(), 1, 0) == 1);
    QVERIFY(TIFFReadScanline(pTiff, row.data(), 2, 0) == 1);
    // Bytes 16 to 19 of row 2 belong to pixel x = 4 at 4 bytes per pixel, which is the fully
    // transparent one, still holding 90, 80, 70.
    QCOMPARE((std::vector<uchar>(row.begin() + 16, row.begin() + 20)), (std::vector<uchar> { 90, 80, 70, 0 }));
    TIFFClose(pTiff);
}

void TestImageWriter::higherJpegQualityGivesALargerFile()
{
    // Noise keeps JPEG from shrinking the file much, so the size rises clearly with quality.
    const QImage image = Noise(64, 48);
    qsizetype nLast = 0;
    for (int nQuality : { 10, 50, 90, 100 }) {
        const qsizetype nSize = Write(image, "image/jpeg", { { EncoderParameterKind::Quality, nQuality } }).size();
        // Each size must be strictly larger than the one at the previous quality, starting from 0.
        QVERIFY2(nSize > nLast, qPrintable(QStringLiteral("quality %1: %2 bytes").arg(nQuality).arg(nSize)));
        nLast = nSize;
    }
}

void TestImageWriter::transformationsMoveTheMarkedCorner_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");
    // A 64 x 32 picture whose top-left 16 x 16 block is red; the point is inside where that block must land.
    QTest::newRow("none") << -1 << QSize(64, 32) << QPoint(8, 8);
    QTest::newRow("not offered") << 12 << QSize(64, 32) << QPoint(8, 8);
    // Code 13 turns 64 x 32 into 32 x 64 and moves the block to x 16 to 31, y 0 to 15, centred at
    // (24, 8). Code 15 moves it to the bottom-left, centred at (8, 56).
    QTest::newRow("rotate 90") << 13 << QSize(32, 64) << QPoint(24, 8);
    // The 180-degree turn keeps the size and moves the block to the bottom-right corner, centred
    // at (56, 24).
    QTest::newRow("rotate 180") << 14 << QSize(64, 32) << QPoint(56, 24);
    QTest::newRow("rotate 270") << 15 << QSize(32, 64) << QPoint(8, 56);
    QTest::newRow("flip horizontal") << 16 << QSize(64, 32) << QPoint(56, 8);
    QTest::newRow("flip vertical") << 17 << QSize(64, 32) << QPoint(8, 24);
}

void TestImageWriter::transformationsMoveTheMarkedCorner()
{
    QFETCH(int, code);
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    // Quality 95 keeps the red strong enough to pass the threshold below.
    const QImage decoded =
        Decode(Write(image, "image/jpeg",
                     { { EncoderParameterKind::Quality, 95 }, { EncoderParameterKind::Transformation, code } }));
    QCOMPARE(decoded.size(), size);
    int nRed = 0;
    for (int y = 0; y < decoded.height(); ++y)
        for (int x = 0; x < decoded.width(); ++x) {
            const QRgb rgb = decoded.pixel(x, y);
            // Only clearly red pixels count; JPEG blurs the block's edges, so the threshold skips
            // the mixed border.
            if (qRed(rgb) > 200 && qGreen(rgb) < 60 && qBlue(rgb) < 60) {
                ++nRed;
                // Each red pixel must lie within 8 pixels of the expected centre on both axes,
                // which is inside the 16 x 16 block where it landed.
                QVERIFY2(std::abs(x - corner.x()) < 9 && std::abs(y - corner.y()) < 9,
                         qPrintable(QStringLiteral("red at %1, %2").arg(x).arg(y)));
            }
        }
    // At least 201 of the block's 256 pixels must still read as red, so a block that vanished or
    // moved off the checked area fails here.
    QVERIFY(nRed > 200);
}

void TestImageWriter::palettesKeepFewColoursExactly_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<EncoderParameters>("params");
    QTest::addColumn<int>("colours");
    QTest::newRow("gif, 256 colours") << QByteArray("image/gif") << EncoderParameters {} << 256;
    QTest::newRow("gif, 2 colours") << QByteArray("image/gif") << EncoderParameters {} << 2;
    QTest::newRow("gif, 1 colour") << QByteArray("image/gif") << EncoderParameters {} << 1;
    QTest::newRow("tiff 8 bits, 256 colours")
        << QByteArray("image/tiff") << EncoderParameters { { EncoderParameterKind::ColorDepth, 8 } } << 256;
    QTest::newRow("tiff 4 bits, 16 colours")
        << QByteArray("image/tiff") << EncoderParameters { { EncoderParameterKind::ColorDepth, 4 } } << 16;
}

void TestImageWriter::palettesKeepFewColoursExactly()
{
    QFETCH(QByteArray, mime);
    QFETCH(EncoderParameters, params);
    QFETCH(int, colours);
    // Colours that no fixed palette holds, in runs and scattered, odd width.
    QImage image(53, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // x / 3 makes runs of three equal pixels, and y * 7 shifts the pattern on each row.
            // With 1 colour, n is always 0 and every pixel is (11, 3, 200).
            const int n = (x / 3 + y * 7) % colours;
            // 37 shares no factor with 256, so the red channel alone differs for each n below 256
            // and the picture has exactly as many distinct colours as the row asks for.
            image.setPixel(x, y, qRgb((n * 37 + 11) % 256, (n * 91 + 3) % 256, (n * 53 + 200) % 256));
        }
    const QImage decoded = Decode(Write(image, mime.constData(), params));
    // The round trip must be exact: a palette built from the picture's own colours has room for
    // all of them.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), image);
}

void TestImageWriter::palettesComeCloseToManyColours_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<EncoderParameters>("params");
    QTest::addColumn<int>("maxError");
    // A 128 x 96 gradient needs more colours than any palette holds, so only closeness is checked.
    // The 4-bit TIFF palette has 16 entries and is allowed a much larger error.
    QTest::newRow("gif") << QByteArray("image/gif") << EncoderParameters {} << 40;
    QTest::newRow("tiff 8 bits") << QByteArray("image/tiff")
                                 << EncoderParameters { { EncoderParameterKind::ColorDepth, 8 } } << 40;
    QTest::newRow("tiff 4 bits") << QByteArray("image/tiff")
                                 << EncoderParameters { { EncoderParameterKind::ColorDepth, 4 } } << 110;
}

void TestImageWriter::palettesComeCloseToManyColours()
{
    QFETCH(QByteArray, mime);
    QFETCH(EncoderParameters, params);
    QFETCH(int, maxError);
    const QImage image = Gradient(128, 96);
    const QImage decoded = Decode(Write(image, mime.constData(), params));
    QCOMPARE(decoded.size(), image.size());
    // The error is computed a second time only to print it when the check fails.
    QVERIFY2(MaxChannelError(decoded, image) <= maxError, qPrintable(QString::number(MaxChannelError(decoded, image))));
}

void TestImageWriter::failuresAreReported_data()
{
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<EncoderParameters>("params");
    QTest::newRow("bmp") << QByteArray("image/bmp") << EncoderParameters {};
    QTest::newRow("png") << QByteArray("image/png") << EncoderParameters {};
    QTest::newRow("jpeg") << QByteArray("image/jpeg") << EncoderParameters {};
    QTest::newRow("jpeg turned") << QByteArray("image/jpeg")
                                 << EncoderParameters { { EncoderParameterKind::Transformation, 13 } };
    QTest::newRow("gif") << QByteArray("image/gif") << EncoderParameters {};
    QTest::newRow("tiff") << QByteArray("image/tiff") << EncoderParameters {};
    QTest::newRow("tiff fax") << QByteArray("image/tiff")
                              << EncoderParameters { { EncoderParameterKind::Compression, 4 } };
}

void TestImageWriter::failuresAreReported()
{
    QFETCH(QByteArray, mime);
    QFETCH(EncoderParameters, params);
    // A large noisy picture, so the encoder has to write data to the device.
    const QImage image = Noise(300, 200);
    {
        CRefusingDevice device;
        QString strError;
        // The writer must return false and report the device's own error string, not a generic
        // message.
        QVERIFY(!WriteImage(image, device, Clsid(mime.constData()), &params, strError));
        QCOMPARE(strError, QStringLiteral("No space left on device"));
    }
    {
        // The buffer is never opened, so WriteImage must fail on it with a non-empty error that
        // fits on one line.
        QBuffer closed;
        QString strError;
        QVERIFY(!WriteImage(image, closed, Clsid(mime.constData()), &params, strError));
        QVERIFY(!strError.isEmpty());
        QVERIFY(!strError.contains(QLatin1Char('\n')));
    }
}

void TestImageWriter::unknownEncoderIsReported()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString strError;
    // A class id that no encoder is expected to match.
    const QUuid unknown(0x12345678, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    QVERIFY(!WriteImage(Quadrants(4, 4), buffer, unknown, nullptr, strError));
    // The error must name the unknown id in its string form.
    QVERIFY(strError.contains(unknown.toString()));
    // Nothing may be written when no encoder matches.
    QCOMPARE(buffer.size(), 0);
}

// Creates a QCoreApplication with no GUI and runs every test slot.
QTEST_GUILESS_MAIN(TestImageWriter)
#include "tst_imagewriter.moc"
