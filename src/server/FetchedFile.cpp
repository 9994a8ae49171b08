#include "server/FetchedFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

CFetchedFile::CFetchedFile(const QString& strTarget)
    : m_strTarget(strTarget)
{
}

CFetchedFile::~CFetchedFile()
{
    if (!m_bCommitted && m_file.isOpen())
        m_file.remove();
}

bool CFetchedFile::Open()
{
    if (m_file.isOpen())
        return true;
    if (m_bOpenFailed)
        return false;
    // A named file rather than QTemporaryFile's unnamed one: giving that a
    // name costs one more system call per downloaded file.
    constexpr int kAttempts = 16;
    const QFileInfo target(m_strTarget);
    const QString strPrefix = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    for (int i = 0; i < kAttempts; ++i) {
        m_file.setFileName(strPrefix + QString::number(QRandomGenerator::global()->generate(), 36));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // Another file of that name: try the next; any other failure is final.
        if (!m_file.exists())
            break;
    }
    m_bOpenFailed = true;
    return false;
}

bool CFetchedFile::Write(const char* pData, qint64 nSize)
{
    return Open() && m_file.write(pData, nSize) == nSize;
}

bool CFetchedFile::Commit()
{
    // An empty file gets no data, and its temporary is made here. No fsync:
    // it would cost more than the transfer of a small file, and the rename
    // alone already keeps the old file whenever the fetch fails.
    if (!Open() || !m_file.flush()
        || std::rename(QFile::encodeName(m_file.fileName()).constData(),
                       QFile::encodeName(QFileInfo(m_strTarget).absoluteFilePath()).constData())
               != 0)
        return false;
    m_bCommitted = true;
    m_file.close();
    return true;
}
