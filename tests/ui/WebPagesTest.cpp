// The ten component pages in a real web engine, under a real X server. Run by the
// "web_pages_xvfb" test; skipped in the plain offscreen run.
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

namespace {
bool webPagesRun()
{
    return qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") == 1;
}

// The engine must be set up before the application object exists.
struct WebEngineSetUp
{
    WebEngineSetUp()
    {
        if (webPagesRun())
            QtWebEngineQuick::initialize();
    }
} webEngineSetUp;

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

class WebPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!webPagesRun())
            GTEST_SKIP() << "needs the web engine under an X server (the web_pages_xvfb test)";
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/web-pages-test/Harness.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
    }

    int readyCount() const { return window->property("ready").toMap().size(); }
    QStringList messages() const { return window->property("messages").toStringList(); }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

int webViewCount(QQuickItem *item)
{
    int n = QByteArray(item->metaObject()->className()).contains("WebEngineView") ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += webViewCount(child);
    return n;
}

// How many pixels of a cell differ clearly from the cell's own background.
int drawnPixels(const QImage &shot, const QRect &cell)
{
    const QColor background(0x18, 0x18, 0x22);
    int drawn = 0;
    for (int y = cell.top() + 14; y < cell.bottom() - 14; y += 2)
        for (int x = cell.left() + 14; x < cell.right() - 14; x += 2) {
            const QColor c(shot.pixel(x, y));
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                    + qAbs(c.blue() - background.blue()) > 40)
                ++drawn;
        }
    return drawn;
}
} // namespace

TEST_F(WebPages, EveryPageSaysReadyAndDraws)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return readyCount() == 10; }, 90000))
        << "ready from: " << qPrintable(QStringList(window->property("ready").toMap().keys()).join(", "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("shownCount").toInt() == 10; }, 5000));

    const QStringList pages{"electric", "dither", "profile", "jelly", "orb",
                            "codeslots", "fluidglass", "strands", "glassicons", "papers"};
    QImage shot;
    QStringList blank;
    // Give the faded-in pages a few frames; fail only if a cell stays empty.
    QTest::qWaitFor([&] {
        shot = window->grabWindow();
        blank.clear();
        for (int i = 0; i < pages.size(); ++i) {
            const QRect cell(10 + (i % 5) * 296, 10 + (i / 5) * 310, 286, 300);
            if (drawnPixels(shot, cell) < 60)
                blank << pages.at(i);
        }
        return blank.isEmpty();
    }, 8000);
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("web-pages.png"));
    shot.save(out);
    EXPECT_TRUE(blank.isEmpty()) << "pages that drew nothing: " << qPrintable(blank.join(", ")) << " (see "
                                 << qPrintable(out) << ")";

    // The picker's page reports its size; the papers page runs its intro to the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("pickerWidth").toDouble() < 900; }, 10000));
    EXPECT_TRUE(messages().filter(QRegularExpression("^jelly>size:\\d+x\\d+$")).size() >= 1) << qPrintable(messages().join(" "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages().contains("papers>done"); }, 10000));
    EXPECT_TRUE(messages().contains("papers>flying"));
}

TEST_F(WebPages, TypedCodeCompletesTheCodeField)
{
    auto *code = window->findChild<QQuickItem *>(QStringLiteral("code"));
    ASSERT_TRUE(code);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QQuickItem *i : code->findChildren<QQuickItem *>())
            if (i->property("shown").toBool())
                return true;
        return false;
    }, 60000));
    // Type into the page's entry as the keyboard would (digits only are kept).
    QObject *view = nullptr;
    for (QObject *o : code->findChildren<QObject *>())
        if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
            view = o;
    ASSERT_TRUE(view);
    // The page may still be connecting its message channel: type again until the code arrives.
    const QString typing = QStringLiteral(
        "var e = document.getElementById('entry');"
        "e.value = ''; e.dispatchEvent(new Event('input'));"
        "e.value = '12a3456'; e.dispatchEvent(new Event('input'));");
    bool completed = false;
    for (int attempt = 0; attempt < 8 && !completed; ++attempt) {
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, typing));
        completed = QTest::qWaitFor([&] { return window->property("completedCode").toString() == "123456"; }, 5000);
    }
    EXPECT_TRUE(completed) << qPrintable(window->property("completedCode").toString());
}

TEST_F(WebPages, ClosingTheWindowReleasesTheWebViews)
{
    // Nine pages and the two controls (the intro page starts last).
    ASSERT_TRUE(QTest::qWaitFor([&] { return webViewCount(window->contentItem()) >= 11; }, 30000));
    const int views = webViewCount(window->contentItem());
    window->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return webViewCount(window->contentItem()) == 0; }, 5000));
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return webViewCount(window->contentItem()) >= views; }, 5000));
}
