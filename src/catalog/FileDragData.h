#pragma once

#include <QMimeData>
#include <QSet>
#include <QStringList>

// The data of a drag of catalogue files: file URLs (text/uri-list, what the
// desktop's file managers speak). A target in this program records which
// files it copied, so that the source completes a move by deleting exactly
// those and never a file whose copy does not exist.
class CFileDragData : public QMimeData {
    Q_OBJECT
public:
    explicit CFileDragData(const QStringList& strPaths);

    // Called by a target of this program for each file it has copied.
    void MarkCopied(const QString& strSource) { m_copied.insert(strSource); }
    // Whether a target of this program has taken the drop.
    void MarkReceived() { m_bReceived = true; }

    bool WasReceived() const { return m_bReceived; }
    bool WasCopied(const QString& strSource) const { return m_copied.contains(strSource); }

private:
    QSet<QString> m_copied;
    bool m_bReceived = false;
};

// The local files named by dropped data, in their order; links to anything
// that is not a local file are left out.
QStringList DroppedLocalFiles(const QMimeData* pData);

// Copies each dropped local file into the folder under its own name,
// replacing a file of that name (never a file by itself); failures are
// skipped. Records the copies in the data when it comes from this program.
// Returns the number of files copied.
int CopyDroppedFiles(const QMimeData* pData, const QString& strFolder);
