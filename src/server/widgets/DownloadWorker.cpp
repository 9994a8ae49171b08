/*
 * Runs DownloadCatalogues on the worker thread, turning each report callback into a signal; the
 * outcome is stored when run returns and is read after finished.
 */
#include "server/widgets/DownloadWorker.h"

CDownloadWorker::CDownloadWorker(std::vector<DownloadJob> jobs, QObject* pParent)
    : QThread(pParent)
    , m_jobs(std::move(jobs))
{
}

void CDownloadWorker::run()
{
    DownloadReport report;
    report.status = [this](const QString& str) { emit Status(str); };
    report.total = [this](int n) { emit Total(n); };
    report.done = [this](int n) { emit Done(n); };
    report.currentFile = [this](const QString& str) { emit CurrentFile(str); };
    m_outcome = DownloadCatalogues(m_jobs, m_session, report);
}
