/*
 * Keeps the entries in a vector addressed by position, with two hashes that map a path and a key
 * back to that position. EntryFor appends a new entry and registers it in both hashes. Remove
 * erases an entry and rebuilds both hashes, so every later position drops by one. SetPicture finds
 * its entry through the key, because positions can move between request and result.
 */
#include "catalog/ThumbnailCache.h"

int CThumbnailCache::EntryFor(const QString& strPath)
{
    const auto it = m_entryByPath.constFind(strPath);
    if (it != m_entryByPath.constEnd())
        return *it;
    const int nEntry = static_cast<int>(m_entries.size());
    Entry entry;
    entry.strPath = strPath;
    // Keys come from a counter that only rises, so a removed entry's key is never handed out
    // again, and a late picture for it finds nothing.
    entry.nKey = m_nNextKey++;
    m_entries.push_back(std::move(entry));
    m_entryByPath.insert(strPath, nEntry);
    m_entryByKey.insert(m_entries.back().nKey, nEntry);
    return nEntry;
}

void CThumbnailCache::Remove(int nEntry)
{
    m_entries.erase(m_entries.begin() + nEntry);
    RebuildIndexes();
}

int CThumbnailCache::SetPicture(quint64 nKey, const QImage& picture)
{
    const int nEntry = FindByKey(nKey);
    if (nEntry < 0)
        return -1;
    Entry& entry = At(nEntry);
    entry.picture = picture;
    entry.state = picture.isNull() ? Entry::State::failed : Entry::State::ready;
    return nEntry;
}

qint64 CThumbnailCache::GetBytes() const
{
    qint64 nBytes = 0;
    for (const Entry& entry : m_entries) {
        nBytes += qint64(sizeof(Entry)) + entry.picture.sizeInBytes();
        nBytes += entry.strPath.capacity() * qint64(sizeof(QChar));
        if (!entry.strShown.isSharedWith(entry.strPath))
            nBytes += entry.strShown.capacity() * qint64(sizeof(QChar));
    }
    return nBytes;
}

void CThumbnailCache::RebuildIndexes()
{
    m_entryByPath.clear();
    m_entryByKey.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_entryByPath.insert(m_entries[i].strPath, static_cast<int>(i));
        m_entryByKey.insert(m_entries[i].nKey, static_cast<int>(i));
    }
}
