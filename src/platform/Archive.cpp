/*
 * Moves bytes between callers and a QIODevice through one buffer whose pointers mean different
 * things by mode. When loading, the bytes from m_lpBufCur to m_lpBufMax are read but not yet used.
 * When storing, the bytes from m_lpBufStart to m_lpBufCur wait to be written, and m_lpBufMax marks
 * the buffer's end. Scalars, floats and strings all pass through ReadExact or Write. Lengths and
 * counts read from the file are checked against BytesRemaining before anything is allocated. Flush
 * must run before the device is used directly, and Close or the destructor writes the last
 * buffered bytes.
 */
#include "platform/Archive.h"

#include "platform/Exceptions.h"

#include <QFileDevice>
#include <QStringDecoder>

#include <algorithm>

CArchive::CArchive(QIODevice* pFile, unsigned nMode, int nBufSize, char* lpBuf)
    : m_pFile(pFile)
    , m_nMode(nMode)
    , m_nBufSize(std::max(nBufSize, 128))
{
    // A caller's buffer is used only when it is large enough; otherwise the archive allocates its
    // own of the clamped size, so a request for 64 bytes gets an owned buffer of 128.
    if (lpBuf != nullptr && nBufSize >= 128) {
        m_lpBufStart = lpBuf;
    } else {
        m_ownBuffer = std::make_unique<char[]>(static_cast<size_t>(m_nBufSize));
        m_lpBufStart = m_ownBuffer.get();
    }
    m_lpBufCur = m_lpBufStart;
    // Loading starts with an empty buffer so that the first read fills it; storing starts with all
    // of the buffer free.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive()
{
    // With bNoFlushOnDelete the buffered output is dropped; otherwise it is written, and a write
    // error is swallowed here.
    if (m_pFile != nullptr && (m_nMode & bNoFlushOnDelete) == 0) {
        try {
            CArchive::Close();
        } catch (...) {
            // A destructor cannot report; the owner that wanted the data calls Close itself.
        }
    }
    CArchive::Abort();
}

QString CArchive::GetFileName() const
{
    const auto* pFileDevice = qobject_cast<const QFileDevice*>(m_pFile);
    return pFileDevice != nullptr ? pFileDevice->fileName() : QString();
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
}

void CArchive::Flush()
{
    if (m_pFile == nullptr)
        return;
    if (IsStoring()) {
        const qint64 nBytes = m_lpBufCur - m_lpBufStart;
        if (nBytes > 0 && m_pFile->write(m_lpBufStart, nBytes) != nBytes)
            throw CFileException(CFileException::genericException, GetFileName(), m_pFile->errorString());
        m_lpBufCur = m_lpBufStart;
    } else {
        // Give unread buffered bytes back to the file so that its position is the archive's.
        const qint64 nUnread = m_lpBufMax - m_lpBufCur;
        // Sequential devices cannot seek, so there the device's position is left as it is.
        if (nUnread > 0 && !m_pFile->isSequential())
            m_pFile->seek(m_pFile->pos() - nUnread);
        // The buffer is emptied in both modes, so the next read refills it from the device's
        // position.
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    }
}

void CArchive::CheckMode(bool bWantLoading) const
{
    if (m_pFile == nullptr)
        ThrowArchiveException(CArchiveException::genericException);
    if (bWantLoading && !IsLoading())
        ThrowArchiveException(CArchiveException::writeOnly, GetFileName());
    if (!bWantLoading && IsLoading())
        ThrowArchiveException(CArchiveException::readOnly, GetFileName());
}

void CArchive::FillBuffer()
{
    // One device read of up to a full buffer; a return of zero leaves the buffer empty, which Read
    // takes as the end of the file.
    const qint64 nRead = m_pFile->read(m_lpBufStart, m_nBufSize);
    if (nRead < 0)
        throw CFileException(CFileException::genericException, GetFileName(), m_pFile->errorString());
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nRead;
}

qint64 CArchive::Read(void* lpBuf, qint64 nMax)
{
    CheckMode(true);
    char* pOut = static_cast<char*>(lpBuf);
    qint64 nDone = 0;
    while (nDone < nMax) {
        qint64 nBuffered = m_lpBufMax - m_lpBufCur;
        // The device is read only when the buffer is empty. A request of at least a buffer's size
        // then skips the buffer and uses one device read, whose count ends the call. Example: with
        // a 4096-byte buffer, a 10000-byte Read first drains what is buffered, then reads the rest
        // directly.
        if (nBuffered == 0) {
            const qint64 nLeft = nMax - nDone;
            if (nLeft >= m_nBufSize) {
                // Large blocks go straight from the file to the caller.
                const qint64 nRead = m_pFile->read(pOut + nDone, nLeft);
                if (nRead < 0)
                    throw CFileException(CFileException::genericException, GetFileName(), m_pFile->errorString());
                nDone += nRead;
                break;
            }
            FillBuffer();
            nBuffered = m_lpBufMax - m_lpBufCur;
            if (nBuffered == 0)
                break;
        }
        const qint64 nCopy = std::min(nBuffered, nMax - nDone);
        std::memcpy(pOut + nDone, m_lpBufCur, static_cast<size_t>(nCopy));
        m_lpBufCur += nCopy;
        nDone += nCopy;
    }
    return nDone;
}

void CArchive::ReadExact(void* lpBuf, qint64 nBytes)
{
    if (nBytes <= 0)
        return;
    // This path skips CheckMode but still tests the device and the mode, because when storing
    // m_lpBufMax - m_lpBufCur is free space, not data.
    if (m_lpBufMax - m_lpBufCur >= nBytes && m_pFile != nullptr && IsLoading()) {
        std::memcpy(lpBuf, m_lpBufCur, static_cast<size_t>(nBytes));
        m_lpBufCur += nBytes;
        return;
    }
    // A short count means the file ended first.
    if (Read(lpBuf, nBytes) != nBytes)
        ThrowArchiveException(CArchiveException::endOfFile, GetFileName());
}

QByteArray CArchive::ReadBlock(qint64 nBytes)
{
    if (nBytes < 0)
        ThrowArchiveException(CArchiveException::badFormat, GetFileName());
    // The length is checked before the QByteArray is made, so a corrupt length near 2^63 throws
    // badFormat without an attempt to allocate it.
    CheckRemaining(nBytes);
    QByteArray block(nBytes, Qt::Uninitialized);
    ReadExact(block.data(), nBytes);
    return block;
}

void CArchive::Write(const void* lpBuf, qint64 nBytes)
{
    CheckMode(false);
    if (nBytes <= 0)
        return; // an empty block may come without a buffer at all
    const char* pIn = static_cast<const char*>(lpBuf);
    // Three cases. The block fits in the free space; or it is at least a buffer long and goes
    // straight to the device once the pending bytes are flushed, which keeps the order; or it is
    // copied into the buffer the flush just emptied.
    if (m_lpBufMax - m_lpBufCur >= nBytes) {
        std::memcpy(m_lpBufCur, pIn, static_cast<size_t>(nBytes));
        m_lpBufCur += nBytes;
        return;
    }
    Flush();
    if (nBytes >= m_nBufSize) {
        if (m_pFile->write(pIn, nBytes) != nBytes)
            throw CFileException(CFileException::genericException, GetFileName(), m_pFile->errorString());
        return;
    }
    std::memcpy(m_lpBufCur, pIn, static_cast<size_t>(nBytes));
    m_lpBufCur += nBytes;
}

qint64 CArchive::BytesRemaining() const
{
    if (m_pFile == nullptr || !IsLoading())
        return 0;
    const qint64 nBuffered = m_lpBufMax - m_lpBufCur;
    // A random-access device reports its size, a sequential one only what is available now; a
    // negative result counts as zero.
    const qint64 nInFile = m_pFile->isSequential() ? m_pFile->bytesAvailable() : m_pFile->size() - m_pFile->pos();
    return nBuffered + std::max<qint64>(nInFile, 0);
}

void CArchive::CheckRemaining(qint64 nBytes) const
{
    if (nBytes < 0 || nBytes > BytesRemaining())
        ThrowArchiveException(CArchiveException::badFormat, GetFileName());
}

quint32 CArchive::ReadCount(qint64 nMinItemBytes)
{
    quint32 nCount = 0;
    *this >> nCount;
    // The product is taken in 64 bits, so a count of 4294967295 items of 8 bytes is compared as
    // 34359738360 bytes rather than wrapping.
    CheckRemaining(static_cast<qint64>(nCount) * std::max<qint64>(nMinItemBytes, 0));
    return nCount;
}

CArchive& CArchive::operator<<(float v)
{
    quint32 bits;
    // The float's bits travel as an integer of the same size, so the same little-endian conversion
    // applies.
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator<<(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator>>(float& v)
{
    quint32 bits = 0;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    quint64 bits = 0;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator<<(const QString& str)
{
    const QByteArray bytes = str.toUtf8();
    // Example: 300 UTF-8 bytes are written as FF 2C 01 and then the bytes. The word form stops
    // below 0xFFFE because the reader takes that value as the UTF-16 marker.
    const qint64 n = bytes.size();
    if (n < 0xFF) {
        *this << static_cast<quint8>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<quint8>(0xFF) << static_cast<quint16>(n);
    } else {
        *this << static_cast<quint8>(0xFF) << static_cast<quint16>(0xFFFF) << static_cast<quint32>(n);
    }
    Write(bytes);
    return *this;
}

// The length prefix: a byte below 0xFF, else a word below 0xFFFF (0xFFFE
// marks UTF-16 text and is followed by the prefix again), else a DWORD below
// 0xFFFFFFFF, else a QWORD.
qint64 CArchive::ReadStringLength(int& nCharSize)
{
    // Returns a count of characters, and nCharSize says whether each takes one byte or two.
    // Example: FF FE FF 05 gives 5 UTF-16 characters, that is 10 bytes.
    nCharSize = 1;
    quint8 bLength = 0;
    *this >> bLength;
    if (bLength < 0xFF)
        return bLength;
    quint16 wLength = 0;
    *this >> wLength;
    if (wLength == 0xFFFE) {
        nCharSize = 2;
        *this >> bLength;
        if (bLength < 0xFF)
            return bLength;
        *this >> wLength;
    }
    if (wLength < 0xFFFF)
        return wLength;
    quint32 dwLength = 0;
    *this >> dwLength;
    if (dwLength < 0xFFFFFFFFu)
        return dwLength;
    quint64 qwLength = 0;
    *this >> qwLength;
    // Only the 64-bit form is checked here; shorter lengths are checked by the caller.
    if (qwLength > static_cast<quint64>(BytesRemaining()))
        ThrowArchiveException(CArchiveException::badFormat, GetFileName());
    return static_cast<qint64>(qwLength);
}

CArchive& CArchive::operator>>(QString& str)
{
    int nCharSize = 1;
    const qint64 nLength = ReadStringLength(nCharSize);
    // Comparing with the remaining bytes divided by the character size keeps nLength * nCharSize
    // from overflowing before ReadBlock checks it.
    if (nLength > BytesRemaining() / nCharSize)
        ThrowArchiveException(CArchiveException::badFormat, GetFileName());
    const QByteArray bytes = ReadBlock(nLength * nCharSize);
    if (nCharSize == 2) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        str = decoder(bytes);
        return *this;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString strDecoded = decoder(bytes);
    // Bytes that are not valid UTF-8 are read as Latin-1, which maps each byte to one character
    // and so cannot fail.
    str = decoder.hasError() ? QString::fromLatin1(bytes) : strDecoded;
    return *this;
}
