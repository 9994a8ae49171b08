#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Reads a pipe (FIFO) on a thread of its own until its writer closes it.
// Finish never hangs: when no writer ever came, it stands in for one.
class CPipeReader {
public:
    explicit CPipeReader(const QString& strPath)
        : m_strPath(strPath)
        , m_thread([this] {
            const int nFd = ::open(QFile::encodeName(m_strPath).constData(), O_RDONLY);
            if (nFd < 0) {
                m_bDone = true;
                return;
            }
            char buffer[65536];
            ssize_t nRead = 0;
            while ((nRead = ::read(nFd, buffer, sizeof buffer)) > 0)
                m_received.append(buffer, nRead);
            ::close(nFd);
            m_bDone = true;
        })
    {
    }
    ~CPipeReader() { Finish(); }
    CPipeReader(const CPipeReader&) = delete;
    CPipeReader& operator=(const CPipeReader&) = delete;

    // What came through the pipe, once its writer closed it.
    const QByteArray& Finish()
    {
        if (m_thread.joinable()) {
            // A reader still waiting for a writer gets one that writes nothing.
            while (!m_bDone) {
                const int nFd = ::open(QFile::encodeName(m_strPath).constData(), O_WRONLY | O_NONBLOCK);
                if (nFd >= 0)
                    ::close(nFd);
                std::this_thread::yield();
            }
            m_thread.join();
        }
        return m_received;
    }

private:
    QString m_strPath;
    QByteArray m_received;
    std::atomic<bool> m_bDone { false };
    std::thread m_thread;
};
