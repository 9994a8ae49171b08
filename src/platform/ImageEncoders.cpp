/*
 * Holds the fixed list of image encoders this program offers, and the parameters and values each
 * one takes. GetImageEncoders builds the list once and hands out the same one each time.
 * GetEncoderParameterList looks up an entry by identifier and picks its parameters by that entry's
 * MIME type. TiffCompressionWritesDepth says which bit depths a TIFF compression code can be
 * paired with.
 */
#include "platform/ImageEncoders.h"

#include <algorithm>

// The list is a function-local static, built on the first call; the returned reference stays valid
// for the rest of the program.
const QList<ImageCodecInfo>& GetImageEncoders()
{
    // Identifiers are the program's own; they only have to stay stable.
    static const QList<ImageCodecInfo> encoders = {
        { QUuid(0x5c1b8a10, 0x3e21, 0x4c8e, 0x9a, 0x01, 0x6f, 0x2d, 0x41, 0x7b, 0x10, 0x01),
          QStringLiteral("Built-in BMP Codec"), QStringLiteral("BMP"), QStringLiteral("*.BMP;*.DIB;*.RLE"),
          QStringLiteral("image/bmp") },
        { QUuid(0x5c1b8a10, 0x3e21, 0x4c8e, 0x9a, 0x01, 0x6f, 0x2d, 0x41, 0x7b, 0x10, 0x02),
          QStringLiteral("Built-in JPEG Codec"), QStringLiteral("JPEG"), QStringLiteral("*.JPG;*.JPEG;*.JPE;*.JFIF"),
          QStringLiteral("image/jpeg") },
        { QUuid(0x5c1b8a10, 0x3e21, 0x4c8e, 0x9a, 0x01, 0x6f, 0x2d, 0x41, 0x7b, 0x10, 0x03),
          QStringLiteral("Built-in GIF Codec"), QStringLiteral("GIF"), QStringLiteral("*.GIF"),
          QStringLiteral("image/gif") },
        { QUuid(0x5c1b8a10, 0x3e21, 0x4c8e, 0x9a, 0x01, 0x6f, 0x2d, 0x41, 0x7b, 0x10, 0x04),
          QStringLiteral("Built-in TIFF Codec"), QStringLiteral("TIFF"), QStringLiteral("*.TIF;*.TIFF"),
          QStringLiteral("image/tiff") },
        { QUuid(0x5c1b8a10, 0x3e21, 0x4c8e, 0x9a, 0x01, 0x6f, 0x2d, 0x41, 0x7b, 0x10, 0x05),
          QStringLiteral("Built-in PNG Codec"), QStringLiteral("PNG"), QStringLiteral("*.PNG"),
          QStringLiteral("image/png") },
    };
    return encoders;
}

QList<EncoderParameterInfo> GetEncoderParameterList(const QUuid& clsid)
{
    const QList<ImageCodecInfo>& encoders = GetImageEncoders();
    const auto it = std::find_if(encoders.begin(), encoders.end(),
                                 [&clsid](const ImageCodecInfo& info) { return info.Clsid == clsid; });
    // An identifier not in the list gives an empty result, the same as BMP, GIF and PNG, which
    // take no parameters.
    if (it == encoders.end())
        return {};
    // Parameters are chosen by MIME type rather than by identifier, so changing an entry's MIME
    // string would drop its parameters.
    if (it->MimeType == QLatin1String("image/jpeg")) {
        return {
            { EncoderParameterKind::Transformation,
              EncoderParameterValueType::Long,
              { kTransformRotate90, kTransformRotate180, kTransformRotate270, kTransformFlipHorizontal,
                kTransformFlipVertical } },
            { EncoderParameterKind::Quality, EncoderParameterValueType::LongRange, { 0, 100 } },
        };
    }
    if (it->MimeType == QLatin1String("image/tiff")) {
        return {
            { EncoderParameterKind::Compression,
              EncoderParameterValueType::Long,
              { kTiffCompressionLzw, kTiffCompressionCcitt3, kTiffCompressionCcitt4, kTiffCompressionRle,
                kTiffCompressionNone } },
            { EncoderParameterKind::ColorDepth, EncoderParameterValueType::Long, { 1, 4, 8, 24, 32 } },
        };
    }
    return {};
}

bool TiffCompressionWritesDepth(qint32 nCompression, qint32 nBitsPerPixel)
{
    // Only CCITT 3, CCITT 4 and RLE restrict the depth, so (5, 8) gives false and (2, 8) gives
    // true. Any other code, including an unknown one, accepts every depth.
    const bool bOneBitOnly = nCompression == kTiffCompressionCcitt3 || nCompression == kTiffCompressionCcitt4
                             || nCompression == kTiffCompressionRle;
    return !bOneBitOnly || nBitsPerPixel == 1;
}
