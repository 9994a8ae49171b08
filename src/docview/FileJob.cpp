/*
 * Runs file work on the calling thread or in a CWorkerJob, chosen by a process-wide size threshold
 * that SetWorkerBytes changes; the optional carries the result out of the lambda.
 */
#include "docview/FileJob.h"

#include <optional>

namespace {

qint64 g_nWorkerBytes = CFileJob::kDefaultWorkerBytes;

} // namespace

CFileJob::CFileJob(QWidget* pParent)
    : m_pParent(pParent)
{
}

void CFileJob::SetStepObserver(StepObserver observer)
{
    CWorkerJob::SetStepObserver(std::move(observer));
}

void CFileJob::SetWorkerBytes(qint64 nBytes)
{
    g_nWorkerBytes = nBytes;
}

CResult<FileNotices> CFileJob::Run(const Work& work, qint64 nBytes)
{
    std::optional<CResult<FileNotices>> result;
    const CWorkerJob::Work run = [&](const CWorkControl& control) { result.emplace(work(control)); };
    // With the default of 4 MiB, 1 MiB runs here and exactly 4 MiB goes to a worker.
    if (nBytes < g_nWorkerBytes)
        CWorkerJob::RunHere(run);
    else
        CWorkerJob(m_pParent).Run(run);
    return std::move(*result);
}
