#include "platform/Rgn.h"

#include <QList>
#include <QtEndian>

namespace {

constexpr quint32 kRectanglesType = 1;

void PutInt(QByteArray& bytes, qint32 n)
{
    char field[4];
    qToLittleEndian(n, field);
    bytes.append(field, 4);
}

qint32 GetInt(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

// True when the rectangles are non-empty and y-x banded: sorted by band, bands
// apart, rectangles of a band sharing top and bottom and ordered apart in x.
bool IsBanded(const QList<QRect>& rects)
{
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRect& r = rects.at(i);
        if (r.isEmpty())
            return false;
        if (i == 0)
            continue;
        const QRect& prev = rects.at(i - 1);
        const bool bSameBand = r.top() == prev.top() && r.bottom() == prev.bottom();
        if (bSameBand ? r.left() <= prev.right() + 1 : r.top() <= prev.bottom())
            return false;
    }
    return true;
}

} // namespace

void CRgn::DeleteObject()
{
    m_region = QRegion();
    m_bHasHandle = false;
}

void CRgn::CreateRectRgn(int nLeft, int nTop, int nRight, int nBottom)
{
    m_region = nRight > nLeft && nBottom > nTop ? QRegion(nLeft, nTop, nRight - nLeft, nBottom - nTop) : QRegion();
    m_bHasHandle = true;
}

bool CRgn::CreateFromData(const QByteArray& data)
{
    DeleteObject();
    if (data.size() < kHeaderSize)
        return false;
    const char* p = data.constData();
    const quint32 nSize = qFromLittleEndian<quint32>(p);
    const quint32 nType = qFromLittleEndian<quint32>(p + 4);
    const quint32 nCount = qFromLittleEndian<quint32>(p + 8);
    if (nSize != kHeaderSize || nType != kRectanglesType
        || nCount > static_cast<quint64>(data.size() - kHeaderSize) / kRectSize)
        return false;
    QList<QRect> rects;
    rects.reserve(nCount);
    for (quint32 i = 0; i < nCount; ++i) {
        const char* pRect = p + kHeaderSize + static_cast<qsizetype>(i) * kRectSize;
        const qint32 nLeft = GetInt(pRect);
        const qint32 nTop = GetInt(pRect + 4);
        const qint32 nRight = GetInt(pRect + 8);
        const qint32 nBottom = GetInt(pRect + 12);
        // Like GDI, ignore degenerate rectangles rather than refuse the region.
        if (nRight > nLeft && nBottom > nTop)
            rects.append(QRect(QPoint(nLeft, nTop), QPoint(nRight - 1, nBottom - 1)));
    }
    if (IsBanded(rects)) {
        m_region.setRects(rects.constData(), static_cast<int>(rects.size()));
    } else {
        for (const QRect& r : std::as_const(rects))
            m_region += r;
    }
    m_bHasHandle = true;
    return true;
}

void CRgn::CombineRgn(const CRgn& rgn1, const CRgn* pRgn2, CombineMode mode)
{
    const QRegion other = pRgn2 != nullptr ? pRgn2->m_region : QRegion();
    switch (mode) {
    case RGN_AND: m_region = rgn1.m_region.intersected(other); break;
    case RGN_OR: m_region = rgn1.m_region.united(other); break;
    case RGN_XOR: m_region = rgn1.m_region.xored(other); break;
    case RGN_DIFF: m_region = rgn1.m_region.subtracted(other); break;
    case RGN_COPY: m_region = rgn1.m_region; break;
    }
    m_bHasHandle = true;
}

void CRgn::OffsetRgn(int dx, int dy)
{
    m_region.translate(dx, dy);
}

bool CRgn::PtInRegion(int x, int y) const
{
    return m_bHasHandle && m_region.contains(QPoint(x, y));
}

QRect CRgn::GetRgnBox() const
{
    return m_region.boundingRect();
}

QByteArray CRgn::GetRegionData() const
{
    if (!m_bHasHandle)
        return {};
    const int nCount = m_region.rectCount();
    const QRect box = m_region.boundingRect();
    QByteArray data;
    data.reserve(kHeaderSize + static_cast<qsizetype>(nCount) * kRectSize);
    PutInt(data, kHeaderSize);
    PutInt(data, kRectanglesType);
    PutInt(data, nCount);
    PutInt(data, nCount * kRectSize);
    if (nCount == 0) {
        for (int i = 0; i < 4; ++i)
            PutInt(data, 0);
    } else {
        PutInt(data, box.left());
        PutInt(data, box.top());
        PutInt(data, box.right() + 1);
        PutInt(data, box.bottom() + 1);
    }
    for (const QRect& r : m_region) {
        PutInt(data, r.left());
        PutInt(data, r.top());
        PutInt(data, r.right() + 1);
        PutInt(data, r.bottom() + 1);
    }
    return data;
}

int CRgn::GetRectCount() const
{
    return m_region.rectCount();
}

qint64 CRgn::GetPixelCount() const
{
    qint64 nPixels = 0;
    for (const QRect& r : m_region)
        nPixels += static_cast<qint64>(r.width()) * r.height();
    return nPixels;
}

void CRgn::SetRegion(const QRegion& region)
{
    m_region = region;
    m_bHasHandle = true;
}
