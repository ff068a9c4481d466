// The one start script both web hosts give their pages, run in a JavaScript engine with a
// stand-in for the web channel.
#include "web/WebChannelBootstrap.h"

#include <QJSEngine>
#include <gtest/gtest.h>

namespace {

// A page's global scope: timers are recorded and run by hand, the clock is set by the test,
// `QWebChannel` answers when the test says so, and the document is read whole unless the test
// says it is still being read.
const char *kPage = R"JS(
var window = this;
var parsed = [];
var document = { readyState: 'complete',
                 addEventListener: function (type, f) { if (type === 'DOMContentLoaded') parsed.push(f); } };
function documentRead() { document.readyState = 'interactive'; parsed.forEach(function (f) { f(); }); }
var timers = [];
function setTimeout(f, ms) { timers.push(f); }
function runTimers() { var t = timers; timers = []; t.forEach(function (f) { f(); }); }
var now = 0;
Date.now = function () { return now; };
var received = [], connectedCalls = 0, channels = [];
function QWebChannel(transport, ready) { channels.push(ready); }
function answer(object) { channels.forEach(function (ready) { ready({ objects: { target: object } }); }); }
)JS";

struct Page
{
    QJSEngine engine;

    explicit Page(int giveUpMs)
    {
        run(QString::fromUtf8(kPage));
        run(WebChannelBootstrap::shim(QStringLiteral("handler"), QStringLiteral("target"), giveUpMs));
    }
    QJSValue run(const QString &code)
    {
        const QJSValue v = engine.evaluate(code);
        EXPECT_FALSE(v.isError()) << v.toString().toStdString();
        return v;
    }
    QString posted() { return run(QStringLiteral("received.join(',')")).toString(); }
};

} // namespace

// What a page posts before the channel is up reaches the host, in order, once it is; an object
// with a `connected` method is told first, one without (the human check's) still gets the posts.
TEST(WebChannelBootstrap, QueuesUntilTheChannelIsUpThenHandsOverInOrder)
{
    for (const bool announces : {true, false}) {
        Page page(10000);
        page.run("window.webkit.messageHandlers.handler.postMessage('a');"
                 "window.webkit.messageHandlers.handler.postMessage('b');");
        // The transport comes a little after the document starts.
        page.run("var qt = { webChannelTransport: {} }; runTimers();");
        page.run(announces ? "answer({ postMessage: function (b) { received.push(b); },"
                             "         connected: function () { received.push('connected'); } })"
                           : "answer({ postMessage: function (b) { received.push(b); } })");
        EXPECT_EQ(page.posted(), announces ? "connected,a,b" : "a,b");
        page.run("window.webkit.messageHandlers.handler.postMessage('c')");
        EXPECT_EQ(page.posted(), announces ? "connected,a,b,c" : "a,b,c");
    }
}

// The channel can come up before the document's own scripts have run (the shared page script
// loads after the start script): the host hears the page is up only once the document has been
// read, and gets what the page posts meanwhile at once.
TEST(WebChannelBootstrap, TheHostHearsOfThePageOnceItsScriptsHaveRun)
{
    Page page(10000);
    page.run("document.readyState = 'loading'; var qt = { webChannelTransport: {} }; runTimers();");
    page.run("answer({ postMessage: function (b) { received.push(b); },"
             "         connected: function () { received.push('connected'); } })");
    page.run("window.webkit.messageHandlers.handler.postMessage('a')");
    EXPECT_EQ(page.posted(), "a") << "the host was told of a page whose scripts had not run";
    page.run("documentRead()");
    EXPECT_EQ(page.posted(), "a,connected");
}

// A host that is slow to answer (a busy start) is waited for: the page starts one channel client
// on its transport, never a second one that would receive the first one's answer.
TEST(WebChannelBootstrap, OneClientPerTransportHoweverLongTheAnswerTakes)
{
    Page page(10000);
    page.run("window.webkit.messageHandlers.handler.postMessage('a');"
             "var qt = { webChannelTransport: {} }; runTimers();");
    EXPECT_EQ(page.run("channels.length").toInt(), 1);
    for (int ms = 500; ms <= 9000; ms += 500)
        page.run(QStringLiteral("now = %1; runTimers();").arg(ms));
    EXPECT_EQ(page.run("channels.length").toInt(), 1) << "a second client on the same transport";
    page.run("answer({ postMessage: function (b) { received.push(b); } })");
    EXPECT_EQ(page.posted(), "a");
}

// A page whose transport never comes stops looking once its host has given up on it, and drops
// what it would have queued.
TEST(WebChannelBootstrap, StopsLookingWhenTheHostHasGivenUp)
{
    Page page(20000);
    page.run("now = 19000; runTimers();");
    EXPECT_EQ(page.run("timers.length").toInt(), 1);
    page.run("now = 20001; runTimers();");
    EXPECT_EQ(page.run("timers.length").toInt(), 0);
    page.run("window.webkit.messageHandlers.handler.postMessage('late');"
             "var qt = { webChannelTransport: {} }; runTimers();");
    EXPECT_EQ(page.run("channels.length").toInt(), 0);
}

// A second copy of the script on the same page (a reload of the start scripts) keeps the first
// handler.
TEST(WebChannelBootstrap, RunsOncePerPage)
{
    Page page(10000);
    page.run("var first = window.webkit.messageHandlers.handler;");
    page.run(WebChannelBootstrap::shim(QStringLiteral("handler"), QStringLiteral("target"), 10000));
    EXPECT_TRUE(page.run("window.webkit.messageHandlers.handler === first").toBool());
}
