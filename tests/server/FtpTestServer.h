#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs one of the test servers (pyftpdlib, the scripted hostile FTP server,
// or the tunnelling proxy)
// on 127.0.0.1 as a child process; it stops when this object goes.
class CFtpTestServer {
public:
    CFtpTestServer() = default;
    ~CFtpTestServer() { Stop(); }
    CFtpTestServer(const CFtpTestServer&) = delete;
    CFtpTestServer& operator=(const CFtpTestServer&) = delete;

    // A real server serving strRoot to one user; the password goes through
    // standard input, never the command line.
    bool StartReal(const QString& strRoot, const QString& strUser, const QString& strPassword)
    {
        return Start({ QStringLiteral(TV_FTP_TEST_SERVER), strRoot, strUser }, strPassword.toUtf8() + '\n');
    }

    bool StartHostile(const QString& strMode)
    {
        return Start({ QStringLiteral(TV_HOSTILE_FTP_SERVER), strMode }, QByteArray());
    }

    // The tunnelling HTTP proxy, which prints each tunnel it opens.
    bool StartProxy() { return Start({ QStringLiteral(TV_CONNECT_PROXY) }, QByteArray()); }

    int Port() const { return m_nPort; }

    // Waits for the server to print the line (the hostile server tells so
    // what it has done).
    bool WaitForLine(const QByteArray& line)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            while (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == line)
                    return true;
            }
            m_process.waitForReadyRead(200);
        }
        return false;
    }

    // Stops the server and returns the lines it printed that were not read
    // yet (the hostile server's account of what it holds).
    QList<QByteArray> Finish()
    {
        Stop();
        QList<QByteArray> lines;
        while (m_process.canReadLine())
            lines.append(m_process.readLine().trimmed());
        return lines;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    bool Start(const QStringList& arguments, const QByteArray& input)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TV_SYSTEM_PYTHON), arguments);
        if (!m_process.waitForStarted())
            return false;
        m_process.write(input);
        const QDeadlineTimer deadline(30000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(500);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        m_nPort = line.mid(5).toInt();
        return m_nPort > 0;
    }

    QProcess m_process;
    int m_nPort = 0;
};
