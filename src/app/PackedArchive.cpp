/*
 * Reads and writes an archive either as plain content or inside a small container. The container
 * has a header of three magic bytes, a flag byte, and the content length and an Adler-32 checksum,
 * each 32-bit little-endian, followed by the zlib-compressed content, which a password
 * XOR-scrambles. When packing is on, the constructor swaps the archive's device for a QBuffer over
 * m_lpImage, so every read and write of the base CArchive goes to memory. Loading fills that image
 * from the file first, and Close compresses the image and writes the container to the real file.
 */
#include "app/PackedArchive.h"

#include "platform/Exceptions.h"
#include "support/Prompter.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr char kMagic[] = { 'a', 'k', 'z' };

// zlib's adler32 takes a uInt length, so a buffer longer than that is fed in pieces; adler32(0,
// nullptr, 0) gives the starting value.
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

// Inflates a zlib stream straight into a content image of the declared
// length. The image is cut to what the stream produced; a stream that is
// damaged, ends early, or produces more than declared is a format error.
QByteArray Inflate(const QByteArray& compressed, quint32 nContentLength, const QString& strFileName)
{
    // A declared length beyond kMaxInflateRatio times the compressed size is refused before
    // anything is allocated, so a damaged header cannot ask for an image far larger than the file
    // could hold.
    if (nContentLength > compressed.size() * CPackedArchive::kMaxInflateRatio)
        ThrowArchiveException(CArchiveException::badFormat, strFileName);
    QByteArray content(nContentLength, Qt::Uninitialized);
    // One spare byte behind the image: inflate needs room to write, even for
    // an empty image, and a stream that fills it produces more than declared.
    char cSpare = 0;
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        ThrowMemoryException();
    bool bUsingSpare = nContentLength == 0;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    // An empty image writes straight into the spare byte; otherwise the output fills the image
    // first.
    zs.next_out = reinterpret_cast<Bytef*>(bUsingSpare ? &cSpare : content.data());
    zs.avail_out = bUsingSpare ? 1 : nContentLength;
    qint64 nInputLeft = compressed.size();
    int rc = Z_OK;
    for (;;) {
        // Input is handed to zlib in uInt-sized pieces, and Z_FINISH goes only with the last
        // piece.
        if (zs.avail_in == 0 && nInputLeft > 0) {
            zs.avail_in = static_cast<uInt>(std::min<qint64>(nInputLeft, std::numeric_limits<uInt>::max()));
            nInputLeft -= zs.avail_in;
        }
        rc = inflate(&zs, nInputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        // Z_STREAM_END, Z_BUF_ERROR or any error ends the loop; which one it was is sorted out
        // after inflateEnd.
        if (rc != Z_OK)
            break;
        // Once the image is full the stream gets the one spare byte; if that fills too, the stream
        // holds more than declared, and the loop stops with rc still Z_OK, which is a format error
        // below.
        if (zs.avail_out == 0) {
            if (bUsingSpare)
                break;
            bUsingSpare = true;
            zs.next_out = reinterpret_cast<Bytef*>(&cSpare);
            zs.avail_out = 1;
        }
    }
    const quint64 nProduced = zs.total_out;
    inflateEnd(&zs);
    if (rc == Z_MEM_ERROR)
        ThrowMemoryException();
    // Example: declared 100, stream ends after 80 bytes: rc is Z_STREAM_END, 80 is not above 100,
    // and the image is cut to 80 bytes.
    if (rc != Z_STREAM_END || nProduced > nContentLength)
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
    // Packing is on when asked for or when a password is given; otherwise the archive works on
    // pFile directly and the constructor does nothing more.
    if (!m_bPacked)
        return;
    try {
        if (IsLoading())
            LoadContentImage();
        // For both loading and storing, the archive's device becomes a buffer over the image,
        // while the real file stays in m_pPackedFile.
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
    // Closes, and so writes a storing archive, only while it is still open and the mode does not
    // forbid it; Abort then releases whatever is left.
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
    // Empty for devices that are not files; the name serves only in exception messages.
    const auto* pFileDevice = qobject_cast<const QFileDevice*>(m_pPackedFile);
    return pFileDevice != nullptr ? pFileDevice->fileName() : QString();
}

void CPackedArchive::LoadContentImage()
{
    const QString strFileName = GetFileName();
    QIODevice* pFile = m_pPackedFile;
    pFile->seek(0);
    const QByteArray header = pFile->read(kHeaderSize);
    // A file shorter than the header, or one without the magic bytes, is read whole as the content
    // image.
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
    QByteArray data = pFile->readAll();
    // The checksum is checked only for scrambled files, after unscrambling, because it was taken
    // over the compressed bytes before they were scrambled. A mismatch means a wrong password: the
    // user is told, the archive is aborted and CUserException ends the load.
    if (nFlags == kFlagScrambled) {
        Scramble(data.data(), data.size(), m_strPassword);
        if (Adler32(data.constData(), data.size()) != nChecksum) {
            AppPrompter().ShowMessage(QStringLiteral("Password incorrect!!!"), QString(), MessageButtons::Ok);
            Abort();
            throw CUserException();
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
    // Unpacked archives, and ones already closed, end as the base archive does.
    if (!m_bPacked || m_pFile == nullptr) {
        CArchive::Close();
        return;
    }
    // Flush moves what the base archive still buffers into the image before it is compressed.
    Flush();
    if (IsStoring()) {
        const QString strFileName = GetFileName();
        const qint64 nLength = m_lpImage.size();
        // The header keeps the length in 32 bits.
        if (nLength > std::numeric_limits<quint32>::max())
            throw CFileException(CFileException::genericException, strFileName,
                                 QStringLiteral("The document is too large to be stored."));
        // Room as the container has always reserved, and never less than zlib's own bound.
        const qint64 nCapacity = std::max<qint64>(kHeaderSize + static_cast<qint64>(1.1 * static_cast<double>(nLength)),
                                                  static_cast<qint64>(compressBound(static_cast<uLong>(nLength))));
        // Example: a 1000-byte image reserves the header plus 1100 bytes, more than compressBound
        // gives for 1000 bytes, and the buffer holds a further header's room in front of that.
        QByteArray packed;
        try {
            packed = QByteArray(kHeaderSize + nCapacity, Qt::Uninitialized);
        } catch (const std::bad_alloc&) {
            ThrowMemoryException();
        }
        char* pData = packed.data() + kHeaderSize;
        uLongf nCompressed = static_cast<uLongf>(nCapacity);
        const int rc = compress(reinterpret_cast<Bytef*>(pData), &nCompressed,
                                reinterpret_cast<const Bytef*>(m_lpImage.constData()), static_cast<uLong>(nLength));
        // Any compress failure, including too little room, is reported as a memory exception.
        if (rc != Z_OK)
            ThrowMemoryException();
        // The uncompressed image is freed before the write, so only the packed copy is held.
        ReleaseContentImage();
        // The checksum comes first and the scrambling second, matching the loader, which
        // unscrambles before it checks. Without a password Scramble leaves the bytes alone and the
        // flag says compressed only.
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
    // The base Abort, not Close, ends the archive: its buffer was already flushed, and the memory
    // device m_pFile pointed at has been released.
    CArchive::Abort();
}

void CPackedArchive::Abort()
{
    // Unpacked archives hold no image.
    if (m_bPacked)
        ReleaseContentImage();
    CArchive::Abort();
}

bool CPackedArchive::Scramble(char* lpBuf, qint64 nLength, const QString& strPassword)
{
    // Returns false, leaving the buffer as it was, when there is no password.
    if (strPassword.isEmpty())
        return false;
    // XOR with every password byte in turn is one XOR with all of them combined.
    char cKey = 0;
    for (const char c : strPassword.toUtf8())
        cKey = static_cast<char>(cKey ^ c);
    // XOR undoes itself, so the same call scrambles on store and unscrambles on load. Example:
    // password "ab" gives the key 0x61 ^ 0x62 = 0x03.
    for (qint64 i = 0; i < nLength; ++i)
        lpBuf[i] = static_cast<char>(lpBuf[i] ^ cKey);
    return true;
}
