/*
 * Implements the download and send commands. Both take an optional "--catalogue NAME" off the
 * arguments and load the program's saved connection and folder settings into g_connection and
 * g_folders. They then build transfer jobs and run them over a CFtpSession, with report callbacks
 * that print progress lines on standard error. Transfer failures print one "tintovera-cli:" line
 * and return 1; argument errors go through UsageError and return 2.
 */
#include "cli/ServerCommands.h"

#include "cli/CliUsage.h"
#include "server/SendCatalogue.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "settings/SettingsStore.h"
#include "support/AppIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <optional>

namespace {

// The position of each name is its Catalogue value. CatalogueNamed, the download loop and the send
// error message all cast between the two, so this order must follow the enum.
const char* const kCatalogueNames[] = { "templates", "textures", "mosavelles" };

std::optional<Catalogue> CatalogueNamed(const QString& strName)
{
    // The bound 3 is the number of names above.
    for (int i = 0; i < 3; ++i) {
        if (strName == QLatin1String(kCatalogueNames[i]))
            return static_cast<Catalogue>(i);
    }
    return std::nullopt;
}

// The settings the program itself uses, read the same way.
void LoadSettings()
{
    // The start folder is set to the current directory before the stored settings are read. The
    // working folders are then prepared from whatever the settings leave.
    g_folders.startFolder = QDir::toNativeSeparators(QDir::currentPath());
    {
        QSettings settings(RegistryRoot(), ApplicationTitle());
        CSettingsStore(settings, CSettingsStore::KeyFileFor(settings)).Read(g_connection, g_folders);
    }
    PrepareWorkingFolders(g_folders);
}

void Progress(const QString& strText)
{
    std::fprintf(stderr, "%s\n", qPrintable(strText));
}

int Failure(const QString& strText)
{
    // Only the first line: curl's text and the server's reply go on one line.
    QString strLine = strText;
    // Every newline becomes " - ", so "refused\n550 reply" is printed as "refused - 550 reply".
    strLine.replace(QLatin1Char('\n'), QStringLiteral(" - "));
    std::fprintf(stderr, "tintovera-cli: %s\n", qPrintable(strLine));
    return 1;
}

// Splits "--catalogue NAME" off the arguments. Returns 0 or a usage error's status.
int TakeCatalogue(QStringList& args, std::optional<Catalogue>& catalogue)
{
    // Only the first "--catalogue" is taken. A second one stays in the arguments and is rejected
    // later as an unexpected argument or a missing file.
    const qsizetype nAt = args.indexOf(QStringLiteral("--catalogue"));
    if (nAt < 0)
        return 0;
    if (nAt + 1 >= args.size())
        return UsageError(QStringLiteral("--catalogue needs templates, textures or mosavelles"));
    catalogue = CatalogueNamed(args.at(nAt + 1));
    if (!catalogue)
        return UsageError(QStringLiteral("unknown catalogue '%1'").arg(args.at(nAt + 1)));
    // Both the option and its value are removed, so what remains is positional.
    args.remove(nAt, 2);
    return 0;
}

} // namespace

int RunDownloadCommand(const QStringList& arguments)
{
    QStringList args = arguments;
    std::optional<Catalogue> only;
    if (const int nStatus = TakeCatalogue(args, only))
        return nStatus;
    if (!args.isEmpty())
        return UsageError(QStringLiteral("download takes no argument '%1'").arg(args.first()));
    LoadSettings();

    int nTotal = 0;
    DownloadReport report;
    report.status = Progress;
    // The total is stored so that each later done callback can print "File(3 of 10)".
    report.total = [&nTotal](int n) { nTotal = n; };
    report.done = [&nTotal](int n) { Progress(QStringLiteral("File(%1 of %2)").arg(n).arg(nTotal)); };
    report.currentFile = Progress;

    std::vector<DownloadJob> jobs;
    // Without --catalogue all three catalogues are fetched, in enum order.
    for (int i = 0; i < 3; ++i) {
        if (!only || static_cast<int>(*only) == i)
            jobs.push_back(MakeDownloadJob(static_cast<Catalogue>(i), g_connection, g_folders));
    }
    CFtpSession session;
    const DownloadOutcome outcome = DownloadCatalogues(jobs, session, report);
    if (outcome.result == DownloadResult::noConnection)
        return Failure(QStringLiteral("Can't establish connection! ") + outcome.strError);
    if (outcome.result != DownloadResult::finished)
        return Failure(outcome.strError);
    // A finished run that skipped or lost files still exits with 1, after reporting the three
    // counts.
    if (outcome.nSkipped + outcome.nFailed > 0)
        return Failure(QStringLiteral("%1 file(s) fetched, %2 skipped (names refused or local files read-only), "
                                      "%3 could not be fetched")
                           .arg(outcome.nFetched)
                           .arg(outcome.nSkipped)
                           .arg(outcome.nFailed));
    return 0;
}

int RunSendCommand(const QStringList& arguments)
{
    QStringList args = arguments;
    std::optional<Catalogue> catalogue;
    if (const int nStatus = TakeCatalogue(args, catalogue))
        return nStatus;
    if (!catalogue)
        return UsageError(QStringLiteral("send needs --catalogue templates|textures|mosavelles"));
    if (args.isEmpty())
        return UsageError(QStringLiteral("send needs at least one FILE"));
    LoadSettings();

    SendJob job = MakeSendJob(*catalogue, g_connection, g_folders);
    // Every file is checked before anything is sent, so the first missing or misplaced file stops
    // the command before any transfer.
    for (const QString& strFile : std::as_const(args)) {
        const QFileInfo info(strFile);
        if (!info.isFile())
            return Failure(QStringLiteral("%1: No such file").arg(strFile));
        // An empty shown path is taken to mean the file is not below the catalogue's local folder.
        const QString strShown = ShownPathBelow(strFile, job.strLocalFolder);
        if (strShown.isEmpty())
            return Failure(
                QStringLiteral("%1: not in the %2 folder %3")
                    .arg(strFile, QLatin1String(kCatalogueNames[static_cast<int>(*catalogue)]), job.strLocalFolder));
        job.files.push_back(SendFile { info.absoluteFilePath(), strShown });
    }
    SendReport report;
    // The line index is ignored, and empty lines are not printed.
    report.line = [](int, const QString& strText) {
        if (!strText.isEmpty())
            Progress(strText);
    };
    CFtpSession session;
    const SendOutcome outcome = SendCatalogue(job, session, report);
    if (outcome.result == SendResult::noConnection)
        return Failure(QStringLiteral("Can't establish connection! ") + outcome.strError);
    if (outcome.result != SendResult::finished)
        return Failure(outcome.strError);
    return 0;
}
