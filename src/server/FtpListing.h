#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One entry of a server folder listing.
struct FtpEntry {
    QString strName;
    bool bIsFolder = false;
};

// Parses the reply of MLSD (machine-readable facts, RFC 3659). The entries for
// the folder itself and its parent are left out; lines without a type fact
// are taken as files.
std::vector<FtpEntry> ParseMlsdListing(const QByteArray& listing);

// Parses the reply of LIST in the Unix "ls -l" format or the DOS/IIS format.
// "." and ".." are left out; symbolic links are taken as files under their own
// name; lines in neither format are skipped.
std::vector<FtpEntry> ParseListListing(const QByteArray& listing);

// Whether a name from a listing may become a local file or folder name: not
// empty, not "." or "..", and free of "/", "\" and control characters.
bool IsPlainEntryName(const QString& strName);
