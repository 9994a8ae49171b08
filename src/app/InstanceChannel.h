#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// How a second start of the program hands its document path to the one
// already running: a local socket named per user and application. The
// running program listens; a second start sends the path and ends.
class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit CInstanceChannel(QObject* pParent = nullptr);
    ~CInstanceChannel() override;

    // The socket name of this user's program.
    static QString DefaultName();
    // Hands the path to the program listening under the name; false when
    // none answers.
    static bool SendPath(const QString& strName, const QString& strPath);

    // Starts listening; a socket left behind by a program that ended without
    // removing it is taken over. False when another program listens already.
    bool Listen(const QString& strName);

signals:
    void PathReceived(const QString& strPath);

private:
    void OnNewConnection();

    QLocalServer* m_pServer;
};
