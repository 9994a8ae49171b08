#pragma once

#include <QByteArray>

#include <zlib.h>

// The reference the container is measured against: zlib's compress at its
// default level, of a whole buffer.
inline QByteArray ZlibCompress(const QByteArray& content)
{
    uLongf nLength = compressBound(static_cast<uLong>(content.size()));
    QByteArray out(static_cast<qsizetype>(nLength), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef*>(out.data()), &nLength, reinterpret_cast<const Bytef*>(content.constData()),
             static_cast<uLong>(content.size()));
    out.truncate(static_cast<qsizetype>(nLength));
    return out;
}
