/*
 * Keeps a bounded, newest-first list of document paths and stores it as numbered values in its own
 * settings group. Add and Remove compare paths with the file system's letter-case rule, so one
 * file never appears twice.
 */
#include "settings/RecentFileList.h"

#include "support/FileNameCase.h"

#include <QSettings>

namespace {

const QString kSection = QStringLiteral("Recent File List");

QString EntryName(int nIndex)
{
    // Index 0 is stored as File1, index 1 as File2.
    return QStringLiteral("File%1").arg(nIndex + 1);
}

} // namespace

CRecentFileList::CRecentFileList(int nMaxSize)
    : m_nMaxSize(nMaxSize)
{
}

void CRecentFileList::Add(const QString& strPath)
{
    // Removing first keeps each path unique, so re-adding one moves it to the top.
    Remove(strPath);
    m_entries.prepend(strPath);
    // With a maximum of 4 and four entries, adding a new fifth path drops the entry that was last.
    while (m_entries.size() > m_nMaxSize)
        m_entries.removeLast();
}

void CRecentFileList::Remove(const QString& strPath)
{
    m_entries.removeIf(
        [&strPath](const QString& strEntry) { return strEntry.compare(strPath, FileNameCaseSensitivity()) == 0; });
}

void CRecentFileList::ReadList(QSettings& settings)
{
    m_entries.clear();
    settings.beginGroup(kSection);
    for (int i = 0; i < m_nMaxSize; ++i) {
        const QString strPath = settings.value(EntryName(i)).toString();
        // The first empty or missing value ends the list, so entries after a gap are not read.
        if (strPath.isEmpty())
            break;
        m_entries.append(strPath);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const
{
    settings.beginGroup(kSection);
    for (int i = 0; i < m_nMaxSize; ++i) {
        if (i < m_entries.size())
            settings.setValue(EntryName(i), m_entries.at(i));
        else
            settings.remove(EntryName(i));
    }
    settings.endGroup();
}
