/*
 * Creates, clears and stores a named rectangle region and builds its cached fill picture. The fill
 * is clipped to a visible rectangle and refused when the bytes already held plus its own cannot be
 * allocated. A stored region is read into a cleared object, and its rectangle count is checked
 * against its bytes before the region is built.
 */
#include "model/Region.h"

#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "support/PictureMemory.h"

#include <QtEndian>

namespace {

// It is shared by every CRegion constructed and is never reset, so default names keep counting up
// across documents.
int g_nNextRegionNumber = 0;

} // namespace

CRegion::CRegion()
    : m_strName(QString::asprintf("Area%d", g_nNextRegionNumber++))
{
}

void CRegion::SetRegion(const CRgn* pSource)
{
    // The placeholder rectangle gives CopyRgn an existing region to copy into.
    if (!m_region.HasHandle())
        m_region.CreateRectRgn(0, 0, 10, 10);
    if (pSource != nullptr)
        m_region.CopyRgn(*pSource);
}

QImage* CRegion::CreateFillBitmap(const QRect& visible, qint64 nHeldBytes, bool bWhite)
{
    // The old picture is dropped first, so every early return leaves GetFillBitmap null.
    m_fillBitmap = QImage();
    // A box of (0,0)-(500,500) against a visible rectangle at (100,100) of 200x200 gives a 200x200
    // picture with its origin at (100,100).
    const QRect rect = m_region.GetRgnBox() & visible;
    m_fillOrigin = rect.topLeft();
    if (rect.isEmpty())
        return nullptr;
    const qint64 nBytes = PictureBytes(rect.width(), rect.height(), 16);
    // A negative held count refuses at once; otherwise the held bytes plus the new picture's bytes
    // must fit.
    if (nHeldBytes < 0 || !CanAllocatePictureBytes(nHeldBytes + nBytes))
        return nullptr;
    m_fillBitmap = CreatePicture(rect.width(), rect.height(), QImage::Format_RGB16);
    // A texture with transparency shows paper white through it, as in the
    // stored JPEG, never what the memory held before.
    if (bWhite)
        m_fillBitmap.fill(Qt::white);
    return GetFillBitmap();
}

void CRegion::Clear()
{
    m_region.DeleteObject();
    m_strName.clear();
    m_bSelected = false;
    m_fillBitmap = QImage();
    m_fillOrigin = QPoint();
}

void CRegion::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const QByteArray data = m_region.GetRegionData();
        ar << m_strName << static_cast<quint32>(data.size());
        ar.Write(data);
        return;
    }
    // The region is cleared first, so an exception later in the read leaves no stale region, name
    // or fill.
    Clear();
    ar >> m_strName;
    quint32 nSize = 0;
    ar >> nSize;
    const QByteArray data = ar.ReadBlock(nSize);
    // A header that claims more rectangles than its bytes hold is a lying file.
    if (data.size() >= CRgn::kHeaderSize) {
        // The rectangle count is the little-endian value at byte 8 of the RGNDATA header.
        const quint32 nCount = qFromLittleEndian<quint32>(data.constData() + 8);
        // The byte room is divided by the rectangle size rather than the count multiplied, so a
        // huge count cannot overflow; room for three rectangles with a count of 4 throws.
        if (nCount > static_cast<quint64>(data.size() - CRgn::kHeaderSize) / CRgn::kRectSize)
            ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());
    }
    // Data shorter than a header skips the check and goes to CreateFromData as it is.
    m_region.CreateFromData(data);
}
