// The model body of template and mosavelle files.
#include "model/TemplateModel.h"

#include "model/PackedArchive.h"
#include "platform/Exceptions.h"
#include "support/ImageBlob.h"
#include "support/PathParts.h"
#include "support/PictureMemory.h"
#include "support/Prompter.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

const QByteArray kTag = QByteArrayLiteral("TINTOVERA");
constexpr unsigned kLoadMode = CArchive::load | CArchive::bNoFlushOnDelete;
constexpr int kArchiveBuffer = 0x10000;

// Smallest records, for checking counts against what is left to read.
constexpr qint64 kMinAreaBytes = 1 + 4 + 4;    // empty name, member count, image length
constexpr qint64 kMinOutlineBytes = 4 + 1;     // point count, empty name
constexpr qint64 kMinStringBytes = 1;
constexpr qint64 kMinRegionBytes = 1 + 4;      // empty name, data size

bool ReadTag(CArchive& ar)
{
    QByteArray tag(kTag.size(), '\0');
    return ar.Read(tag.data(), tag.size()) == tag.size() && tag == kTag;
}

} // namespace

bool CTemplateModel::LoadFile(const QString& strPath)
{
    Reset();
    const QString strExt = GetPathExt(strPath).toLower();
    if (strExt == QLatin1String(".wmf") || strExt == QLatin1String(".emf") || strExt == QLatin1String(".svg")
        || strExt == QLatin1String(".dxf")) {
        m_loadResult = LoadResult::notDrawing;
        return false;
    }
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadResult = LoadResult::cannotOpen;
        return false;
    }
    CPackedArchive ar(&file, kLoadMode, kArchiveBuffer, nullptr, QString(), true);
    Serialize(ar);
    ar.Close();
    return true;
}

QImage CTemplateModel::LoadFileThumbnail(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        CPackedArchive ar(&file, kLoadMode, kArchiveBuffer, nullptr, QString(), true);
        QImage thumbnail;
        if (ReadTag(ar))
            ReadImageBlob(ar, thumbnail);
        return thumbnail;
    } catch (const CException&) {
        return {};
    }
}

void CTemplateModel::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        WriteBody(ar);
    else
        ReadBody(ar);
}

void CTemplateModel::WriteBody(CArchive& ar)
{
    ar.Write(kTag);
    WriteImageBlob(ar, RenderThumbnail(), 100);
    ar << m_strName << static_cast<quint32>(m_areas.size());
    for (CArea& area : m_areas)
        area.Serialize(ar);
    ar << static_cast<quint32>(m_outlines.size());
    for (const auto& pOutline : m_outlines)
        pOutline->Serialize(ar);
    ar << static_cast<quint32>(m_strings.size());
    for (const QString& str : std::as_const(m_strings))
        ar << str;
    ar << static_cast<quint32>(m_regions.size());
    for (const auto& pRegion : m_regions)
        pRegion->Serialize(ar);
    ar << static_cast<quint32>(m_nWidth) << static_cast<quint32>(m_nHeight);
    ar.Write(m_mask.GetFileHeader());
    // Row by row into the archive, without a copy of the whole mask.
    const int nRowBytes = m_mask.GetFileBytesPerRow();
    for (int y = 0; y < m_mask.GetHeight(); ++y)
        ar.Write(m_mask.GetImage().constScanLine(y), nRowBytes);
}

void CTemplateModel::ReadBody(CArchive& ar)
{
    if (!ReadTag(ar)) {
        m_loadResult = LoadResult::wrongFormat;
        AppPrompter().ShowMessage(QStringLiteral("Wrong file format!"), QString(), MessageButtons::Ok);
        return;
    }
    // The preview is only for pickers: passed over, never decoded.
    quint32 nPreviewLength = 0;
    ar >> nPreviewLength;
    ar.ReadBlock(nPreviewLength);
    Reset();
    ar >> m_strName;

    const quint32 nAreas = ar.ReadCount(kMinAreaBytes);
    m_areas.resize(nAreas);
    qint64 nFillBytes = 0;
    for (CArea& area : m_areas) {
        area.Serialize(ar, nFillBytes);
        if (area.GetFillImage() != nullptr)
            nFillBytes += area.GetFillImage()->sizeInBytes();
    }

    const quint32 nOutlines = ar.ReadCount(kMinOutlineBytes);
    m_outlines.reserve(nOutlines);
    for (quint32 i = 0; i < nOutlines; ++i) {
        auto pOutline = std::make_unique<COutline>();
        pOutline->Serialize(ar);
        m_outlines.push_back(std::move(pOutline));
    }
    m_outlineLayer.Invalidate();

    const quint32 nStrings = ar.ReadCount(kMinStringBytes);
    for (quint32 i = 0; i < nStrings; ++i) {
        QString str;
        ar >> str;
        m_strings.append(str);
    }

    const quint32 nRegions = ar.ReadCount(kMinRegionBytes);
    std::vector<std::unique_ptr<CRegion>> regions;
    regions.reserve(nRegions);
    for (quint32 i = 0; i < nRegions; ++i) {
        auto pRegion = std::make_unique<CRegion>();
        pRegion->Serialize(ar);
        regions.push_back(std::move(pRegion));
    }

    quint32 nWidth = 0;
    quint32 nHeight = 0;
    ar >> nWidth >> nHeight;
    // Sizes are signed everywhere else: one with the top bit set is negative.
    if (nWidth > quint32(std::numeric_limits<qint32>::max()) || nHeight > quint32(std::numeric_limits<qint32>::max()))
        ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());

    QByteArray header(CMonoBitmap::kHeaderSize, '\0');
    ar.ReadExact(header.data(), header.size());
    const uchar* p = reinterpret_cast<const uchar*>(header.constData());
    const qint32 nMaskWidth = qFromLittleEndian<qint32>(p + 4);
    const qint32 nMaskHeight = qFromLittleEndian<qint32>(p + 8);
    const qint32 nBytesPerRow = qFromLittleEndian<qint32>(p + 12);
    const quint16 nPlanes = qFromLittleEndian<quint16>(p + 16);
    const quint16 nBitsPerPixel = qFromLittleEndian<quint16>(p + 18);
    const bool bHasMask = nMaskWidth > 0 && nMaskHeight > 0;
    // Only one-bit masks whose rows can hold their width are masks at all.
    if (nMaskWidth < 0 || nMaskHeight < 0 || nBytesPerRow < 0
        || (bHasMask && (static_cast<qint64>(nBytesPerRow) * 8 < nMaskWidth || nPlanes != 1 || nBitsPerPixel != 1)))
        ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());
    // A template is as large as its mask, and without a mask it has no size:
    // a size read from a file never allocates more than the mask it came with.
    const quint32 nExpectedWidth = bHasMask ? quint32(nMaskWidth) : 0;
    const quint32 nExpectedHeight = bHasMask ? quint32(nMaskHeight) : 0;
    if (nWidth != nExpectedWidth || nHeight != nExpectedHeight)
        ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());
    const qint64 nBitsBytes = static_cast<qint64>(nBytesPerRow) * nMaskHeight;
    ar.CheckRemaining(nBitsBytes);
    CMonoBitmap mask;
    if (bHasMask) {
        if (CanAllocatePictureBytes(PictureBytes(nMaskWidth, nMaskHeight, 1)))
            mask.Create(nMaskWidth, nMaskHeight);
        if (mask.IsNull()) {
            // Nothing of this file stays in the model.
            Reset();
            m_loadResult = LoadResult::tooLarge;
            AppPrompter().ShowMessage(PictureTooLargeText(nMaskWidth, nMaskHeight), QString(), MessageButtons::Ok);
            return;
        }
    }
    // The stored rows are laid into the mask's own rows, as Windows sets
    // bitmap bits; straight from the archive, without a copy of them all.
    qint64 nBitsLeft = nBitsBytes;
    const qint64 nRowBytes = mask.GetFileBytesPerRow();
    for (int y = 0; y < mask.GetHeight() && nBitsLeft >= nRowBytes; ++y, nBitsLeft -= nRowBytes)
        ar.ReadExact(mask.GetImage().scanLine(y), nRowBytes);
    ar.ReadBlock(nBitsLeft);

    m_regions = std::move(regions);
    m_nWidth = static_cast<int>(nWidth);
    m_nHeight = static_cast<int>(nHeight);
    m_mask = std::move(mask);
    m_loadResult = LoadResult::loaded;
}
