/*
 * Encodes a QImage onto a QIODevice with the encoder picked by its identifier. WriteImage calls
 * Write, which checks the encoder, the image and the device in that order, then chooses a path by
 * the encoder's MIME type. BMP and PNG go straight to Qt's writer, JPEG takes a quality and may be
 * turned first, GIF goes to WriteGif, and every other type goes to WriteTiff. ChosenValue checks
 * each parameter the caller chose against what the encoder lists, and any failure leaves a message
 * in strError that WriteImage flattens to one line.
 */
#include "platform/ImageWriter.h"

#include "platform/GifEncoder.h"
#include "platform/TiffEncoder.h"

#include <QIODevice>
#include <QImage>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>

namespace {

// The chosen value of a parameter when the encoder offers it, else nDefault.
qint32 ChosenValue(const QUuid& clsid, const EncoderParameters* pParams, EncoderParameterKind kind, qint32 nDefault)
{
    if (!pParams)
        return nDefault;
    // Only the first parameter of this kind counts; any later one of the same kind is ignored.
    const auto itChosen = std::find_if(pParams->begin(), pParams->end(),
                                       [kind](const EncoderParameter& param) { return param.Kind == kind; });
    if (itChosen == pParams->end())
        return nDefault;
    for (const EncoderParameterInfo& info : GetEncoderParameterList(clsid)) {
        if (info.Kind != kind)
            continue;
        const qint32 nValue = itChosen->Value;
        // A LongRange with two values is an inclusive range; any other list must contain the value
        // exactly. For example, if Quality were listed as a LongRange of 0 and 100, a chosen 120
        // would give nDefault and 75 would be kept.
        if (info.Type == EncoderParameterValueType::LongRange && info.Values.size() == 2)
            return nValue >= info.Values[0] && nValue <= info.Values[1] ? nValue : nDefault;
        return info.Values.contains(nValue) ? nValue : nDefault;
    }
    return nDefault;
}

QString WriterError(const QImageWriter& writer, const QIODevice& device)
{
    // Qt's writers often say only "Unknown error" when the device refused the bytes.
    const QString strDevice = device.errorString();
    // The device's text is used only when the writer blames the device or cannot say what went
    // wrong, and only if that text says more than the generic words.
    if (writer.error() == QImageWriter::DeviceError || writer.error() == QImageWriter::UnknownError) {
        if (!strDevice.isEmpty() && strDevice != QLatin1String("Unknown error"))
            return strDevice;
    }
    return writer.errorString();
}

bool WriteWithQt(const QImage& image, QIODevice& device, const char* pszFormat, int nQuality, QString& strError)
{
    QImageWriter writer(&device, pszFormat);
    // A negative quality, as the BMP and PNG paths pass, leaves the writer's own default in place.
    if (nQuality >= 0)
        writer.setQuality(nQuality);
    if (!writer.write(image)) {
        strError = WriterError(writer, device);
        return false;
    }
    return true;
}

QImage Transformed(const QImage& image, qint32 nTransformation)
{
    // Any code other than these five returns the image unchanged, so the output then matches the
    // untransformed path.
    switch (nTransformation) {
    case kTransformRotate90:
        return image.transformed(QTransform().rotate(90));
    case kTransformRotate180:
        return image.transformed(QTransform().rotate(180));
    case kTransformRotate270:
        return image.transformed(QTransform().rotate(270));
    case kTransformFlipHorizontal:
        return image.mirrored(true, false);
    case kTransformFlipVertical:
        return image.mirrored(false, true);
    default:
        return image;
    }
}

int TiffCompressionTag(qint32 nCode)
{
    // Maps the chosen compression onto the number WriteTiff takes; anything unrecognised falls to
    // the LZW case, which is also the default Write asks for.
    switch (nCode) {
    case kTiffCompressionCcitt3:
        return 3;
    case kTiffCompressionCcitt4:
        return 4;
    case kTiffCompressionRle:
        return 2;
    case kTiffCompressionNone:
        return 1;
    default:
        return 5; // LZW
    }
}

bool Write(const QImage& image, QIODevice& device, const QUuid& clsid, const EncoderParameters* pParams,
           QString& strError)
{
    const QList<ImageCodecInfo>& encoders = GetImageEncoders();
    const auto it = std::find_if(encoders.begin(), encoders.end(),
                                 [&clsid](const ImageCodecInfo& info) { return info.Clsid == clsid; });
    // Because of this order, an unknown identifier is reported even for a null image, and a null
    // image even for a closed device.
    if (it == encoders.end()) {
        strError = QStringLiteral("No image encoder has the identifier %1").arg(clsid.toString());
        return false;
    }
    if (image.isNull()) {
        strError = QStringLiteral("There is no picture to write");
        return false;
    }
    if (!device.isWritable()) {
        // The device's own message is preferred unless it is empty or only the generic one.
        strError = device.errorString().isEmpty() || device.errorString() == QLatin1String("Unknown error")
                       ? QStringLiteral("The device is not open for writing")
                       : device.errorString();
        return false;
    }
    const QString& strMime = it->MimeType;
    // The encoder's MIME type, not the identifier, chooses the path; BMP and PNG take no
    // parameters.
    if (strMime == QLatin1String("image/bmp"))
        return WriteWithQt(image, device, "bmp", -1, strError);
    if (strMime == QLatin1String("image/png"))
        return WriteWithQt(image, device, "png", -1, strError);
    if (strMime == QLatin1String("image/jpeg")) {
        const qint32 nQuality = ChosenValue(clsid, pParams, EncoderParameterKind::Quality, kJpegDefaultQuality);
        // A value of -1 means no transformation was chosen, or the chosen one was not a listed
        // value, and then the image is written as it is.
        const qint32 nTransformation = ChosenValue(clsid, pParams, EncoderParameterKind::Transformation, -1);
        if (nTransformation < 0)
            return WriteWithQt(image, device, "jpeg", nQuality, strError);
        const QImage transformed = Transformed(image, nTransformation);
        // QImage::transformed gives a null image when it cannot allocate the result.
        if (transformed.isNull()) {
            strError = QStringLiteral("There is not enough memory to turn the picture");
            return false;
        }
        return WriteWithQt(transformed, device, "jpeg", nQuality, strError);
    }
    if (strMime == QLatin1String("image/gif"))
        return WriteGif(image, device, strError);
    // Every other MIME type is written as TIFF, with LZW compression and 24-bit depth unless the
    // caller made valid choices.
    const qint32 nCompression = ChosenValue(clsid, pParams, EncoderParameterKind::Compression, kTiffCompressionLzw);
    const qint32 nDepth = ChosenValue(clsid, pParams, EncoderParameterKind::ColorDepth, 24);
    return WriteTiff(image, device, TiffCompressionTag(nCompression), nDepth, strError);
}

} // namespace

bool WriteImage(const QImage& image, QIODevice& device, const QUuid& clsid, const EncoderParameters* pParams,
                QString& strError)
{
    if (Write(image, device, clsid, pParams, strError))
        return true;
    // The libraries' texts may run over lines; callers show one.
    strError = strError.simplified();
    return false;
}
