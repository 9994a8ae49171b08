/*
 * Parses metafile bytes into a flat list of drawing records held in m_records. Read picks the
 * format by the leading key: a placeable Windows metafile goes through ReadPlaceable and
 * ReadWindowsRecord, and anything else through ReadEnhanced and ReadEnhancedRecord. Each walker
 * checks every record's size against the bytes left before handing its body to the per-record
 * reader. That reader checks its own counts again through ReadPoints and ReadCounts. Any failure
 * makes Read clear the records, so callers see all of them or none.
 */
#include "platform/MetafileReader.h"

#include <QtEndian>

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
// The placeable header comes before the Windows header; the Windows header's fields and all record
// offsets are read relative to the end of this header.
constexpr qsizetype kPlaceableHeaderBytes = 22;
constexpr qsizetype kWindowsHeaderBytes = 18;
constexpr quint32 kEmrHeader = 1;
constexpr quint32 kEmrEof = 14;
constexpr quint32 kEmfSignature = 0x464D4520;
// The offset inside the first enhanced record where the signature is checked, along with the
// header record type at offset 0.
constexpr qsizetype kEmfSignatureOffset = 40;
// Record type and size.
constexpr qsizetype kEmrPrefixBytes = 8;
// The bounds rectangle that poly records begin with.
constexpr qsizetype kBoundsBytes = 16;

constexpr quint16 kMetaEof = 0x0000;
constexpr quint16 kMetaEllipse = 0x0418;
constexpr quint16 kMetaRectangle = 0x041B;
constexpr quint16 kMetaPolygon = 0x0324;
constexpr quint16 kMetaPolyline = 0x0325;
constexpr quint16 kMetaPolyPolygon = 0x0538;

// These read unaligned little-endian values; callers must already have checked that the bytes are
// there.
quint32 Dword(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

qint32 Long(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

quint16 Word(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

qint16 Short(const char* p)
{
    return qFromLittleEndian<qint16>(p);
}

// nCount points of nPointBytes (4: two 16-bit values, 8: two 32-bit values)
// from pData; false when they do not fit in nSize bytes.
bool ReadPoints(const char* pData, qsizetype nSize, quint64 nCount, qsizetype nPointBytes, QList<QPoint>& points)
{
    // The count is compared by division so that a huge count cannot overflow nCount * nPointBytes;
    // for example, 10 bytes of 4-byte points allow at most 2 points.
    if (nCount > static_cast<quint64>(nSize) / static_cast<quint64>(nPointBytes))
        return false;
    // The reserve comes only after the check, so a count larger than the data cannot ask for a
    // huge allocation.
    points.reserve(static_cast<qsizetype>(nCount));
    for (quint64 i = 0; i < nCount; ++i, pData += nPointBytes) {
        if (nPointBytes == 4)
            points.append(QPoint(Short(pData), Short(pData + 2)));
        else
            points.append(QPoint(Long(pData), Long(pData + 4)));
    }
    return true;
}

// Part counts of a poly-poly record; false unless they fit and add up to at most nTotal.
bool ReadCounts(const char* pData, qsizetype nSize, quint64 nParts, quint64 nTotal, qsizetype nCountBytes,
                QList<quint32>& counts)
{
    // The same division check as in ReadPoints, applied to the count fields.
    if (nParts > static_cast<quint64>(nSize) / static_cast<quint64>(nCountBytes))
        return false;
    counts.reserve(static_cast<qsizetype>(nParts));
    quint64 nSum = 0;
    for (quint64 i = 0; i < nParts; ++i, pData += nCountBytes) {
        const quint32 nCount = nCountBytes == 4 ? Dword(pData) : Word(pData);
        // The running sum is checked at each step; with nTotal 5 and counts of 3 and 3, reading
        // fails on the second count.
        nSum += nCount;
        if (nSum > nTotal)
            return false;
        counts.append(nCount);
    }
    return true;
}

} // namespace

bool CMetafileReader::Read(const QByteArray& bytes)
{
    m_records.clear();
    bool bRead = false;
    // A file shorter than four bytes cannot hold the placeable key, so it is tried as enhanced,
    // and ReadEnhanced then rejects it.
    if (bytes.size() >= 4 && Dword(bytes.constData()) == kPlaceableKey)
        bRead = ReadPlaceable(bytes);
    else
        bRead = ReadEnhanced(bytes);
    if (!bRead)
        m_records.clear();
    return bRead;
}

bool CMetafileReader::ReadEnhanced(const QByteArray& bytes)
{
    const char* pBytes = bytes.constData();
    const qsizetype nLength = bytes.size();
    // The first record must be the header record and must be long enough to hold the signature at
    // its offset.
    if (nLength < kEmfSignatureOffset + 4 || Dword(pBytes) != kEmrHeader
        || Dword(pBytes + kEmfSignatureOffset) != kEmfSignature)
        return false;
    qsizetype nOffset = 0;
    while (nLength - nOffset >= kEmrPrefixBytes) {
        const quint32 nType = Dword(pBytes + nOffset);
        const quint32 nSize = Dword(pBytes + nOffset + 4);
        // A record must be at least its prefix, a multiple of four and within the bytes left. This
        // keeps nOffset aligned and inside the array, and rules out a zero size that would never
        // advance.
        if (nSize < kEmrPrefixBytes || nSize % 4 != 0 || nSize > static_cast<quint64>(nLength - nOffset))
            return false;
        // The end-of-file record stops reading, and any bytes after it are ignored.
        if (nType == kEmrEof)
            return true;
        if (!ReadEnhancedRecord(nType, pBytes + nOffset + kEmrPrefixBytes, nSize - kEmrPrefixBytes))
            return false;
        nOffset += nSize;
    }
    // A file cut short after a whole record still gives what it holds.
    return nOffset == nLength;
}

bool CMetafileReader::ReadEnhancedRecord(quint32 nType, const char* pData, qsizetype nSize)
{
    Record record;
    record.nType = nType;
    switch (nType) {
    case EmrEllipse:
    case EmrRectangle:
        // Both kinds carry a rectangle as four 32-bit values in left, top, right, bottom order.
        if (nSize < 16)
            return false;
        record.points = { QPoint(Long(pData), Long(pData + 4)), QPoint(Long(pData + 8), Long(pData + 12)) };
        break;
    case EmrMoveToEx:
    case EmrLineTo:
        if (nSize < 8)
            return false;
        record.points = { QPoint(Long(pData), Long(pData + 4)) };
        break;
    // Path brackets carry no data but are still kept as records.
    case EmrBeginPath:
    case EmrEndPath:
    case EmrCloseFigure:
    case EmrAbortPath:
        break;
    case EmrPolyBezier:
    case EmrPolygon:
    case EmrPolyline:
    case EmrPolyBezierTo:
    case EmrPolylineTo:
    case EmrPolyBezier16:
    case EmrPolygon16:
    case EmrPolyline16:
    case EmrPolyBezierTo16:
    case EmrPolylineTo16: {
        // Every poly record begins with the bounds rectangle and a 32-bit point count, followed by
        // the points.
        if (nSize < kBoundsBytes + 4)
            return false;
        // The 16-bit variants are numbered from EmrPolyBezier16 upward, so the type alone picks
        // 4-byte or 8-byte points.
        const qsizetype nPointBytes = nType >= EmrPolyBezier16 ? 4 : 8;
        const quint32 nCount = Dword(pData + kBoundsBytes);
        if (!ReadPoints(pData + kBoundsBytes + 4, nSize - kBoundsBytes - 4, nCount, nPointBytes, record.points))
            return false;
        break;
    }
    case EmrPolyPolyline:
    case EmrPolyPolygon:
    case EmrPolyPolyline16:
    case EmrPolyPolygon16: {
        // After the bounds come the part count and the total point count, then one 32-bit count
        // per part, then the points.
        if (nSize < kBoundsBytes + 8)
            return false;
        const qsizetype nPointBytes = nType >= EmrPolyPolyline16 ? 4 : 8;
        const quint32 nParts = Dword(pData + kBoundsBytes);
        const quint32 nTotal = Dword(pData + kBoundsBytes + 4);
        const char* pCounts = pData + kBoundsBytes + 8;
        const qsizetype nLeft = nSize - kBoundsBytes - 8;
        if (!ReadCounts(pCounts, nLeft, nParts, nTotal, 4, record.counts))
            return false;
        // ReadCounts has already shown that nParts counts fit in nLeft, so nCountBytes cannot
        // exceed nLeft.
        const qsizetype nCountBytes = 4 * static_cast<qsizetype>(nParts);
        // All nTotal points are read even when the parts add up to fewer; for example, parts of 2
        // and 3 with a total of 6 read six points.
        if (!ReadPoints(pCounts + nCountBytes, nLeft - nCountBytes, nTotal, nPointBytes, record.points))
            return false;
        break;
    }
    default:
        // Unknown record types are skipped without a record, so drawing this reader does not
        // handle does not fail the file.
        return true;
    }
    m_records.append(std::move(record));
    return true;
}

bool CMetafileReader::ReadPlaceable(const QByteArray& bytes)
{
    const char* pBytes = bytes.constData();
    const qsizetype nLength = bytes.size();
    if (nLength < kPlaceableHeaderBytes + kWindowsHeaderBytes)
        return false;
    const char* pHeader = pBytes + kPlaceableHeaderBytes;
    // Both sizes are stored in 16-bit words, hence the doubling; the body size counts from
    // pHeader.
    const quint64 nBodyBytes = 2 * static_cast<quint64>(Dword(pHeader + 6));
    const quint64 nHeaderBytes = 2 * static_cast<quint64>(Word(pHeader + 2));
    // The body must fit in the bytes after the placeable header, and the Windows header must lie
    // within the body; a size of 100 words, for example, needs 200 bytes after the first 22.
    if (nBodyBytes > static_cast<quint64>(nLength - kPlaceableHeaderBytes) || nHeaderBytes < kWindowsHeaderBytes
        || nHeaderBytes > nBodyBytes)
        return false;
    const qsizetype nEnd = static_cast<qsizetype>(nBodyBytes);
    qsizetype nOffset = static_cast<qsizetype>(nHeaderBytes);
    // A record: its size in 16-bit words (32 bits), its function (16 bits), its parameters.
    while (nEnd - nOffset >= 6) {
        const quint64 nSize = 2 * static_cast<quint64>(Dword(pHeader + nOffset));
        const quint16 nFunction = Word(pHeader + nOffset + 4);
        // The minimum of 6 bytes guarantees the loop always advances, and the upper bound keeps
        // each record inside the body.
        if (nSize < 6 || nSize > static_cast<quint64>(nEnd - nOffset))
            return false;
        if (nFunction == kMetaEof)
            return true;
        if (!ReadWindowsRecord(nFunction, pHeader + nOffset + 6, static_cast<qsizetype>(nSize) - 6))
            return false;
        nOffset += static_cast<qsizetype>(nSize);
    }
    // As with enhanced files, a body that ends exactly after a whole record, with no end record,
    // is accepted.
    return nOffset == nEnd;
}

bool CMetafileReader::ReadWindowsRecord(quint16 nFunction, const char* pData, qsizetype nSize)
{
    Record record;
    switch (nFunction) {
    case kMetaEllipse:
    case kMetaRectangle:
        // Stored bottom, right, top, left.
        if (nSize < 8)
            return false;
        record.nType = nFunction == kMetaEllipse ? EmrEllipse : EmrRectangle;
        // Swapping the stored order gives (left, top) and (right, bottom), as the enhanced records
        // do.
        record.points = { QPoint(Short(pData + 6), Short(pData + 4)), QPoint(Short(pData + 2), Short(pData)) };
        break;
    case kMetaPolygon:
    case kMetaPolyline:
        if (nSize < 2)
            return false;
        // Points here are pairs of 16-bit values, so these records are filed under the 16-bit
        // enhanced types.
        record.nType = nFunction == kMetaPolygon ? EmrPolygon16 : EmrPolyline16;
        if (!ReadPoints(pData + 2, nSize - 2, Word(pData), 4, record.points))
            return false;
        break;
    case kMetaPolyPolygon: {
        if (nSize < 2)
            return false;
        record.nType = EmrPolyPolygon16;
        const quint16 nParts = Word(pData);
        // The Windows record holds no total, so ReadCounts gets no real limit and the total is
        // summed from the counts instead.
        if (!ReadCounts(pData + 2, nSize - 2, nParts, UINT32_MAX, 2, record.counts))
            return false;
        quint64 nTotal = 0;
        for (const quint32 nCount : record.counts)
            nTotal += nCount;
        const qsizetype nCountBytes = 2 * static_cast<qsizetype>(nParts);
        if (!ReadPoints(pData + 2 + nCountBytes, nSize - 2 - nCountBytes, nTotal, 4, record.points))
            return false;
        break;
    }
    default:
        return true;
    }
    m_records.append(std::move(record));
    return true;
}
