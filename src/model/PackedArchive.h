#pragma once

#include "platform/Archive.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QBuffer;

// An archive that goes through the "akz" container: a 12-byte header
// ("akz", flags, content length, Adler-32 of the compressed bytes) followed
// by the zlib stream of the content image, XOR-scrambled when a password is
// given. The stream is written and read with libdeflate, whole buffers at
// once; any zlib stream reads, and zlib reads what is written. Loading
// unpacks the whole file into memory before the first read (a file without
// the magic is taken as plain content); storing collects everything in
// memory and writes the file in Close. An archive destroyed without Close
// (mode with bNoFlushOnDelete) writes nothing.
class CPackedArchive : public CArchive {
public:
    static constexpr quint8 kFlagCompressed = 1;
    static constexpr quint8 kFlagScrambled = 3;
    static constexpr int kHeaderSize = 12;
    // No zlib stream inflates by more than this factor.
    static constexpr qint64 kMaxInflateRatio = 1032;
    // libdeflate's level for the data: two to three times as fast as zlib's
    // default level, and within 2 % of its size on document content.
    static constexpr int kCompressionLevel = 4;

    // Throws CPasswordException on a wrong password;
    // CArchiveException::badFormat on damaged or impossible compressed data.
    CPackedArchive(QIODevice* pFile, unsigned nMode, int nBufSize, char* lpBuf, QString strPassword, bool bPacked);
    ~CPackedArchive() override;

    QString GetFileName() const override;
    void Close() override;
    void Abort() override;
    // XORs every byte with every password byte in turn; false, changing
    // nothing, when the password is empty. Applying it twice restores the data.
    virtual bool Scramble(char* lpBuf, qint64 nLength, const QString& strPassword);

private:
    void LoadContentImage();
    void ReleaseContentImage();

    QString m_strPassword;
    bool m_bPacked;
    QIODevice* m_pPackedFile; // the caller's file, not owned
    std::unique_ptr<QBuffer> m_pMemFile;
    QByteArray m_lpImage; // the content image while the archive is open
};
