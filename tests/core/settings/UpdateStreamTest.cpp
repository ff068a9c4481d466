#include "UpdaterFixture.h"

#include "platform/Worker.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

namespace {

// Sends one reply of `total` bytes with no declared length (the body ends when the connection
// closes), from one reused buffer, on a thread of its own: the test itself holds no body.
class StreamingServer : public QThread
{
public:
    explicit StreamingServer(qint64 total) : m_total(total) {}
    ~StreamingServer() override { wait(); }

    quint16 waitForPort()
    {
        while (m_port == 0 && !isFinished())
            QThread::msleep(5);
        return m_port;
    }
    qint64 sent() const { return m_sent; }
    bool finishedEarly() const { return m_sent < m_total; }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return;
        m_port = server.serverPort();
        if (!server.waitForNewConnection(30000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        QByteArray head;
        while (!head.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
            head += socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/gzip\r\nConnection: close\r\n\r\n");
        const QByteArray chunk(256 * 1024, 'x');
        while (m_sent < m_total && socket->state() == QAbstractSocket::ConnectedState) {
            const qint64 n = socket->write(chunk.constData(), qMin<qint64>(chunk.size(), m_total - m_sent));
            if (n <= 0)
                break;
            m_sent += n;
            // Only what the client takes is queued: the kernel's buffers fill and this waits.
            bool written = true;
            while (written && socket->bytesToWrite() > 0)
                written = socket->waitForBytesWritten(20000);
            if (!written)
                break;
        }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(5000);
    }

private:
    const qint64 m_total;
    std::atomic<quint16> m_port{0};
    std::atomic<qint64> m_sent{0};
};

// The most a loopback connection's receive and send buffers can hold together on this machine:
// the kernel grows them towards these limits under load.
qint64 kernelSocketBuffers()
{
    const auto largest = [](const char *path) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            return 0LL;
        return f.readAll().simplified().split(' ').last().toLongLong();
    };
    const qint64 both = largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
    return both > 0 ? both : 32LL * 1024 * 1024;
}

// The process's resident set in kB ("VmRSS" or the peak "VmHWM").
qint64 residentKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// A compromised update site sends a 700 MB body with a signed-looking but oversized size: the
// download stops at the 512 MB cap, the process's memory stays flat while it streams, and the
// refusal leaves no work folder.
TEST_F(UpdaterTest, A700MegabyteBodyStopsAtTheCapWithMemoryBounded)
{
    const QString sha = sha256Hex("the archive the makers signed");
    serveManifest(QStringLiteral("2.1"), 41, sha,
                  {{QStringLiteral("size"), 1e15},
                   {QStringLiteral("signatureWithSize"), key.signSized(QStringLiteral("2.1"), 41, sha, qint64(1e15))}});
    checkAndWait(false);
    ASSERT_EQ(updater->statusKind(), AppUpdater::Available);

    StreamingServer stream(700LL * 1024 * 1024);
    stream.start();
    const quint16 port = stream.waitForPort();
    ASSERT_NE(port, 0);
    qputenv("SARVEL_UPDATE_SITE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());

    // The peak starts again from here.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
        clear.write("5");
    }
    const qint64 before = residentKb("VmRSS:");
    ASSERT_GT(before, 0);

    QSignalSpy changed(updater.get(), &AppUpdater::statusChanged);
    updater->install();
    while (updater->statusKind() == AppUpdater::Installing && changed.wait(60000)) {
    }
    EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::downloadMessage()));
    const qint64 peak = residentKb("VmHWM:");

    stream.wait(30000);
    EXPECT_TRUE(stream.finishedEarly());
    // What reached the socket: the cap, the kernel's buffers on both ends (as large as this
    // machine lets them grow) and the reply's buffer and a chunk.
    EXPECT_LE(stream.sent(), AppUpdater::kDefaultDownloadCap + kernelSocketBuffers() + 4LL * 1024 * 1024);
    EXPECT_GT(stream.sent(), AppUpdater::kDefaultDownloadCap);
    EXPECT_LT(peak - before, 48 * 1024) << "the peak grew by " << (peak - before) / 1024 << " MB";
    ASSERT_TRUE(files.settle());
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_TRUE(spawned.isEmpty());
}
