// The pages at rest. The ambient pages (orb, strands, dither veil, electric logo, fluid glass):
// under Reduce Motion and while hidden they ask for no frame and run no CSS animation, and they
// move again when motion is allowed and they are shown. The picker ("jelly") and the session
// intro ("papers"): under Reduce Motion the picker's blob stands on a new pick at once and the
// intro ends at once, with no frame and no CSS animation after. The real web engine under a real
// X server (the "web_pages_rest_xvfb" test); the engine is set up before the application object
// by the web pages test of the same executable. The window rule itself runs offscreen.
#include "ReactBitsHost.h"
#include "WebPageHost.h"
#include "design/MotionPreference.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {
const char *kAmbient = R"QML(
import QtQuick
import Sarvel

Window {
    id: win
    width: 1300; height: 300; visible: true; color: "#101018"
    property var messages: []
    function note(page, text) { messages.push(page + ">" + text) }
    readonly property var pages: [
        { page: "orb", props: { colors: "[\"#3b0764\",\"#6d28d9\",\"#c084fc\"]" } },
        { page: "strands", props: { level: "0.45" } },
        { page: "dither", props: { paperColor: "#ffffff" }, pointer: true },
        { page: "electric", props: { color: "#c4b5fd", glowColor: "#7c3aed" } },
        { page: "fluidglass", props: { text: "24:59", accent: "#8b5cf6" } }
    ]
    readonly property var controls: [
        { page: "jelly", width: 320, height: 60,
          props: { items: "[\"Sign In\",\"Create Account\"]", value: "Sign In", label: "Mode", activeColor: "#c4b5fd" } },
        { page: "papers", width: 240, height: 240, props: {} }
    ]
    Row {
        x: 10; y: 10; spacing: 10
        Repeater {
            model: win.pages
            delegate: ReactBitsWebView {
                required property var modelData
                objectName: "view-" + modelData.page
                width: 240; height: 240
                page: modelData.page
                props: modelData.props
                pointerMode: modelData.pointer ? "at" : "off"
                pointer: Qt.point(120, 120)
                onMessage: (text) => win.note(modelData.page, text)
            }
        }
    }
    Row {
        x: 10; y: 260; spacing: 10
        Repeater {
            model: win.controls
            delegate: ReactBitsWebView {
                required property var modelData
                objectName: "view-" + modelData.page
                width: modelData.width; height: modelData.height
                page: modelData.page
                props: modelData.props
                pointerMode: "off"
                onMessage: (text) => win.note(modelData.page, text)
            }
        }
    }
}
)QML";

// Picks the jelly page's second choice ("Create Account") or, with `back`, its first: reports
// "pick:<blob on the pick in the first frame after the click>:<blob on the pick within 5 s>".
QString pickScript(bool back)
{
    return QStringLiteral(R"JS(
(function () {
  var blob = document.getElementById('blob'), b = document.querySelectorAll('button')[%1];
  function onPick() {
    return Math.abs(parseFloat(blob.style.left) - b.offsetLeft) < 0.5 &&
           Math.abs(parseFloat(blob.style.width) - b.offsetWidth) < 0.5;
  }
  b.click();
  // Asked for after the page's own frame, so it runs after it in the same frame.
  requestAnimationFrame(function () {
    var first = onPick(), waited = 0;
    (function wait() {
      if (onPick() || waited >= 5000) { window.SarvelPage.post('pick:' + first + ':' + onPick()); return; }
      waited += 100;
      setTimeout(wait, 100);
    })();
  });
})();
)JS")
        .arg(back ? 0 : 1);
}

// Posted by a page: "rest:<frames asked for>:<CSS animations running>:<visibility>", over the
// first quiet second of up to six (or over the last one).
const char *kProbe = R"JS(
(function () {
  var n = 0, windows = 0, request = window.requestAnimationFrame;
  window.requestAnimationFrame = function (f) { n++; return request.call(window, f); };
  function running() {
    return document.getAnimations().filter(function (a) { return a.playState === 'running'; }).length;
  }
  function check() {
    windows++;
    var r = running();
    // A hidden document keeps its CSS animations' play state but draws none of them.
    if ((n === 0 && (r === 0 || document.hidden)) || windows >= 6) {
      window.requestAnimationFrame = request;
      window.SarvelPage.post('rest:' + n + ':' + r + ':' + document.visibilityState);
      return;
    }
    n = 0;
    setTimeout(check, 1000);
  }
  setTimeout(check, 1000);
})();
)JS";

// One picker alone, for the stepped clock below.
const char *kPickerAlone = R"QML(
import QtQuick
import Sarvel

Window {
    id: win
    width: 420; height: 120; visible: true; color: "#101018"
    property var messages: []
    ReactBitsWebView {
        objectName: "view-jelly"
        x: 10; y: 10; width: 400; height: 60
        page: "jelly"
        props: ({ items: "[\"Need a break\",\"Interrupted\",\"Lost focus\",\"Finished early\",\"Other\"]",
                  value: "Need a break", label: "Why are you pausing?", activeColor: "#c4b5fd" })
        pointerMode: "off"
        onMessage: (text) => win.messages.push("jelly>" + text)
    }
}
)QML";

// Drives the jelly page on a clock that this script steps, 200 ms a frame (5 frames a second),
// picks the choice at `index` and reports "stepped:<left the picker's box>:<frames until the blob
// stands on the pick and the loop sleeps, or -1>:<the blob's left/width in each frame>". The
// page's own frames are stopped first.
QString steppedPickScript(int index)
{
    return QStringLiteral(R"JS(
(function () {
  var group = document.getElementById('group'), blob = document.getElementById('blob');
  var b = document.querySelectorAll('button')[%1];
  var rq = window.requestAnimationFrame, cancel = window.cancelAnimationFrame, now = performance.now;
  // The stepped clock never runs backwards, from one pick to the next.
  var clock = Math.max(window.__steppedClock || 0, now.call(performance)), queue = [];
  window.requestAnimationFrame = function (f) { queue.push(f); return queue.length; };
  window.cancelAnimationFrame = function () {};
  performance.now = function () { return clock; };
  function onPick() {
    return Math.abs(parseFloat(blob.style.left) - b.offsetLeft) < 0.5 &&
           Math.abs(parseFloat(blob.style.width) - b.offsetWidth) < 0.5;
  }
  var box = group.getBoundingClientRect(), left = false, settled = -1, trail = [];
  var from = parseFloat(blob.style.left), reach = Math.abs(b.offsetLeft - from) * 0.25 + 24;
  b.click();
  for (var n = 1; n <= 60; n++) {
    clock += 200;
    var due = queue; queue = [];
    due.forEach(function (f) { f(clock); });
    var x = parseFloat(blob.style.left), w = parseFloat(blob.style.width);
    trail.push(Math.round(x) + '/' + Math.round(w));
    // A jelly overshoots a little (a quarter of its travel at most); it never runs off, shrinks
    // away or swells past the row.
    if (!(x > -reach && x + w < box.width + reach && w > 20 && w < box.width)) left = true;
    if (onPick() && queue.length === 0) { settled = n; break; }
  }
  window.__steppedClock = clock;
  window.requestAnimationFrame = rq;
  window.cancelAnimationFrame = cancel;
  performance.now = now;
  window.SarvelPage.post('stepped:' + left + ':' + settled + ':' + trail.join(' '));
})();
)JS")
        .arg(index);
}

class WebPagesRest : public WebPageHostTest
{
protected:
    WebPagesRest() : WebPageHostTest("web_pages_rest_xvfb") {}
    void SetUp() override
    {
        WebPageHostTest::SetUp();
        if (IsSkipped())
            return;
        motion = MotionPreference::shared();
    }
    void TearDown() override
    {
        if (motion)
            motion->setDesktopAnimationsEnabled(std::nullopt);
        WebPageHostTest::TearDown();
    }

    void build()
    {
        show(kAmbient, QStringLiteral("qrc:/web-pages-rest-test/Ambient.qml"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QString &page : pages + controls) {
                    ReactBitsHost *h = host(page);
                    if (!h || !h->isShown() || !h->isChannelConnected())
                        return false;
                }
                return true;
            },
            90000))
            << "not every ambient page came up";
    }

    QQuickItem *view(const QString &page) const { return findItem(window->contentItem(), QStringLiteral("view-") + page); }
    ReactBitsHost *host(const QString &page) const
    {
        QQuickItem *v = view(page);
        return v ? v->findChild<ReactBitsHost *>() : nullptr;
    }
    QObject *webView(const QString &page) const
    {
        for (QObject *o : view(page)->findChildren<QObject *>())
            if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
                return o;
        return nullptr;
    }
    // Probes the pages at once; returns page -> "frames:animations:visibility".
    QMap<QString, QString> probe() { return probe(pages); }
    QMap<QString, QString> probe(const QStringList &pages)
    {
        const int before = messages().size();
        for (const QString &page : pages)
            QMetaObject::invokeMethod(webView(page), "runJavaScript", Q_ARG(QString, QString::fromUtf8(kProbe)));
        QMap<QString, QString> result;
        waitUntil(
            [&] {
                const QStringList all = messages().mid(before);
                for (const QString &m : all) {
                    const auto match = QRegularExpression(QStringLiteral("^(\\w+)>rest:(.*)$")).match(m);
                    if (match.hasMatch())
                        result.insert(match.captured(1), match.captured(2));
                }
                return result.size() == pages.size();
            },
            30000);
        return result;
    }

    // Reports the first "pick:" message after `before` messages.
    QString pick(bool back)
    {
        const int before = messages().size();
        QMetaObject::invokeMethod(webView(QStringLiteral("jelly")), "runJavaScript", Q_ARG(QString, pickScript(back)));
        QString result;
        waitUntil(
            [&] {
                const QStringList found = messages().mid(before).filter(QRegularExpression(QStringLiteral("^jelly>pick:")));
                if (!found.isEmpty())
                    result = found.first().mid(QStringLiteral("jelly>").size());
                return !result.isEmpty();
            },
            20000);
        return result;
    }

    const QStringList pages{"orb", "strands", "dither", "electric", "fluidglass"};
    const QStringList controls{"jelly", "papers"};
    MotionPreference *motion = nullptr;
};

TEST_F(WebPagesRest, AmbientPagesHoldStillUnderReduceMotionAndMoveWithout)
{
    // Reduce Motion already on when the pages are made: they start still.
    motion->setDesktopAnimationsEnabled(false);
    ASSERT_TRUE(motion->reduceMotion());
    build();
    auto still = probe();
    for (const QString &page : pages)
        EXPECT_EQ(still.value(page), "0:0:visible") << qPrintable(page) << " moves under Reduce Motion";

    // Motion allowed again: every page moves, by its own frames or by its CSS animations.
    motion->setDesktopAnimationsEnabled(true);
    const QStringList before = messages();
    for (const QString &page : pages)
        QMetaObject::invokeMethod(webView(page), "runJavaScript",
                                  Q_ARG(QString,
                                        QStringLiteral(
                                            "setTimeout(function () {"
                                            "  var n = 0, rq = window.requestAnimationFrame;"
                                            "  window.requestAnimationFrame = function (f) { n++; return rq.call(window, f); };"
                                            "  setTimeout(function () {"
                                            "    var r = document.getAnimations().filter(function (a) { return a.playState === 'running'; }).length;"
                                            "    window.SarvelPage.post('moving:' + (n > 0 || r > 0));"
                                            "  }, 700);"
                                            "}, 100);")));
    ASSERT_TRUE(waitUntil([&] { return messages().mid(before.size()).filter(QRegularExpression(">moving:")).size() == 5; }, 20000));
    for (const QString &page : pages)
        EXPECT_TRUE(messages().contains(page + ">moving:true")) << qPrintable(page) << " stays still with motion allowed";

    // And on again, while shown: still again.
    motion->setDesktopAnimationsEnabled(false);
    still = probe();
    for (const QString &page : pages)
        EXPECT_EQ(still.value(page), "0:0:visible") << qPrintable(page) << " keeps moving after Reduce Motion came on";
}

TEST_F(WebPagesRest, AHiddenAmbientPageAsksForNoFrameAndMovesWhenShownAgain)
{
    build();
    for (const QString &page : pages)
        view(page)->setVisible(false);
    auto hidden = probe();
    for (const QString &page : pages) {
        const QStringList parts = hidden.value(page).split(QLatin1Char(':'));
        ASSERT_EQ(parts.size(), 3) << qPrintable(page) << " did not answer";
        EXPECT_EQ(parts.at(0), "0") << qPrintable(page) << " asks for frames while hidden";
        EXPECT_EQ(parts.at(2), "hidden") << qPrintable(page) << " is not told it is hidden";
    }

    for (const QString &page : pages)
        view(page)->setVisible(true);
    const int before = messages().size();
    for (const QString &page : pages)
        QMetaObject::invokeMethod(
            webView(page), "runJavaScript",
            Q_ARG(QString,
                  QStringLiteral("setTimeout(function () { window.SarvelPage.post('seen:' + document.visibilityState); }, 300);")));
    ASSERT_TRUE(waitUntil([&] { return messages().mid(before).filter(QRegularExpression(">seen:")).size() == 5; }, 20000));
    for (const QString &page : pages)
        EXPECT_TRUE(messages().contains(page + ">seen:visible")) << qPrintable(page);
}

TEST_F(WebPagesRest, PickerAndIntroSettleAtOnceUnderReduceMotion)
{
    motion->setDesktopAnimationsEnabled(false);
    ASSERT_TRUE(motion->reduceMotion());
    build();
    // The intro is over at once, without a flight.
    ASSERT_TRUE(waitUntil([&] { return messages().contains("papers>done"); }, 10000)) << qPrintable(messages().join(" "));
    EXPECT_FALSE(messages().contains("papers>flying"));
    auto still = probe(controls);
    for (const QString &page : controls)
        EXPECT_EQ(still.value(page), "0:0:visible") << qPrintable(page) << " moves under Reduce Motion";

    // A pick still shows: the blob stands on it in the first frame, then nothing moves.
    EXPECT_EQ(pick(false).toStdString(), "pick:true:true") << "the blob does not stand on the pick at once";
    EXPECT_TRUE(messages().contains("jelly>change:Create Account"));
    EXPECT_EQ(probe({"jelly"}).value("jelly"), "0:0:visible") << "the picker moves on after a pick";

    // With motion allowed the blob travels to the pick, and rests there.
    motion->setDesktopAnimationsEnabled(true);
    EXPECT_EQ(pick(true).toStdString(), "pick:false:true") << "the blob does not travel, or does not arrive";
    EXPECT_EQ(probe({"jelly"}).value("jelly"), "0:0:visible") << "the picker keeps moving after it arrived";
}

// At 5 frames a second the blob still lands on each pick, without wandering off on the way.
TEST_F(WebPagesRest, PickerLandsOnThePickAtFiveFramesASecond)
{
    motion->setDesktopAnimationsEnabled(true);
    show(kPickerAlone, QStringLiteral("qrc:/web-pages-rest-test/PickerAlone.qml"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return host("jelly") && host("jelly")->isChannelConnected(); }, 60000));
    // At rest first, so every frame after the pick comes from the stepped clock.
    ASSERT_EQ(probe({"jelly"}).value("jelly"), "0:0:visible");

    // Far across the row and back, then to a neighbour.
    for (const int index : {4, 0, 1}) {
        SCOPED_TRACE(index);
        const int before = messages().size();
        QMetaObject::invokeMethod(webView(QStringLiteral("jelly")), "runJavaScript", Q_ARG(QString, steppedPickScript(index)));
        QString result;
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList found = messages().mid(before).filter(QRegularExpression(QStringLiteral("^jelly>stepped:")));
                if (!found.isEmpty())
                    result = found.first().mid(QStringLiteral("jelly>stepped:").size());
                return !result.isEmpty();
            },
            20000));
        const QStringList parts = result.split(QLatin1Char(':'));
        ASSERT_EQ(parts.size(), 3) << qPrintable(result);
        SCOPED_TRACE("blob left/width by frame: " + parts.at(2).toStdString());
        EXPECT_EQ(parts.at(0), "false") << "the blob left the row on its way";
        const int frames = parts.at(1).toInt();
        ASSERT_NE(frames, -1) << "the blob never came to rest on the pick in 12 s";
        EXPECT_GT(frames, 1) << "the blob jumped instead of travelling";
        EXPECT_LE(frames, 15) << "the blob took more than 3 s to settle";
    }
}

// The window rule, offscreen: the view is shown to the engine only while its window is shown,
// exposed and not minimised.
TEST(WebViewWindowShowing, FollowsTheWindowShownMinimisedAndHidden)
{
    if (webPagesRun())
        GTEST_SKIP() << "runs offscreen";
    QQuickWindow window;
    window.resize(200, 200);
    ReactBitsHost host;
    QSignalSpy changes(&host, &ReactBitsHost::windowShowingChanged);
    host.watchWindow(&window);
    EXPECT_FALSE(host.windowShowing()) << "a window not yet shown";

    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }, 5000));
    EXPECT_TRUE(host.windowShowing());

    window.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window.visibility() == QWindow::Minimized; }, 5000));
    EXPECT_FALSE(host.windowShowing());

    window.showNormal();
    ASSERT_TRUE(waitUntil([&] { return window.visibility() == QWindow::Windowed && window.isExposed(); }, 5000));
    EXPECT_TRUE(host.windowShowing());

    window.hide();
    EXPECT_FALSE(host.windowShowing());
    EXPECT_GE(changes.size(), 5);

    // A host whose window is gone counts as showing, never stuck hidden.
    host.watchWindow(nullptr);
    EXPECT_TRUE(host.windowShowing());
}

} // namespace
