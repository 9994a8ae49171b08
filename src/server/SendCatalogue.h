#pragma once

#include "server/DownloadCatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One file to send: the real local path, used for every file access, and the
// path below the catalogue folder as the user sees it, which names the file
// on the server.
struct SendFile {
    QString strLocalPath;
    QString strShownPath; // "/"-separated, below the catalogue folder
};

// What one catalogue's send needs; the job owns its file list, so a send
// never reads from whoever started it.
struct SendJob {
    std::vector<SendFile> files;
    QString strAddress;
    QString strLogin;
    QString strPassword;
    QString strLocalFolder;
    QString strServerFolder;
    int nPort = 0;
    FtpProxy proxy;
};

// How the send reports progress: line 1 or 2 of the status.
struct SendReport {
    std::function<void(int nLine, const QString&)> line;
};

enum class SendResult { finished, noConnection, loginRefused, failed, cancelled };

// strError as in DownloadOutcome.
struct SendOutcome {
    SendResult result = SendResult::finished;
    QString strError;
    int nSent = 0;
};

SendJob MakeSendJob(Catalogue catalogue, const ConnectionSettings& connection, const FolderSettings& folders);

// The name the catalogue shows for a file or folder: lower case with a
// capital first letter.
QString ShownName(const QString& strName);

// The shown path of a local file below the catalogue folder (each piece by
// ShownName), or empty when the file does not lie below it.
QString ShownPathBelow(const QString& strLocalPath, const QString& strLocalFolder);

// The server path of a shown path: the server folder, "/", the shown path. A
// server folder that ends with "/" keeps it, so the path has "//" there.
QString SendServerPath(const QString& strShownPath, const QString& strServerFolder);

// Sends the job's files, creating their server folders first. An old server
// file of the same name is replaced; where the server refuses to store over
// it, it is deleted first. Stops at the first file that cannot be sent.
SendOutcome SendCatalogue(const SendJob& job, CFtpSession& session, const SendReport& report);
