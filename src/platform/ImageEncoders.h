#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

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
