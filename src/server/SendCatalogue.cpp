#include "server/SendCatalogue.h"

#include "platform/Exceptions.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "support/PathParts.h"
#include "support/StringSplit.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Most servers store over an old file; only when the server refuses the file
// (a 55x reply) is the old one deleted and the store tried again, so that a
// server which never overwrites still takes the new file.
void StoreOver(CFtpSession& session, const QString& strLocalPath, const QString& strServerPath)
{
    try {
        session.Put(strLocalPath, strServerPath);
    } catch (const CInternetException&) {
        if (session.IsCancelled() || session.LastReplyCode() / 10 != 55)
            throw;
        session.Delete(strServerPath);
        session.Put(strLocalPath, strServerPath);
    }
}

} // namespace

SendJob MakeSendJob(Catalogue catalogue, const ConnectionSettings& connection, const FolderSettings& folders)
{
    const DownloadJob account = MakeDownloadJob(catalogue, connection, folders);
    SendJob job;
    job.strAddress = account.strAddress;
    job.strLogin = account.strLogin;
    job.strPassword = account.strPassword;
    job.strLocalFolder = account.strLocalFolder;
    job.strServerFolder = account.strServerFolder;
    job.nPort = account.nPort;
    job.proxy = account.proxy;
    return job;
}

QString ShownName(const QString& strName)
{
    QString strShown = strName.toLower();
    CapitalizeFirst(strShown);
    return strShown;
}

QString ShownPathBelow(const QString& strLocalPath, const QString& strLocalFolder)
{
    const QString strRoot = QDir::cleanPath(QFileInfo(strLocalFolder).absoluteFilePath()) + QLatin1Char('/');
    const QString strFile = QDir::cleanPath(QFileInfo(strLocalPath).absoluteFilePath());
    if (!strFile.startsWith(strRoot))
        return {};
    QStringList pieces = strFile.mid(strRoot.size()).split(QLatin1Char('/'));
    for (QString& strPiece : pieces)
        strPiece = ShownName(strPiece);
    return pieces.join(QLatin1Char('/'));
}

QString SendServerPath(const QString& strShownPath, const QString& strServerFolder)
{
    QString strFolder = strServerFolder;
    SetTrailingBackslash(strFolder, true);
    // The separator just added is the local one; a folder that ended with "/"
    // already gets it once more, as its users have seen it on the server.
    QString strPath = strFolder + strShownPath;
    strPath.replace(QDir::separator(), QLatin1Char('/'));
    return strPath;
}

SendOutcome SendCatalogue(const SendJob& job, CFtpSession& session, const SendReport& report)
{
    const auto line = [&report](int nLine, const QString& strText) {
        if (report.line)
            report.line(nLine, strText);
    };
    SendOutcome outcome;
    line(1, QStringLiteral("Connecting to ...") + job.strAddress);
    line(2, QString());
    ServerAccount account { job.strAddress, job.strLogin, job.strPassword, job.strServerFolder, job.nPort };
    try {
        session.Connect(account, job.proxy);
    } catch (const CInternetException& e) {
        if (session.IsCancelled())
            outcome.result = SendResult::cancelled;
        else if (session.LoginRefused())
            outcome.result = SendResult::loginRefused;
        else
            outcome.result = SendResult::noConnection;
        outcome.strError =
            outcome.result == SendResult::loginRefused ? LoginRefusedText(session.LoginReply()) : e.GetErrorMessage();
        return outcome;
    }
    line(1, QStringLiteral("Sending files..."));
    const int nCount = static_cast<int>(job.files.size());
    // Files come folder by folder: a folder made for one file is there for
    // the next, so its chain is asked for once.
    QString strLastFolder;
    try {
        for (int i = 0; i < nCount; ++i) {
            const SendFile& file = job.files.at(static_cast<size_t>(i));
            const QString strServerPath = SendServerPath(file.strShownPath, job.strServerFolder);
            line(2, QStringLiteral("File %1 of %2: %3")
                        .arg(i + 1)
                        .arg(nCount)
                        .arg(file.strShownPath.section(QLatin1Char('/'), -1)));
            const QString strFolder = strServerPath.left(strServerPath.lastIndexOf(QLatin1Char('/')) + 1);
            if (strFolder != strLastFolder)
                CreateFtpFolderChain(strFolder, session);
            strLastFolder = strFolder;
            StoreOver(session, file.strLocalPath, strServerPath);
            ++outcome.nSent;
        }
    } catch (const CInternetException& e) {
        outcome.result = session.IsCancelled() ? SendResult::cancelled : SendResult::failed;
        outcome.strError = e.GetErrorMessage();
        session.Close();
        return outcome;
    }
    line(1, QStringLiteral("Done."));
    line(2, QString());
    session.Close();
    return outcome;
}
