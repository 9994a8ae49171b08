#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <memory>

class QIODevice;

// Binary archive over any QIODevice: little-endian scalars, length-prefixed
// strings and raw byte blocks, through a buffer of its own. Reading past the
// end throws CArchiveException::endOfFile; a count or length that cannot fit
// in what remains throws CArchiveException::badFormat before anything is
// allocated for it.
class CArchive {
public:
    enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2 };
    static constexpr int kDefaultBufferSize = 4096;

    // lpBuf, when given, is a caller-owned buffer of nBufSize bytes.
    CArchive(QIODevice* pFile, unsigned nMode, int nBufSize = kDefaultBufferSize, char* lpBuf = nullptr);
    virtual ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return (m_nMode & load) != 0; }
    bool IsStoring() const { return !IsLoading(); }
    QIODevice* GetFile() const { return m_pFile; }
    // Name of the file the archive stands for, for messages; empty when unnamed.
    virtual QString GetFileName() const;

    // Writes what is buffered (storing) and detaches from the file.
    virtual void Close();
    // Detaches from the file without writing anything.
    virtual void Abort();
    void Flush();

    // Reads up to nMax bytes; fewer only at the end of the file.
    qint64 Read(void* lpBuf, qint64 nMax);
    void ReadExact(void* lpBuf, qint64 nBytes);
    // Reads a block whose length came from the file: badFormat when it cannot be there.
    QByteArray ReadBlock(qint64 nBytes);
    void Write(const void* lpBuf, qint64 nBytes);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }

    // Bytes that can still be read.
    qint64 BytesRemaining() const;
    // Throws badFormat unless nBytes can still be read.
    void CheckRemaining(qint64 nBytes) const;
    // Reads a DWORD item count and checks that that many items of at least
    // nMinItemBytes each can still be read.
    quint32 ReadCount(qint64 nMinItemBytes);

    CArchive& operator<<(quint8 v) { return WriteScalar(v); }
    CArchive& operator<<(qint8 v) { return WriteScalar(v); }
    CArchive& operator<<(quint16 v) { return WriteScalar(v); }
    CArchive& operator<<(qint16 v) { return WriteScalar(v); }
    CArchive& operator<<(quint32 v) { return WriteScalar(v); }
    CArchive& operator<<(qint32 v) { return WriteScalar(v); }
    CArchive& operator<<(quint64 v) { return WriteScalar(v); }
    CArchive& operator<<(qint64 v) { return WriteScalar(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    // Multibyte form: length prefix of 1, 3 or 7 bytes, then the UTF-8 bytes.
    CArchive& operator<<(const QString& str);

    CArchive& operator>>(quint8& v) { return ReadScalar(v); }
    CArchive& operator>>(qint8& v) { return ReadScalar(v); }
    CArchive& operator>>(quint16& v) { return ReadScalar(v); }
    CArchive& operator>>(qint16& v) { return ReadScalar(v); }
    CArchive& operator>>(quint32& v) { return ReadScalar(v); }
    CArchive& operator>>(qint32& v) { return ReadScalar(v); }
    CArchive& operator>>(quint64& v) { return ReadScalar(v); }
    CArchive& operator>>(qint64& v) { return ReadScalar(v); }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    // Accepts the multibyte form (UTF-8, Latin-1 when not valid UTF-8) and
    // the Unicode-marker form (UTF-16LE).
    CArchive& operator>>(QString& str);

protected:
    QIODevice* m_pFile;
    unsigned m_nMode;

private:
    template <typename T>
    CArchive& WriteScalar(T v)
    {
        const T le = qToLittleEndian(v);
        Write(&le, sizeof le);
        return *this;
    }
    template <typename T>
    CArchive& ReadScalar(T& v)
    {
        T le;
        ReadExact(&le, sizeof le);
        v = qFromLittleEndian(le);
        return *this;
    }
    void CheckMode(bool bWantLoading) const;
    void FillBuffer();
    qint64 ReadStringLength(int& nCharSize);

    std::unique_ptr<char[]> m_ownBuffer;
    char* m_lpBufStart;
    char* m_lpBufCur;
    char* m_lpBufMax; // loading: end of unread bytes; storing: end of the buffer
    qint64 m_nBufSize;
};
