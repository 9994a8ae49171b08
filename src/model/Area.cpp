/*
 * Holds an area's name, member names and optional fill image, and moves them through an archive.
 * Storing writes the name, the member count, each member and then the image block, and reports an
 * image that cannot be encoded. Loading clears the area and reads the parts back in the same
 * order.
 */
#include "model/Area.h"

#include "platform/Archive.h"
#include "platform/JpegEncoder.h"
#include "support/ImageBlob.h"

namespace {

const int kFillQuality = 100;

} // namespace

// Built by assignment, so a new copy takes the name, the members and a cloned image, while its
// fill changed flag keeps its default of set.
CArea::CArea(const CArea& other)
{
    *this = other;
}

CArea& CArea::operator=(const CArea& other)
{
    if (this == &other)
        return *this;
    m_strName = other.m_strName;
    m_pFillImage = other.m_pFillImage ? std::make_unique<QImage>(other.m_pFillImage->copy()) : nullptr;
    m_members = other.m_members;
    return *this;
}

bool CArea::AddMember(const QString& strName)
{
    if (m_members.contains(strName))
        return false;
    m_members.append(strName);
    return true;
}

const QImage* CArea::SetFillImage(const QImage& image)
{
    // Only a different object sets the flag: SetFillImage(*GetFillImage()) clones the picture
    // again but leaves the flag as it was.
    if (&image != m_pFillImage.get())
        m_bFillChanged = true;
    m_pFillImage = std::make_unique<QImage>(image.copy());
    return m_pFillImage.get();
}

void CArea::ResetFillImage()
{
    m_pFillImage.reset();
    m_bFillChanged = true;
}

// Leaves the fill changed flag untouched.
void CArea::Clear()
{
    m_pFillImage.reset();
    m_members.clear();
    m_strName.clear();
}

CResult<void> CArea::Serialize(CArchive& ar, qint64 nHeldPictureBytes)
{
    if (ar.IsStoring()) {
        ar << m_strName << static_cast<quint32>(m_members.size());
        for (const QString& strMember : std::as_const(m_members))
            ar << strMember;
        // An image that cannot be encoded is stored as none, so the file stays readable.
        if (!WriteImageBlob(ar, m_pFillImage ? *m_pFillImage : QImage(), kFillQuality))
            return CFailure(FailureKind::Invalid,
                            QStringLiteral("The texture of area \"%1\" cannot be stored as a JPEG picture "
                                           "(at most %2 pixels on a side); the area is saved without it.")
                                .arg(m_strName)
                                .arg(kMaxJpegSide));
        return {};
    }
    // Cleared first, so an image block that fails to read leaves the area with no fill rather than
    // the old one.
    Clear();
    ar >> m_strName;
    const quint32 nCount = ar.ReadCount(1);
    m_members.reserve(nCount);
    for (quint32 i = 0; i < nCount; ++i) {
        QString strMember;
        ar >> strMember;
        m_members.append(strMember);
    }
    QImage image;
    if (!ReadImageBlob(ar, image, nHeldPictureBytes))
        return CFailure(FailureKind::BadFormat, QStringLiteral("Image::FromStream() error!"));
    // A null image means no picture was stored, and the area then stays without a fill.
    if (!image.isNull())
        m_pFillImage = std::make_unique<QImage>(std::move(image));
    return {};
}
