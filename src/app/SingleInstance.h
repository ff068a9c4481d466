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

    // Before this process replaces its image with a fresh one: stops listening and keeps the
    // claim, which the new image (the same process) takes over at its own `claim`. Later copies
    // meanwhile find nobody listening and keep trying until the new image listens.
    void prepareForExec();

    // The claim was this process's already (taken by its image before an exec).
    bool tookOverOwnClaim() const { return m_adopted; }

    // How long a later copy keeps trying to reach a first copy that is still starting or busy.
    void setHandOverTimeout(int milliseconds) { m_handOverTimeout = milliseconds; }

signals:
    void messageReceived(const QByteArray &message);

private:
    // Dropped: the connection closed before an answer, so the message was never taken (a copy
    // answers before it acts). NoAnswer: the time ran out while the running copy was busy.
    enum class HandOver { Delivered, NotListening, Dropped, NoAnswer };
    HandOver sendToRunning(const QByteArray &message, const QDeadlineTimer &deadline);
    void listen();
    bool adoptOwnClaim();
    void readMessage(QLocalSocket *socket);

    QString m_name;
    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    int m_handOverTimeout = 15000;
    bool m_adopted = false;
};
