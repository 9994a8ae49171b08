#pragma once

#include "server/DownloadCatalogue.h"

#include <QThread>

#include <vector>

// Runs the download of the catalogues on its own thread. It owns copies of
// its jobs, reports through queued signals and stops when cancelled; it is
// never terminated.
class CDownloadWorker : public QThread {
    Q_OBJECT

public:
    explicit CDownloadWorker(std::vector<DownloadJob> jobs, QObject* pParent = nullptr);

    // Thread-safe: the running transfer stops within a fraction of a second.
    void Cancel() { m_session.Cancel(); }
    const DownloadOutcome& Outcome() const { return m_outcome; }

signals:
    void Status(const QString& strText);
    void Total(int nCount);
    void Done(int nCount);
    void CurrentFile(const QString& strUrl);

protected:
    void run() override;

private:
    std::vector<DownloadJob> m_jobs;
    CFtpSession m_session;
    DownloadOutcome m_outcome;
};
