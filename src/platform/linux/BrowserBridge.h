#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;
class BridgeServer;
class BrowserConnectionNotices;

// Sarvel's end of the browser extension: a local socket that the extension's native host
// connects to. Only the installed host of this user is heard, and only after it said which
// browser it speaks for. Requests wait on the caller's thread for their reply or their time-out;
// the socket work runs on a thread of its own, so a slow browser never holds the main thread.
class BrowserBridge
{
public:
    struct Config
    {
        QString socketPath; // where to listen; its folder is made private to this user
        QStringList hostPaths; // the host executables a peer must be running
        QString dataFolder; // where the hosts' links live (`browser-host/<desktop id>`)
        // Whether a browser is set up (our host manifest present); none is without it.
        std::function<bool(const QString &browser)> isSetUp;
        int maxPeers = 16;
        // Called on the bridge's thread when a browser connects or goes; for tests.
        std::function<void()> onPeersChanged;
    };

    struct Outcome
    {
        enum class Kind { Reply, Error, NotConnected, TimedOut, Lost };
        Kind kind = Kind::NotConnected;
        QString text; // the reply, or the extension's error
    };

    static constexpr int protocolVersion = 1;
    static constexpr qint64 maxFrameToSarvel = 1 << 20;
    static constexpr qint64 maxFrameToBrowser = 64 << 10;
    // The most tabs one profile's sweep is taken to have closed.
    static constexpr qint64 maxClosedPerSweep = 10000;

    // What the application listens with: the socket of this user's runtime folder, and only the
    // helper set-up installed in the data folder or the one shipped beside the application.
    static Config applicationConfig(const QString &dataFolder, const QString &applicationDir,
                                    std::function<bool(const QString &browser)> isSetUp);

    explicit BrowserBridge(Config config);
    // Waits up to kExitWaitMs for the bridge's thread to close its connections and end.
    ~BrowserBridge();
    static constexpr int kExitWaitMs = 2000;
    BrowserBridge(const BrowserBridge &) = delete;
    BrowserBridge &operator=(const BrowserBridge &) = delete;

    // Makes the folder and listens; false when there is no place for the socket.
    bool start();
    bool isListening() const;

    // Whether the extension of a browser (its desktop id) is connected now.
    bool isConnected(const QString &browser) const;
    // How many profiles of a browser are connected now.
    int connectedProfiles(const QString &browser) const;
    bool anyConnected() const;
    bool isSetUp(const QString &browser) const;
    // Tells on the thread that built the bridge when a browser connects or goes.
    BrowserConnectionNotices *notices() const { return m_notices; }

    // Sends one request and waits for the answer; blocking, from any thread but the bridge's.
    // A sweep or media request goes to every connected profile of the browser and the answers
    // are combined; the front tab is asked of the profile whose window has the focus.
    Outcome call(const QString &browser, const QString &op, const QJsonObject &args, int timeoutMs);

    // Several profiles' sweep replies as one: counts summed (each a plain number held to
    // `maxClosedPerSweep`, else none), addresses in reply order.
    static QString combineSweeps(const QStringList &replies);
    // Several profiles' media replies as one: the non-empty lines in order.
    static QString combineMedia(const QStringList &replies);

    // `$XDG_RUNTIME_DIR/sarvel/browser-bridge`; empty when the runtime folder is unknown.
    static QString defaultSocketPath();

private:
    Config m_config;
    QThread *m_thread = nullptr;
    BridgeServer *m_server = nullptr;
    BrowserConnectionNotices *m_notices = nullptr;
};
