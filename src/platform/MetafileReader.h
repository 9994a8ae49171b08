#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QtGlobal>

// Reads the drawing records of an enhanced metafile (EMF) or of a placeable
// Windows metafile (WMF) from its bytes. Records come out with the EMF record
// type numbers and their logical coordinates exactly as stored; the WMF
// records that have an EMF twin are delivered as that twin. Every size and
// count is checked against the bytes, so a damaged or lying file is rejected
// as a whole rather than read past its end.
class CMetafileReader {
public:
    enum RecordType : quint32 {
        EmrPolyBezier = 2,
        EmrPolygon = 3,
        EmrPolyline = 4,
        EmrPolyBezierTo = 5,
        EmrPolylineTo = 6,
        EmrPolyPolyline = 7,
        EmrPolyPolygon = 8,
        EmrMoveToEx = 27,
        EmrEllipse = 42,
        EmrRectangle = 43,
        EmrLineTo = 54,
        EmrBeginPath = 59,
        EmrEndPath = 60,
        EmrCloseFigure = 61,
        EmrAbortPath = 68,
        EmrPolyBezier16 = 85,
        EmrPolygon16 = 86,
        EmrPolyline16 = 87,
        EmrPolyBezierTo16 = 88,
        EmrPolylineTo16 = 89,
        EmrPolyPolyline16 = 90,
        EmrPolyPolygon16 = 91,
    };

    // Ellipses and rectangles give (left, top) and (right, bottom); poly
    // records their points, and the poly-poly records the point count of each
    // part in nCounts; move-to and line-to one point; the path brackets and
    // close-figure nothing.
    struct Record {
        quint32 nType = 0;
        QList<QPoint> points;
        QList<quint32> counts;
    };

    // False, with no records, when the bytes are neither an enhanced metafile
    // nor a placeable Windows metafile, or when a record does not fit.
    bool Read(const QByteArray& bytes);
    const QList<Record>& GetRecords() const { return m_records; }

private:
    bool ReadEnhanced(const QByteArray& bytes);
    bool ReadPlaceable(const QByteArray& bytes);
    bool ReadEnhancedRecord(quint32 nType, const char* pData, qsizetype nSize);
    bool ReadWindowsRecord(quint16 nFunction, const char* pData, qsizetype nSize);

    QList<Record> m_records;
};
