// The ten component pages in a real web engine, under a real X server. Run by the
// "web_pages_xvfb" test; skipped in the plain offscreen run.
#include "ScreenshotChecks.h"
#include "WebPageHost.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <memory>

// In a static build the linker drops a QML module that no C++ code refers to, and "import Sarvel"
// in the harnesses would then fail. The macro makes that reference, and it stands outside the
// unnamed namespace because it declares a symbol defined elsewhere.
Q_IMPORT_QML_PLUGIN(SarvelPlugin)

namespace {
// A page's name is its key in `ready`, the end of its view's objectName and the prefix of its
// messages, as in "jelly>size:...". EveryPageSaysReadyAndDraws repeats the grid's numbers (origin
// 10, cells of 286 by 300, spacing 10, five columns) and the order of `pages`, so a change here
// has to be made there too. The papers cell stays empty until nine other pages are in `ready`.
const char *kHarness = R"QML(
import QtQuick
import Sarvel

Window {
    id: win
    width: 1500; height: 640; visible: true; color: "#101018"
    property var ready: ({})
    property var messages: []
    property string completedCode
    property int shownCount: 0
    readonly property int readyCount: Object.keys(ready).length
    property real pickerWidth: picker.implicitWidth
    function note(page, text) { messages.push(page + ">" + text) }

    readonly property var pages: [
        { page: "electric", props: { color: "#c4b5fd", glowColor: "#7c3aed", src: WebImages.brandLogo("googlechrome") } },
        { page: "dither", props: { paperColor: "#ffffff" }, pointer: true },
        { page: "profile", props: { name: "Sarvel", handle: "student", status: "Saved on this Mac",
                                     behindGlowColor: "#be123c40", musicState: "idle",
                                     musicIdleText: "Open Spotify or Music", avatarUrl: "", settingsIcon: "" } },
        { page: "jelly", props: { items: "[\"Need a break\",\"Interrupted\",\"Other\"]", value: "Interrupted",
                                   label: "Reason", activeColor: "#e9d5ff" } },
        { page: "orb", props: { colors: "[\"#3b0764\",\"#6d28d9\",\"#c084fc\"]" } },
        { page: "codeslots", props: { status: "idle", accentColor: "#8b5cf6", resetKey: "0" } },
        { page: "fluidglass", props: { text: "24:59", accent: "#8b5cf6" } },
        { page: "strands", props: { speaking: "1" } },
        { page: "glassicons", props: { items: "[{\"id\":\"new\",\"label\":\"New\",\"icon\":\"new\"},{\"id\":\"focus\",\"label\":\"Focus\",\"icon\":\"focus\"},{\"id\":\"calendar\",\"label\":\"Calendar\",\"icon\":\"calendar\"},{\"id\":\"notes\",\"label\":\"Notes\",\"icon\":\"notes\"}]",
                                        value: "focus", size: "40", gap: "18", closing: "" } },
        { page: "papers", props: {} }
    ]

    Grid {
        id: grid
        objectName: "grid"
        columns: 5; spacing: 10; x: 10; y: 10
        Repeater {
            model: win.pages
            delegate: Rectangle {
                required property var modelData
                id: cell
                width: 286; height: 300; color: "#181822"; radius: 12
                // The intro flies away within seconds: start it last, so the picture catches it.
                Loader {
                    anchors.fill: parent
                    active: cell.modelData.page !== "papers" || win.readyCount >= 9
                    sourceComponent: ReactBitsWebView {
                        objectName: "view-" + cell.modelData.page
                        page: cell.modelData.page
                        props: cell.modelData.props
                        pointerMode: cell.modelData.pointer ? "at" : "off"
                        pointer: Qt.point(140, 150)
                        onReady: { var r = win.ready; r[cell.modelData.page] = true; win.ready = r }
                        onMessage: (text) => win.note(cell.modelData.page, text)
                        onShownChanged: if (shown) win.shownCount++
                    }
                }
            }
        }
    }

    RevealWhenLoaded {
        objectName: "controls"
        x: 10; y: 630 - 80; width: 1480; height: 70
        Row {
            spacing: 20
            JellyRadioPicker {
                id: picker
                objectName: "picker"
                width: 600
                items: ["Need a break", "Interrupted", "Lost focus"]
                selection: "Interrupted"
                label: "Reason"
            }
            CodeSlotsField {
                objectName: "code"
                onComplete: (code) => win.completedCode = code
            }
        }
    }
}
)QML";

// Loads the harness afresh for each test, so `messages`, `ready` and `completedCode` start empty
// and no test sees what another left behind.
class WebPages : public WebPageHostTest
{
protected:
    WebPages() : WebPageHostTest("web_pages_xvfb") {}
    void SetUp() override
    {
        // A skip in the base SetUp returns from that function alone. Without the IsSkipped() check
        // this one would go on and load the harness in a run that has no web engine for it.
        WebPageHostTest::SetUp();
        if (IsSkipped())
            return;
        show(kHarness, QStringLiteral("qrc:/web-pages-test/Harness.qml"));
    }

    // Counts distinct page names, because `ready` is a JavaScript object that toMap() turns into a
    // map. A page that says ready twice still counts once, which `shownCount` does not promise.
    int readyCount() const { return window->property("ready").toMap().size(); }
};

// Walks the visual tree from `item`, itself included, so it finds views wherever Loaders and
// controls have put them. `item` must not be null.
int webViewCount(QQuickItem *item)
{
    // Looks for the name inside the class name, since the engine's C++ class has a prefix and a
    // type derived in QML gets a suffix; a test for equality would miss both.
    int n = QByteArray(item->metaObject()->className()).contains("WebEngineView") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += webViewCount(child);
    return n;
}

// How many pixels of a cell differ clearly from the cell's own background.
int drawnPixels(const QImage &shot, const QRect &cell)
{
    // The harness cell's "#181822". If the two drift apart, an empty cell counts as fully drawn.
    const QColor background(0x18, 0x18, 0x22);
    int drawn = 0;
    // The margin of 14 leaves out the rounded corners (radius 12), where the window shows through.
    // Each second pixel of each second row is read: 129 by 136, or 17,544 samples for a cell of
    // 286 by 300.
    for (int y = cell.top() + 14; y < cell.bottom() - 14; y += 2)
        for (int x = cell.left() + 14; x < cell.right() - 14; x += 2) {
            // Cell coordinates are used as image pixels one to one, so the grab has to be at a
            // device pixel ratio of 1.
            const QColor c(shot.pixel(x, y));
            // The three channel differences are added up. The window's own "#101018" is 8 + 8 + 10
            // = 26 away and does not count as drawn, while white is 231 + 231 + 221 = 683 away and
            // does.
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) + qAbs(c.blue() - background.blue()) > 40)
                ++drawn;
        }
    return drawn;
}

// Waits for the pages' own word first and judges the picture after, so a page that never loaded is
// told apart from one that loaded and drew nothing.
TEST_F(WebPages, EveryPageSaysReadyAndDraws)
{
    // Ten also proves that the intro's Loader opened, since papers is created after nine others
    // are ready. On a timeout the message lists the pages that did answer.
    ASSERT_TRUE(waitUntil([&] { return readyCount() == 10; }, 90000))
        << "ready from: " << qPrintable(QStringList(window->property("ready").toMap().keys()).join(", "));
    // `shownCount` goes up each time a view turns shown, so a view that is hidden and shown again
    // before the ten are reached would spoil the sum. A miss does not end the test, and the
    // picture is still taken and saved.
    EXPECT_TRUE(waitUntil([&] { return window->property("shownCount").toInt() == 10; }, 5000));

    // The position in this list gives the cell, so the order has to be that of `pages` in the
    // harness.
    const QStringList pages{"electric",  "dither",     "profile", "jelly",      "orb",
                            "codeslots", "fluidglass", "strands", "glassicons", "papers"};
    // The picture and the list live outside the wait, so that after a timeout the last grab can be
    // saved and its empty cells named.
    QImage shot;
    QStringList blank;
    // Give the faded-in pages a few frames; fail only if a cell stays empty.
    waitUntil(
        [&] {
            // Each poll takes a new picture, and the ten cells must be filled in one and the same
            // grab. That is why the intro, which flies off, has to start last.
            shot = window->grabWindow();
            // Without this, a page that was merely late would stay on the list from an earlier
            // poll and the wait could never succeed.
            blank.clear();
            for (int i = 0; i < pages.size(); ++i) {
                // A step is the cell plus the spacing: 286 + 10 across, 300 + 10 down. Index 7
                // (strands) is column 2, row 1, which gives x = 10 + 2 * 296 = 602 and y = 10 +
                // 310 = 320.
                const QRect cell(10 + (i % 5) * 296, 10 + (i / 5) * 310, 286, 300);
                // 60 of the 17,544 samples is about a third of a percent: enough to rule out a
                // stray dot, yet low enough for thin strokes.
                if (drawnPixels(shot, cell) < 60)
                    blank << pages.at(i);
            }
            return blank.isEmpty();
        },
        8000);
    // Saved before the check and on success as well, into the working directory, so a failure
    // message can point at a picture that exists.
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("web-pages.png"));
    shot.save(out);
    EXPECT_TRUE(blank.isEmpty()) << "pages that drew nothing: " << qPrintable(blank.join(", ")) << " (see " << qPrintable(out)
                                 << ")";

    // The picker's page reports its size; the papers page runs its intro to the end.
    EXPECT_TRUE(waitUntil([&] { return window->property("pickerWidth").toDouble() < 900; }, 10000));
    // `messages` is filled by the grid's views, so this is the grid's jelly page, not the picker
    // control whose width was awaited just above. A page may report its size more than once, hence
    // at least one.
    EXPECT_TRUE(messages().filter(QRegularExpression("^jelly>size:\\d+x\\d+$")).size() >= 1) << qPrintable(messages().join(" "));
    EXPECT_TRUE(waitUntil([&] { return messages().contains("papers>done"); }, 10000));
    // Messages are kept, so "flying" can be looked for after "done". It shows that the intro
    // really ran: under Reduce Motion it ends without that message.
    EXPECT_TRUE(messages().contains("papers>flying"));
}

// Types two codes in turn into the field's page. The second one shows that a new reset key clears
// the page itself, not just the QML side.
TEST_F(WebPages, TypedCodeCompletesTheCodeField)
{
    auto *code = window->findChild<QQuickItem *>(QStringLiteral("code"));
    ASSERT_TRUE(code);
    QQuickItem *host = nullptr;
    // property() gives an invalid value for a name the object does not have, so isValid() asks
    // whether the item has the property at all, whatever its value. That picks out the web host
    // among the field's inner items.
    for (QQuickItem *i : code->findChildren<QQuickItem *>())
        if (i->property("channelConnected").isValid() && i->property("page").toString() == "codeslots")
            host = i;
    ASSERT_TRUE(host);
    // The channel carries the page's messages to QML. A code typed before it is connected could be
    // lost, and the test would wait in vain.
    ASSERT_TRUE(waitUntil([&] { return host->property("shown").toBool() && host->property("channelConnected").toBool(); }, 60000))
        << "shown " << host->property("shown").toBool() << ", channel " << host->property("channelConnected").toBool();
    QObject *view = nullptr;
    for (QObject *o : code->findChildren<QObject *>())
        if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
            view = o;
    ASSERT_TRUE(view);
    // Type into the page's entry as the keyboard would (digits only are kept), once.
    QMetaObject::invokeMethod(view, "runJavaScript",
                              Q_ARG(QString,
                                    QStringLiteral("var e = document.getElementById('entry');"
                                                   "e.value = '12a3456'; e.dispatchEvent(new Event('input'));")));
    // A value set from a script fires no input event, hence the one dispatched by hand. "12a3456"
    // loses its letter and leaves six digits, so the field must report 123456.
    ASSERT_TRUE(waitUntil([&] { return window->property("completedCode").toString() == "123456"; }, 20000))
        << qPrintable(window->property("completedCode").toString());

    // The owner's next code step: a new reset key empties the slots, and the next code is typed
    // from the first slot (left over, the old digits would swallow it).
    QMetaObject::invokeMethod(view, "runJavaScript",
                              Q_ARG(QString,
                                    QStringLiteral("var t = setInterval(function () {"
                                                   "  var e = document.getElementById('entry');"
                                                   "  if (e.value !== '' || document.querySelector('.slot.filled')) return;"
                                                   "  clearInterval(t); e.value = '654321'; e.dispatchEvent(new Event('input'));"
                                                   "}, 50);")));
    // The key changes after the timer is in the page. Until the reset arrives the entry still
    // holds 123456, so each tick returns early and the second code cannot be typed too soon.
    code->setProperty("resetKey", 1);
    // `completedCode` is not cleared between the codes. If the slots are never emptied the timer
    // never types, and the message shows the old 123456.
    EXPECT_TRUE(waitUntil([&] { return window->property("completedCode").toString() == "654321"; }, 20000))
        << "the slots kept " << qPrintable(window->property("completedCode").toString());
}

// The intro says "done" while its last sheets are still in flight and in sight, so what comes
// next stands under them as they go: the page is never an empty stretch before its "done".
TEST_F(WebPages, TheIntroSaysDoneWhileItsLastSheetsAreInSight)
{
    QQuickItem *host = nullptr;
    // The view is looked up again on each poll, because it does not exist until nine other pages
    // are ready.
    ASSERT_TRUE(waitUntil(
        [&] {
            host = findItem(window->contentItem(), QStringLiteral("view-papers"));
            return host && host->property("channelConnected").toBool();
        },
        90000));
    // If "done" has already gone out, the script below has nothing left to catch. Stopping here
    // names that cause instead of failing later on a missing count.
    ASSERT_FALSE(messages().contains("papers>done")) << "the intro was over before it could be watched";
    QObject *view = nullptr;
    for (QObject *o : host->findChildren<QObject *>())
        if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
            view = o;
    ASSERT_TRUE(view);
    // Just before "done" goes out, count the sheets still drawn inside the page.
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, QStringLiteral(R"JS(
(function () {
  var S = window.SarvelPage, post = S.post;
  S.post = function (text) {
    if (text === 'done') {
      var w = window.innerWidth, h = window.innerHeight, n = 0;
      document.querySelectorAll('.sheet').forEach(function (e) {
        var r = e.getBoundingClientRect();
        if (parseFloat(getComputedStyle(e).opacity) > 0.05 && r.right > 0 && r.bottom > 0 && r.left < w && r.top < h) n++;
      });
      post('inSight:' + n);
    }
    post(text);
  };
})();
)JS")));
    // The replaced post() sends the count before it passes "done" on, so once "done" is in
    // `messages` the count is there as well.
    ASSERT_TRUE(waitUntil([&] { return messages().contains("papers>done"); }, 20000));
    const QStringList inSight = messages().filter(QRegularExpression("^papers>inSight:"));
    // None means that "done" did not pass through the replaced post(), two that the intro said it
    // twice.
    ASSERT_EQ(inSight.size(), 1) << qPrintable(messages().join(" "));
    // "papers>inSight:3" is cut to "3". A sheet counts when its opacity is above 0.05 and its box
    // overlaps the page. Text that is no number reads as 0 and fails.
    EXPECT_GE(inSight.first().mid(QStringLiteral("papers>inSight:").size()).toInt(), 1)
        << "the intro was empty before its \"done\"";
}

// Counts the page's own frame requests in one-second windows (up to eight) and posts the count
// of the first quiet window, or of the last one.
const char *kCountFrames = R"JS(
(function () {
  var n = 0, windows = 0, request = window.requestAnimationFrame;
  window.requestAnimationFrame = function (f) { n++; return request.call(window, f); };
  function check() {
    windows++;
    if (n === 0 || windows >= 8) { window.SarvelPage.post('frames:' + n); return; }
    n = 0;
    setTimeout(check, 1000);
  }
  setTimeout(check, 1000);
})();
)JS";

// Proves rest first and waking second. In the other order, frames left over from the start could
// pass for a reaction to the new choice.
TEST_F(WebPages, APickerAtRestDrawsNoFramesAndWakesForNewProperties)
{
    QQuickItem *host = findItem(window->contentItem(), QStringLiteral("view-jelly"));
    ASSERT_TRUE(host);
    ASSERT_TRUE(waitUntil([&] { return host->property("shown").toBool() && host->property("channelConnected").toBool(); }, 60000));
    QObject *view = nullptr;
    for (QObject *o : host->findChildren<QObject *>())
        if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
            view = o;
    ASSERT_TRUE(view);
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, QString::fromUtf8(kCountFrames)));
    // The script needs up to eight windows of one second, so the 20 s leave room for a slow
    // machine.
    ASSERT_TRUE(waitUntil([&] { return !messages().filter(QRegularExpression("^jelly>frames:")).isEmpty(); }, 20000));
    // The script posts at the first quiet window, so a picker that settles after some seconds
    // still gives 0. Any other number means that none of the eight windows was quiet.
    EXPECT_EQ(messages().filter(QRegularExpression("^jelly>frames:")).first(), "jelly>frames:0")
        << "the picker keeps drawing at rest";

    // A new choice from the owner moves the blob: the page draws again, then rests again.
    QMetaObject::invokeMethod(view, "runJavaScript",
                              Q_ARG(QString,
                                    QStringLiteral(
                                        "var moved = 0, rq = window.requestAnimationFrame;"
                                        "window.requestAnimationFrame = function (f) { moved++; return rq.call(window, f); };"
                                        "setTimeout(function () { window.SarvelPage.post('moved:' + (moved > 0)); }, 500);")));
    // Setting `props` replaces the whole map, so the current one is read, one entry changed and
    // the rest handed back. The frame counter went to the page before this, so that it is in place
    // when the new value arrives.
    QVariantMap props = host->property("props").toMap();
    props.insert(QStringLiteral("value"), QStringLiteral("Other"));
    host->setProperty("props", props);
    ASSERT_TRUE(waitUntil([&] { return !messages().filter(QRegularExpression("^jelly>moved:")).isEmpty(); }, 20000));
    // True takes at least one frame request within half a second of the counter's start; how far
    // the blob has moved is not looked at.
    EXPECT_EQ(messages().filter(QRegularExpression("^jelly>moved:")).first(), "jelly>moved:true");
}

// Compares the number of web views in the visual tree before hiding, while hidden and after
// showing again.
TEST_F(WebPages, ClosingTheWindowReleasesTheWebViews)
{
    // Nine pages and the two controls (the intro page starts last).
    ASSERT_TRUE(waitUntil([&] { return webViewCount(window->contentItem()) >= 11; }, 30000));
    // The number is 11 or already 12, depending on whether the intro has started by now.
    const int views = webViewCount(window->contentItem());
    window->hide();
    // The views must leave the tree, not just turn invisible: webViewCount() counts hidden items
    // too.
    EXPECT_TRUE(waitUntil([&] { return webViewCount(window->contentItem()) == 0; }, 5000));
    window->show();
    // At least as many, not equal, because the intro's view may join in the meantime: 11 before
    // can be 12 after.
    EXPECT_TRUE(waitUntil([&] { return webViewCount(window->contentItem()) >= views; }, 5000));
}

// The profile card at the size the sidebar gives it, with a long name and each music state:
// every line shows whole inside the card, whatever its length.
const char *kProfileHarness = R"QML(
import QtQuick
import Sarvel

Window {
    id: win
    width: 1150; height: 300; visible: true; color: "#0b0b0f"
    property var messages: []
    readonly property var cases: [
        { name: "Alexandra Montgomery-Whitfield", handle: "alexandra.montgomery", status: "Synced to your account",
          musicState: "idle", musicIdleText: "Open Spotify or a music player" },
        { name: "Sarvel", handle: "student", status: "Saved on this computer", musicState: "track",
          musicTitle: "Lo-fi beats to study and relax to (three hour mix)", musicCover: "", musicPlaying: "1" },
        { name: "Jo", handle: "jo", status: "Saved on this computer", musicState: "consent" },
        { name: "Maximilian", handle: "max", status: "Synced to your account", musicState: "denied" },
        { name: "Sarvel", handle: "student", status: "Saved on this computer", musicState: "track",
          musicTitle: "Symphony No. 9 in D minor, Op. 125 'Choral': IV. Presto - Allegro assai - Allegro assai vivace (alla marcia) - Andante maestoso - Allegro energico, sempre ben marcato (live at the concert hall, remastered)",
          musicCover: "", musicPlaying: "1" }
    ]
    Row {
        x: 10; y: 10; spacing: 12
        Repeater {
            model: win.cases
            delegate: ReactBitsWebView {
                required property var modelData
                required property int index
                objectName: "profile-" + index
                // The expanded sidebar's card: 236 less 14 on each side, 224 high.
                width: 208; height: 224
                page: "profile"
                props: Object.assign({ avatarUrl: "", settingsIcon: "", behindGlowColor: "#be123c40" }, modelData)
                pointerMode: "off"
                onMessage: (text) => win.messages.push(index + ">" + text)
            }
        }
    }
}
)QML";

// Posts "cut:none", or the texts that are cut or stand outside the card, once the fonts are in.
const char *kFindCutTexts = R"JS(
document.fonts.ready.then(function () { requestAnimationFrame(function () {
  var card = document.getElementById('card').getBoundingClientRect(), cut = [];
  ['name', 'handle', 'status', 'mtext'].forEach(function (id) {
    var e = document.getElementById(id);
    if (!e || !e.textContent) { cut.push(id + ' missing'); return; }
    var r = e.getBoundingClientRect();
    if (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) cut.push(id + ' cut');
    if (r.left < card.left - 0.5 || r.right > card.right + 0.5 || r.top < card.top - 0.5 || r.bottom > card.bottom + 0.5)
      cut.push(id + ' outside the card');
  });
  window.SarvelPage.post('cut:' + (cut.join(', ') || 'none'));
  // A track's title: how many lines it takes, and the size the name was left at.
  var title = document.getElementById('mtitle');
  var lines = title ? Math.round(title.getBoundingClientRect().height / parseFloat(getComputedStyle(title).lineHeight)) : 0;
  window.SarvelPage.post('title:' + lines + ':' + getComputedStyle(document.getElementById('name')).fontSize);
}); });
)JS";

// Does not load a window in SetUp, because its test needs a harness of its own and shows it
// itself.
class ProfileCardPage : public WebPageHostTest
{
protected:
    ProfileCardPage() : WebPageHostTest("web_pages_xvfb") {}
};

TEST_F(ProfileCardPage, NameAndMusicLineShowWholeInTheSidebarsCard)
{
    show(kProfileHarness, QStringLiteral("qrc:/web-pages-test/Profile.qml"));
    // Read from the harness, so a case added there is tested without a change here.
    const int cases = window->property("cases").toList().size();
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("profile-%1").arg(i);
        QQuickItem *host = findItem(window->contentItem(), name);
        ASSERT_TRUE(host);
        ASSERT_TRUE(
            waitUntil([&] { return host->property("shown").toBool() && host->property("channelConnected").toBool(); }, 90000));
        QObject *view = nullptr;
        for (QObject *o : host->findChildren<QObject *>())
            if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
                view = o;
        ASSERT_TRUE(view);
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, QString::fromUtf8(kFindCutTexts)));
        // filter() matches anywhere in a string, so "1>cut:" would also find "11>cut:". The
        // prefixes are distinct as long as the indexes have one digit.
        const QString prefix = QStringLiteral("%1>cut:").arg(i);
        ASSERT_TRUE(waitUntil([&] { return !messages().filter(prefix).isEmpty(); }, 20000));
        EXPECT_EQ(messages().filter(prefix).first().toStdString(), (prefix + QStringLiteral("none")).toStdString());
        // A title of any length keeps to two lines, ending in an ellipsis, and the name keeps its size.
        const QString titlePrefix = QStringLiteral("%1>title:").arg(i);
        // The page posts the title line as a second message after "cut:", so it needs its own
        // wait.
        ASSERT_TRUE(waitUntil([&] { return !messages().filter(titlePrefix).isEmpty(); }, 20000));
        // "1>title:2:16px" loses its prefix and splits into "2", the lines, and "16px", the size
        // of the name.
        const QStringList title = messages().filter(titlePrefix).first().mid(titlePrefix.size()).split(QLatin1Char(':'));
        // A page without a title element reports 0 lines and passes.
        EXPECT_LE(title.value(0).toInt(), 2) << title.join(':').toStdString();
        // Cases 1 and 4 play a track, and both have the short name "Sarvel". A size other than
        // 16px there would mean that the long title had made the name shrink. The long names
        // belong to other states and are not held to a size.
        if (window->property("cases").toList().at(i).toMap().value("musicState") == QLatin1String("track")) {
            EXPECT_EQ(title.value(1), QStringLiteral("16px"));
        }
    }
    // Unset means no picture. The folder has to exist, since save() does not create it.
    const QString dir = qEnvironmentVariable("SARVEL_WEB_SHOT_DIR");
    if (!dir.isEmpty())
        window->grabWindow().save(dir + QStringLiteral("/profile-cards.png"));
}

// Not a test: scripts/bench-web runs it to hold the web components on screen, at rest, while it
// measures their CPU. Skipped unless SARVEL_WEB_BENCH_SECONDS is set. The components read the
// app's services as the pages' tests do.
class WebComponentsBench : public WebPageHostTest
{
protected:
    WebComponentsBench() : WebPageHostTest("scripts/bench-web") {}
};

TEST_F(WebComponentsBench, HoldsIdleComponentsOnScreen)
{
    // Gives 0 when the variable is unset or not a number, so both lead to the skip, as does a
    // negative value.
    const int seconds = qEnvironmentVariableIntValue("SARVEL_WEB_BENCH_SECONDS");
    if (seconds <= 0)
        GTEST_SKIP() << "run by scripts/bench-web";
    // Declared before the component and the window, so it is destroyed after them; QML objects
    // must not outlive their engine.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"QML(
import QtQuick
import Sarvel

Window {
    width: 1000; height: 420; visible: true; color: "#101018"
    property string choice: "Interrupted"
    // Each control's only child item is its web view.
    readonly property bool settled: pickerControl.children[0].shown && codeControl.children[0].shown
                                    && rail.shown && profile.shown
    RevealWhenLoaded {
        anchors.fill: parent
        Column {
            x: 20; y: 20; spacing: 20
            JellyRadioPicker {
                id: pickerControl
                width: 600
                items: ["Need a break", "Interrupted", "Lost focus"]
                selection: choice
                label: "Reason"
                onPicked: (value) => choice = value
            }
            CodeSlotsField { id: codeControl }
            Row {
                spacing: 20
                ReactBitsWebView {
                    id: rail
                    width: 80; height: 240
                    page: "glassicons"
                    props: ({ items: "[{\"id\":\"focus\",\"label\":\"Focus\",\"icon\":\"focus\"},{\"id\":\"notes\",\"label\":\"Notes\",\"icon\":\"notes\"}]",
                              value: "focus", size: "40", gap: "18", closing: "" })
                }
                ReactBitsWebView {
                    id: profile
                    width: 280; height: 240
                    page: "profile"
                    props: ({ name: "Sarvel", handle: "student", status: "Saved on this computer", musicState: "idle",
                              musicIdleText: "Nothing playing", avatarUrl: "", settingsIcon: "", behindGlowColor: "#8b5cf640" })
                }
            }
        }
    }
}
)QML",
                      QUrl(QStringLiteral("qrc:/web-bench/Bench.qml")));
    // create() hands the object over to the caller, and gives null when the QML has errors, which
    // the next line reports.
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << qPrintable(component.errorString());
    ASSERT_TRUE(waitUntil([&] { return window->property("settled").toBool(); }, 90000));
    std::printf("sarvel-web-bench: settled\n");
    // Output into a pipe is held back in a buffer. Without the flush, a script waiting for this
    // line would see it only once the hold is over.
    std::fflush(stdout);
    // Hold the window with a plain event loop: nothing of the bench's own wakes it.
    int frames = 0;
    // Connected after the components have settled, so the frames of their start are not counted.
    QObject::connect(qobject_cast<QQuickWindow *>(window.get()), &QQuickWindow::frameSwapped, [&] { ++frames; });
    QEventLoop hold;
    // The timer can fire only once exec() runs the loop, so starting it first loses nothing. 30
    // seconds become 30000 ms.
    QTimer::singleShot(seconds * 1000, &hold, &QEventLoop::quit);
    hold.exec();
    std::printf("sarvel-web-bench: %d frames in %d s\n", frames, seconds);
}

} // namespace
