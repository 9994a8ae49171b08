#pragma once

#include "ModelTestSupport.h"

#include <QByteArray>
#include <QList>
#include <QPoint>

// Metafile bytes for tests, laid out by hand as the EMF and WMF record
// layouts give them.

inline QByteArray Shorts(std::initializer_list<qint16> values)
{
    QByteArray bytes;
    for (const qint16 n : values)
        bytes += Word(static_cast<quint16>(n));
    return bytes;
}

// One EMF record: type, size, parameters.
inline QByteArray EmfRecord(quint32 nType, const QByteArray& params)
{
    return Dword(nType) + Dword(static_cast<quint32>(8 + params.size())) + params;
}

// A poly record with 16-bit points: bounds, count, points.
inline QByteArray EmfPoly16(quint32 nType, const QList<QPoint>& points)
{
    QByteArray params = Ints({ 0, 0, 0, 0 }) + Dword(static_cast<quint32>(points.size()));
    for (const QPoint& pt : points)
        params += Shorts({ static_cast<qint16>(pt.x()), static_cast<qint16>(pt.y()) });
    return EmfRecord(nType, params);
}

// A poly record with 32-bit points.
inline QByteArray EmfPoly32(quint32 nType, const QList<QPoint>& points)
{
    QByteArray params = Ints({ 0, 0, 0, 0 }) + Dword(static_cast<quint32>(points.size()));
    for (const QPoint& pt : points)
        params += Ints({ pt.x(), pt.y() });
    return EmfRecord(nType, params);
}

// A poly-poly record: bounds, part count, point total, part counts, points.
inline QByteArray EmfPolyPoly(quint32 nType, const QList<QList<QPoint>>& parts, bool b16)
{
    QByteArray counts;
    QByteArray points;
    quint32 nTotal = 0;
    for (const QList<QPoint>& part : parts) {
        counts += Dword(static_cast<quint32>(part.size()));
        nTotal += static_cast<quint32>(part.size());
        for (const QPoint& pt : part)
            points +=
                b16 ? Shorts({ static_cast<qint16>(pt.x()), static_cast<qint16>(pt.y()) }) : Ints({ pt.x(), pt.y() });
    }
    return EmfRecord(nType, Ints({ 0, 0, 0, 0 }) + Dword(static_cast<quint32>(parts.size())) + Dword(nTotal) + counts
                                + points);
}

inline QByteArray EmfBox(quint32 nType, int nLeft, int nTop, int nRight, int nBottom)
{
    return EmfRecord(nType, Ints({ nLeft, nTop, nRight, nBottom }));
}

inline QByteArray EmfPoint(quint32 nType, int x, int y)
{
    return EmfRecord(nType, Ints({ x, y }));
}

// A whole enhanced metafile: the 88-byte header record, the records, the end record.
inline QByteArray Emf(const QByteArray& records)
{
    const QByteArray eof = EmfRecord(14, Dword(0) + Dword(16) + Dword(20));
    const quint32 nTotal = static_cast<quint32>(88 + records.size() + eof.size());
    QByteArray header = Dword(1) + Dword(88) + QByteArray(32, '\0') + Dword(0x464D4520) + Dword(0x10000) + Dword(nTotal)
                        + Dword(3) + QByteArray(88 - 56, '\0');
    return header + records + eof;
}

// One WMF record: size in 16-bit words, function, parameters.
inline QByteArray WmfRecord(quint16 nFunction, const QByteArray& params)
{
    return Dword(static_cast<quint32>(3 + params.size() / 2)) + Word(nFunction) + params;
}

inline QByteArray WmfPoly(quint16 nFunction, const QList<QPoint>& points)
{
    QByteArray params = Word(static_cast<quint16>(points.size()));
    for (const QPoint& pt : points)
        params += Shorts({ static_cast<qint16>(pt.x()), static_cast<qint16>(pt.y()) });
    return WmfRecord(nFunction, params);
}

// A placeable Windows metafile: the 22-byte placeable header, the 18-byte
// standard header, the records, the end record.
inline QByteArray Wmf(const QByteArray& records)
{
    const QByteArray eof = WmfRecord(0, QByteArray());
    const quint32 nWords = static_cast<quint32>((18 + records.size() + eof.size()) / 2);
    const QByteArray placeable =
        Dword(0x9AC6CDD7) + Word(0) + Shorts({ 0, 0, 1000, 1000 }) + Word(1440) + Dword(0) + Word(0);
    const QByteArray header = Word(1) + Word(9) + Word(0x300) + Dword(nWords) + Word(0) + Dword(3) + Word(0);
    return placeable + header + records + eof;
}
