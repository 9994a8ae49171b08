#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The most recently used document paths, newest first, kept in the settings
// under "Recent File List" as "File1", "File2", ...
class CRecentFileList {
public:
    explicit CRecentFileList(int nMaxSize);

    // Puts the path at the top; a path already listed moves up instead of
    // appearing twice, and the oldest entry falls off a full list.
    void Add(const QString& strPath);
    // Takes the path off the list (an entry whose file no longer opens).
    void Remove(const QString& strPath);
    const QStringList& Entries() const { return m_entries; }
    int GetMaxSize() const { return m_nMaxSize; }

    // Empty values end the list; entries beyond the maximum are ignored.
    void ReadList(QSettings& settings);
    // Writes the entries and removes stored entries beyond them.
    void WriteList(QSettings& settings) const;

private:
    int m_nMaxSize;
    QStringList m_entries;
};
