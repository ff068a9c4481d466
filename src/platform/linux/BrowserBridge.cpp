#include "BrowserBridge.h"

#include "platform/ScriptRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QtEndian>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcBridge, "sarvel.platform")
}

namespace {
bool answers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}
} // namespace

// --- One request's wait

// What a caller waits on: one slot per profile asked.
struct BridgeCall
{
    std::mutex mutex;
    std::condition_variable done;
    bool dispatched = false;
    int outstanding = 0;
    QList<BrowserBridge::Outcome> outcomes;

    void finish(const BrowserBridge::Outcome &outcome)
    {
        std::lock_guard lock(mutex);
        outcomes.append(outcome);
        --outstanding;
        done.notify_all();
    }
};

// --- The server, on the bridge's thread

class BridgeServer : public QObject
{
public:
    BridgeServer(const BrowserBridge::Config &config, BrowserConnectionNotices *notices) : m_config(config), m_notices(notices) {}
    ~BridgeServer() override { shutDown(); }

    bool listen();
    void shutDown();
    void dispatch(const std::shared_ptr<BridgeCall> &call, const QString &browser, const QString &op, const QJsonObject &args);
    void abandon(const std::shared_ptr<BridgeCall> &call);

    bool isListening() const { return m_listening.loadAcquire(); }
    int connectedProfiles(const QString &browser) const
    {
        QMutexLocker lock(&m_connectedMutex);
        return m_connected.value(browser);
    }
    bool anyConnected() const
    {
        QMutexLocker lock(&m_connectedMutex);
        return !m_connected.isEmpty();
    }

private:
    struct Peer
    {
        QLocalSocket *socket = nullptr;
        QByteArray buffer;
        QString browser; // set by the hello
        bool focused = false;
        quint64 focusSerial = 0; // when it last said it had the focus (or connected)
        QHash<qint64, std::shared_ptr<BridgeCall>> pending;
        QSet<qint64> expired; // ids whose caller stopped waiting: a late reply is dropped
    };

    void accept();
    bool trusted(QLocalSocket *socket) const;
    void readFrom(Peer *peer);
    bool handle(Peer *peer, const QJsonObject &message);
    void drop(Peer *peer, const char *why);
    QList<Peer *> peersOf(const QString &browser) const;
    // A browser connected or went: the test hook hears it here, the views on their own thread.
    void peersChanged();

    BrowserBridge::Config m_config;
    BrowserConnectionNotices *m_notices;
    QLocalServer *m_server = nullptr;
    QList<Peer *> m_peers;
    qint64 m_nextId = 1;
    quint64 m_serial = 0;
    QAtomicInteger<bool> m_listening = false;
    mutable QMutex m_connectedMutex;
    QHash<QString, int> m_connected; // browser -> greeted peers
};

bool BridgeServer::listen()
{
    const QString path = m_config.socketPath;
    if (path.isEmpty())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The folder is ours alone: no one else can reach the socket or put one in its place.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcBridge) << "no folder for the browser bridge:" << strerror(errno);
        return false;
    }
    struct stat st
    {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qCWarning(lcBridge) << "the browser bridge's folder is not this user's own";
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.constData(), 0700) != 0)
        return false;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(m_config.maxPeers);
    // A socket that still answers belongs to another running copy: it is left alone. One that
    // does not is what a copy that ended left behind.
    if (answers(path)) {
        qCWarning(lcBridge) << "another copy already listens for the browser extension";
        return false;
    }
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        qCWarning(lcBridge) << "the browser bridge cannot listen:" << m_server->errorString();
        return false;
    }
    QObject::connect(m_server, &QLocalServer::newConnection, this, [this] { accept(); });
    m_listening.storeRelease(true);
    return true;
}

void BridgeServer::shutDown()
{
    m_listening.storeRelease(false);
    for (Peer *peer : std::as_const(m_peers)) {
        for (const auto &call : std::as_const(peer->pending))
            call->finish({BrowserBridge::Outcome::Kind::Lost, {}});
        peer->pending.clear();
        peer->socket->disconnect(this);
        peer->socket->abort();
        delete peer->socket;
        delete peer;
    }
    m_peers.clear();
    {
        QMutexLocker lock(&m_connectedMutex);
        m_connected.clear();
    }
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

bool BridgeServer::trusted(QLocalSocket *socket) const
{
    struct ucred cred
    {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    if (cred.uid != ::getuid() || cred.pid <= 0)
        return false;
    // Identity is the executable the peer runs, never a name it gives.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(cred.pid));
    if (exe.isEmpty())
        return false;
    for (const QString &host : m_config.hostPaths) {
        const QString installed = QFileInfo(host).canonicalFilePath();
        if (!installed.isEmpty() && installed == exe)
            return true;
    }
    return false;
}

void BridgeServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_peers.size() >= m_config.maxPeers || !trusted(socket)) {
            qCWarning(lcBridge) << "refused a peer that is not the installed browser host";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *peer = new Peer;
        peer->socket = socket;
        peer->focusSerial = ++m_serial;
        m_peers.append(peer);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, peer] { readFrom(peer); });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this, peer] { drop(peer, nullptr); });
        if (socket->bytesAvailable() > 0)
            readFrom(peer);
    }
}

void BridgeServer::readFrom(Peer *peer)
{
    if (!m_peers.contains(peer))
        return;
    peer->buffer.append(peer->socket->readAll());
    while (peer->buffer.size() >= 4) {
        quint32 length = 0;
        std::memcpy(&length, peer->buffer.constData(), 4); // native byte order
        if (length == 0 || length > BrowserBridge::maxFrameToSarvel)
            return drop(peer, "a frame of a length out of bounds");
        if (peer->buffer.size() < qsizetype(4 + length))
            return;
        const QByteArray body = peer->buffer.mid(4, length);
        peer->buffer.remove(0, 4 + length);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return drop(peer, "a frame that is not a JSON object");
        if (!handle(peer, doc.object()))
            return drop(peer, "a malformed message");
    }
}

bool BridgeServer::handle(Peer *peer, const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    if (peer->browser.isEmpty()) {
        // The first frame says which browser the host speaks for, in our protocol.
        static const QRegularExpression desktopId(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
        const QString browser = message.value(QStringLiteral("browser")).toString();
        const QJsonValue protocol = message.value(QStringLiteral("protocol"));
        if (type != QLatin1String("hello") || !desktopId.match(browser).hasMatch() || !protocol.isDouble() ||
            protocol.toDouble() != BrowserBridge::protocolVersion)
            return false;
        peer->browser = browser;
        {
            QMutexLocker lock(&m_connectedMutex);
            ++m_connected[browser];
        }
        peersChanged();
        return true;
    }
    if (type == QLatin1String("focus")) {
        const QJsonValue focused = message.value(QStringLiteral("focused"));
        if (!focused.isBool())
            return false;
        peer->focused = focused.toBool();
        if (peer->focused)
            peer->focusSerial = ++m_serial;
        return true;
    }
    if (type != QLatin1String("reply"))
        return false;
    const QJsonValue idValue = message.value(QStringLiteral("id"));
    const double rawId = idValue.toDouble(-1);
    if (!idValue.isDouble() || rawId < 1 || rawId > 9007199254740991.0 || rawId != double(qint64(rawId)))
        return false;
    const qint64 id = qint64(rawId);
    const QJsonValue result = message.value(QStringLiteral("result"));
    const QJsonValue error = message.value(QStringLiteral("error"));
    if (result.isString() == error.isString())
        return false; // exactly one of the two
    if (peer->expired.remove(id))
        return true; // its caller stopped waiting
    // Only an answer to a question this peer was asked counts.
    const auto call = peer->pending.take(id);
    if (!call)
        return false;
    if (result.isString())
        call->finish({BrowserBridge::Outcome::Kind::Reply, result.toString()});
    else
        call->finish({BrowserBridge::Outcome::Kind::Error, error.toString()});
    return true;
}

void BridgeServer::drop(Peer *peer, const char *why)
{
    if (!m_peers.removeOne(peer))
        return;
    if (why)
        qCWarning(lcBridge) << "closed the browser host's connection:" << why;
    if (!peer->browser.isEmpty()) {
        QMutexLocker lock(&m_connectedMutex);
        if (--m_connected[peer->browser] <= 0)
            m_connected.remove(peer->browser);
    }
    for (const auto &call : std::as_const(peer->pending))
        call->finish({BrowserBridge::Outcome::Kind::Lost, {}});
    peer->pending.clear();
    const bool greeted = !peer->browser.isEmpty();
    peer->socket->disconnect(this);
    peer->socket->abort();
    peer->socket->deleteLater();
    delete peer;
    if (greeted)
        peersChanged();
}

void BridgeServer::peersChanged()
{
    if (m_config.onPeersChanged)
        m_config.onPeersChanged();
    QMetaObject::invokeMethod(m_notices, &BrowserConnectionNotices::changed, Qt::QueuedConnection);
}

QList<BridgeServer::Peer *> BridgeServer::peersOf(const QString &browser) const
{
    QList<Peer *> out;
    for (Peer *p : m_peers) {
        if (!p->browser.isEmpty() && p->browser == browser)
            out.append(p);
    }
    return out;
}

void BridgeServer::dispatch(const std::shared_ptr<BridgeCall> &call, const QString &browser, const QString &op,
                            const QJsonObject &args)
{
    QList<Peer *> targets = peersOf(browser);
    if (op == QLatin1String("frontTab") && targets.size() > 1) {
        // The profile whose window has the focus, else the one that had it last.
        Peer *best = targets.first();
        for (Peer *p : targets) {
            if (std::pair(p->focused, p->focusSerial) > std::pair(best->focused, best->focusSerial))
                best = p;
        }
        targets = {best};
    }
    {
        std::lock_guard lock(call->mutex);
        call->dispatched = true;
        call->outstanding = int(targets.size());
        if (targets.isEmpty())
            call->outcomes.append({BrowserBridge::Outcome::Kind::NotConnected, {}});
    }
    for (Peer *peer : targets) {
        const qint64 id = m_nextId++;
        const QJsonObject request{{QStringLiteral("type"), QStringLiteral("request")},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("op"), op},
                                  {QStringLiteral("args"), args}};
        const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
        if (body.size() > BrowserBridge::maxFrameToBrowser) {
            call->finish({BrowserBridge::Outcome::Kind::Error, QStringLiteral("request too large")});
            continue;
        }
        const quint32 length = quint32(body.size());
        QByteArray frame(4, Qt::Uninitialized);
        std::memcpy(frame.data(), &length, 4);
        frame.append(body);
        peer->pending.insert(id, call);
        peer->socket->write(frame);
        peer->socket->flush();
    }
    if (targets.isEmpty())
        call->done.notify_all();
}

void BridgeServer::abandon(const std::shared_ptr<BridgeCall> &call)
{
    for (Peer *peer : std::as_const(m_peers)) {
        for (auto it = peer->pending.begin(); it != peer->pending.end();) {
            if (it.value() == call) {
                // A reply may still come; it is dropped, never taken for another request.
                if (peer->expired.size() >= 256)
                    peer->expired.clear();
                peer->expired.insert(it.key());
                it = peer->pending.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// --- The bridge

BrowserBridge::Config BrowserBridge::applicationConfig(const QString &dataFolder, const QString &applicationDir,
                                                       std::function<bool(const QString &browser)> isSetUp)
{
    Config config;
    config.socketPath = defaultSocketPath();
    config.dataFolder = dataFolder;
    config.hostPaths = {QDir(dataFolder).filePath(QStringLiteral("browser-host/sarvel-browser-host")),
                        QDir(applicationDir).filePath(QStringLiteral("sarvel-browser-host"))};
    config.isSetUp = std::move(isSetUp);
    return config;
}

BrowserBridge::BrowserBridge(Config config) : m_config(std::move(config))
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("browser-bridge"));
    m_notices = new BrowserConnectionNotices;
    m_server = new BridgeServer(m_config, m_notices);
    m_server->moveToThread(m_thread);
    m_thread->start();
}

BrowserBridge::~BrowserBridge()
{
    BridgeServer *server = m_server;
    // Callers still waiting hear that the connection is gone. The bridge's thread gets a bound to
    // end in; a thread that does not is logged and left to the end of the process with what it
    // holds, since deleting them under it would be worse.
    const QDeadlineTimer deadline(kExitWaitMs);
    auto shutDown = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        server,
        [server, shutDown] {
            server->shutDown();
            shutDown->release();
        },
        Qt::QueuedConnection);
    const bool closed = shutDown->tryAcquire(1, int(deadline.remainingTime()));
    m_thread->quit();
    if (!closed || !m_thread->wait(deadline)) {
        qCWarning(lcBridge) << "the browser bridge's thread was still running after" << kExitWaitMs << "ms; going on without it";
        return;
    }
    delete m_server;
    delete m_thread;
    // Last: the thread that told it of browsers has ended; a notice still queued goes with it.
    delete m_notices;
}

bool BrowserBridge::start()
{
    bool ok = false;
    BridgeServer *server = m_server;
    QMetaObject::invokeMethod(
        server, [server, &ok] { ok = server->isListening() || server->listen(); }, Qt::BlockingQueuedConnection);
    return ok;
}

bool BrowserBridge::isListening() const
{
    return m_server->isListening();
}

bool BrowserBridge::isConnected(const QString &browser) const
{
    return m_server->connectedProfiles(browser) > 0;
}

int BrowserBridge::connectedProfiles(const QString &browser) const
{
    return m_server->connectedProfiles(browser);
}

bool BrowserBridge::anyConnected() const
{
    return m_server->anyConnected();
}

bool BrowserBridge::isSetUp(const QString &browser) const
{
    return m_config.isSetUp && m_config.isSetUp(browser);
}

BrowserBridge::Outcome BrowserBridge::call(const QString &browser, const QString &op, const QJsonObject &args, int timeoutMs)
{
    Q_ASSERT(QThread::currentThread() != m_thread);
    if (!isListening() || !isConnected(browser))
        return {Outcome::Kind::NotConnected, {}};
    auto call = std::make_shared<BridgeCall>();
    BridgeServer *server = m_server;
    QMetaObject::invokeMethod(
        server, [server, call, browser, op, args] { server->dispatch(call, browser, op, args); }, Qt::QueuedConnection);
    QList<Outcome> outcomes;
    bool timedOut = false;
    {
        std::unique_lock lock(call->mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1));
        timedOut = !call->done.wait_until(lock, deadline, [&] { return call->dispatched && call->outstanding <= 0; });
        outcomes = call->outcomes;
    }
    if (timedOut)
        QMetaObject::invokeMethod(
            server, [server, call] { server->abandon(call); }, Qt::QueuedConnection);

    QStringList replies;
    QString error;
    bool lost = false;
    for (const Outcome &o : std::as_const(outcomes)) {
        switch (o.kind) {
        case Outcome::Kind::Reply:
            replies.append(o.text);
            break;
        case Outcome::Kind::Error:
            if (error.isEmpty())
                error = o.text;
            break;
        case Outcome::Kind::Lost:
            lost = true;
            break;
        case Outcome::Kind::NotConnected:
            return o;
        case Outcome::Kind::TimedOut:
            break;
        }
    }
    if (!replies.isEmpty()) {
        if (op == QLatin1String("sweep"))
            return {Outcome::Kind::Reply, combineSweeps(replies)};
        if (op == QLatin1String("media"))
            return {Outcome::Kind::Reply, combineMedia(replies)};
        return {Outcome::Kind::Reply, replies.first()};
    }
    if (!error.isEmpty())
        return {Outcome::Kind::Error, error};
    if (timedOut)
        return {Outcome::Kind::TimedOut, {}};
    if (lost)
        return {Outcome::Kind::Lost, {}};
    return {Outcome::Kind::NotConnected, {}};
}

QString BrowserBridge::combineSweeps(const QStringList &replies)
{
    if (replies.size() == 1)
        return replies.first();
    // Each profile's count is its browser's word: only digits count, and each is held to the
    // most one sweep can close, so the sum stays small.
    static const QRegularExpression digits(QStringLiteral("^[ \\t]*([0-9]+)[ \\t]*$"));
    qint64 count = 0;
    QStringList urls;
    for (const QString &reply : replies) {
        const QStringList lines = reply.split(QLatin1Char('\n'));
        const QRegularExpressionMatch m = digits.match(lines.first());
        bool fits = false;
        const qint64 n = m.hasMatch() ? m.captured(1).toLongLong(&fits) : 0;
        count += !m.hasMatch() ? 0 : fits ? std::min(n, maxClosedPerSweep) : maxClosedPerSweep;
        for (int i = 1; i < lines.size(); ++i) {
            if (!lines.at(i).isEmpty())
                urls.append(lines.at(i));
        }
    }
    return QString::number(count) + QLatin1Char('\n') + urls.join(QLatin1Char('\n'));
}

QString BrowserBridge::combineMedia(const QStringList &replies)
{
    QStringList lines;
    for (const QString &reply : replies) {
        for (const QString &line : reply.split(QLatin1Char('\n'))) {
            if (!line.isEmpty())
                lines.append(line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString BrowserBridge::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isAbsolute())
        return {};
    return runtime + QStringLiteral("/sarvel/browser-bridge");
}
