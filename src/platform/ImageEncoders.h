#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

class QImage;

// Description of one installed image encoder, found by its MIME type.
struct ImageCodecInfo {
    QUuid Clsid;
    QString CodecName;
    QString FormatDescription;
    QString FilenameExtension;
    QString MimeType;
};

// The installed image encoders, in a fixed order: BMP, JPEG, GIF, TIFF, PNG.
const QList<ImageCodecInfo>& GetImageEncoders();

// What an encoder parameter sets. The values are the encoders' own codes.
enum class EncoderParameterKind {
    Quality,        // JPEG quality, 0..100
    Transformation, // JPEG: 13 rotate 90, 14 rotate 180, 15 rotate 270, 16 flip horizontal, 17 flip vertical
    Compression,    // TIFF: 2 LZW, 3 CCITT group 3, 4 CCITT group 4, 5 RLE, 6 none
    ColorDepth,     // TIFF: bits per pixel
};

// How the values of a parameter are offered: a list of 32-bit values, or a
// range given as its smallest and largest value.
enum class EncoderParameterValueType {
    Long = 4,
    LongRange = 6,
};

// One parameter an encoder takes, with the values it offers: for Long each
// offered value in order, for LongRange exactly two values, minimum then maximum.
struct EncoderParameterInfo {
    EncoderParameterKind Kind;
    EncoderParameterValueType Type;
    QList<qint32> Values;
};

// The parameters the encoder takes, in the order the encoder lists them;
// empty for encoders without parameters and for an unknown identifier.
QList<EncoderParameterInfo> GetEncoderParameterList(const QUuid& clsid);

// One chosen parameter value; a parameter block holds the chosen values of
// one save. A value the encoder does not offer (-1 for "none chosen") leaves
// that parameter at the encoder's default.
struct EncoderParameter {
    EncoderParameterKind Kind;
    qint32 Value;
};
using EncoderParameters = QList<EncoderParameter>;

// TIFF compression codes of the encoder (not the codes of the TIFF tag).
inline constexpr qint32 kTiffCompressionLzw = 2;
inline constexpr qint32 kTiffCompressionCcitt3 = 3;
inline constexpr qint32 kTiffCompressionCcitt4 = 4;
inline constexpr qint32 kTiffCompressionRle = 5;
inline constexpr qint32 kTiffCompressionNone = 6;

// Whether the TIFF encoder writes a picture of that many bits per pixel
// with the compression (encoder codes): the CCITT ones only write one bit.
bool TiffCompressionWritesDepth(qint32 nCompression, qint32 nBitsPerPixel);

// The JPEG quality of a save that chooses none.
inline constexpr qint32 kJpegDefaultQuality = 75;

// JPEG transformation codes of the encoder.
inline constexpr qint32 kTransformRotate90 = 13;
inline constexpr qint32 kTransformRotate180 = 14;
inline constexpr qint32 kTransformRotate270 = 15;
inline constexpr qint32 kTransformFlipHorizontal = 16;
inline constexpr qint32 kTransformFlipVertical = 17;
