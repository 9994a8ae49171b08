#pragma once

#include "support/Result.h"

#include <QString>

#include <memory>

class CWorkControl;
class QFile;
class QIODevice;

// Writes a whole file so that the old one survives every failure, a crash
// or a kill included, and "committed" means the bytes are on disk.
//
// The bytes go to Device(), a seekable file, and reach the target only with
// Commit:
// - a regular file or a new name: a hidden temporary beside the target,
//   flushed, synced and renamed over it (the old file's permissions kept);
// - a symbolic link: the same for the file behind it, so the link stays;
// - a regular file whose folder refuses new files but which is itself
//   writable: the old file is first copied aside into the user's cache
//   folder, then overwritten in place and put back should that fail;
// - a pipe (FIFO) or a character device (/dev/null, a terminal): a stream
//   that cannot be replaced, so the complete file is written into it.
// Folders, block devices and sockets are refused. A writer that is not
// committed removes what it made and leaves the target as it was.
//
// Temporaries are named so that IsTemporaryName knows them, and carry a lock
// while they are written; RemoveStaleTemporaries removes those of a killed
// writer. Open does that once per folder and process.
class CSafeFileWriter {
public:
    // How Commit puts the bytes into the target.
    enum class Mode { Replace, InPlace, Stream };

    explicit CSafeFileWriter(const QString& strTarget);
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Off, Commit leaves the syncing to the system (downloads of many small
    // files, where a failed fetch still keeps the old file).
    void SetSyncToDisk(bool bSync) { m_bSync = bSync; }

    // Prepares the writing. A failure says what refuses what: a missing
    // folder, a folder or device as target (Invalid), a read-only file, a
    // folder that allows no new file while the file is not writable either
    // (FileError).
    CResult<void> Open();
    bool IsOpen() const;
    // Where the bytes go; only after a successful Open.
    QIODevice& Device();
    Mode GetMode() const { return m_mode; }
    // The file written in the end: the target with its links followed.
    const QString& FinalPath() const { return m_strFinal; }

    // Checks that every byte was written and puts the file into place. A
    // pipe without a reader is waited for when pControl is given (its cancel
    // ends the wait), else refused.
    // On failure the target is as it was (in place: put back from its copy,
    // or, should even that fail, the message names where the copy lies).
    CResult<void> Commit(const CWorkControl* pControl = nullptr);
    // Drops what was written; the target stays as it was.
    void Discard();

    static bool IsTemporaryName(const QString& strFileName);
    // Removes the temporaries of writers that no longer run from the folder;
    // returns how many went.
    static int RemoveStaleTemporaries(const QString& strFolder);

private:
    CResult<void> OpenTemporaryBeside();
    CResult<void> OpenStaging();
    CResult<void> CommitReplace();
    CResult<void> CommitInPlace();
    CResult<void> CommitStream(const CWorkControl* pControl);
    CFailure Failure(const QString& strWhy, FailureKind kind = FailureKind::FileError) const;

    QString m_strTarget;
    QString m_strFinal;
    QString m_strTemporary;
    std::unique_ptr<QFile> m_pFile;
    int m_nFd = -1;
    Mode m_mode = Mode::Replace;
    bool m_bSync = true;
    bool m_bExisting = false;
};
