/*
 * Writes a QImage as a single-frame, non-interlaced GIF to any QIODevice through giflib.
 * CColorQuantizer picks at most 256 colours, the colour table is padded to a power of two, and
 * each row is mapped to indices and passed to giflib from the top down. giflib's output goes
 * through WriteToDevice, which records a device failure in the shared GifSink. The error text can
 * then report the device's error rather than the library's.
 */
#include "platform/GifEncoder.h"

#include "platform/ColorQuantizer.h"
#include "platform/PictureRows.h"

#include <QIODevice>
#include <QImage>

#include <gif_lib.h>

#include <vector>

namespace {

// GIF sizes are 16-bit.
constexpr int kMaxGifSide = 65535;

struct GifSink {
    QIODevice* pDevice;
    bool bFailed = false;
};

int WriteToDevice(GifFileType* pGif, const GifByteType* pBytes, int nLength)
{
    auto* pSink = static_cast<GifSink*>(pGif->UserData);
    // After the first failure nothing more reaches the device, and the 0 returned shows the
    // library a short write.
    if (pSink->bFailed || pSink->pDevice->write(reinterpret_cast<const char*>(pBytes), nLength) != nLength) {
        pSink->bFailed = true;
        return 0;
    }
    return nLength;
}

QString GifErrorText(int nError)
{
    const char* pszText = GifErrorString(nError);
    return pszText ? QString::fromUtf8(pszText) : QStringLiteral("GIF error %1").arg(nError);
}

// Bits a colour table of n entries needs (GIF tables hold 2..256 entries, a power of two).
int TableBits(int nColors)
{
    // Example: 5 colours need 3 bits, a table of 8 entries; one colour still gets 1 bit, a table
    // of 2.
    int nBits = 1;
    while ((1 << nBits) < nColors)
        ++nBits;
    return nBits;
}

} // namespace

bool WriteGif(const QImage& image, QIODevice& device, QString& strError)
{
    if (image.isNull() || image.width() > kMaxGifSide || image.height() > kMaxGifSide) {
        strError = QStringLiteral("A GIF picture holds 1 to %1 pixels on a side, not %2 x %3")
                       .arg(kMaxGifSide)
                       .arg(image.width())
                       .arg(image.height());
        return false;
    }
    const CColorQuantizer quantizer(image, 256);
    const QList<QRgb>& palette = quantizer.GetPalette();
    const int nBits = TableBits(static_cast<int>(palette.size()));
    // Entries past the palette stay black, and no pixel index points at them.
    std::vector<GifColorType> colors(size_t(1) << nBits, GifColorType { 0, 0, 0 });
    for (qsizetype i = 0; i < palette.size(); ++i)
        colors[i] = GifColorType { GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                   GifByteType(qBlue(palette[i])) };

    GifSink sink { &device, false };
    int nError = 0;
    GifFileType* pGif = EGifOpen(&sink, WriteToDevice, &nError);
    if (!pGif) {
        strError = GifErrorText(nError);
        return false;
    }
    // A failed step leaves its code in the file's Error; the close reports its own.
    const auto Fail = [&](int nCode) {
        // The device's error is preferred, because the library's code would only say that writing
        // failed; pGif->Error is read by the caller before the close frees the handle.
        const bool bDevice = sink.bFailed;
        EGifCloseFile(pGif, nullptr);
        strError = bDevice ? device.errorString() : GifErrorText(nCode);
        if (strError.isEmpty())
            strError = QStringLiteral("The device refused the GIF data");
        return false;
    };
    EGifSetGifVersion(pGif, true);
    ColorMapObject* pMap = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    if (!pMap)
        return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    const int nScreen = EGifPutScreenDesc(pGif, image.width(), image.height(), nBits, 0, pMap);
    // The screen descriptor keeps its own copy of the colour map, so the local one is freed
    // whatever the result.
    GifFreeMapObject(pMap);
    if (nScreen == GIF_ERROR
        || EGifPutImageDesc(pGif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR)
        return Fail(pGif->Error);
    CPictureRows rows(image);
    std::vector<GifPixelType> line(image.width());
    for (int y = 0; y < image.height(); ++y) {
        // Each row is mapped into one line buffer that is reused for every row.
        quantizer.MapRow(rows.GetRow(y), image.width(), line.data());
        if (EGifPutLine(pGif, line.data(), image.width()) == GIF_ERROR)
            return Fail(pGif->Error);
    }
    // The final close writes the trailer and frees the handle, so its failure is reported from
    // nError rather than through Fail.
    if (EGifCloseFile(pGif, &nError) == GIF_ERROR) {
        strError = sink.bFailed ? device.errorString() : GifErrorText(nError);
        if (strError.isEmpty())
            strError = QStringLiteral("The device refused the GIF data");
        return false;
    }
    return true;
}
