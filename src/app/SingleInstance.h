#pragma once

#include <QLocalServer>
#include <QObject>
#include <memory>

class QDeadlineTimer;
class QLockFile;
class QLocalSocket;

// Keeps one running copy per user and settings folder. The claim is a lock file in the user's
// private runtime folder, taken atomically, so copies started together cannot both win; a copy
// gives it up only by ending (a busy copy keeps it). The hand-over channel is a local socket
// beside the lock: a later copy hands its message to the first and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // True when this process is the first copy (it now holds the claim and listens); false when
    // another copy holds it, after `message` was handed over to it (or could not be within the
    // hand-over time).
    bool claim(const QByteArray &message = "activate");

    // How long a later copy keeps trying to reach a first copy that is still starting or busy.
    void setHandOverTimeout(int milliseconds) { m_handOverTimeout = milliseconds; }

signals:
    void messageReceived(const QByteArray &message);

private:
    enum class HandOver { Delivered, NotListening, NoAnswer };
    HandOver sendToRunning(const QByteArray &message, const QDeadlineTimer &deadline);
    void listen();
    void readMessage(QLocalSocket *socket);

    QString m_name;
    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    int m_handOverTimeout = 15000;
};
