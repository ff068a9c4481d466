#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine().trimmed();
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                emit messageReceived(line);
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString SingleInstance::defaultName()
{
    // One copy per user and settings folder: copies that keep their data apart (a test run with
    // its own folders) never hand over to each other.
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8();
    const QByteArray tag = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("sarvel-%1-%2").arg(getuid()).arg(QString::fromLatin1(tag));
}

bool SingleInstance::sendToRunning(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(message + '\n');
    socket.flush();
    // The first copy answers once it has the message.
    return socket.waitForReadyRead(3000) && socket.readLine().trimmed() == "ok";
}

bool SingleInstance::claim(const QByteArray &message)
{
    if (sendToRunning(message))
        return false;
    // No copy answered: a name left by a crashed copy is stale.
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name)) {
        qWarning("SingleInstance: could not listen as %s: %s", qPrintable(m_name), qPrintable(m_server.errorString()));
        return true;
    }
    return true;
}
