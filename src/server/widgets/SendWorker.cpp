/*
 * Runs one catalogue send on its own thread: it waits for the shared send token, sends the job
 * through its own session, passes each report line on as a signal, then passes the token on.
 */
#include "server/widgets/SendWorker.h"

#include "server/SendToken.h"

CSendWorker::CSendWorker(SendJob job, QObject* pParent)
    : QThread(pParent)
    , m_job(std::move(job))
{
}

void CSendWorker::Cancel()
{
    m_bCancel = true;
    m_session.Cancel();
    // Wakes every thread waiting for the token, so this worker's wait checks m_bCancel again and
    // gives up.
    g_sendToken.WakeAll();
}

void CSendWorker::run()
{
    // Take returns false when the cancel check becomes true first, so a worker cancelled while
    // waiting never sends.
    if (!g_sendToken.Take([this] { return m_bCancel.load(); })) {
        m_outcome.result = SendResult::cancelled;
        return;
    }
    SendReport report;
    report.line = [this](int nLine, const QString& str) { emit Line(nLine, str); };
    m_outcome = SendCatalogue(m_job, m_session, report);
    // The dialog hears of the end before the next worker can start.
    emit Ended();
    g_sendToken.Set();
}
