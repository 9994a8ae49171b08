// The model body of template and mosavelle files.
#include "model/TemplateModel.h"

#include "model/PackedArchive.h"
#include "platform/Exceptions.h"
#include "support/ImageBlob.h"
#include "support/PathParts.h"
#include "support/PictureMemory.h"
#include "support/WorkControl.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Every body begins with these bytes. ReadTag compares exactly kTag.size() bytes, so a file that
// is shorter or differs anywhere within them is not a template.
const QByteArray kTag = QByteArrayLiteral("TINTOVERA");
// Archives are closed explicitly only after a whole body succeeds; after a failure, a cancel or a
// throw they are only destroyed.
constexpr unsigned kLoadMode = CArchive::load | CArchive::bNoFlushOnDelete;
constexpr int kArchiveBuffer = 0x10000;

// Smallest records, for checking counts against what is left to read.
constexpr qint64 kMinAreaBytes = 1 + 4 + 4; // empty name, member count, image length
// For example, ten outlines need at least 50 bytes left before any of them is made.
constexpr qint64 kMinOutlineBytes = 4 + 1;  // point count, empty name
constexpr qint64 kMinStringBytes = 1;
constexpr qint64 kMinRegionBytes = 1 + 4; // empty name, data size

// Writing uses the same buffer size and flags as loading, but in store mode.
constexpr unsigned kStoreMode = CArchive::store | CArchive::bNoFlushOnDelete;
// Steps of the progress the user sees when opening and saving.
const QString kReadingStage = QStringLiteral("Opening document...");
// WriteFile reports this stage once more, with zero totals, just before closing the archive.
const QString kWritingStage = QStringLiteral("Saving document...");
// Mask rows between two progress reports and cancel checks.
constexpr int kRowsPerStep = 64;

// Used by both ReadBody and LoadFileThumbnail. A short read and a mismatch both give false rather
// than throwing.
bool ReadTag(CArchive& ar)
{
    QByteArray tag(kTag.size(), '\0');
    return ar.Read(tag.data(), tag.size()) == tag.size() && tag == kTag;
}

// What a file error, a damaged file or a lack of memory comes to for the caller.
template <typename Work>
CResult<FileNotices> CatchFileErrors(Work work)
{
    // Each listed exception kind becomes its own FailureKind. A std::bad_alloc from standard
    // containers counts as OutOfMemory, with the same message a CMemoryException gives.
    try {
        return work();
    } catch (const CPasswordException& e) {
        return CFailure(FailureKind::Invalid, e.GetErrorMessage());
    } catch (const CArchiveException& e) {
        return CFailure(FailureKind::BadFormat, e.CauseText());
    } catch (const CMemoryException& e) {
        return CFailure(FailureKind::OutOfMemory, e.GetErrorMessage());
    } catch (const CException& e) {
        return CFailure(FailureKind::FileError, e.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        return CFailure(FailureKind::OutOfMemory, CMemoryException().GetErrorMessage());
    }
}

// Reports the progress of a body and tells when it should stop.
class CBodyProgress {
public:
    // pControl may be null: progress is then neither reported nor cancellable.
    CBodyProgress(const CWorkControl* pControl, const QString& strStage, qint64 nTotal)
        : m_pControl(pControl)
        , m_strStage(strStage)
        , m_nTotal(nTotal)
    {
    }

    // True once the work should stop.
    bool Step(qint64 nDone) const
    {
        // Without a control the work never stops early.
        if (m_pControl == nullptr)
            return false;
        // Reports first, so the cancel check sees the state after the report.
        m_pControl->Report(m_strStage, nDone, m_nTotal);
        return m_pControl->IsCancelled();
    }

private:
    const CWorkControl* m_pControl;
    QString m_strStage;
    qint64 m_nTotal;
};

} // namespace

// Drawing formats are refused by their lower-cased extension (so ".DXF" too) and left to the
// import paths. The model is reset before any check, so each failure leaves it empty.
CResult<FileNotices> CTemplateModel::LoadFile(const QString& strPath)
{
    Reset();
    const QString strExt = GetPathExt(strPath).toLower();
    if (strExt == QLatin1String(".wmf") || strExt == QLatin1String(".emf") || strExt == QLatin1String(".svg")
        || strExt == QLatin1String(".dxf")) {
        m_loadResult = LoadResult::notDrawing;
        return CFailure(FailureKind::BadFormat);
    }
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadResult = LoadResult::cannotOpen;
        return CFailure(FailureKind::FileError);
    }
    return ReadFile(file);
}

CResult<FileNotices> CTemplateModel::ReadFile(QIODevice& file, const CWorkControl* pControl)
{
    // A cancel that comes before the archive exists fails without touching the file.
    CResult<FileNotices> result = CatchFileErrors([&]() -> CResult<FileNotices> {
        if (pControl != nullptr && pControl->IsCancelled())
            return CFailure::Cancelled();
        CPackedArchive ar(&file, kLoadMode, kArchiveBuffer, nullptr, QString(), true);
        // Serialize dispatches on the archive's load mode, so this reads the body.
        CResult<FileNotices> body = Serialize(ar, pControl);
        if (body)
            ar.Close();
        return body;
    });
    // Any failed read, thrown or returned, leaves the model reset; only a cancel also sets the
    // load result.
    if (!result) {
        Reset();
        if (result.IsCancelled())
            m_loadResult = LoadResult::cancelled;
    }
    return result;
}

CResult<FileNotices> CTemplateModel::WriteFile(QIODevice& file, const QImage& preview, const CWorkControl* pControl)
{
    // The body is written before the final cancel check, so a save cancelled at the last moment is
    // never closed.
    return CatchFileErrors([&]() -> CResult<FileNotices> {
        CPackedArchive ar(&file, kStoreMode, kArchiveBuffer, nullptr, QString(), true);
        CResult<FileNotices> body = WriteBody(ar, preview, pControl);
        if (!body)
            return body;
        if (pControl != nullptr) {
            pControl->Report(kWritingStage, 0, 0);
            if (pControl->IsCancelled())
                return CFailure::Cancelled();
        }
        ar.Close();
        return body;
    });
}

// Reads only the tag and the preview blob. A wrong tag gives a null image, and so does any
// CException.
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

// A stored body always carries a freshly rendered thumbnail.
CResult<FileNotices> CTemplateModel::Serialize(CArchive& ar, const CWorkControl* pControl)
{
    if (ar.IsStoring())
        return WriteBody(ar, RenderThumbnail(), pControl);
    CResult<FileNotices> result = ReadBody(ar, pControl);
    if (result.IsCancelled()) {
        Reset();
        m_loadResult = LoadResult::cancelled;
    }
    return result;
}

// Progress counts one step per area, outline and region, plus one per mask row. For example, 2
// areas, 3 outlines, 1 region and 128 rows give a total of 134. The rows then report 70 at row 64
// and 134 at row 128.
CResult<FileNotices> CTemplateModel::WriteBody(CArchive& ar, const QImage& preview, const CWorkControl* pControl)
{
    FileNotices notices;
    const CBodyProgress progress(pControl, kWritingStage,
                                 static_cast<qint64>(m_areas.size() + m_outlines.size() + m_regions.size())
                                     + m_mask.GetHeight());
    qint64 nDone = 0;
    if (progress.Step(nDone))
        return CFailure::Cancelled();
    // ReadBody expects this exact order: tag, preview, name, areas, outlines, strings, regions,
    // size, mask header, mask rows.
    ar.Write(kTag);
    WriteImageBlob(ar, preview, 100);
    ar << m_strName << static_cast<quint32>(m_areas.size());
    for (CArea& area : m_areas) {
        const CResult<void> stored = area.Serialize(ar);
        // A failed area becomes a notice, and writing carries on with the next record.
        if (!stored)
            notices.push_back({ stored.Failure().Message(), QStringLiteral("Error") });
        if (progress.Step(++nDone))
            return CFailure::Cancelled();
    }
    ar << static_cast<quint32>(m_outlines.size());
    for (const auto& pOutline : m_outlines) {
        pOutline->Serialize(ar);
        if (progress.Step(++nDone))
            return CFailure::Cancelled();
    }
    ar << static_cast<quint32>(m_strings.size());
    // Strings are few and small, so they take no progress steps.
    for (const QString& str : std::as_const(m_strings))
        ar << str;
    ar << static_cast<quint32>(m_regions.size());
    for (const auto& pRegion : m_regions) {
        pRegion->Serialize(ar);
        if (progress.Step(++nDone))
            return CFailure::Cancelled();
    }
    ar << static_cast<quint32>(m_nWidth) << static_cast<quint32>(m_nHeight);
    ar.Write(m_mask.GetFileHeader());
    // Row by row into the archive, without a copy of the whole mask.
    const int nRowBytes = m_mask.GetFileBytesPerRow();
    // Rows are written straight from the image, each nRowBytes long.
    for (int y = 0; y < m_mask.GetHeight(); ++y) {
        ar.Write(m_mask.GetImage().constScanLine(y), nRowBytes);
        if ((y + 1) % kRowsPerStep == 0 && progress.Step(nDone + y + 1))
            return CFailure::Cancelled();
    }
    return notices;
}

CResult<FileNotices> CTemplateModel::ReadBody(CArchive& ar, const CWorkControl* pControl)
{
    FileNotices notices;
    // Progress by the bytes of the body read so far.
    const qint64 nTotal = ar.BytesRemaining();
    const CBodyProgress progress(pControl, kReadingStage, nTotal);
    const auto step = [&] { return progress.Step(nTotal - ar.BytesRemaining()); };
    if (step())
        return CFailure::Cancelled();
    // A wrong tag is reported through a notice with a successful result, not a failure.
    if (!ReadTag(ar)) {
        m_loadResult = LoadResult::wrongFormat;
        notices.push_back({ QStringLiteral("Wrong file format!"), QString() });
        return notices;
    }
    // The preview is only for pickers: passed over, never decoded.
    quint32 nPreviewLength = 0;
    // Only the length is read; the preview bytes are then skipped.
    ar >> nPreviewLength;
    ar.ReadBlock(nPreviewLength);
    // The model is cleared only once the tag has matched.
    Reset();
    ar >> m_strName;

    const quint32 nAreas = ar.ReadCount(kMinAreaBytes);
    // Default areas are created first and filled in place by Serialize.
    m_areas.resize(nAreas);
    qint64 nFillBytes = 0;
    for (CArea& area : m_areas) {
        // nFillBytes is the running total of fill-image bytes already read, handed to each area in
        // turn.
        const CResult<void> read = area.Serialize(ar, nFillBytes);
        if (!read)
            notices.push_back({ read.Failure().Message(), QStringLiteral("Error") });
        if (area.GetFillImage() != nullptr)
            nFillBytes += area.GetFillImage()->sizeInBytes();
        if (step())
            return CFailure::Cancelled();
    }

    const quint32 nOutlines = ar.ReadCount(kMinOutlineBytes);
    // Reserves only the count that ReadCount accepted.
    m_outlines.reserve(nOutlines);
    for (quint32 i = 0; i < nOutlines; ++i) {
        auto pOutline = std::make_unique<COutline>();
        pOutline->Serialize(ar);
        m_outlines.push_back(std::move(pOutline));
        if (step())
            return CFailure::Cancelled();
    }
    // Outlines were replaced, so any kept strokes are stale.
    m_outlineLayer.Invalidate();

    const quint32 nStrings = ar.ReadCount(kMinStringBytes);
    for (quint32 i = 0; i < nStrings; ++i) {
        QString str;
        ar >> str;
        m_strings.append(str);
    }

    const quint32 nRegions = ar.ReadCount(kMinRegionBytes);
    // Regions are held aside and only enter the model once the mask has been read in full.
    std::vector<std::unique_ptr<CRegion>> regions;
    regions.reserve(nRegions);
    for (quint32 i = 0; i < nRegions; ++i) {
        auto pRegion = std::make_unique<CRegion>();
        pRegion->Serialize(ar);
        regions.push_back(std::move(pRegion));
        if (step())
            return CFailure::Cancelled();
    }

    quint32 nWidth = 0;
    quint32 nHeight = 0;
    ar >> nWidth >> nHeight;
    // Sizes are signed everywhere else: one with the top bit set is negative.
    if (nWidth > quint32(std::numeric_limits<qint32>::max()) || nHeight > quint32(std::numeric_limits<qint32>::max()))
        ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());

    QByteArray header(CMonoBitmap::kHeaderSize, '\0');
    // The header is read into a buffer of exactly kHeaderSize bytes; fields are taken at fixed
    // little-endian offsets.
    ar.ReadExact(header.data(), header.size());
    const uchar* p = reinterpret_cast<const uchar*>(header.constData());
    const qint32 nMaskWidth = qFromLittleEndian<qint32>(p + 4);
    const qint32 nMaskHeight = qFromLittleEndian<qint32>(p + 8);
    const qint32 nBytesPerRow = qFromLittleEndian<qint32>(p + 12);
    const quint16 nPlanes = qFromLittleEndian<quint16>(p + 16);
    const quint16 nBitsPerPixel = qFromLittleEndian<quint16>(p + 18);
    // A zero width or height means no mask, and the template then has no size.
    const bool bHasMask = nMaskWidth > 0 && nMaskHeight > 0;
    // Only one-bit masks whose rows can hold their width are masks at all.
    if (nMaskWidth < 0 || nMaskHeight < 0 || nBytesPerRow < 0
        || (bHasMask && (static_cast<qint64>(nBytesPerRow) * 8 < nMaskWidth || nPlanes != 1 || nBitsPerPixel != 1)))
        ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());
    // A template is as large as its mask, and without a mask it has no size:
    // a size read from a file never allocates more than the mask it came with.
    const quint32 nExpectedWidth = bHasMask ? quint32(nMaskWidth) : 0;
    const quint32 nExpectedHeight = bHasMask ? quint32(nMaskHeight) : 0;
    // Without a mask, the stored size must be 0 by 0.
    if (nWidth != nExpectedWidth || nHeight != nExpectedHeight)
        ThrowArchiveException(CArchiveException::badFormat, ar.GetFileName());
    // The stored bits are checked against what is left before anything is allocated.
    const qint64 nBitsBytes = static_cast<qint64>(nBytesPerRow) * nMaskHeight;
    ar.CheckRemaining(nBitsBytes);
    CMonoBitmap mask;
    if (bHasMask) {
        // Allocation is attempted only when the picture memory allows it; a failed Create also
        // leaves the mask null.
        if (CanAllocatePictureBytes(PictureBytes(nMaskWidth, nMaskHeight, 1)))
            mask.Create(nMaskWidth, nMaskHeight);
        if (mask.IsNull()) {
            // Nothing of this file stays in the model.
            Reset();
            m_loadResult = LoadResult::tooLarge;
            notices.push_back({ PictureTooLargeText(nMaskWidth, nMaskHeight), QString() });
            // Too large a mask is reported as a notice with a successful result, not as a failure.
            return notices;
        }
    }
    // The stored rows are laid into the mask's own rows, as Windows sets
    // bitmap bits; straight from the archive, without a copy of them all.
    qint64 nBitsLeft = nBitsBytes;
    // Rows are read at the mask's own row size until either the rows or the stored bits run out.
    const qint64 nRowBytes = mask.GetFileBytesPerRow();
    for (int y = 0; y < mask.GetHeight() && nBitsLeft >= nRowBytes; ++y, nBitsLeft -= nRowBytes) {
        ar.ReadExact(mask.GetImage().scanLine(y), nRowBytes);
        if ((y + 1) % kRowsPerStep == 0 && step())
            return CFailure::Cancelled();
    }
    // Leftover stored bytes are passed over, so the archive ends where the body ends.
    ar.ReadBlock(nBitsLeft);

    // The remaining state is committed together, only after every read and check has passed.
    m_regions = std::move(regions);
    m_nWidth = static_cast<int>(nWidth);
    m_nHeight = static_cast<int>(nHeight);
    m_mask = std::move(mask);
    m_loadResult = LoadResult::loaded;
    return notices;
}
