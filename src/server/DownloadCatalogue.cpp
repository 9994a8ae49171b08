/*
 * Downloads catalogues from FTP servers into local folders. MakeDownloadJob picks one catalogue's
 * account and folder from the settings. DownloadCatalogue connects the session, lists the server
 * tree with ListServerFiles within the ListingBudget limits, maps each URL to a local path with
 * MapServerUrl and fetches each file through a CFetchedFile. A fetched file stays pending until
 * commitPending puts it in place during the next fetch or at the end. DownloadCatalogues runs the
 * jobs in order on one session, which each job connects and closes, and adds up their counts.
 */
#include "server/DownloadCatalogue.h"

#include "platform/Exceptions.h"
#include "server/FetchedFile.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "support/FolderChain.h"

#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

#include <memory>

namespace {

// Empty callbacks are skipped, since the report may leave any of them unset.
void Report(const std::function<void(const QString&)>& fn, const QString& strText)
{
    if (fn)
        fn(strText);
}

void Report(const std::function<void(int)>& fn, int n)
{
    if (fn)
        fn(n);
}

// Empty pieces are skipped, so "/a//b" is tested as "a" and "b"; any piece that fails
// IsPlainEntryName, such as "..", refuses the whole path.
bool IsSafeRelativePath(const QString& strRelative)
{
    for (const QString& strPiece : strRelative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!IsPlainEntryName(strPiece))
            return false;
    }
    return true;
}

} // namespace

DownloadJob MakeDownloadJob(Catalogue catalogue, const ConnectionSettings& connection, const FolderSettings& folders)
{
    // Any catalogue other than templates and textures takes the mosavelles account and folder.
    const ServerAccount& account = catalogue == Catalogue::templates  ? connection.templates
                                   : catalogue == Catalogue::textures ? connection.textures
                                                                      : connection.mosavelles;
    const QString& strFolder = catalogue == Catalogue::templates  ? folders.templatesFolder
                               : catalogue == Catalogue::textures ? folders.texturesFolder
                                                                  : folders.mosavellesFolder;
    DownloadJob job;
    job.strAddress = account.address;
    job.strLogin = account.login;
    job.strPassword = account.password;
    job.strServerFolder = account.folder;
    job.strLocalFolder = strFolder;
    job.nPort = account.port;
    job.proxy = FtpProxy { connection.useProxy, connection.proxyAddress, connection.proxyPort };
    return job;
}

namespace {

// What the listing of one catalogue has used of its limits so far.
struct ListingBudget {
    // The folder the listing started in, named in the limit messages.
    QString strTop;
    int nFolders = 0;
    int nEntries = 0;
};

// The exception carries CURLE_FILESIZE_EXCEEDED as its code, so callers that catch
// CInternetException handle a limit like any other transfer failure.
[[noreturn]] void ThrowOverLimit(const QString& strText)
{
    throw CInternetException(CURLE_FILESIZE_EXCEEDED, strText);
}

void ListFolderFiles(CFtpSession& session, const QString& strPrefix, int nDepth, ListingBudget& budget,
                     QStringList& files, QStringList* pRefused)
{
    QString strFolder = session.GetCurrentFolder();
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    QStringList folders;
    const std::vector<FtpEntry> entries = session.ListCurrentFolder();
    // Every listed entry counts against the budget before any is sorted, refused names and folders
    // included.
    budget.nEntries += static_cast<int>(entries.size());
    if (budget.nEntries > kServerEntryLimit)
        ThrowOverLimit(QStringLiteral("The server's folder %1 holds more than the limit of %2 files and folders.")
                           .arg(budget.strTop)
                           .arg(kServerEntryLimit));
    for (const FtpEntry& entry : entries) {
        if (!entry.bIsFolder && IsPlainEntryName(entry.strName))
            files.append(strPrefix + strFolder + entry.strName);
        else if (!entry.bIsFolder && pRefused != nullptr)
            pRefused->append(strPrefix + strFolder + entry.strName);
        else if (IsPlainEntryName(entry.strName))
            folders.append(strFolder + entry.strName);
    }
    budget.nFolders += static_cast<int>(folders.size());
    if (budget.nFolders > kServerFolderLimit)
        ThrowOverLimit(QStringLiteral("The server's folder %1 holds more than the limit of %2 folders.")
                           .arg(budget.strTop)
                           .arg(kServerFolderLimit));
    // The check throws only when there are folders to enter, so folders down to 32 levels below
    // the top are listed and a further level throws.
    if (!folders.isEmpty() && nDepth >= kServerFolderDepthLimit)
        ThrowOverLimit(QStringLiteral("The server's folders go deeper than the limit of %1 levels below %2.")
                           .arg(kServerFolderDepthLimit)
                           .arg(budget.strTop));
    // Subfolder paths are absolute, so each sibling can still be entered after the recursion has
    // moved the session elsewhere.
    for (const QString& strSubfolder : folders) {
        // A folder that vanished or cannot be entered would otherwise be
        // listed in place of itself.
        if (session.SetCurrentFolder(strSubfolder))
            ListFolderFiles(session, strPrefix, nDepth + 1, budget, files, pRefused);
    }
}

} // namespace

void ListServerFiles(CFtpSession& session, const QString& strAddress, QStringList& files, QStringList* pRefused)
{
    ListingBudget budget;
    // The session must already stand in the catalogue's server folder, which is the top that the
    // depth limit counts from.
    budget.strTop = session.GetCurrentFolder();
    ListFolderFiles(session, QStringLiteral("ftp://") + strAddress, 0, budget, files, pRefused);
}

MappedFile MapServerUrl(const QString& strUrl, const DownloadJob& job)
{
    const QString strServerPrefix = QStringLiteral("ftp://") + job.strAddress;
    const QString strBase = strServerPrefix + job.strServerFolder;
    MappedFile mapped;
    QString strRelative = strUrl;
    strRelative.remove(strBase);
    if (strRelative == strUrl)
        return mapped;
    // The server path is set before the safety tests, so a refused name keeps its server path with
    // an empty local path.
    mapped.strServerPath = QString(strUrl).remove(strServerPrefix);
    if (!IsSafeRelativePath(strRelative))
        return mapped;
    // cleanPath drops the local folder's trailing separator and folds any "..", so the prefix test
    // below sees the real target.
    const QString strRoot = QDir::cleanPath(QDir::fromNativeSeparators(job.strLocalFolder));
    const QString strLocal = QDir::cleanPath(strRoot + QLatin1Char('/') + strRelative);
    if (!strLocal.startsWith(strRoot + QLatin1Char('/')))
        return mapped;
    mapped.strLocalPath = QDir::toNativeSeparators(strLocal);
    return mapped;
}

DownloadOutcome DownloadCatalogue(const DownloadJob& job, CFtpSession& session, const DownloadReport& report)
{
    DownloadOutcome outcome;
    Report(report.status, QStringLiteral("Connecting to ...") + job.strAddress);
    ServerAccount account { job.strAddress, job.strLogin, job.strPassword, job.strServerFolder, job.nPort };
    try {
        session.Connect(account, job.proxy);
    } catch (const CInternetException& e) {
        // Cancellation is tested first, so a connection the user broke off is not reported as a
        // lost connection.
        if (session.IsCancelled())
            outcome.result = DownloadResult::cancelled;
        else if (session.LoginRefused())
            outcome.result = DownloadResult::loginRefused;
        else
            outcome.result = DownloadResult::noConnection;
        outcome.strError = outcome.result == DownloadResult::loginRefused ? LoginRefusedText(session.LoginReply())
                                                                          : e.GetErrorMessage();
        return outcome;
    }
    // The file fetched last goes in place while the server prepares the
    // next one; one that cannot be written has failed.
    std::unique_ptr<CFetchedFile> pPending;
    // Commit's result decides the count: a pending file that cannot be put in place counts as
    // failed. The reset makes a second call do nothing.
    const auto commitPending = [&pPending, &outcome] {
        if (pPending && pPending->Commit())
            ++outcome.nFetched;
        else if (pPending)
            ++outcome.nFailed;
        pPending.reset();
    };
    try {
        Report(report.status, QStringLiteral("Receiving the list..."));
        session.SetCurrentFolder(job.strServerFolder);
        QStringList files;
        QStringList refused;
        ListServerFiles(session, job.strAddress, files, &refused);
        // Refused names count as done, ahead of the files that are fetched.
        const int nRefused = static_cast<int>(refused.size());
        outcome.nSkipped = nRefused;
        Report(report.total, nRefused + static_cast<int>(files.size()));
        if (nRefused > 0)
            Report(report.done, nRefused);
        Report(report.status, QStringLiteral("Downloading..."));
        // The files come folder by folder: a local folder made for one file
        // is there for the next.
        QString strLastFolder;
        for (int i = 0; i < files.size(); ++i) {
            if (session.IsCancelled())
                break;
            const MappedFile mapped = MapServerUrl(files.at(i), job);
            Report(report.currentFile, files.at(i));
            bool bFetched = false;
            bool bFailed = false;
            if (!mapped.strLocalPath.isEmpty()) {
                const QFileInfo local(mapped.strLocalPath);
                // The files of one folder come together, so the folder chain is made once per run
                // of files rather than once per file.
                if (local.absolutePath() != strLastFolder) {
                    strLastFolder = local.absolutePath();
                    CreateFolderChain(strLastFolder);
                }
                // A read-only local file is the user's decision to keep it.
                if (!local.exists() || local.isWritable()) {
                    auto pFetched = std::make_unique<CFetchedFile>(mapped.strLocalPath);
                    try {
                        // commitPending is handed to Fetch so the previous file can be committed
                        // during the new transfer.
                        session.Fetch(mapped.strServerPath, *pFetched, commitPending);
                        bFetched = true;
                    } catch (const CInternetException&) {
                        // One file that cannot be fetched does not stop the others.
                        if (session.IsCancelled())
                            break;
                        bFailed = true;
                    }
                    // When the session did not wait for the server.
                    commitPending();
                    // The new file becomes pending only after the previous one is committed, so
                    // each commit happens once and in fetch order. A failed fetch is destroyed
                    // here and leaves the old local file as it was.
                    if (bFetched)
                        pPending = std::move(pFetched);
                }
            }
            if (bFailed)
                ++outcome.nFailed;
            else if (!bFetched)
                ++outcome.nSkipped;
            // The done count includes the refused names first, so it reaches the total when the
            // last listed file is handled.
            Report(report.done, nRefused + i + 1);
        }
    } catch (const CInternetException& e) {
        // Listing limits and other session failures outside a single fetch end the catalogue here.
        outcome.result = DownloadResult::failed;
        outcome.strError = e.GetErrorMessage();
    }
    // This also runs after a failure, so the last file that fully arrived is still put in place.
    commitPending();
    session.Close();
    // A cancel overrides every other result, including a failure that the cancel caused.
    if (session.IsCancelled())
        outcome.result = DownloadResult::cancelled;
    else if (outcome.result == DownloadResult::finished)
        Report(report.status, QStringLiteral("Finishing..."));
    return outcome;
}

DownloadOutcome DownloadCatalogues(const std::vector<DownloadJob>& jobs, CFtpSession& session,
                                   const DownloadReport& report)
{
    DownloadOutcome total;
    for (const DownloadJob& job : jobs) {
        // The counts of the catalogue that ended the download are still added, and its result and
        // message then replace the total's.
        const DownloadOutcome outcome = DownloadCatalogue(job, session, report);
        total.nFetched += outcome.nFetched;
        total.nSkipped += outcome.nSkipped;
        total.nFailed += outcome.nFailed;
        if (outcome.result != DownloadResult::finished) {
            total.result = outcome.result;
            total.strError = outcome.strError;
            break;
        }
    }
    return total;
}
