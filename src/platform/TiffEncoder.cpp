/*
 * Writes a QImage as a TIFF file through libtiff, with libtiff's file I/O sent to a QIODevice
 * through the callbacks here and a TiffSink that they and the error handler share. WriteTiff picks
 * the depth, which is one bit for the CCITT compressions. For a sequential device it writes into a
 * QBuffer first and copies the finished bytes out. WriteToRandomAccess opens libtiff on the sink,
 * builds a palette for 4- and 8-bit output, sets the tags, then packs and writes each row from top
 * to bottom before flushing. Errors come back as one line: the device's text when a device call
 * failed, otherwise libtiff's first message.
 */
#include "platform/TiffEncoder.h"

#include "platform/ColorQuantizer.h"
#include "platform/PictureRows.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <optional>
#include <vector>

namespace {

// State shared by the I/O callbacks and ErrorProc through libtiff's client handle and user
// pointer; it lives on WriteToRandomAccess's stack for the whole write.
struct TiffSink {
    QIODevice* pDevice;
    qint64 nStart; // libtiff's offset 0 is where the device stood when writing began
    // Set by any short write or refused seek, so a device failure is caught even when libtiff's
    // own return value does not show it.
    bool bDeviceFailed = false;
    // Only the first libtiff error is kept here.
    QString strError;
};

tmsize_t ReadProc(thandle_t hSink, void* pData, tmsize_t nSize)
{
    auto* pSink = static_cast<TiffSink*>(hSink);
    // Reads at the device's current position, which SeekProc keeps equal to libtiff's offset plus
    // nStart.
    return static_cast<tmsize_t>(pSink->pDevice->read(static_cast<char*>(pData), nSize));
}

tmsize_t WriteProc(thandle_t hSink, void* pData, tmsize_t nSize)
{
    auto* pSink = static_cast<TiffSink*>(hSink);
    const qint64 nWritten = pSink->pDevice->write(static_cast<const char*>(pData), nSize);
    if (nWritten != nSize)
        pSink->bDeviceFailed = true;
    return static_cast<tmsize_t>(nWritten);
}

// Turns libtiff's offsets, counted from nStart, into device positions and back again. Example:
// with nStart 100, SEEK_SET 8 seeks the device to 108 and returns 8.
toff_t SeekProc(thandle_t hSink, toff_t nOffset, int nWhence)
{
    auto* pSink = static_cast<TiffSink*>(hSink);
    qint64 nPos = static_cast<qint64>(nOffset);
    if (nWhence == SEEK_CUR)
        nPos += pSink->pDevice->pos();
    else if (nWhence == SEEK_END)
        nPos += pSink->pDevice->size();
    else
        nPos += pSink->nStart;
    if (!pSink->pDevice->seek(nPos)) {
        pSink->bDeviceFailed = true;
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(nPos - pSink->nStart);
}

// The device belongs to the caller, so closing the TIFF leaves it open.
int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t hSink)
{
    auto* pSink = static_cast<TiffSink*>(hSink);
    return static_cast<toff_t>(pSink->pDevice->size() - pSink->nStart);
}

// Returning 0 means no mapping, so libtiff works through the read and seek callbacks instead.
int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Formats the message into at most 511 characters, prefixed with the module name when there is
// one. Later errors are dropped, so the user sees the first cause.
int ErrorProc(TIFF*, void* pUser, const char* pszModule, const char* pszFormat, va_list args)
{
    auto* pSink = static_cast<TiffSink*>(pUser);
    if (pSink->strError.isEmpty()) {
        char szText[512];
        std::vsnprintf(szText, sizeof szText, pszFormat, args);
        pSink->strError = pszModule && *pszModule
                              ? QStringLiteral("%1: %2").arg(QString::fromUtf8(pszModule), QString::fromUtf8(szText))
                              : QString::fromUtf8(szText);
    }
    return 1;
}

int WarningProc(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // warnings about a file we write ourselves say nothing to the user
}

bool IsOneBitCompression(int nCompression)
{
    return nCompression == COMPRESSION_CCITTRLE || nCompression == COMPRESSION_CCITTFAX3
           || nCompression == COMPRESSION_CCITTFAX4;
}

// A pixel is white in a one-bit picture when its luminance is at least half.
bool IsLight(QRgb rgb)
{
    // The weights 299, 587 and 114 per thousand are the BT.601 luma weights. Grey 128 gives
    // exactly 128000 and counts as light; grey 127 counts as dark.
    return qRed(rgb) * 299 + qGreen(rgb) * 587 + qBlue(rgb) * 114 >= 128 * 1000;
}

// Packs one row of the picture into the file's samples: one bit (light
// pixels set), 4- or 8-bit palette indices, RGB or RGBA bytes. pIndices has
// room for a row of indices.
void PackRow(const QRgb* pRow, int nWidth, int nBits, const CColorQuantizer* pQuantizer, uchar* pIndices, uchar* pOut)
{
    switch (nBits) {
    case 1:
        // Bits are packed most significant first, so the row is cleared to zero (black) and only
        // light pixels are set; a width of 10 takes 2 bytes.
        std::fill(pOut, pOut + (nWidth + 7) / 8, uchar(0));
        for (int x = 0; x < nWidth; ++x)
            if (IsLight(pRow[x]))
                pOut[x >> 3] |= uchar(0x80 >> (x & 7));
        break;
    case 4:
        pQuantizer->MapRow(pRow, nWidth, pIndices);
        std::fill(pOut, pOut + (nWidth + 1) / 2, uchar(0));
        // Even pixels take the high nibble: indices 5 then 3 give the byte 0x53.
        for (int x = 0; x < nWidth; ++x)
            pOut[x >> 1] |= uchar(pIndices[x] << ((x & 1) ? 0 : 4));
        break;
    case 8:
        // 8-bit indices are already one byte per pixel, so they go straight into the output row.
        pQuantizer->MapRow(pRow, nWidth, pOut);
        break;
    case 24:
        for (int x = 0; x < nWidth; ++x) {
            *pOut++ = uchar(qRed(pRow[x]));
            *pOut++ = uchar(qGreen(pRow[x]));
            *pOut++ = uchar(qBlue(pRow[x]));
        }
        break;
    // Reached for 32 bits: RGBA, with alpha left unassociated to match the ExtraSamples tag.
    default:
        for (int x = 0; x < nWidth; ++x) {
            *pOut++ = uchar(qRed(pRow[x]));
            *pOut++ = uchar(qGreen(pRow[x]));
            *pOut++ = uchar(qBlue(pRow[x]));
            *pOut++ = uchar(qAlpha(pRow[x]));
        }
        break;
    }
}

bool SetTags(TIFF* pTiff, const QImage& image, int nCompression, int nBits, const CColorQuantizer* pQuantizer)
{
    // Palette and one-bit pictures have one sample of nBits bits; RGB has 3 and RGBA 4 samples of
    // 8 bits each.
    const int nSamples = nBits == 24 ? 3 : nBits == 32 ? 4 : 1;
    bool bOk = TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()))
               && TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()))
               && TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, uint16_t(nSamples == 1 ? nBits : 8))
               && TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(nSamples))
               && TIFFSetField(pTiff, TIFFTAG_COMPRESSION, uint16_t(nCompression))
               && TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG))
               && TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH))
               && TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, 96.0f) && TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, 96.0f);
    if (nBits == 1) {
        // MinIsBlack makes a set bit white, which matches PackRow setting bits for light pixels.
        bOk = bOk && TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    } else if (pQuantizer) {
        bOk = bOk && TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
        // The colour map has 2^bits entries of 16-bit channels.
        const size_t nEntries = size_t(1) << nBits;
        std::vector<uint16_t> red(nEntries, 0), green(nEntries, 0), blue(nEntries, 0);
        const QList<QRgb>& palette = pQuantizer->GetPalette();
        for (qsizetype i = 0; i < palette.size(); ++i) {
            // Multiplying by 257 spreads 0–255 over the 16-bit range, so 255 becomes 65535;
            // entries past the palette stay black.
            red[i] = uint16_t(qRed(palette[i]) * 257);
            green[i] = uint16_t(qGreen(palette[i]) * 257);
            blue[i] = uint16_t(qBlue(palette[i]) * 257);
        }
        bOk = bOk && TIFFSetField(pTiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    } else {
        bOk = bOk && TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        if (nBits == 32) {
            const uint16_t nExtra = EXTRASAMPLE_UNASSALPHA;
            bOk = bOk && TIFFSetField(pTiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &nExtra);
        }
    }
    // Rows per strip is asked of libtiff only after the other tags are set, because it depends on
    // the row size they give.
    return bOk && TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(pTiff, 0));
}

bool WriteToRandomAccess(const QImage& image, QIODevice& device, int nCompression, int nBits, QString& strError)
{
    // Recording the device's position lets the picture follow bytes already on the device, with
    // libtiff's offsets starting there.
    TiffSink sink { &device, device.pos(), false, QString() };
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> pOptions(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(pOptions.get(), ErrorProc, &sink);
    TIFFOpenOptionsSetWarningHandlerExtR(pOptions.get(), WarningProc, &sink);
    // The handlers are passed through the open options so that this file's messages reach this
    // sink.
    TIFF* pTiff = TIFFClientOpenExt("picture", "w", &sink, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                    UnmapProc, pOptions.get());
    const auto Failed = [&] {
        // A failed device call is reported with the device's own text, which says more about the
        // refused write than libtiff's message.
        strError = sink.bDeviceFailed && !device.errorString().isEmpty() ? device.errorString() : sink.strError;
        if (strError.isEmpty())
            strError = QStringLiteral("The TIFF picture could not be written");
        return false;
    };
    if (!pTiff)
        return Failed();
    std::optional<CColorQuantizer> quantizer;
    // The quantizer gets 16 or 256 as its colour count and sees the whole picture before any row
    // is written, because the colour map is a tag.
    if (nBits == 4 || nBits == 8)
        quantizer.emplace(image, 1 << nBits);
    const CColorQuantizer* pQuantizer = quantizer ? &*quantizer : nullptr;
    if (!SetTags(pTiff, image, nCompression, nBits, pQuantizer)) {
        TIFFClose(pTiff);
        return Failed();
    }
    CPictureRows rows(image);
    // The scanline size comes from the tags just set, so the buffer fits one packed row at any
    // depth.
    std::vector<uchar> line(static_cast<size_t>(TIFFScanlineSize(pTiff)));
    // Only the palette depths map rows to indices; without a quantizer this buffer stays empty and
    // PackRow never touches it.
    std::vector<uchar> indices(pQuantizer ? size_t(image.width()) : 0);
    for (int y = 0; y < image.height(); ++y) {
        PackRow(rows.GetRow(y), image.width(), nBits, pQuantizer, indices.data(), line.data());
        // A device failure during this call is caught here, along with libtiff's own failure.
        if (TIFFWriteScanline(pTiff, line.data(), uint32_t(y), 0) < 0 || sink.bDeviceFailed) {
            TIFFClose(pTiff);
            return Failed();
        }
    }
    // Flushing writes the last strip and the directory: a refused write shows here.
    const bool bFlushed = TIFFFlush(pTiff) == 1;
    TIFFClose(pTiff);
    if (!bFlushed || sink.bDeviceFailed)
        return Failed();
    return true;
}

} // namespace

bool WriteTiff(const QImage& image, QIODevice& device, int nCompression, int nBitsPerPixel, QString& strError)
{
    if (image.isNull()) {
        strError = QStringLiteral("There is no picture to write");
        return false;
    }
    // The CCITT compressions force one bit, whatever depth was asked for.
    const int nBits = IsOneBitCompression(nCompression) ? 1 : nBitsPerPixel;
    if (!device.isSequential())
        return WriteToRandomAccess(image, device, nCompression, nBits, strError);
    // libtiff seeks back to link the directory: a stream gets the finished file.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!WriteToRandomAccess(image, buffer, nCompression, nBits, strError))
        return false;
    // The buffer is copied out only after the whole file has been written; a short write reports
    // the device's error.
    if (device.write(buffer.data()) != buffer.size()) {
        strError = device.errorString();
        return false;
    }
    return true;
}
