#include "model/PackedArchive.h"

#include "platform/Exceptions.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr char kMagic[] = { 'a', 'k', 'z' };

quint32 Adler32(const char* pData, qint64 nLength)
{
    uLong adler = adler32(0, nullptr, 0);
    while (nLength > 0) {
        const uInt nChunk = static_cast<uInt>(std::min<qint64>(nLength, std::numeric_limits<uInt>::max()));
        adler = adler32(adler, reinterpret_cast<const Bytef*>(pData), nChunk);
        pData += nChunk;
        nLength -= nChunk;
    }
    return static_cast<quint32>(adler);
}

// A buffer of the size, in huge pages where the system offers them on
// request: touching many megabytes page by page can cost more than
// decompressing into them, and these buffers are filled at once.
QByteArray LargeBuffer(qint64 nSize)
{
    QByteArray buffer(nSize, Qt::Uninitialized);
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr qint64 kHugePage = qint64(2) << 20;
    const quintptr nPage = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    if (nSize >= kHugePage && nPage > 0) {
        const quintptr nStart = reinterpret_cast<quintptr>(buffer.data());
        const quintptr nBegin = (nStart + nPage - 1) / nPage * nPage;
        const quintptr nEnd = (nStart + static_cast<quintptr>(nSize)) / nPage * nPage;
        // Only a hint: without huge pages the buffer is as good.
        madvise(reinterpret_cast<void*>(nBegin), nEnd - nBegin, MADV_HUGEPAGE);
    }
#endif
    return buffer;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* pCompressor) const { libdeflate_free_compressor(pCompressor); }
};

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* pDecompressor) const { libdeflate_free_decompressor(pDecompressor); }
};

// One compressor and one decompressor per thread, kept from one archive to
// the next: pickers read previews on a thread pool, and documents are
// stored again and again.
libdeflate_compressor& Compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> pCompressor;
    if (!pCompressor)
        pCompressor.reset(libdeflate_alloc_compressor(CPackedArchive::kCompressionLevel));
    if (!pCompressor)
        ThrowMemoryException();
    return *pCompressor;
}

libdeflate_decompressor& Decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> pDecompressor;
    if (!pDecompressor)
        pDecompressor.reset(libdeflate_alloc_decompressor());
    if (!pDecompressor)
        ThrowMemoryException();
    return *pDecompressor;
}

// Inflates a zlib stream straight into a content image of the declared
// length. The image is cut to what the stream produced; a stream that is
// damaged, ends early, or produces more than declared is a format error.
QByteArray Inflate(const QByteArray& compressed, quint32 nContentLength, const QString& strFileName)
{
    if (nContentLength > compressed.size() * CPackedArchive::kMaxInflateRatio)
        ThrowArchiveException(CArchiveException::badFormat, strFileName);
    QByteArray content = LargeBuffer(nContentLength);
    // Room for nothing still needs a place to point at.
    char cNothing = 0;
    size_t nProduced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(&Decompressor(), compressed.constData(), static_cast<size_t>(compressed.size()),
                                   nContentLength > 0 ? content.data() : &cNothing, nContentLength, &nProduced);
    // Anything but success (bad data, more output than declared) is damage;
    // less output than declared is what the stream holds.
    if (result != LIBDEFLATE_SUCCESS)
        ThrowArchiveException(CArchiveException::badFormat, strFileName);
    content.truncate(static_cast<qsizetype>(nProduced));
    return content;
}

} // namespace

CPackedArchive::CPackedArchive(QIODevice* pFile, unsigned nMode, int nBufSize, char* lpBuf, QString strPassword,
                               bool bPacked)
    : CArchive(pFile, nMode, nBufSize, lpBuf)
    , m_strPassword(std::move(strPassword))
    , m_bPacked(bPacked || !m_strPassword.isEmpty())
    , m_pPackedFile(pFile)
{
    if (!m_bPacked)
        return;
    try {
        if (IsLoading())
            LoadContentImage();
        m_pMemFile = std::make_unique<QBuffer>(&m_lpImage);
        m_pMemFile->open(QIODevice::ReadWrite);
        m_pFile = m_pMemFile.get();
    } catch (const std::bad_alloc&) {
        ReleaseContentImage();
        ThrowMemoryException();
    }
}

CPackedArchive::~CPackedArchive()
{
    if (m_pFile != nullptr && (m_nMode & bNoFlushOnDelete) == 0) {
        try {
            Close();
        } catch (...) {
            // A destructor cannot report; the owner that wanted the file calls Close itself.
        }
    }
    Abort();
}

QString CPackedArchive::GetFileName() const
{
    const auto* pFileDevice = qobject_cast<const QFileDevice*>(m_pPackedFile);
    return pFileDevice != nullptr ? pFileDevice->fileName() : QString();
}

void CPackedArchive::LoadContentImage()
{
    const QString strFileName = GetFileName();
    QIODevice* pFile = m_pPackedFile;
    pFile->seek(0);
    const QByteArray header = pFile->read(kHeaderSize);
    if (header.size() < kHeaderSize || !header.startsWith(QByteArrayView(kMagic, sizeof kMagic))) {
        // Stored without the container: the file is the content image.
        pFile->seek(0);
        m_lpImage = pFile->readAll();
        return;
    }
    const auto* pHeader = reinterpret_cast<const uchar*>(header.constData());
    const quint8 nFlags = pHeader[3];
    const quint32 nContentLength = qFromLittleEndian<quint32>(pHeader + 4);
    const quint32 nChecksum = qFromLittleEndian<quint32>(pHeader + 8);
    QByteArray data;
    if (pFile->isSequential()) {
        data = pFile->readAll();
    } else {
        data = LargeBuffer(std::max<qint64>(pFile->size() - pFile->pos(), 0));
        data.truncate(std::max<qint64>(pFile->read(data.data(), data.size()), 0));
    }
    if (nFlags == kFlagScrambled) {
        Scramble(data.data(), data.size(), m_strPassword);
        if (Adler32(data.constData(), data.size()) != nChecksum) {
            Abort();
            throw CPasswordException();
        }
    }
    m_lpImage = Inflate(data, nContentLength, strFileName);
}

void CPackedArchive::ReleaseContentImage()
{
    m_pMemFile.reset();
    m_lpImage = QByteArray();
}

void CPackedArchive::Close()
{
    if (!m_bPacked || m_pFile == nullptr) {
        CArchive::Close();
        return;
    }
    Flush();
    if (IsStoring()) {
        const QString strFileName = GetFileName();
        const qint64 nLength = m_lpImage.size();
        if (nLength > std::numeric_limits<quint32>::max())
            throw CFileException(CFileException::genericException, strFileName,
                                 QStringLiteral("The document is too large to be stored."));
        libdeflate_compressor& compressor = Compressor();
        // Room as the container has always reserved, and never less than the compressor's own bound.
        const qint64 nCapacity = std::max<qint64>(
            kHeaderSize + static_cast<qint64>(1.1 * static_cast<double>(nLength)),
            static_cast<qint64>(libdeflate_zlib_compress_bound(&compressor, static_cast<size_t>(nLength))));
        QByteArray packed;
        try {
            packed = QByteArray(kHeaderSize + nCapacity, Qt::Uninitialized);
        } catch (const std::bad_alloc&) {
            ThrowMemoryException();
        }
        char* pData = packed.data() + kHeaderSize;
        const size_t nCompressed = libdeflate_zlib_compress(
            &compressor, m_lpImage.constData(), static_cast<size_t>(nLength), pData, static_cast<size_t>(nCapacity));
        // Within the bound the compressor always succeeds.
        if (nCompressed == 0)
            ThrowMemoryException();
        ReleaseContentImage();
        const quint32 nChecksum = Adler32(pData, static_cast<qint64>(nCompressed));
        Scramble(pData, static_cast<qint64>(nCompressed), m_strPassword);
        auto* pHeader = reinterpret_cast<uchar*>(packed.data());
        std::copy(std::begin(kMagic), std::end(kMagic), packed.data());
        pHeader[3] = m_strPassword.isEmpty() ? kFlagCompressed : kFlagScrambled;
        qToLittleEndian(static_cast<quint32>(nLength), pHeader + 4);
        qToLittleEndian(nChecksum, pHeader + 8);
        const qint64 nTotal = kHeaderSize + static_cast<qint64>(nCompressed);
        if (m_pPackedFile->write(packed.constData(), nTotal) != nTotal)
            throw CFileException(CFileException::genericException, strFileName, m_pPackedFile->errorString());
    }
    ReleaseContentImage();
    CArchive::Abort();
}

void CPackedArchive::Abort()
{
    if (m_bPacked)
        ReleaseContentImage();
    CArchive::Abort();
}

bool CPackedArchive::Scramble(char* lpBuf, qint64 nLength, const QString& strPassword)
{
    if (strPassword.isEmpty())
        return false;
    // XOR with every password byte in turn is one XOR with all of them combined.
    char cKey = 0;
    for (const char c : strPassword.toUtf8())
        cKey = static_cast<char>(cKey ^ c);
    for (qint64 i = 0; i < nLength; ++i)
        lpBuf[i] = static_cast<char>(lpBuf[i] ^ cKey);
    return true;
}
