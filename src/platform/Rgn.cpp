#include "platform/Rgn.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kRectanglesType = 1;

void PutInt(uchar*& p, qint32 n)
{
    qToLittleEndian(n, p);
    p += 4;
}

qint32 GetInt(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

// Joins the band starting at nBand (running to the end of bands) to the band
// starting at nPrev when it lies right below it with the same spans. Returns
// where the band now starts.
qsizetype JoinBands(QList<QRect>& bands, qsizetype nPrev, qsizetype nBand)
{
    const qsizetype nCount = bands.size() - nBand;
    if (nPrev < 0 || nBand - nPrev != nCount || bands.at(nPrev).bottom() + 1 != bands.at(nBand).top())
        return nBand;
    for (qsizetype i = 0; i < nCount; ++i) {
        if (bands.at(nPrev + i).left() != bands.at(nBand + i).left()
            || bands.at(nPrev + i).right() != bands.at(nBand + i).right())
            return nBand;
    }
    const int nBottom = bands.at(nBand).bottom();
    for (qsizetype i = 0; i < nCount; ++i)
        bands[nPrev + i].setBottom(nBottom);
    bands.resize(nBand);
    return nPrev;
}

// Turns y-x banded rectangles (bands apart and in order, rectangles of a band
// sharing top and bottom and ordered by their left edge) into the canonical
// form GDI keeps: touching rectangles of a band joined, and neighbouring bands
// with the same spans joined. False when the input is not banded like that.
bool CanonicalBands(const QRect* pRects, qsizetype nCount, QList<QRect>& bands)
{
    bands.clear();
    bands.reserve(nCount);
    qsizetype nBandStart = 0;      // first rectangle of the current band in bands
    qsizetype nPrevBandStart = -1; // first rectangle of the band before it
    for (qsizetype i = 0; i < nCount; ++i) {
        const QRect& r = pRects[i];
        if (r.isEmpty())
            return false;
        if (i > 0) {
            const QRect& prev = pRects[i - 1];
            if (r.top() == prev.top() && r.bottom() == prev.bottom()) {
                if (r.left() < prev.left())
                    return false;
                // Overlapping or touching rectangles of a band become one.
                if (r.left() <= bands.last().right() + 1) {
                    bands.last().setRight(std::max(bands.last().right(), r.right()));
                    continue;
                }
                bands.append(r);
                continue;
            }
            if (r.top() <= prev.bottom())
                return false;
            // A new band starts: join the finished one to the band above when they match.
            nPrevBandStart = JoinBands(bands, nPrevBandStart, nBandStart);
            nBandStart = bands.size();
        }
        bands.append(r);
    }
    if (!bands.isEmpty())
        JoinBands(bands, nPrevBandStart, nBandStart);
    return true;
}

// Whether the band from nBand to nEnd lies right below the band from nPrev
// to nBand with the same spans (so that GDI would have joined them).
bool IsBandLikeAbove(const QRect* pRects, qsizetype nPrev, qsizetype nBand, qsizetype nEnd)
{
    if (nPrev < 0 || nBand - nPrev != nEnd - nBand || pRects[nPrev].bottom() + 1 != pRects[nBand].top())
        return false;
    for (qsizetype i = 0; i < nEnd - nBand; ++i) {
        if (pRects[nPrev + i].left() != pRects[nBand + i].left()
            || pRects[nPrev + i].right() != pRects[nBand + i].right())
            return false;
    }
    return true;
}

// Whether the rectangles are in the canonical form CanonicalBands gives.
bool IsCanonical(const QRect* pRects, qsizetype nCount)
{
    qsizetype nBand = 0;      // first rectangle of the current band
    qsizetype nPrevBand = -1; // first rectangle of the band before it
    for (qsizetype i = 0; i < nCount; ++i) {
        const QRect& r = pRects[i];
        if (r.isEmpty())
            return false;
        if (i == 0)
            continue;
        const QRect& prev = pRects[i - 1];
        if (r.top() == prev.top() && r.bottom() == prev.bottom()) {
            if (r.left() <= prev.right() + 1)
                return false;
            continue;
        }
        if (r.top() <= prev.bottom() || IsBandLikeAbove(pRects, nPrevBand, nBand, i))
            return false;
        nPrevBand = nBand;
        nBand = i;
    }
    return !IsBandLikeAbove(pRects, nPrevBand, nBand, nCount);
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
    QList<QRect> bands;
    if (CanonicalBands(rects.constData(), rects.size(), bands)) {
        m_region.setRects(bands.constData(), static_cast<int>(bands.size()));
    } else {
        for (const QRect& r : std::as_const(rects))
            m_region += r;
    }
    m_bHasHandle = true;
    return true;
}

bool CRgn::CreateFromBands(const QRect* pBands, qsizetype nCount)
{
    DeleteObject();
    if (nCount > std::numeric_limits<int>::max() || !IsCanonical(pBands, nCount))
        return false;
    m_region.setRects(pBands, static_cast<int>(nCount));
    m_bHasHandle = true;
    return true;
}

void CRgn::CombineRgn(const CRgn& rgn1, const CRgn* pRgn2, CombineMode mode)
{
    const QRegion other = pRgn2 != nullptr ? pRgn2->m_region : QRegion();
    switch (mode) {
    case RGN_AND:
        m_region = rgn1.m_region.intersected(other);
        break;
    case RGN_OR:
        m_region = rgn1.m_region.united(other);
        break;
    case RGN_XOR:
        m_region = rgn1.m_region.xored(other);
        break;
    case RGN_DIFF:
        m_region = rgn1.m_region.subtracted(other);
        break;
    case RGN_COPY:
        m_region = rgn1.m_region;
        break;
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

QList<QRect> CRgn::GetRects() const
{
    // Qt does not always join equal neighbouring bands; GDI does, and files show it.
    QList<QRect> bands;
    CanonicalBands(m_region.begin(), m_region.rectCount(), bands);
    return bands;
}

QByteArray CRgn::GetRegionData() const
{
    if (!m_bHasHandle)
        return {};
    // A region made from canonical bands is written as it stands.
    const QRect* pRects = m_region.begin();
    qsizetype nCount = m_region.rectCount();
    QList<QRect> bands;
    if (!IsCanonical(pRects, nCount)) {
        CanonicalBands(pRects, nCount, bands);
        pRects = bands.constData();
        nCount = bands.size();
    }
    QByteArray data(kHeaderSize + nCount * kRectSize, Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(data.data());
    PutInt(p, kHeaderSize);
    PutInt(p, kRectanglesType);
    PutInt(p, static_cast<qint32>(nCount));
    PutInt(p, static_cast<qint32>(nCount * kRectSize));
    const QRect box = nCount == 0 ? QRect() : m_region.boundingRect();
    PutInt(p, nCount == 0 ? 0 : box.left());
    PutInt(p, nCount == 0 ? 0 : box.top());
    PutInt(p, nCount == 0 ? 0 : box.right() + 1);
    PutInt(p, nCount == 0 ? 0 : box.bottom() + 1);
    for (qsizetype i = 0; i < nCount; ++i) {
        const QRect& r = pRects[i];
        PutInt(p, r.left());
        PutInt(p, r.top());
        PutInt(p, r.right() + 1);
        PutInt(p, r.bottom() + 1);
    }
    return data;
}

int CRgn::GetRectCount() const
{
    return static_cast<int>(GetRects().size());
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

QRegion UniteRegions(std::vector<QRegion> regions)
{
    if (regions.empty())
        return {};
    while (regions.size() > 1) {
        std::vector<QRegion> united;
        united.reserve((regions.size() + 1) / 2);
        for (size_t i = 0; i + 1 < regions.size(); i += 2)
            united.push_back(regions[i].united(regions[i + 1]));
        if (regions.size() % 2 != 0)
            united.push_back(std::move(regions.back()));
        regions = std::move(united);
    }
    return regions.front();
}
