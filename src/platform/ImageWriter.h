#pragma once

#include "platform/ImageEncoders.h"

class QIODevice;
class QImage;

// Writes the image to the device with the encoder and the chosen parameters
// (none: the encoder's defaults). False with strError set to a one-line text
// that says why (the device's or the library's own words) when the encoder is
// unknown, the image cannot be encoded or the device refuses the bytes.
bool WriteImage(const QImage& image, QIODevice& device, const QUuid& clsid, const EncoderParameters* pParams,
                QString& strError);
