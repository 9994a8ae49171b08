#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

// Reads a pipe (FIFO) on a thread of its own until its writer closes it.
// The pipe is opened at once, so a writer that replaces the path instead of
// writing into it is noticed too, and Finish never hangs: called once the
// writer is done, it takes what is still waiting and stops.
class CPipeReader {
public:
    explicit CPipeReader(const QString& strPath)
        : m_nFd(::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NONBLOCK))
        , m_thread([this] { Read(); })
    {
    }
    ~CPipeReader() { Finish(); }
    CPipeReader(const CPipeReader&) = delete;
    CPipeReader& operator=(const CPipeReader&) = delete;

    const QByteArray& Finish()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_nFd >= 0) {
            ::close(m_nFd);
            m_nFd = -1;
        }
        return m_received;
    }

private:
    void Read()
    {
        if (m_nFd < 0)
            return;
        char buffer[65536];
        for (;;) {
            // Asked to stop, one more look takes what the writer left.
            const bool bLastLook = m_bStop;
            pollfd poll { m_nFd, POLLIN, 0 };
            if (::poll(&poll, 1, 10) <= 0) {
                if (bLastLook)
                    return;
                continue;
            }
            const ssize_t nRead = ::read(m_nFd, buffer, sizeof buffer);
            if (nRead > 0)
                m_received.append(buffer, nRead);
            else if (nRead == 0) // the writer came and went
                return;
        }
    }

    int m_nFd;
    QByteArray m_received;
    std::atomic<bool> m_bStop { false };
    std::thread m_thread;
};
