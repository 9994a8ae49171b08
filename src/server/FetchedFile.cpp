#include "server/FetchedFile.h"

#include <QIODevice>

CFetchedFile::CFetchedFile(const QString& strTarget)
    : m_strTarget(strTarget)
    , m_writer(strTarget)
{
    // No fsync: it would cost more than the transfer of a small file, and the
    // rename alone already keeps the old file whenever the fetch fails.
    m_writer.SetSyncToDisk(false);
}

bool CFetchedFile::Open()
{
    if (m_writer.IsOpen())
        return true;
    if (m_bOpenFailed)
        return false;
    if (const CResult<void> opened = m_writer.Open(); !opened) {
        m_strError = opened.Failure().Message();
        m_bOpenFailed = true;
        return false;
    }
    return true;
}

bool CFetchedFile::Write(const char* pData, qint64 nSize)
{
    if (!Open())
        return false;
    if (m_writer.Device().write(pData, nSize) == nSize)
        return true;
    m_strError = m_writer.Device().errorString();
    return false;
}

bool CFetchedFile::Commit()
{
    // An empty file gets no data, and its temporary is made here.
    if (!Open())
        return false;
    if (const CResult<void> committed = m_writer.Commit(); !committed) {
        m_strError = committed.Failure().Message();
        return false;
    }
    return true;
}
