#pragma once

#include <QString>
#include <QStringList>

// The installation folder a log names, and the only place where Uninstall
// removes anything: entries must lie below it, and no folder between it and
// an entry may be a symbolic link, so a log can never make the removal reach
// files of others.
class CInstallFolder {
public:
    // Removal of one entry: done, nothing there, or the system's error.
    enum class Removal { removed, missing, failed };

    explicit CInstallFolder(const QString& strFolder);

    // Why the entry must not be touched, or an empty text when it may be.
    // A file must lie below the folder; a folder entry may also be the
    // installation folder itself.
    QString Refusal(const QString& strEntry, bool bFolder) const;

    // Removes the file, or the folder when it is empty. The path is walked
    // from the installation folder down without following any link, so a
    // folder turned into a link after Refusal() is not gone through either.
    // On failure strError holds the system's text.
    Removal Remove(const QString& strEntry, bool bFolder, QString& strError) const;

private:
    // The entry's pieces below the installation folder (empty for the folder
    // itself), or false when it does not lie there.
    bool PiecesBelow(const QString& strEntry, QStringList& pieces) const;

    QString m_strFolder; // clean, absolute; empty when the log names none that can be used
};
