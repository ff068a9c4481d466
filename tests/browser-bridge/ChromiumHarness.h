#pragma once

// Debian's Chromium, headless, on a profile of its own in a temporary folder: the Sarvel
// extension's native host linked as set-up links it, pages served under real site names by a
// loopback server, tabs opened and listed through the browser's DevTools port. A test adds
// Sarvel's end of the socket and starts the browser. Waits return as soon as what they wait for
// is there; their bounds are generous, for a machine that starts several browsers at once.

#include "BridgeTestKit.h"
#include "EventLoopWait.h"
#include "HttpTestServer.h"
#include "Origin.h"
#include "screentime/NowPlayingText.h"
#include "shield/DistractionRules.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace BridgeTest {

// A page that tells the server when its script has run, so tests wait on the page, not a clock.
inline QByteArray page(const QByteArray &name, const QByteArray &title, const QByteArray &body = {})
{
    return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body + "<script>fetch('/ready/" + name +
        "')</script></body></html>";
}

// One second of silence, looped by the page that plays.
inline QByteArray silentWave()
{
    const quint32 rate = 8000;
    const quint32 samples = rate;
    QByteArray wav;
    const auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav.append("RIFF");
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    wav.append("data");
    u32(samples);
    wav.append(QByteArray(int(samples), char(0x80)));
    return wav;
}

// How long a browser may take to start, or its extension to connect, on a loaded machine.
constexpr int kBrowserStartMs = 120000;

class ChromiumHarness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            GTEST_SKIP() << "Debian's chromium is not installed, so the extension cannot be run here";
        ASSERT_TRUE(m_dir.isValid());
        m_userData = m_dir.path() + QStringLiteral("/profile");
        m_runtime = m_dir.path() + QStringLiteral("/run");
        m_links = m_dir.path() + QStringLiteral("/browser-host");
        ASSERT_TRUE(QDir().mkpath(m_userData + QStringLiteral("/NativeMessagingHosts")));
        ASSERT_TRUE(QDir().mkpath(m_links));
        ASSERT_TRUE(BridgeTest::makePrivateFolder(m_runtime));
        ASSERT_TRUE(QFile::link(QStringLiteral(SARVEL_BROWSER_HOST), m_links + QStringLiteral("/chromium")));
        writeHostManifest({QString::fromLatin1(BrowserHost::kUnpackedExtensionId.data(), 32)});
        startPages();
    }

    // The loopback server of the pages, and the one the video site's secure pages end on.
    void startPages()
    {
        m_pages.setFallback([](const HttpTestServer::Request &request) {
            HttpTestServer::Reply reply;
            reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
            if (request.path.startsWith("/ready/")) {
                reply.body = "ok";
            } else if (request.path == "/play") {
                reply.body = page("play", "Player",
                                  "<script>navigator.mediaSession.metadata=new MediaMetadata({title:'Song',artist:'Band',"
                                  "artwork:[{src:'https://i.example/small.png'},{src:'https://i.example/large.png'}]});"
                                  "navigator.mediaSession.playbackState='playing';</script>");
            } else if (request.path == "/volume") {
                reply.body = page("volume", "volume 1",
                                  "<audio id=a></audio><script>a.addEventListener('volumechange',function(){"
                                  "document.title='volume '+a.volume})</script>");
            } else if (request.path == "/playing") {
                reply.body = page("playing", "not started",
                                  "<audio id=a src='/tone.wav' loop></audio><script>a.addEventListener('playing',function(){"
                                  "document.title='playing'});a.addEventListener('pause',function(){document.title='paused'});"
                                  "a.play()</script>");
            } else if (request.path == "/tone.wav") {
                reply.headers = {{"Content-Type", "audio/wav"}};
                reply.body = silentWave();
            } else {
                reply.body = page("other", "page");
            }
            return reply;
        });
        ASSERT_TRUE(m_pages.start());
        // The video site's pages go over https (its hosts are preloaded for it), which the page
        // server does not speak. This one answers plain text to the secure greeting, so each such
        // tab ends on an error page that keeps its address (one the browser does not reload by
        // itself, as it would after a dropped connection).
        QObject::connect(&m_hangUp, &QTcpServer::newConnection, &m_hangUp, [this] {
            while (QTcpSocket *socket = m_hangUp.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
        ASSERT_TRUE(m_hangUp.listen(QHostAddress::LocalHost, 0));
    }

    // Starts the browser with the unpacked copy loaded from the sources.
    void launchWithExtension() { launch({QStringLiteral("--load-extension=" SARVEL_SOURCE_DIR "/resources/browser-extension")}); }

    // Our host manifest in a profile (the first one when none is named).
    void writeHostManifest(const QStringList &ids, const QString &userData = {})
    {
        QJsonArray origins;
        for (const QString &id : ids)
            origins.append(QStringLiteral("chrome-extension://%1/").arg(id));
        const QString hostName = QString::fromLatin1(BrowserHost::kHostName.data(), qsizetype(BrowserHost::kHostName.size()));
        QFile hostManifest((userData.isEmpty() ? m_userData : userData) + QStringLiteral("/NativeMessagingHosts/") + hostName +
                           QStringLiteral(".json"));
        ASSERT_TRUE(hostManifest.open(QIODevice::WriteOnly));
        hostManifest.write(QJsonDocument(QJsonObject{
                                             {"name", hostName},
                                             {"description", "Sarvel"},
                                             {"path", m_links + QStringLiteral("/chromium")},
                                             {"type", "stdio"},
                                             {"allowed_origins", origins},
                                         })
                               .toJson());
    }

    // Starts the browser on the profile, with `extra` switches, and waits for its DevTools port.
    void launch(const QStringList &extra) { launchProfile(m_browser, m_userData, extra); }

    // Where the loopback servers answer for every site.
    QString hostRules() const
    {
        return QStringLiteral("--host-resolver-rules=MAP *.youtube.com 127.0.0.1:%1, MAP * 127.0.0.1:%2, EXCLUDE localhost")
            .arg(m_hangUp.serverPort())
            .arg(m_pages.baseUrl().port());
    }

    // Starts the browser as a desktop does: its launcher (Debian's wrapper script, which execs the
    // browser under the same process id), with windows, on `userData`. As root the browser's
    // sandbox cannot start. Waits for its DevTools port, which the test uses to open and list tabs.
    void launchAsDesktop(const QString &userData, const QString &firstTab)
    {
        QFile::remove(userData + QStringLiteral("/DevToolsActivePort"));
        m_browser.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        m_browser.setStandardOutputFile(m_dir.path() + QStringLiteral("/chromium.log"), QIODevice::Append);
        m_browser.setStandardErrorFile(m_dir.path() + QStringLiteral("/chromium.log"), QIODevice::Append);
        m_browser.start(m_chromium, {QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
                                     QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                                     QStringLiteral("--disable-sync"), QStringLiteral("--disable-gpu"),
                                     QStringLiteral("--password-store=basic"), QStringLiteral("--user-data-dir=") + userData,
                                     QStringLiteral("--remote-debugging-port=0"), hostRules(), firstTab});
        ASSERT_TRUE(m_browser.waitForStarted(kBrowserStartMs)) << m_chromium.toStdString() << " did not start";
        ASSERT_TRUE(waitUntil([&] { return devToolsPort(userData) != 0 || m_browser.state() == QProcess::NotRunning; },
                              kBrowserStartMs) &&
                    m_browser.state() == QProcess::Running)
            << "Chromium did not start: " << log();
    }

    // Starts a browser on another profile (a folder of its own) with the switches and first tab.
    void launchProfile(QProcess &browser, const QString &userData, const QStringList &extra,
                       const QString &firstTab = QStringLiteral("about:blank"))
    {
        QFile::remove(userData + QStringLiteral("/DevToolsActivePort"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        browser.setProcessEnvironment(env);
        browser.setStandardOutputFile(m_dir.path() + QStringLiteral("/chromium.log"), QIODevice::Append);
        browser.setStandardErrorFile(m_dir.path() + QStringLiteral("/chromium.log"), QIODevice::Append);
        browser.start(m_chromium,
                      QStringList{
                          QStringLiteral("--headless=new"),
                          QStringLiteral("--no-sandbox"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--user-data-dir=") + userData,
                          QStringLiteral("--remote-debugging-port=0"),
                          QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                          hostRules(),
                          QStringLiteral("--disable-breakpad"),
                      } + extra +
                          QStringList{firstTab});
        ASSERT_TRUE(browser.waitForStarted(kBrowserStartMs));
        ASSERT_TRUE(waitUntil([&] { return devToolsPort(userData) != 0; }, kBrowserStartMs)) << log();
    }

    void quitBrowser() { quitBrowser(m_browser); }

    static void quitBrowser(QProcess &browser)
    {
        if (browser.state() == QProcess::NotRunning)
            return;
        browser.terminate();
        if (!browser.waitForFinished(10000)) {
            browser.kill();
            browser.waitForFinished(5000);
        }
    }

    void TearDown() override
    {
        quitBrowser();
        // The browser's helper processes may still write their last state for a moment after it.
        if (m_dir.isValid()) {
            EXPECT_TRUE(waitUntil([&] { return QDir(m_dir.path()).removeRecursively(); }, 10000));
        }
    }

    std::string log() const
    {
        QFile file(m_dir.path() + QStringLiteral("/chromium.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().right(3000).toStdString() : std::string();
    }

    int devToolsPort(const QString &userData = {}) const
    {
        QFile file((userData.isEmpty() ? m_userData : userData) + QStringLiteral("/DevToolsActivePort"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return file.readLine().trimmed().toInt();
    }

    QByteArray devTools(const QByteArray &verb, const QString &path, const QString &userData = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(devToolsPort(userData)).arg(path)));
        QNetworkReply *reply = m_network.sendCustomRequest(request, verb);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kBrowserStartMs, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // Opens a tab and answers its target id.
    QString openTab(const QString &url)
    {
        const QJsonObject target = QJsonDocument::fromJson(devTools("PUT", QStringLiteral("/json/new?") + url)).object();
        return target.value("id").toString();
    }

    // The page tabs, in the order the browser lists them.
    QJsonArray tabs(const QString &userData = {})
    {
        QJsonArray pages;
        for (const QJsonValue &t : QJsonDocument::fromJson(devTools("GET", QStringLiteral("/json/list"), userData)).array()) {
            if (t.toObject().value("type").toString() == QLatin1String("page"))
                pages.append(t);
        }
        return pages;
    }

    // The addresses of the tabs the test opened (and the first, blank one), sorted. A secure
    // page that fails makes the browser open a tab of its own to check the network; it is left out.
    QStringList tabURLs(const QString &userData = {})
    {
        QStringList urls;
        for (const QJsonValue &t : tabs(userData)) {
            const QString url = t.toObject().value("url").toString();
            if (QUrl(url).host() != QLatin1String("connectivitycheck.gstatic.com"))
                urls << url;
        }
        urls.sort();
        return urls;
    }

    QString titleOf(const QString &url)
    {
        for (const QJsonValue &t : tabs()) {
            if (t.toObject().value("url").toString() == url)
                return t.toObject().value("title").toString();
        }
        return {};
    }

    bool pageReady(const QByteArray &name)
    {
        const auto arrived = [&] {
            for (const HttpTestServer::Request &r : m_pages.requests()) {
                if (r.path == "/ready/" + name)
                    return true;
            }
            return false;
        };
        return waitUntilSignalled(&m_pages, &HttpTestServer::requestReceived, arrived, kBrowserStartMs);
    }

    // Tabs whose load ended (a page's own title, or an error page's, which is its host).
    bool tabsSettled(int count)
    {
        return waitUntil(
            [&] {
                int settled = 0;
                for (const QJsonValue &t : tabs()) {
                    const QString title = t.toObject().value("title").toString();
                    if (!title.isEmpty() && !title.contains(QLatin1String("://")))
                        ++settled;
                }
                return settled >= count;
            },
            kBrowserStartMs);
    }

    static QJsonObject sweepArgs(const QStringList &allowedIds)
    {
        return {{"blocked", QJsonArray::fromStringList(DistractionRules::blockedDomains())},
                {"allowedDomains", QJsonArray::fromStringList(DistractionRules::allowedDomains())},
                {"allowedIds", QJsonArray::fromStringList(allowedIds)}};
    }

    static QJsonObject mediaArgs(const QString &fn, double factor = 0, int ms = 0)
    {
        QJsonObject args{{"fn", fn}, {"fragments", QJsonArray::fromStringList(NowPlayingText::mediaSites())}};
        if (fn == QLatin1String("volume")) {
            args.insert("factor", factor);
            args.insert("ms", ms);
        }
        return args;
    }

    QString m_chromium;
    QTemporaryDir m_dir;
    QString m_userData;
    QString m_runtime;
    QString m_links;
    HttpTestServer m_pages;
    QTcpServer m_hangUp;
    QProcess m_browser;
    QNetworkAccessManager m_network;
};

} // namespace BridgeTest
