#pragma once

#include <QString>
#include <QUuid>

// Index of the installed image encoder for the MIME type ("image/jpeg"),
// with its identifier copied to clsid; -1 and clsid untouched when none.
int FindEncoderClsid(const QString& strMimeType, QUuid& clsid);
