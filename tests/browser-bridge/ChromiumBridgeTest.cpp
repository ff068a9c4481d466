// The extension in Debian's Chromium, headless, end to end: the browser starts the real host,
// which reaches a test-side Sarvel end speaking the protocol; pages are served under real site
// names by a loopback server. Sweeps, the front tab, media tabs and refusals.

#include "ChromiumHarness.h"
#include "shield/AppBlockingManager.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>

namespace {

using BridgeTest::page;
using BridgeTest::kBrowserStartMs;

class BridgeInChromium : public BridgeTest::ChromiumHarness
{
protected:
    void SetUp() override
    {
        ChromiumHarness::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(BridgeTest::listen(m_sarvel, m_runtime));
        if (!loadsUnpacked())
            return;
        launchWithExtension();
        if (HasFatalFailure())
            return;
        // The extension connects through the host at start-up.
        ASSERT_TRUE(waitUntil([&] { return m_sarvel.hasPendingConnections(); }, kBrowserStartMs)) << log();
        m_peer = m_sarvel.nextPendingConnection();
        EXPECT_EQ(BridgeTest::object(BridgeTest::readFrame(m_peer, kBrowserStartMs)),
                  (QJsonObject{{"type", "hello"}, {"browser", "chromium"}, {"protocol", 1}}));
    }

    // Whether the test runs with the unpacked copy loaded from the sources.
    virtual bool loadsUnpacked() const { return true; }

    // One request to the extension; its reply (focus reports on the way are skipped).
    QJsonObject request(const QString &op, const QJsonObject &args)
    {
        const int id = ++m_lastId;
        m_peer->write(BridgeTest::frame(QJsonObject{{"type", "request"}, {"id", id}, {"op", op}, {"args", args}}));
        m_peer->flush();
        for (;;) {
            const QJsonObject message = BridgeTest::object(BridgeTest::readFrame(m_peer, kBrowserStartMs));
            if (message.isEmpty())
                return {};
            if (message.value("type").toString() == QLatin1String("focus"))
                continue;
            EXPECT_EQ(message.value("id").toInt(), id);
            return message;
        }
    }

    QLocalServer m_sarvel;
    QLocalSocket *m_peer = nullptr;
    int m_lastId = 0;
};

TEST_F(BridgeInChromium, SweepClosesBlockedTabsLastFirstAndKeepsAllowedOnes)
{
    const QString x = QStringLiteral("dQw4w9WgXcQ"); // the allowed video
    const QString y = QStringLiteral("abcdefghijk");
    const QStringList opened = {
        "http://m.youtube.com/watch?v=" + y, // closed: a mobile host of the video site
        "http://x.com/home", // closed: a blocked social site
        "http://music.youtube.com/watch?v=" + y, // kept: the music subdomain
        "http://studio.youtube.com/channel/UC1", // kept: the studio subdomain
        "http://notyoutube.com/watch?v=" + y, // kept: the same letters without a dot before them
        "http://www.youtube.com/watch?v=" + x, // kept while X is allowed
        "http://youtu.be/" + x,
        "http://www.youtube.com/shorts/" + x,
        "http://www.youtube.com/embed/" + x,
        "http://www.youtube.com/live/" + x,
    };
    for (const QString &url : opened)
        ASSERT_FALSE(openTab(url).isEmpty());
    // The browser's own addresses (the video site's pages go over https), once every tab's load
    // has ended.
    QStringList shown;
    const auto settled = [&] {
        shown.clear();
        const QJsonArray now = tabs();
        for (const QString &url : opened) {
            for (const QJsonValue &t : now) {
                const QString u = t.toObject().value("url").toString();
                const QString title = t.toObject().value("title").toString();
                if (QUrl(u).host() == QUrl(url).host() && QUrl(u).path() == QUrl(url).path() &&
                    QUrl(u).query() == QUrl(url).query() && !title.isEmpty() && !title.contains(QLatin1String("://")))
                    shown << u;
            }
        }
        return shown.size() == opened.size();
    };
    EXPECT_TRUE(waitUntil(settled, kBrowserStartMs)) << QJsonDocument(tabs()).toJson().toStdString();
    ASSERT_EQ(shown.size(), opened.size()) << shown.join(QLatin1Char(' ')).toStdString();

    const QJsonObject first = request(QStringLiteral("sweep"), sweepArgs({x}));
    ASSERT_TRUE(first.contains("result")) << QJsonDocument(first).toJson().toStdString();
    EXPECT_EQ(first.value("result").toString(), QStringLiteral("2\n") + shown.at(0));
    ScriptResult script;
    script.stringValue = first.value("result").toString();
    const AppBlockingManager::SweepResult read = AppBlockingManager::interpret(script, AppBlockingManager::browsers().first());
    ASSERT_TRUE(read.sweep.has_value());
    EXPECT_EQ(read.sweep->closed, 2);
    EXPECT_EQ(read.sweep->youTubeURLs, QStringList{shown.at(0)});
    QStringList kept = shown.mid(2) << QStringLiteral("about:blank");
    kept.sort();
    EXPECT_EQ(tabURLs(), kept);

    // Without the allowed id its five pages go, the last tab first.
    const QJsonObject second = request(QStringLiteral("sweep"), sweepArgs({}));
    QStringList lastFirst = shown.mid(5);
    std::reverse(lastFirst.begin(), lastFirst.end());
    EXPECT_EQ(second.value("result").toString(), QStringLiteral("5\n") + lastFirst.join(QLatin1Char('\n')));
    script.stringValue = second.value("result").toString();
    const AppBlockingManager::SweepResult readAgain = AppBlockingManager::interpret(script, AppBlockingManager::browsers().first());
    ASSERT_TRUE(readAgain.sweep.has_value());
    EXPECT_EQ(readAgain.sweep->closed, 5);
    EXPECT_EQ(readAgain.sweep->youTubeURLs, lastFirst);
    kept = shown.mid(2, 3) << QStringLiteral("about:blank");
    kept.sort();
    EXPECT_EQ(tabURLs(), kept);

    // Nothing left to close: the count alone.
    EXPECT_EQ(request(QStringLiteral("sweep"), sweepArgs({})).value("result").toString(), QStringLiteral("0\n"));
}

TEST_F(BridgeInChromium, FrontTabIsTheActiveTabOfTheLastFocusedWindow)
{
    const QString news = openTab(QStringLiteral("http://news.example.org/today"));
    ASSERT_TRUE(pageReady("other"));
    const QString shop = openTab(QStringLiteral("http://shop.example.org/cart"));
    ASSERT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://shop.example.org/cart")) == QLatin1String("page"); }, kBrowserStartMs));
    devTools("GET", QStringLiteral("/json/activate/") + news);
    EXPECT_EQ(request(QStringLiteral("frontTab"), {}).value("result").toString(), QStringLiteral("http://news.example.org/today"));
    devTools("GET", QStringLiteral("/json/activate/") + shop);
    EXPECT_EQ(request(QStringLiteral("frontTab"), {}).value("result").toString(), QStringLiteral("http://shop.example.org/cart"));
}

TEST_F(BridgeInChromium, MediaFunctionsRunOnlyInMediaTabs)
{
    openTab(QStringLiteral("http://open.spotify.com/play"));
    ASSERT_TRUE(pageReady("play"));
    openTab(QStringLiteral("http://youtu.be/volume"));
    ASSERT_TRUE(pageReady("volume"));
    // Not a media site: never read, never lowered.
    openTab(QStringLiteral("http://news.example.org/volume"));
    ASSERT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://news.example.org/volume")) == QLatin1String("volume 1"); }, kBrowserStartMs));

    const QJsonObject read = request(QStringLiteral("media"), mediaArgs(QStringLiteral("read")));
    const QStringList lines = NowPlayingText::parseTabReply(read.value("result").toString()).lines;
    ASSERT_EQ(lines.size(), 2) << read.value("result").toString().toStdString();
    QList<NowPlayingText::ReadTrack> tracks;
    for (const QString &line : lines) {
        if (const auto track = NowPlayingText::parseReaderLine(line))
            tracks << *track;
    }
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks.first().title, QStringLiteral("Song"));
    EXPECT_EQ(tracks.first().artist, QStringLiteral("Band"));
    EXPECT_EQ(tracks.first().artworkURL, std::optional<QString>(QStringLiteral("https://i.example/large.png")));

    // Lowered to a quarter, then put back, without a fade.
    EXPECT_EQ(request(QStringLiteral("media"), mediaArgs(QStringLiteral("volume"), 0.25, 0)).value("result").toString(), QString());
    EXPECT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/volume")) == QLatin1String("volume 0.25"); }, kBrowserStartMs))
        << titleOf(QStringLiteral("http://youtu.be/volume")).toStdString();
    request(QStringLiteral("media"), mediaArgs(QStringLiteral("volume"), 1.0, 0));
    EXPECT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/volume")) == QLatin1String("volume 1"); }, kBrowserStartMs))
        << titleOf(QStringLiteral("http://youtu.be/volume")).toStdString();
    EXPECT_EQ(titleOf(QStringLiteral("http://news.example.org/volume")), QStringLiteral("volume 1"));
}

TEST_F(BridgeInChromium, PauseStopsWhatPlaysInAMediaTab)
{
    // Most media sites' pages go over https, which the loopback server does not speak; the
    // short-link host is a media site served over http.
    openTab(QStringLiteral("http://youtu.be/playing"));
    ASSERT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/playing")) == QLatin1String("playing"); }, kBrowserStartMs))
        << titleOf(QStringLiteral("http://youtu.be/playing")).toStdString() << log();
    const QJsonObject paused = request(QStringLiteral("media"), mediaArgs(QStringLiteral("pause")));
    EXPECT_EQ(paused.value("result").toString(), QString());
    EXPECT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/playing")) == QLatin1String("paused"); }, kBrowserStartMs));
}

TEST_F(BridgeInChromium, RefusedRequestsLeaveTheTabsAsTheyWere)
{
    openTab(QStringLiteral("http://x.com/home"));
    openTab(QStringLiteral("http://youtu.be/volume"));
    ASSERT_TRUE(pageReady("volume"));
    ASSERT_TRUE(tabsSettled(3)); // with the first, blank tab
    const QStringList before = tabURLs();

    QJsonObject badId = sweepArgs({QStringLiteral("abc\"; closeAll")});
    QJsonObject tooMany = sweepArgs({});
    QJsonArray hosts;
    for (int i = 0; i < 65; ++i)
        hosts.append(QStringLiteral("x.com"));
    tooMany.insert("blocked", hosts);
    const QList<std::pair<QString, QJsonObject>> refused = {
        {QStringLiteral("closeAll"), {}},
        {QStringLiteral("sweep"), badId},
        {QStringLiteral("sweep"), tooMany},
        {QStringLiteral("media"), mediaArgs(QStringLiteral("volume"), 2.0, 0)},
        {QStringLiteral("media"), mediaArgs(QStringLiteral("volume"), 0.25, 10001)},
        {QStringLiteral("media"), QJsonObject{{"fn", "eval"}, {"fragments", QJsonArray{"youtu.be/"}}}},
    };
    for (const auto &[op, args] : refused) {
        SCOPED_TRACE(QJsonDocument(args).toJson(QJsonDocument::Compact).toStdString());
        const QJsonObject reply = request(op, args);
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
        EXPECT_FALSE(reply.contains("result"));
    }
    EXPECT_EQ(tabURLs(), before);
    EXPECT_EQ(titleOf(QStringLiteral("http://youtu.be/volume")), QStringLiteral("volume 1"));

    // A request without a usable id is no request: the extension hangs up.
    m_peer->write(BridgeTest::frame(QJsonObject{{"type", "request"}, {"id", -1}, {"op", "frontTab"}, {"args", QJsonObject{}}}));
    m_peer->flush();
    EXPECT_TRUE(m_peer->state() == QLocalSocket::UnconnectedState || m_peer->waitForDisconnected(10000));
    EXPECT_EQ(tabURLs(), before);
}

// --- A copy packed on this computer

// Installed the way set-up installs it for Debian's Chromium: a file in the profile's
// "External Extensions" names a .crx signed with a key made here, so its id is its own.
class PackedExtensionInChromium : public BridgeInChromium
{
protected:
    bool loadsUnpacked() const override { return false; }

    QByteArray runTool(const QString &program, const QStringList &args)
    {
        QProcess tool;
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start(program, args);
        EXPECT_TRUE(tool.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(tool.exitCode(), 0) << program.toStdString();
        return tool.readAllStandardOutput();
    }
};

TEST_F(PackedExtensionInChromium, InstallsFromExternalExtensionsAndGoesWithTheFile)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed, so no key can be made for a packed copy";

    // A copy of the sources, packed by the browser's own packer with a key made here.
    const QString copy = m_dir.path() + QStringLiteral("/pack/browser-extension");
    const QString sources = QStringLiteral(SARVEL_SOURCE_DIR "/resources/browser-extension");
    QDirIterator files(sources, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = copy + file.mid(sources.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        ASSERT_TRUE(QFile::copy(file, target));
    }
    const QString key = m_dir.path() + QStringLiteral("/pack/key.pem");
    runTool(openssl, {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", key});
    runTool(m_chromium,
            {"--headless=new", "--no-sandbox", "--user-data-dir=" + m_dir.path() + "/pack/profile", "--pack-extension=" + copy,
             "--pack-extension-key=" + key});
    const QString crx = copy + QStringLiteral(".crx");
    ASSERT_TRUE(QFileInfo::exists(crx));
    const QString id = BridgeTest::extensionId(runTool(openssl, {"pkey", "-in", key, "-pubout", "-outform", "DER"}));
    ASSERT_EQ(id.size(), 32);
    ASSERT_NE(id.toStdString(), std::string(BrowserHost::kUnpackedExtensionId));

    // The host answers the packed copy's id once set-up lists it.
    writeHostManifest({QString::fromLatin1(BrowserHost::kUnpackedExtensionId.data(), 32), id});
    QFile ids(m_links + QStringLiteral("/extension-ids"));
    ASSERT_TRUE(ids.open(QIODevice::WriteOnly));
    ids.write(id.toLatin1() + '\n');
    ids.close();
    const QString external = m_userData + QStringLiteral("/External Extensions/") + id + QStringLiteral(".json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(external).path()));
    QFile externalFile(external);
    ASSERT_TRUE(externalFile.open(QIODevice::WriteOnly));
    QFile manifestFile(sources + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(manifestFile.open(QIODevice::ReadOnly));
    const QString version = QJsonDocument::fromJson(manifestFile.readAll()).object().value("version").toString();
    externalFile.write(QJsonDocument(QJsonObject{{"external_crx", crx}, {"external_version", version}}).toJson());
    externalFile.close();

    launch({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return m_sarvel.hasPendingConnections(); }, kBrowserStartMs)) << log();
    m_peer = m_sarvel.nextPendingConnection();
    EXPECT_EQ(BridgeTest::object(BridgeTest::readFrame(m_peer, kBrowserStartMs)).value("browser").toString(), QStringLiteral("chromium"));
    EXPECT_EQ(request(QStringLiteral("frontTab"), {}).value("result").toString(), QStringLiteral("about:blank"));
    ASSERT_TRUE(QFileInfo::exists(m_userData + QStringLiteral("/Default/Extensions/") + id));

    // Set-up's file removed: at the next start the browser drops the extension, which no longer connects.
    quitBrowser();
    delete m_peer;
    m_peer = nullptr;
    ASSERT_TRUE(QFile::remove(external));
    launch({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(m_userData + QStringLiteral("/Default/Extensions/") + id); }, kBrowserStartMs));
    EXPECT_FALSE(m_sarvel.hasPendingConnections());
}

} // namespace
