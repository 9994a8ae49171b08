/*
 * Scans the image encoders from GetImageEncoders in order and returns the first one whose MIME
 * type matches.
 */
#include "support/EncoderLookup.h"

#include "platform/ImageEncoders.h"

int FindEncoderClsid(const QString& strMimeType, QUuid& clsid)
{
    const QList<ImageCodecInfo>& encoders = GetImageEncoders();
    for (qsizetype i = 0; i < encoders.size(); ++i) {
        // QString equality is case-sensitive, so "image/JPEG" finds no encoder listed as
        // "image/jpeg".
        if (encoders.at(i).MimeType == strMimeType) {
            clsid = encoders.at(i).Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}
