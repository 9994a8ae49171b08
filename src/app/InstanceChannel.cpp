/*
 * Carries document paths between instances of the program over a QLocalServer socket. The running
 * instance calls Listen; each incoming connection is read line by line, emitting PathReceived for
 * every non-empty line. A second start calls SendPath, which sends one newline-terminated UTF-8
 * path and blocks for at most two seconds at each step. DefaultName combines the user's identity
 * with a digest of the application title, so different users get different socket names.
 */
#include "app/InstanceChannel.h"

#include "support/AppIdentity.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

constexpr int kConnectTimeoutMs = 2000;

QString UserKey()
{
#if defined(Q_OS_UNIX)
    // On Unix the numeric user id separates users; elsewhere the USERNAME environment variable
    // does.
    return QString::number(getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

CInstanceChannel::CInstanceChannel(QObject* pParent)
    : QObject(pParent)
    , m_pServer(new QLocalServer(this))
{
    // Only this user may hand paths to this user's program.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
}

CInstanceChannel::~CInstanceChannel() = default;

QString CInstanceChannel::DefaultName()
{
    // The title holds blanks and a domain name: a short digest is a safe name.
    const QByteArray digest =
        QCryptographicHash::hash(ApplicationTitle().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("tintovera-%1-%2").arg(UserKey(), QString::fromLatin1(digest));
}

bool CInstanceChannel::SendPath(const QString& strName, const QString& strPath)
{
    QLocalSocket socket;
    socket.connectToServer(strName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    // The receiver only reads complete lines, so without the trailing newline the path would never
    // be reported.
    socket.write(strPath.toUtf8() + '\n');
    const bool bSent = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    // disconnectFromServer may finish at once, so only a socket that is still closing is waited
    // for.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    // The result says whether the write completed, not whether the receiver acted on the path.
    return bSent;
}

bool CInstanceChannel::Listen(const QString& strName)
{
    if (m_pServer->listen(strName))
        return true;
    // Any failure other than the name being in use is final.
    if (m_pServer->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalSocket probe;
    probe.connectToServer(strName);
    // A server that answers the probe is a live instance, so its name is not taken over.
    if (probe.waitForConnected(kConnectTimeoutMs))
        return false;
    // No answer means a stale socket left by a program that has ended; removing it lets the second
    // listen succeed.
    QLocalServer::removeServer(strName);
    return m_pServer->listen(strName);
}

void CInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        // One path per line. Opening a document may show a message and run
        // the event loop meanwhile, so the socket is watched through a guard.
        const auto readLines = [this, pSocket = QPointer<QLocalSocket>(pSocket)] {
            while (pSocket != nullptr && pSocket->canReadLine()) {
                // readLine keeps the newline that canReadLine guaranteed, and chopped(1) removes
                // it.
                const QString strPath = QString::fromUtf8(pSocket->readLine()).chopped(1);
                if (!strPath.isEmpty())
                    emit PathReceived(strPath);
            }
        };
        connect(pSocket, &QLocalSocket::readyRead, this, readLines);
        connect(pSocket, &QLocalSocket::disconnected, this, [readLines, pSocket] {
            // Lines still buffered when the sender disconnects are read before the socket is
            // scheduled for deletion.
            readLines();
            pSocket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, so whatever is already there is
        // read at once.
        readLines();
    }
}
