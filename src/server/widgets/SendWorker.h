#pragma once

#include "server/SendCatalogue.h"

#include <QThread>

#include <atomic>

// Sends one catalogue on its own thread once it holds the process's send
// token, and passes the token on when it ends. It owns its job, so it never
// reads from the dialog that started it; it is never terminated.
class CSendWorker : public QThread {
    Q_OBJECT

public:
    explicit CSendWorker(SendJob job, QObject* pParent = nullptr);

    // Thread-safe: stops the wait for the token or the running transfer.
    void Cancel();
    const SendOutcome& Outcome() const { return m_outcome; }

signals:
    void Line(int nLine, const QString& strText);
    void Ended();

protected:
    void run() override;

private:
    SendJob m_job;
    CFtpSession m_session;
    SendOutcome m_outcome;
    std::atomic<bool> m_bCancel { false };
};
