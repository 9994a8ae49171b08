#pragma once

#include "server/FtpSession.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct ConnectionSettings;
struct FolderSettings;

// The three catalogues, in the order the download and the send take them.
enum class Catalogue { templates, textures, mosavelles };

// What one catalogue's download needs.
struct DownloadJob {
    QString strAddress;
    QString strLogin;
    QString strPassword;
    QString strServerFolder;
    QString strLocalFolder; // ends with the separator
    int nPort = 0;
    FtpProxy proxy;
};

// How the download reports progress; any of them may be left empty.
struct DownloadReport {
    std::function<void(const QString&)> status;
    std::function<void(int)> total;
    std::function<void(int)> done;
    std::function<void(const QString&)> currentFile;
};

enum class DownloadResult { finished, noConnection, loginRefused, failed, cancelled };

// The outcome of a download. Every listed file counts as done and as one of
// fetched, skipped (a name that must not be written, a read-only local file
// kept) or failed (the server's copy could not be fetched or put in place).
// strError is the message the user sees for a refused login or a failure,
// and curl's text for a connection that could not be made.
struct DownloadOutcome {
    DownloadResult result = DownloadResult::finished;
    QString strError;
    int nFetched = 0;
    int nSkipped = 0;
    int nFailed = 0;
};

// Where a server file goes: the local path, or empty when the name must not
// be written (it would leave the catalogue folder, or a piece of it is "..",
// or holds a backslash or a control character), and its server path.
struct MappedFile {
    QString strLocalPath;
    QString strServerPath;
};

DownloadJob MakeDownloadJob(Catalogue catalogue, const ConnectionSettings& connection, const FolderSettings& folders);

// Bounds of one catalogue's listing below its server folder: how deep its
// folders go, how many folders it holds and how many entries (files and
// folders) all its listings name together. A server whose every folder
// holds another folder, or one that names folders without end, is stopped
// by them.
constexpr int kServerFolderDepthLimit = 32;
constexpr int kServerFolderLimit = 10000;
constexpr int kServerEntryLimit = 500000;

// Appends the URL ("ftp://" + address + server path) of every file below the
// session's current folder: the folder's own files in listing order, then
// each subfolder's, depth first. Folders whose names are not plain names are
// not entered. File names that are not plain names (see IsPlainEntryName) go
// to pRefused instead, when given: they must never be written. Going over a
// limit above (or one of a single listing, see CFtpSession) throws a
// CInternetException that names the limit.
void ListServerFiles(CFtpSession& session, const QString& strAddress, QStringList& files,
                     QStringList* pRefused = nullptr);

MappedFile MapServerUrl(const QString& strUrl, const DownloadJob& job);

// Fetches every file below the job's server folder into the local folder,
// replacing local files only once the new copy has arrived. The session is
// connected here and closed at the end; cancel it to stop.
DownloadOutcome DownloadCatalogue(const DownloadJob& job, CFtpSession& session, const DownloadReport& report);

// Downloads the catalogues in turn; the first one that cannot connect, fails
// or is cancelled ends the whole download. Skipped files add up.
DownloadOutcome DownloadCatalogues(const std::vector<DownloadJob>& jobs, CFtpSession& session,
                                   const DownloadReport& report);
