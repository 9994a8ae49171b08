#pragma once

#include <QString>

class QImage;
class QIODevice;

// Writes the picture as a GIF89a image with a palette made for it. False with
// strError set to one line (giflib's text or the device's) on failure.
bool WriteGif(const QImage& image, QIODevice& device, QString& strError);
