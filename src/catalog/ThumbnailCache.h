#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <vector>

// The thumbnails of one browser: an entry per file it has listed, kept
// across folder loads so that a file is decoded at most once. Entries are
// numbered from 0 in the order they came, and removing one moves those after
// it down by one; each also has a key that never changes, for pictures that
// arrive after the numbers may have moved.
class CThumbnailCache {
public:
    struct Entry {
        enum class State { notRequested, requested, ready, failed };
        QString strPath;  // real path: every file access uses it
        QString strShown; // as shown, sorted and compared
        QImage picture;   // what the picture area shows, centred in it
        State state = State::notRequested;
        quint64 nKey = 0; // identifies the entry to the loader across renumbering
    };

    // The entry of the file at the real path strPath, made when there is none.
    int EntryFor(const QString& strPath);
    Entry& At(int nEntry) { return m_entries[static_cast<size_t>(nEntry)]; }
    const Entry& At(int nEntry) const { return m_entries[static_cast<size_t>(nEntry)]; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The entry of a key; -1 once the entry is removed.
    int FindByKey(quint64 nKey) const { return m_entryByKey.value(nKey, -1); }
    // Forgets the entry of a deleted file.
    void Remove(int nEntry);
    // Takes the picture decoded for the entry of key nKey: ready, or failed
    // for a null picture. The entry, or -1 when it was removed meanwhile.
    int SetPicture(quint64 nKey, const QImage& picture);
    // The bytes the entries take: the entries, their paths and pictures.
    qint64 GetBytes() const;

private:
    void RebuildIndexes();

    std::vector<Entry> m_entries;
    QHash<QString, int> m_entryByPath;
    QHash<quint64, int> m_entryByKey;
    quint64 m_nNextKey = 1;
};
