#pragma once

#include "support/SafeFileWriter.h"

#include <QString>

// A file being downloaded: it goes into a hidden temporary beside its target
// (see CSafeFileWriter) and takes the target's place only with Commit, once
// the whole file has arrived. A file never committed leaves the target as it
// was and removes its temporary.
class CFetchedFile {
public:
    explicit CFetchedFile(const QString& strTarget);
    ~CFetchedFile() = default;
    CFetchedFile(const CFetchedFile&) = delete;
    CFetchedFile& operator=(const CFetchedFile&) = delete;

    const QString& Target() const { return m_strTarget; }
    // Creates the temporary, once; false (see ErrorString) when it cannot be made.
    bool Open();
    bool IsOpen() const { return m_writer.IsOpen(); }
    bool Write(const char* pData, qint64 nSize);
    // Puts the file in place of the target; false when it cannot be written.
    bool Commit();
    QString ErrorString() const { return m_strError; }

private:
    QString m_strTarget;
    CSafeFileWriter m_writer;
    QString m_strError;
    bool m_bOpenFailed = false;
};
