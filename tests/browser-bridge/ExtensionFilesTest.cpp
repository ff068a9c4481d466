// The extension's files: its two manifests, the page functions against Sarvel's own texts, and
// the bridge's rules (run in Node, when it is installed) against the core's tab rules.

#include "BridgeTestKit.h"
#include "Origin.h"
#include "screentime/NowPlayingText.h"
#include "shield/AppBlockingManager.h"
#include "shield/DistractionRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Reads the browser extension from the source tree and holds it to what Sarvel's C++ side expects.
// The manifest and text tests load files through readFile and manifest, then compare them with
// constants and texts taken from the core. The BridgeInNode tests pass an expression and JSON
// input to run, which loads page.js and bridge.js in a fresh Node process and returns the result
// as JSON. Since each call has its own process, nothing the bridge remembers carries over to the
// next call, so a test about its memory has to do all its steps in one expression.
const QString kExtension = QStringLiteral(SARVEL_SOURCE_DIR "/resources/browser-extension");

// A file that does not open is recorded as a failure but does not stop the test, since ASSERT
// cannot be used in a function that returns a value. The caller then goes on with empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The path is relative to the extension's folder, so "firefox/manifest.json" works as well as
// "manifest.json". Text that does not parse is reported here and gives an empty object, so the
// caller's own checks then fail on missing values.
QJsonObject manifest(const QString &relative)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(kExtension + QLatin1Char('/') + relative), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << relative.toStdString();
    return doc.object();
}

// Keeps the order of the array, so callers compare order as well as content. A missing key or a
// value that is no array gives an empty list, and an entry that is no text becomes an empty
// string.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

// --- Manifests

TEST(ExtensionManifests, ChromiumManifestAsksOnlyForWhatTheBridgeUses)
{
    const QJsonObject m = manifest(QStringLiteral("manifest.json"));
    EXPECT_EQ(m.value("manifest_version").toInt(), 3);
    // The whole object is compared, so an extra key beside the service worker fails too.
    EXPECT_EQ(m.value("background").toObject(), (QJsonObject{{"service_worker", "bridge.js"}}));
    EXPECT_EQ(strings(m.value("permissions")), (QStringList{"nativeMessaging", "tabs", "scripting"}));
    const QStringList hosts = strings(m.value("host_permissions"));
    EXPECT_EQ(hosts,
              (QStringList{"*://music.youtube.com/*", "*://*.youtube.com/*", "*://youtu.be/*", "*://open.spotify.com/*",
                           "*://*.soundcloud.com/*"}));
    // One pattern per media site, each naming that site's host.
    const QStringList sites = NowPlayingText::mediaSites();
    // The loop below pairs the two lists by position, so they must have the same length and the
    // same order. A site added to NowPlayingText needs its host pattern at the same place in the
    // manifest.
    ASSERT_EQ(hosts.size(), sites.size());
    for (int i = 0; i < sites.size(); ++i) {
        // Takes what stands before the first slash: a site written as "youtu.be/" gives
        // "youtu.be".
        const QString host = sites.at(i).section(QLatin1Char('/'), 0, 0);
        const QString pattern = hosts.at(i).mid(4, hosts.at(i).size() - 6); // between "*://" and "/*"
        // A pattern may name the host itself or all its subdomains: "*.youtube.com" without its
        // first two characters is "youtube.com". In a match pattern the "*." form covers the bare
        // host as well.
        EXPECT_TRUE(pattern == host || (pattern.startsWith(QLatin1String("*.")) && pattern.mid(2) == host))
            << hosts.at(i).toStdString() << " for " << sites.at(i).toStdString();
    }
    // Heard only through the native port.
    for (const char *key : {"externally_connectable", "content_scripts", "web_accessible_resources", "optional_permissions",
                            "optional_host_permissions"})
        EXPECT_FALSE(m.contains(QLatin1String(key))) << key;

    // The key fixes the unpacked copy's id, the one the host answers to; it is a public key only.
    const QByteArray key = QByteArray::fromBase64(m.value("key").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The strict decoding option gives an empty array for malformed Base64, where the default
    // would skip the bad characters and yield some other key. This stops the test before an id is
    // worked out from nothing.
    ASSERT_FALSE(key.isEmpty());
    // Chromium derives an extension's id from the manifest key, and the native host's manifest
    // lists allowed callers by id. A changed key therefore needs a changed kUnpackedExtensionId,
    // or the browser will not let the unpacked copy start the host.
    EXPECT_EQ(BridgeTest::extensionId(key).toStdString(), std::string(BrowserHost::kUnpackedExtensionId));
    EXPECT_FALSE(m.value("key").toString().contains(QLatin1String("PRIVATE")));
}

TEST(ExtensionManifests, FirefoxManifestServesTheFrontTabWithTheSameBridge)
{
    const QJsonObject m = manifest(QStringLiteral("firefox/manifest.json"));
    EXPECT_EQ(m.value("manifest_version").toInt(), 3);
    // Firefox runs Manifest V3 background code from a list of scripts, where Chromium takes a
    // service worker, so the two manifests cannot share this entry.
    EXPECT_EQ(m.value("background").toObject(), (QJsonObject{{"scripts", QJsonArray{"bridge.js"}}}));
    // The manifest above names bridge.js, yet the source folder must not hold one: the single
    // script lives one level up, and a second copy could drift away from it.
    EXPECT_FALSE(QFile::exists(kExtension + QStringLiteral("/firefox/bridge.js")));
    // There is no "scripting" here and no host permission below, which fits a bridge that answers
    // sweep and media requests in Firefox with an error (see FirefoxServesTheFrontTabOnly).
    EXPECT_EQ(strings(m.value("permissions")), (QStringList{"nativeMessaging", "tabs"}));
    EXPECT_FALSE(m.contains(QLatin1String("host_permissions")));
    const QJsonObject gecko = m.value("browser_specific_settings").toObject().value("gecko").toObject();
    EXPECT_EQ(gecko.value("id").toString().toStdString(), std::string(BrowserHost::kGeckoId));
    // Debian 12's firefox-esr has been 115 and later.
    const QStringList version = gecko.value("strict_min_version").toString().split(QLatin1Char('.'));
    ASSERT_FALSE(version.isEmpty());
    // Just the major number is compared, so "109.0" counts as 109. A part that is no number reads
    // as 0 and fails here.
    EXPECT_GE(version.first().toInt(), 109); // Manifest V3 background scripts
    EXPECT_LE(version.first().toInt(), 115);
    for (const char *key : {"externally_connectable", "content_scripts", "web_accessible_resources"})
        EXPECT_FALSE(m.contains(QLatin1String(key))) << key;
    // Both manifests ship the same bridge, so their versions must be raised together.
    EXPECT_EQ(m.value("version"), manifest(QStringLiteral("manifest.json")).value("version"));
}

TEST(ExtensionManifests, BridgeListensOnlyToItsNativePort)
{
    // The checks below search the plain text and do not parse the script. The spelling, spaces and
    // quotes of the wanted lines matter, and a forbidden word fails the test even inside a comment
    // of bridge.js.
    const QString bridge = QString::fromUtf8(readFile(kExtension + QStringLiteral("/bridge.js")));
    EXPECT_TRUE(bridge.contains(QStringLiteral("connectNative(HOST)")));
    EXPECT_TRUE(bridge.contains(QStringLiteral("const HOST = '%1';")
                                    .arg(QLatin1String(BrowserHost::kHostName.data(), qsizetype(BrowserHost::kHostName.size())))));
    for (const char *forbidden : {"onMessageExternal", "runtime.onMessage", "onConnect", "addEventListener('message'", "eval(",
                                  "new Function", "setTimeout", "setInterval", "alarms"})
        EXPECT_FALSE(bridge.contains(QLatin1String(forbidden))) << forbidden;
    EXPECT_FALSE(bridge.contains(QLatin1String("!js-off")));
}

// --- The page functions are Sarvel's texts, word for word

TEST(ExtensionPageFunctions, AreTheTextsSarvelSendsToMediaTabs)
{
    const QString page = QString::fromUtf8(readFile(kExtension + QStringLiteral("/page.js")));
    // Returns the source of one function from page.js, without "const name = " and the closing
    // semicolon. The multiline option lets ^ and $ match at each line, and the dot does not cross
    // a line break, so every function compared here must stay on a single line. Without a match
    // the result is empty and the comparison that uses it fails as well.
    const auto function = [&](const char *name) {
        const QRegularExpression line(QStringLiteral("^const %1 = (.*);$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(page);
        EXPECT_TRUE(m.hasMatch()) << name;
        return m.captured(1);
    };
    // Sarvel's reader is an expression that calls itself, while page.js holds the bare function.
    // Wrapping it as "(function)()" makes the two comparable character by character.
    EXPECT_EQ(QStringLiteral("(") + function("sarvelRead") + QStringLiteral(")()"), NowPlayingText::readerJavaScript());
    const QString volume = QStringLiteral("(") + function("sarvelVolume") + QStringLiteral(")(");
    // The arguments are part of the compared text, so the way numbers are written counts too: the
    // next line expects a factor of one as "1.0", not "1".
    EXPECT_EQ(volume + QStringLiteral("0.25,500)"), NowPlayingText::volumeJavaScript(0.25, 500));
    EXPECT_EQ(volume + QStringLiteral("1.0,0)"), NowPlayingText::volumeJavaScript(1.0, 0));
    // Here the wrapping goes the other way: the core's pause text is a bare function body, so it
    // gets "function(){" and "}" before it can equal the one in page.js.
    EXPECT_EQ(QStringLiteral("function(){") + NowPlayingText::pauseJavaScript() + QLatin1Char('}'), function("sarvelPause"));
}

// --- The bridge's rules against the core's, run in Node

class BridgeInNode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Looked up on the PATH. When it is missing, the skip below returns from SetUp and gtest
        // does not run the test body, so run never starts an empty program name.
        m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (m_node.isEmpty())
            GTEST_SKIP() << "Node is not installed, so bridge.js's rules are checked only in Chromium (BridgeInChromium)";
    }

    // Loads bridge.js with stand-ins for the browser's objects and runs `expression` on the JSON
    // `input` (named `input` there); answers what the expression gives, as JSON.
    // `prelude` may change the stand-ins (`chrome`) first.
    QJsonValue run(const QString &expression, const QJsonValue &input, const QString &prelude = QString())
    {
        const QString harness = QStringLiteral(R"JS(
const vm = require('vm'), fs = require('fs');
const listeners = { addListener() {} };
const chrome = {
  runtime: { getURL: () => 'chrome-extension://x/', connectNative() { throw new Error('no host'); },
             onStartup: listeners, onInstalled: listeners },
  windows: { onFocusChanged: listeners, WINDOW_ID_NONE: -1,
             getAll: async () => { throw new Error('windows touched'); },
             getLastFocused: async () => { throw new Error('windows touched'); } },
  tabs: { onCreated: listeners, onActivated: listeners, onUpdated: listeners,
          remove: async () => { throw new Error('tab closed'); } },
  scripting: { executeScript: async () => { throw new Error('script run'); } },
};
new Function('chrome', process.argv[3])(chrome);
const context = vm.createContext({ chrome, TextEncoder, console, setImmediate });
vm.runInContext(fs.readFileSync(process.argv[1] + '/page.js', 'utf8'), context);
vm.runInContext(fs.readFileSync(process.argv[1] + '/bridge.js', 'utf8'), context);
context.input = JSON.parse(fs.readFileSync(0, 'utf8'));
Promise.resolve(vm.runInContext(process.argv[2], context)).then((out) => {
  process.stdout.write(JSON.stringify({ out }));
}, (error) => { process.stderr.write(String(error)); });
)JS");
        QProcess node;
        node.start(m_node, {QStringLiteral("-e"), harness, kExtension, expression, prelude});
        EXPECT_TRUE(node.waitForStarted(5000));
        // A JSON document needs an object or array at its top, so the input is wrapped to let a
        // plain value or null through. Expressions therefore read input.v, not input.
        node.write(QJsonDocument(QJsonObject{{"v", input}}).toJson(QJsonDocument::Compact));
        // The harness reads its standard input to the end before it evaluates anything; with the
        // channel left open it would wait until the time limit.
        node.closeWriteChannel();
        EXPECT_TRUE(node.waitForFinished(20000));
        // An exception or a rejected promise in the script is written to standard error, so any
        // output there fails the test.
        const QByteArray err = node.readAllStandardError();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        // If Node printed no JSON, this gives an undefined value, which callers see as an empty
        // object, array or text.
        return QJsonDocument::fromJson(node.readAllStandardOutput()).object().value("out");
    }

    QString m_node;
};

TEST_F(BridgeInNode, ClosesExactlyTheAddressesTheCoreCallsBlocked)
{
    // The id that is allowed in the first pass. Variants of it, in upper case or cut to 10 of its
    // 11 characters, test that the bridge and the core treat an almost matching id alike.
    const QString x = QStringLiteral("dQw4w9WgXcQ");
    const QString y = QStringLiteral("abcdefghijk");
    const QStringList urls = {
        "https://m.youtube.com/watch?v=" + y,
        "https://x.com/home",
        "https://www.instagram.com/",
        "https://music.youtube.com/watch?v=" + y,
        "https://studio.youtube.com/channel/UC1",
        "https://notyoutube.com/watch?v=" + y,
        "https://www.youtube.com/watch?v=" + x,
        "https://www.youtube.com/watch?list=PL1&v=" + x,
        "https://youtu.be/" + x,
        "https://www.youtube.com/shorts/" + x,
        "https://www.youtube.com/embed/" + x,
        "https://www.youtube.com/live/" + x,
        "about:blank",
        "https://www.YouTube.com/watch?v=" + x.toUpper(),
        "https://WWW.X.COM/",
        "https://user:pw@www.reddit.com:8443/r/x",
        "https://www.youtube.com/watch?v=" + x.left(10),
        "https://www.youtube.com/watch?v=" + y,
        "https://youtu.be/" + y,
        "youtube.com/watch?v=" + y,
        "https://example.org/?u=youtube.com",
        "https://www.youtube.com/EMBED/" + x,
        "https://music.youtube.com.evil.example/",
        "https://twitch.tv.example.org/",
        "https://sub.threads.net/@a",
        "https://x.com@example.org/",
        "file:///home/x.com/a",
    };
    // The first pass allows one video and the second none, so an address of that video can change
    // its verdict between them while the others are checked twice.
    for (const QStringList &ids : {QStringList{x}, QStringList{}}) {
        QJsonArray cases;
        for (const QString &u : urls)
            cases.append(u);
        const QJsonObject rules{{"blocked", QJsonArray::fromStringList(DistractionRules::blockedDomains())},
                                {"allowedDomains", QJsonArray::fromStringList(DistractionRules::allowedDomains())},
                                {"allowedIds", QJsonArray::fromStringList(ids)}};
        const QJsonArray got = run(QStringLiteral("(() => { const isBlocked = makeIsBlocked(input.v.rules);"
                                                  " return input.v.urls.map(isBlocked); })()"),
                                   QJsonObject{{"rules", rules}, {"urls", cases}})
                                   .toArray();
        ASSERT_EQ(got.size(), urls.size());
        for (int i = 0; i < urls.size(); ++i)
            EXPECT_EQ(got.at(i).toBool(), AppBlockingManager::isBlockedAddress(urls.at(i), ids))
                << urls.at(i).toStdString() << " with " << ids.size() << " allowed ids";
    }
    // The video ids the handler cuts out match the core's too.
    QJsonArray cases;
    for (const QString &u : urls)
        cases.append(u);
    // A null from the bridge reads as empty text here, so it agrees with the core when the core
    // finds no id in an address.
    const QJsonArray ids = run(QStringLiteral("input.v.map((u) => videoIdOf(u, 'youtu.be'))"), cases).toArray();
    for (int i = 0; i < urls.size(); ++i)
        EXPECT_EQ(ids.at(i).toString(), AppBlockingManager::videoIdOf(urls.at(i))) << urls.at(i).toStdString();
}

// Each case takes a request that is within bounds and spoils one thing, so a refusal can be traced
// to that one rule. The request at the end shows that the base itself is accepted.
TEST_F(BridgeInNode, RefusesRequestsOutOfBoundsBeforeTouchingAnyTab)
{
    QJsonArray many;
    for (int i = 0; i < 65; ++i)
        many.append(QStringLiteral("site%1.example").arg(i));
    // The counter is padded to two digits, giving "abcdefghi00" to "abcdefghi50". Each has the 11
    // characters of a video id, so the list can be refused for its length alone.
    QJsonArray manyIds;
    for (int i = 0; i < 51; ++i)
        manyIds.append(QStringLiteral("abcdefghi%1").arg(i, 2, 10, QLatin1Char('0')));
    const QJsonArray nineFragments = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const QJsonObject sweep{{"blocked", QJsonArray{"youtube.com", "youtu.be"}},
                            {"allowedDomains", QJsonArray{}},
                            {"allowedIds", QJsonArray{}}};
    const QJsonObject media{{"fn", "volume"}, {"factor", 0.25}, {"ms", 500}, {"fragments", QJsonArray{"youtu.be/"}}};
    // Takes the object by value and returns the changed copy, so the base requests stay intact for
    // the cases that follow.
    const auto with = [](QJsonObject o, const char *key, const QJsonValue &v) {
        o.insert(QLatin1String(key), v);
        return o;
    };
    const auto without = [](QJsonObject o, const char *key) {
        o.remove(QLatin1String(key));
        return o;
    };
    struct Case
    {
        const char *name;
        QString op;
        QJsonValue args;
    };
    const QList<Case> cases = {
        {"an unknown op", "closeAll", QJsonObject{}},
        {"args not an object", "sweep", QJsonArray{}},
        {"65 host names", "sweep", with(sweep, "blocked", many)},
        {"65 allowed domains", "sweep", with(sweep, "allowedDomains", many)},
        {"51 ids", "sweep", with(sweep, "allowedIds", manyIds)},
        {"an id of 10 characters", "sweep", with(sweep, "allowedIds", QJsonArray{"abcdefghij"})},
        {"an id with a quote", "sweep", with(sweep, "allowedIds", QJsonArray{"abcdefghij\""})},
        {"a host with a slash", "sweep", with(sweep, "blocked", QJsonArray{"youtube.com/x"})},
        {"a host that is no text", "sweep", with(sweep, "blocked", QJsonArray{3})},
        {"no blocked list", "sweep", without(sweep, "blocked")},
        {"an unknown function", "media", with(media, "fn", "eval")},
        {"a factor above 1", "media", with(media, "factor", 1.5)},
        {"a negative factor", "media", with(media, "factor", -0.1)},
        {"a factor as text", "media", with(media, "factor", "0.5")},
        {"no factor for volume", "media", without(media, "factor")},
        {"ms above 10000", "media", with(media, "ms", 10001)},
        {"ms not whole", "media", with(media, "ms", 1.5)},
        {"nine fragments", "media", with(media, "fragments", nineFragments)},
        {"an empty fragment", "media", with(media, "fragments", QJsonArray{""})},
        {"a fragment of 65 characters", "media", with(media, "fragments", QJsonArray{QString(65, QLatin1Char('a'))})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject request{{"type", "request"}, {"id", 7}, {"op", c.op}, {"args", c.args}};
        const QJsonObject reply = run(QStringLiteral("answer(input.v)"), request).toObject();
        EXPECT_EQ(reply.value("type").toString(), QStringLiteral("reply"));
        EXPECT_EQ(reply.value("id").toInt(), 7);
        EXPECT_FALSE(reply.contains("result"));
        // Refused by the checks, not by a browser call (every browser call here fails loudly).
        EXPECT_FALSE(reply.value("error").toString().startsWith(QLatin1String("browser:")))
            << reply.value("error").toString().toStdString();
        // An empty error would pass the prefix check above, so the presence of a reason is checked
        // on its own.
        EXPECT_FALSE(reply.value("error").toString().isEmpty());
    }
    // Within bounds, the request reaches the browser (here, the stand-in that refuses).
    const QJsonObject fine = run(QStringLiteral("answer(input.v)"),
                                 QJsonObject{{"type", "request"}, {"id", 8}, {"op", "media"}, {"args", with(media, "factor", 1)}})
                                 .toObject();
    EXPECT_EQ(fine.value("error").toString().toStdString(), "browser: windows touched");
}

// Calls the bridge's fitted directly instead of sweeping. Each address is 46 + 4096 = 4142 bytes,
// so no more than 253 whole ones fit into 1 MiB, and some of the 400 must go.
TEST_F(BridgeInNode, ASweepReplyPastTheCapDropsAddressesNeverTheCount)
{
    // 400 closed video tabs with 4 KiB addresses: 1.6 MiB of addresses.
    const QJsonObject reply =
        run(QStringLiteral(
                "(() => { const lines = []; for (let i = 0; i < 400; i++) lines.push('https://www.youtube.com/watch?v=abcdefghijk&x=' + 'y'.repeat(4096));"
                " const r = fitted(3, 'sweep', '400', lines); return { r, bytes: frameBytes(r) }; })()"),
            QJsonValue())
            .toObject();
    const QString result = reply.value("r").toObject().value("result").toString();
    EXPECT_TRUE(result.startsWith(QLatin1String("400\nhttps://")));
    // Read back with the core's own parser, so the test also covers the format: the count on the
    // first line, then one address on each line.
    const AppBlockingManager::Sweep sweep = AppBlockingManager::parseReply(result);
    EXPECT_EQ(sweep.closed, 400);
    // The lower bound catches a bridge that gets under the cap by dropping far more than it has
    // to; the upper one shows that something was dropped.
    EXPECT_GT(sweep.youTubeURLs.size(), 200);
    EXPECT_LT(sweep.youTubeURLs.size(), 400);
    EXPECT_LE(reply.value("bytes").toInt(), 1024 * 1024);
}

TEST_F(BridgeInNode, ReconnectsOnStartAndTabEventsAtMostOnceAMinute)
{
    // A native port that records what the bridge does with it; time is the bridge's own Date.
    const QString prelude = QStringLiteral(R"JS(
const record = { connects: 0, posted: [], disconnects: 0 };
const listeners = () => { const list = []; return { list, addListener(f) { list.push(f); } }; };
chrome.record = record;
chrome.runtime.onStartup = listeners(); chrome.runtime.onInstalled = listeners();
chrome.tabs.onCreated = listeners(); chrome.tabs.onActivated = listeners(); chrome.tabs.onUpdated = listeners();
chrome.windows.getLastFocused = async () => ({ focused: true, tabs: [{ active: true, url: 'https://front.example/' }] });
chrome.runtime.connectNative = (name) => {
  record.connects += 1; record.name = name;
  const port = { onMessage: listeners(), onDisconnect: listeners(),
                 postMessage(m) { record.posted.push(m); }, disconnect() { record.disconnects += 1; } };
  record.port = port;
  return port;
};
)JS");
    // The clock is frozen and moved by hand. The first connection gives 1 and an event while
    // connected leaves it at 1. After the loss, 59,000 ms is too soon, and 1,001 ms more makes
    // 60,001, so the count becomes 2. Each settle lets the bridge's pending promises finish before
    // the next step. After the second connection, r.port is the new port, so the requests go
    // there.
    const QString steps = QStringLiteral(R"JS((async () => {
  const r = chrome.record, seen = [];
  const settle = () => new Promise((done) => setImmediate(done));
  let now = Date.now(); Date.now = () => now;
  const tabEvent = () => chrome.tabs.onActivated.list.forEach((f) => f({}));
  await settle();
  seen.push(r.connects);                       // at start
  tabEvent(); seen.push(r.connects);           // connected: nothing new
  r.port.onDisconnect.list.forEach((f) => f());
  now += 59000; tabEvent(); seen.push(r.connects);   // lost, but within the minute
  now += 1001; tabEvent(); seen.push(r.connects);    // a minute on: again
  await settle();
  r.port.onMessage.list.forEach((f) => f({ type: 'request', id: 4, op: 'frontTab', args: {} }));
  await settle(); await settle();
  const disconnectsBefore = r.disconnects;
  r.port.onMessage.list.forEach((f) => f({ type: 'request', id: 0, op: 'frontTab', args: {} }));
  await settle();
  return { seen, name: r.name, posted: r.posted, hungUp: r.disconnects - disconnectsBefore };
})())JS");
    const QJsonObject out = run(steps, QJsonValue(), prelude).toObject();
    // The four counts are those after the start, while connected, within the minute and past it.
    EXPECT_EQ(out.value("seen").toArray(), (QJsonArray{1, 1, 1, 2}));
    EXPECT_EQ(out.value("name").toString().toStdString(), std::string(BrowserHost::kHostName));
    const QJsonArray posted = out.value("posted").toArray();
    // Each connection says first whether the browser has the focus; the request is answered.
    ASSERT_EQ(posted.size(), 3) << QJsonDocument(posted).toJson().toStdString();
    EXPECT_EQ(posted.at(0).toObject(), (QJsonObject{{"type", "focus"}, {"focused", true}}));
    EXPECT_EQ(posted.at(1).toObject(), (QJsonObject{{"type", "focus"}, {"focused", true}}));
    EXPECT_EQ(posted.at(2).toObject(), (QJsonObject{{"type", "reply"}, {"id", 4}, {"result", "https://front.example/"}}));
    // A request without a positive id is no request: the bridge hangs up, and answers nothing.
    EXPECT_EQ(out.value("hungUp").toInt(), 1);
}

// The front tab is the focused window's. A private window the extension cannot see has the
// focus when the last window it can see has lost it: that window's tab is not told, and the
// time counts for the browser alone.
TEST_F(BridgeInNode, TheFrontTabIsTheFocusedWindowsAndAPrivateOneTellsNothing)
{
    struct Case
    {
        const char *name;
        bool focused;
        QString result;
    };
    const Case cases[] = {
        {"a normal window in front", true, QStringLiteral("https://en.wikipedia.org/wiki/Focus")},
        {"a private window in front of it", false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prelude = QStringLiteral(R"JS(
chrome.windows.getLastFocused = async () => ({ focused: %1, incognito: false,
  tabs: [{ active: false, url: 'https://x.com/home' }, { active: true, url: 'https://en.wikipedia.org/wiki/Focus' }] });
)JS")
                                    .arg(c.focused ? QStringLiteral("true") : QStringLiteral("false"));
        const QJsonObject reply = run(QStringLiteral("answer(input.v)"),
                                      QJsonObject{{"type", "request"}, {"id", 5}, {"op", "frontTab"}, {"args", QJsonObject{}}},
                                      prelude)
                                      .toObject();
        // Comparing the whole object means that the private case must still be a normal reply:
        // "result" is present with empty text, and there is no "error".
        EXPECT_EQ(reply, (QJsonObject{{"type", "reply"}, {"id", 5}, {"result", c.result}}));
    }
}

// The bridge tells the browsers apart without being told by the test: the prelude changes the
// extension's address to the moz-extension scheme before bridge.js loads. The sweep and media
// arguments are within bounds, so the errors expected below come from the browser and not from a
// bad request.
TEST_F(BridgeInNode, FirefoxServesTheFrontTabOnly)
{
    const QString prelude = QStringLiteral(R"JS(
chrome.runtime.getURL = () => 'moz-extension://5f0c2a51-0000-4000-8000-000000000000/';
chrome.windows.getLastFocused = async () => ({ focused: true, tabs: [{ active: false, url: 'https://a.example/' },
                                                                      { active: true, url: 'https://b.example/' }] });
)JS");
    const QJsonObject sweep{{"blocked", QJsonArray{"youtube.com", "youtu.be"}},
                            {"allowedDomains", QJsonArray{}},
                            {"allowedIds", QJsonArray{}}};
    const QJsonObject media{{"fn", "read"}, {"fragments", QJsonArray{"youtu.be/"}}};
    const QJsonArray replies = run(QStringLiteral("Promise.all(input.v.map(answer))"),
                                   QJsonArray{
                                       QJsonObject{{"type", "request"}, {"id", 1}, {"op", "sweep"}, {"args", sweep}},
                                       QJsonObject{{"type", "request"}, {"id", 2}, {"op", "media"}, {"args", media}},
                                       QJsonObject{{"type", "request"}, {"id", 3}, {"op", "frontTab"}, {"args", QJsonObject{}}},
                                   },
                                   prelude)
                                   .toArray();
    // Promise.all keeps the order of its input, so each reply can be checked by position once the
    // count is known.
    ASSERT_EQ(replies.size(), 3);
    EXPECT_EQ(replies.at(0).toObject(),
              (QJsonObject{{"type", "reply"}, {"id", 1}, {"error", "sweep: not served by this browser"}}));
    EXPECT_EQ(replies.at(1).toObject(),
              (QJsonObject{{"type", "reply"}, {"id", 2}, {"error", "media: not served by this browser"}}));
    EXPECT_EQ(replies.at(2).toObject(), (QJsonObject{{"type", "reply"}, {"id", 3}, {"result", "https://b.example/"}}));
}

} // namespace
