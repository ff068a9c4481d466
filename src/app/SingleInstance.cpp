#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

namespace {
// A message is one short line ("activate", "quit", a callback address).
constexpr qint64 kMaxMessage = 64 * 1024;
} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readMessage(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readMessage(socket);
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
    if (m_adopted) {
        // The lock file was written by this process's earlier image: it goes only while it is
        // still ours.
        qint64 pid = 0;
        if (m_lock && m_lock->getLockInfo(&pid, nullptr, nullptr) && pid == QCoreApplication::applicationPid())
            QFile::remove(m_lockPath);
    }
}

void SingleInstance::prepareForExec()
{
    m_server.close();
}

bool SingleInstance::adoptOwnClaim()
{
    // An exec keeps the process id, so a lock file naming this process was written by its
    // earlier image (or by a dead copy whose id this process now has): either way it is ours.
    // The file never goes away in between, so no other copy can take the claim meanwhile.
    qint64 pid = 0;
    if (!m_lock->getLockInfo(&pid, nullptr, nullptr) || pid != QCoreApplication::applicationPid())
        return false;
    m_adopted = true;
    listen();
    return true;
}

QString SingleInstance::defaultName()
{
    // One copy per user and settings folder: copies that keep their data apart (a test run with
    // its own folders) never hand over to each other.
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8();
    const QByteArray tag = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("sarvel-%1-%2").arg(getuid()).arg(QString::fromLatin1(tag));
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessage).trimmed();
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(line);
}

SingleInstance::HandOver SingleInstance::sendToRunning(const QByteArray &message, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000))))
        return HandOver::NotListening;
    socket.write(message + '\n');
    socket.flush();
    // The first copy answers once it has the message, before it acts on it; a busy one answers
    // when it gets to it. A message that was answered, or may still be, is never sent again, so
    // it cannot arrive twice.
    while (!socket.canReadLine()) {
        if (socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            continue;
        if (socket.canReadLine())
            break;
        return socket.state() == QLocalSocket::ConnectedState ? HandOver::NoAnswer : HandOver::Dropped;
    }
    return socket.readLine().trimmed() == "ok" ? HandOver::Delivered : HandOver::NoAnswer;
}

void SingleInstance::listen()
{
    // Holding the claim means no live copy listens here: a socket file is a dead copy's.
    QLocalServer::removeServer(m_socketPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_socketPath))
        qCWarning(lcApp, "SingleInstance: could not listen as %s: %s", qPrintable(m_socketPath),
                  qPrintable(m_server.errorString()));
}

bool SingleInstance::claim(const QByteArray &message)
{
    // The runtime folder is the user's own (mode 0700): another user can neither take the claim
    // nor listen in its place, as they could in the shared temporary folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        qCWarning(lcApp, "SingleInstance: no private runtime folder; other copies are not kept out");
        return true;
    }
    const QDir dir(folder);
    m_lockPath = dir.filePath(m_name + QStringLiteral(".lock"));
    m_socketPath = dir.filePath(m_name + QStringLiteral(".socket"));
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a copy that has ended gives up the claim, however long it is busy.
    m_lock->setStaleLockTime(0);

    if (adoptOwnClaim())
        return true;

    const QDeadlineTimer deadline(m_handOverTimeout);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return true;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcApp, "SingleInstance: could not take the claim %s; other copies are not kept out", qPrintable(m_lockPath));
            return true;
        }
        // Another copy holds the claim. It may still be starting (not listening yet) or busy.
        const HandOver sent = sendToRunning(message, deadline);
        if (sent == HandOver::Delivered)
            return false;
        if (sent == HandOver::Dropped && !deadline.hasExpired() && m_lock->tryLock(0)) {
            // The first copy ended before it answered: this one takes over.
            listen();
            return true;
        }
        // A copy that dropped the connection while still holding the claim is replacing its
        // image (a rest): the message was not taken, so it is sent again to the new image.
        if (sent == HandOver::NoAnswer || deadline.hasExpired()) {
            // The message may carry a sign-in callback: it is not logged.
            qCWarning(lcApp, "SingleInstance: the running copy did not answer; this copy leaves");
            return false;
        }
        QThread::msleep(50);
    }
}
