/*
 * Drives the C++ side of the web-drawn controls without loading a web page: the tests play the
 * page by passing its text messages to the models and to the host's bridge, then read back
 * properties, signals and scripts. Gates hold back the reveal of a region until its registered
 * components have loaded, and a hand-moved clock lets the tests step right up to each time limit.
 * The image sources turn files into data URLs and keep their folders for the whole process, so a
 * test that changes a folder puts the shipped one back at its end.
 */
#include "AppIconProvider.h"
#include "AssetGateScope.h"
#include "EventLoopWait.h"
#include "TestFiles.h"
#include "ReactBitsHost.h"
#include "StateServices.h"
#include "TestEnvironment.h"
#include "web/ReactBitsPage.h"
#include "WebControlModels.h"
#include "WebImageData.h"
#include "session/MeboAppStateManager.h"
#include "web/WebColor.h"
#include "foundation/WebScheduler.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Installs a process-wide accent resolver for as long as the object lives, and clears it
// afterwards so that no later test gets these colours. Each answer is a pure colour, which makes
// the tint worked out from it easy to check: black for focus, green for calendar, red for any
// other tab.
struct AccentTable
{
    AccentTable()
    {
        WebColor::setAccentResolver([](const QString &tab) {
            if (tab == "focus")
                return WebRgb{0, 0, 0};
            if (tab == "calendar")
                return WebRgb{0, 1, 0};
            return WebRgb{1, 0, 0};
        });
    }
    ~AccentTable() { WebColor::setAccentResolver({}); }
};

// Gives a null image for anything but a PNG data URL. Callers pass an empty string when there is
// no URL, so a missing picture ends at their isNull check.
QImage decodePng(const QString &dataUrl)
{
    const QString prefix = "data:image/png;base64,";
    if (!dataUrl.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(prefix.size()).toLatin1()), "PNG");
}

} // namespace

// The controls' models over the services the application shares.
class WebControls : public SarvelTest
{};

// The tint lightens the accent: a full channel stays ff and a zero channel becomes 8c. Red
// therefore gives #ff8c8c, green #8cff8c and black #8c8c8c.
TEST_F(WebControls, PickerTintFollowsTheSelectedTabUnlessATabIsGiven)
{
    AccentTable accents;
    // The state reads the habits and the Shield as the application gives them.
    MeboAppStateManager state(stateServices(Clock::system(), prefs()));
    state.setSelectedTab("dashboard");
    JellyRadioPickerModel picker(&state);
    picker.setItems({"Sign in", "Create account"});
    picker.setSelection("Sign in");
    EXPECT_EQ(picker.props().value("activeColor").toString(), "#ff8c8c");

    QSignalSpy changed(&picker, &JellyRadioPickerModel::changed);
    state.setSelectedTab("calendar");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(picker.props().value("activeColor").toString(), "#8cff8c");

    // From here the picker's own tab wins. The state's move to the dashboard would otherwise bring
    // back #ff8c8c.
    picker.setAccentTab(QStringLiteral("focus"));
    state.setSelectedTab("dashboard");
    EXPECT_EQ(picker.props().value("activeColor").toString(), "#8c8c8c");
    // The items travel as JSON text inside one property, not as a list.
    EXPECT_EQ(picker.props().value("items").toString(), R"(["Sign in","Create account"])");
}

TEST_F(WebControls, PickerTakesChoicesAndSizeReportsFromItsPage)
{
    // The state reads the habits and the Shield as the application gives them.
    MeboAppStateManager state(stateServices(Clock::system(), prefs()));
    JellyRadioPickerModel picker(&state);
    EXPECT_EQ(picker.size(), QSizeF(900, 48));
    QSignalSpy picked(&picker, &JellyRadioPickerModel::picked);

    // The picker reports the choice; its owner writes the selection, which stays as it was
    // until then.
    picker.setSelection("Sign in");
    // Whatever follows the colon is passed on word for word, even when it is empty or names no
    // item, so the owner has to judge it.
    picker.receive("change:Not an item");
    picker.receive("change:");
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(0).at(0).toString(), "Not an item");
    EXPECT_EQ(picked.at(1).at(0).toString(), "");
    EXPECT_EQ(picker.selection(), "Sign in");
    picker.setSelection(picked.at(0).at(0).toString());
    EXPECT_EQ(picker.props().value("value").toString(), "Not an item");

    // Malformed reports leave the first guess standing, and the picker unmeasured.
    picker.receive("size:0x40");
    picker.receive("size:200");
    EXPECT_FALSE(picker.measured());
    // The report is not stored as it came: 301 by 47.2 is kept as 302 by 48, neither side smaller
    // than what the page measured.
    picker.receive("size:301x47.2");
    EXPECT_EQ(picker.size(), QSizeF(302, 48));
    EXPECT_TRUE(picker.measured());
    // Once measured, the picker keeps its last good size when bad reports or unrelated messages
    // follow.
    picker.receive("size:0x40");
    picker.receive("size:200");
    picker.receive("hello");
    EXPECT_EQ(picker.size(), QSizeF(302, 48));

    // A page whose natural size is the first guess still counts as measured.
    JellyRadioPickerModel exact(&state);
    exact.receive("size:900x48");
    EXPECT_TRUE(exact.measured());
}

TEST_F(WebControls, CodeFieldCompletesAndReturnsToIdleOnEdit)
{
    CodeSlotsFieldModel field;
    // 217, 119 and 6 are d9, 77 and 06 in hexadecimal, which is the text the page receives.
    field.setAccent(QColor(217, 119, 6));
    EXPECT_EQ(field.props().value("accentColor").toString(), "#d97706");
    EXPECT_EQ(field.props().value("resetKey").toString(), "0");

    QSignalSpy complete(&field, &CodeSlotsFieldModel::complete);
    QSignalSpy status(&field, &CodeSlotsFieldModel::statusChanged);
    QSignalSpy reset(&field, &CodeSlotsFieldModel::resetRequested);
    // The model does not check the code: an empty one and one with a letter in it both reach the
    // owner.
    field.receive("complete:");
    field.receive("complete:12a456");
    ASSERT_EQ(complete.count(), 2);
    EXPECT_EQ(complete.at(0).at(0).toString(), "");
    EXPECT_EQ(complete.at(1).at(0).toString(), "12a456");

    field.receive("change"); // idle already: nothing asked
    EXPECT_EQ(reset.count(), 0);
    for (const char *result : {"success", "error"}) {
        field.setStatus(QString::fromUtf8(result));
        EXPECT_EQ(field.props().value("status").toString(), result);
        // The field's edit message is the bare word. With a colon, as the picker's page sends it,
        // it is not an edit and asks for nothing.
        field.receive("change:");
        EXPECT_EQ(reset.count(), 0);
        // The field never writes the status its owner binds; it asks for idle.
        const int before = status.count();
        field.receive("change");
        EXPECT_EQ(reset.count(), 1);
        EXPECT_EQ(field.status(), result);
        EXPECT_EQ(status.count(), before);
        // The owner's part of the exchange: it answers the request by writing idle. Clearing the
        // spy lets the second round count from zero again.
        field.setStatus("idle");
        reset.clear();
    }
    // The status was idle before this call, so the check shows that an unknown word is not stored,
    // but not whether it is ignored or replaced by idle.
    field.setStatus("bogus");
    EXPECT_EQ(field.status(), "idle");
}

// The search follows the visual parents upwards and stops at the first scope it meets. An item
// with no scope above it gets a null gate, which callers must expect.
TEST_F(WebControls, WebComponentsFindTheInnermostGate)
{
    AssetGateScope outer;
    AssetGateScope inner;
    inner.setParentItem(&outer);
    QQuickItem inInner;
    inInner.setParentItem(&inner);
    QQuickItem inOuter;
    inOuter.setParentItem(&outer);
    QQuickItem outside;
    EXPECT_EQ(AssetGateScope::gateFor(&inInner), inner.gate());
    EXPECT_EQ(AssetGateScope::gateFor(&inOuter), outer.gate());
    EXPECT_EQ(AssetGateScope::gateFor(&outside), nullptr);
}

// A gate's path is: components register, the window's show starts it, each component reports its
// load, and the settle delay then leads to the reveal. Time moves only when the test advances the
// clock, so every region here gets that clock before it joins a window.
TEST_F(WebControls, GateWaitsForTheScreenAndEachShowHasAFreshGate)
{
    ManualWebScheduler clock;
    QQuickWindow window; // made hidden, as when started at login
    window.resize(200, 100);
    AssetGateScope region;
    region.setScheduler(&clock);
    region.setParentItem(window.contentItem());
    AssetLoadGate *first = region.gate();
    const QUuid early = first->registerComponent();
    clock.advance(5);
    EXPECT_FALSE(first->isStarted());
    EXPECT_FALSE(first->isRevealed()) << "no reveal before the window is on screen";

    // A region that is itself hidden waits too.
    AssetGateScope hiddenRegion;
    hiddenRegion.setScheduler(&clock);
    hiddenRegion.setVisible(false);
    hiddenRegion.setParentItem(window.contentItem());

    window.show();
    // The gate starts within the show call itself; no event loop runs between the two lines.
    EXPECT_TRUE(first->isStarted());
    EXPECT_FALSE(hiddenRegion.gate()->isStarted());
    first->markLoaded(early);
    // With every component loaded, the reveal still waits for the settle delay.
    clock.advance(AssetLoadGate::settleDelay);
    EXPECT_TRUE(first->isRevealed());
    hiddenRegion.setVisible(true);
    EXPECT_TRUE(hiddenRegion.gate()->isStarted());

    // Hiding the window takes its web views away; the next show gathers the new ones again.
    QSignalSpy renewed(&region, &AssetGateScope::gateChanged);
    window.hide();
    ASSERT_EQ(renewed.count(), 1);
    // The hide replaced the gate, so the pointer has to be fetched again. The old one is compared
    // from here on, never followed.
    AssetLoadGate *second = region.gate();
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isRevealed());
    EXPECT_FALSE(second->isStarted());
    // This component registers while the window is hidden and stays unloaded until after the
    // reveal, so the safety time-out alone can open the gate.
    const QUuid again = second->registerComponent();
    clock.advance(5);
    EXPECT_FALSE(second->isRevealed());
    window.show();
    EXPECT_TRUE(second->isStarted());
    // The two steps end 0.01 before and 0.01 after the limit. The 5 that passed while the window
    // was hidden would have opened the gate early if they had counted.
    clock.advance(AssetLoadGate::safetyTimeout - 0.01);
    EXPECT_FALSE(second->isRevealed());
    clock.advance(0.02);
    EXPECT_TRUE(second->isRevealed()) << "the safety time-out counts from the show";
    second->markLoaded(again);

    // A gate that never started is kept over a hide.
    QQuickWindow other;
    AssetGateScope neverShown;
    neverShown.setScheduler(&clock);
    // With the region itself hidden, showing its window does not start the gate, so the hide that
    // follows has nothing to renew.
    neverShown.setVisible(false);
    neverShown.setParentItem(other.contentItem());
    QSignalSpy kept(&neverShown, &AssetGateScope::gateChanged);
    other.show();
    other.hide();
    EXPECT_EQ(kept.count(), 0);
    // Now the region is visible before the show, so the gate starts, and the next hide replaces
    // it. That is the single change the spy counts.
    neverShown.setVisible(true);
    other.show();
    EXPECT_TRUE(neverShown.gate()->isStarted());
    other.hide();
    EXPECT_EQ(kept.count(), 1);
}

TEST(WebImageData, BrandLogosAreReadOnceAndNamesStayInsideTheFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("logos");
    const QString logos = dir.path() + "/logos";
    BrandLogo::setLogoFolder(logos);
    // The file is encoded byte for byte and never parsed, so text that is no SVG still makes a
    // data URL.
    writeFile(logos + "/acme.svg", "not even svg");
    // This file really exists one level above the logo folder. The later request for "../secret"
    // thus fails because of its name, not because the file is absent.
    writeFile(dir.path() + "/secret.svg", "<svg/>");

    const auto first = BrandLogo::dataURL("acme");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "data:image/svg+xml;base64," + QByteArray("not even svg").toBase64());
    writeFile(logos + "/acme.svg", "changed");
    EXPECT_EQ(BrandLogo::dataURL("acme"), first);
    EXPECT_FALSE(BrandLogo::dataURL("Acme").has_value()); // another key, no such file

    EXPECT_FALSE(BrandLogo::dataURL("../secret").has_value());
    EXPECT_FALSE(BrandLogo::dataURL("").has_value());

    EXPECT_FALSE(BrandLogo::dataURL("late").has_value());
    writeFile(logos + "/late.svg", "<svg/>");
    EXPECT_TRUE(BrandLogo::dataURL("late").has_value()); // the failure was not remembered
    BrandLogo::setLogoFolder(":/web/logos");
}

TEST(WebImageData, SymbolsAreDrawnWhiteAt256Points)
{
    QTemporaryDir dir;
    SymbolLogo::setSymbolFolder(dir.path());
    writeFile(dir.path() + "/test.square",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' fill='#ff0000'/></svg>");
    EXPECT_FALSE(SymbolLogo::dataURL("test.square").has_value()); // no ".svg" file of that name
    // The square is red and 10 units wide, so a white centre in a 256-pixel image proves both the
    // recolouring and the scaling.
    writeFile(dir.path() + "/test.square.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' fill='#ff0000'/></svg>");
    const QImage image = decodePng(SymbolLogo::dataURL("test.square").value_or(QString()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(QColor(image.pixel(128, 128)), QColor(Qt::white));
    EXPECT_FALSE(SymbolLogo::dataURL("no.such.symbol").has_value());
    SymbolLogo::setSymbolFolder(":/icons");
}

TEST(WebImageData, SymbolsKeepTheirHoles)
{
    SymbolLogo::setSymbolFolder(":/icons");
    // Points in the 24-unit symbol space, scaled to the 256-pixel image.
    const auto at = [](const QImage &image, double x, double y) {
        // The alpha has to be kept here: a QColor built straight from the pixel value is opaque,
        // and a hole would pass for solid. As an example of the scaling, 12 lands on pixel 128 and
        // 7 on 74.
        return QColor::fromRgba(image.pixel(int(x * 256 / 24), int(y * 256 / 24)));
    };
    const QImage gear = decodePng(SymbolLogo::dataURL("gearshape.fill").value_or(QString()));
    ASSERT_FALSE(gear.isNull());
    EXPECT_EQ(at(gear, 12, 12).alpha(), 0) << "the gear's centre is a hole";
    EXPECT_EQ(at(gear, 12, 7), QColor(Qt::white)) << "the gear's body is white";
    const QImage check = decodePng(SymbolLogo::dataURL("checkmark.circle.fill").value_or(QString()));
    ASSERT_FALSE(check.isNull());
    EXPECT_EQ(at(check, 8.6, 14.1).alpha(), 0) << "the tick is cut out of the disc";
    EXPECT_EQ(at(check, 12, 4), QColor(Qt::white));
}

TEST(WebImageData, AvatarUsesThePictureElseTheMonogram)
{
    QTemporaryDir dir;
    QImage face(64, 64, QImage::Format_ARGB32);
    face.fill(QColor(10, 200, 30));
    ASSERT_TRUE(face.save(dir.path() + "/face.png", "PNG"));
    // The paths are tried in order and one that cannot be read is passed over; the result is empty
    // only when none works. The picture keeps its own 64 by 64 size.
    const auto picture = ProfileAvatar::accountPicture({dir.path() + "/missing", dir.path() + "/face.png"});
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(decodePng(*picture).size(), QSize(64, 64));
    EXPECT_FALSE(ProfileAvatar::accountPicture({dir.path() + "/missing"}).has_value());

    const QImage mono = ProfileAvatar::monogramImage();
    EXPECT_EQ(mono.size(), QSize(512, 512));
    EXPECT_EQ(qAlpha(mono.pixel(2, 2)), 0); // transparent outside the circle
    const QColor nearTopLeft(mono.pixel(150, 150));
    const QColor nearBottomRight(mono.pixel(400, 400));
    EXPECT_GT(nearTopLeft.red(), nearBottomRight.red()); // amber shading to the dark card colour
    // Counts pure white pixels along the middle row of the 512-pixel image. The low threshold
    // keeps the check from depending on the exact shape of the letter.
    int white = 0;
    for (int x = 150; x < 360; ++x)
        if (QColor(mono.pixel(x, 256)) == QColor(Qt::white))
            ++white;
    EXPECT_GT(white, 10); // the letter
}

// An application's own icon, by the path of its desktop entry, as the lineup's added apps show it:
// drawn at 256 pixels, made once per path, the generic icon where the entry names none, and no
// huge or special file read as an entry.
TEST(WebImageData, AppIconsAreTheEntrysIconOncePerPath)
{
    QTemporaryDir dir;
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("red.png")));
    const QString entry = dir.filePath("editor.desktop");
    // The icon is named by its full path, so no icon theme has a say in what is drawn.
    writeFile(entry, ("[Desktop Entry]\nType=Application\nName=Editor\nIcon=" + dir.filePath("red.png") + "\n").toUtf8());
    const auto first = AppIconLogo::dataURL(entry);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->startsWith("data:image/png;base64,"));
    const QImage image = decodePng(*first);
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(image.pixelColor(128, 128), QColor(Qt::red));
    // Kept for the process: the entry's later change is not read again.
    writeFile(entry, "[Desktop Entry]\nName=Editor\n");
    EXPECT_EQ(AppIconLogo::dataURL(entry), first);

    // No icon named, or no entry at all: the generic application icon, never nothing.
    const QImage generic = AppIconLogo::image(entry, 64);
    EXPECT_EQ(generic, AppIconProvider::genericImage(64));
    EXPECT_EQ(AppIconLogo::image(dir.filePath("missing.desktop"), 64), generic);
    // Reading this device never reaches an end, so an unguarded read would hang the test instead
    // of failing it.
    EXPECT_EQ(AppIconProvider::iconName("/dev/zero"), QString());
    QFile huge(dir.filePath("huge.desktop"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The icon line comes first and is valid. An empty name therefore means the whole file was
    // turned down for its size, not that the reading stopped before the icon.
    huge.write("[Desktop Entry]\nIcon=" + dir.filePath("red.png").toUtf8() + "\n");
    huge.write(QByteArray(300 * 1024, 'x'));
    huge.close();
    EXPECT_EQ(AppIconProvider::iconName(huge.fileName()), QString()) << "no entry is that large";
}

TEST(WebImageData, TheShippedBrandLogosResolve)
{
    // No folder is set here: the logos come from the one in force, which the test that changes it
    // puts back.
    for (const char *brand : {"googlechrome", "safari", "perplexity", "cursor"})
        EXPECT_TRUE(BrandLogo::dataURL(QString::fromUtf8(brand)).has_value()) << brand;
}

TEST_F(WebControls, WheelOverAComponentScrollsThePageAroundIt)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"QML(
        import QtQuick
        import Sarvel
        Window {
            width: 300; height: 300; visible: true
            Flickable {
                objectName: "page"
                anchors.fill: parent
                contentHeight: 3000
                Item {
                    x: 50; y: 50; width: 200; height: 200
                    // Stands in for the web view, which takes every wheel event it is given.
                    MouseArea { anchors.fill: parent; onWheel: (wheel) => { wheel.accepted = true } }
                    WebWheelPassthrough { anchors.fill: parent }
                }
            }
        }
    )QML",
                      QUrl(QStringLiteral("qrc:/wheel-test/Harness.qml")));
    // The window is declared after the engine and the component, so it is destroyed before them.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << qPrintable(component.errorString());
    auto *page = window->findChild<QQuickItem *>(QStringLiteral("page"));
    ASSERT_TRUE(page);
    // Notches as a mouse sends them, each with its time: every one moves the page on.
    double before = 0;
    for (int notch = 1; notch <= 3; ++notch) {
        QWheelEvent wheel(QPointF(150, 150), QPointF(150, 150), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The stamps are 10400, 10800 and 11200, so the notches look 400 ms apart however fast the
        // loop runs.
        wheel.setTimestamp(ulong(10000 + 400 * notch));
        QCoreApplication::sendEvent(window.get(), &wheel);
        EXPECT_TRUE(waitUntil([&] { return page->property("contentY").toDouble() > before + 20; }, 2000))
            << "notch " << notch << " left contentY at " << page->property("contentY").toDouble();
        // The next starting point is read only at rest. Taken in mid-movement, the remaining glide
        // could pass for the effect of the next notch.
        EXPECT_TRUE(waitUntil([&] { return !page->property("moving").toBool(); }, 3000)) << "notch " << notch << " never came to rest";
        before = page->property("contentY").toDouble();
    }
}

TEST(WebHost, EveryCataloguePageShipsAndTheBridgeHasItsClient)
{
    for (auto page : ReactBitsPage::all()) {
        const QUrl url = ReactBitsHost::pageUrl(ReactBitsPage::rawValue(page));
        EXPECT_EQ(url.toString(), "qrc:/web/" + ReactBitsPage::fileName(page));
        EXPECT_TRUE(QFile::exists(":/web/" + ReactBitsPage::fileName(page)));
    }
    // Page names match exactly, including case, and a name outside the catalogue gives an empty
    // address instead of a path built from the text.
    EXPECT_TRUE(ReactBitsHost::pageUrl("Orb").isEmpty());
    EXPECT_TRUE(ReactBitsHost::pageUrl("../Sarvel/Main").isEmpty());
    EXPECT_TRUE(ReactBitsHost::bridgeScript().contains("QWebChannel = function"));
    EXPECT_TRUE(ReactBitsHost::bridgeScript().contains("messageHandlers"));
}

TEST(WebHost, RegistersWithTheGateAboveItAndPassesMessagesOn)
{
    AssetGateScope region;
    QQuickItem view;
    view.setParentItem(&region);
    ReactBitsHost host;
    host.setPage("jelly");
    host.setProps({{"value", "a"}});
    QStringList scripts;
    QObject::connect(&host, &ReactBitsHost::runScript, [&](const QString &s) { scripts << s; });
    QSignalSpy messages(&host, &ReactBitsHost::message);
    QSignalSpy ready(&host, &ReactBitsHost::ready);

    // Attaching does two things: it registers the host with the nearest gate above the view, and
    // it returns the script that hands the page its first properties.
    EXPECT_EQ(host.attach(&view), R"(window.__initialProps = {"value":"a"};)");
    EXPECT_EQ(region.gate()->pendingCount(), 1);
    host.setPage("orb"); // fixed once the view exists
    EXPECT_EQ(host.page(), "jelly");
    EXPECT_TRUE(scripts.isEmpty());

    host.setProps({{"value", "b"}});
    // The script tests for the function first, so an update that arrives before the page has
    // defined it does nothing instead of raising an error.
    EXPECT_EQ(scripts, QStringList{R"(window.updateProps && window.updateProps({"value":"b"}))"});

    auto *bridge = host.bridge();
    // The slot is called by name through the meta-object system, the way a web channel reaches it.
    QMetaObject::invokeMethod(bridge, "postMessage", Q_ARG(QVariant, QVariant(QStringLiteral("change:b"))));
    QMetaObject::invokeMethod(bridge, "postMessage", Q_ARG(QVariant, QVariant(QStringLiteral("ready"))));
    // Two messages went in and one came out: the host keeps "ready" for itself, shows the view and
    // closes its registration with the gate.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "change:b");
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(host.isShown());
    EXPECT_EQ(region.gate()->pendingCount(), 0);
    // The folder has to match up to its slash; a bare comparison with "qrc:/web" would let this
    // address through.
    EXPECT_FALSE(host.allowsNavigation(QUrl("qrc:/webX/orb.html")));
    EXPECT_TRUE(host.allowsNavigation(QUrl("qrc:/web/orb.html")));
}

namespace {
// Qt's message handler is a plain function without a context argument, so the texts it keeps need
// a place outside the test.
QStringList g_warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

TEST(WebHost, AChannelThatNeverStartsIsLoggedOnceAndTheViewRevealed)
{
    ManualWebScheduler clock;
    AssetGateScope region;
    region.setScheduler(&clock);
    QQuickItem view;
    view.setParentItem(&region);

    ReactBitsHost silent(&clock);
    silent.setPage("codeslots");
    ReactBitsHost talking(&clock);
    talking.setPage("jelly");
    silent.attach(&view);
    talking.attach(&view);
    // This call alone tells the two hosts apart: both are attached to the same region and run on
    // the same clock.
    QMetaObject::invokeMethod(talking.bridge(), "connected");
    EXPECT_TRUE(talking.isChannelConnected());

    g_warnings.clear();
    // The handler drops everything but warnings, so it stays installed only while the clock moves
    // and is taken out before the checks.
    const auto previous = qInstallMessageHandler(keepWarnings);
    clock.advance(ReactBitsHost::channelStartTimeout - 0.01);
    EXPECT_FALSE(silent.isShown());
    clock.advance(0.02);
    // A second full period shows that the warning is not repeated and that the connected page is
    // not timed out either.
    clock.advance(ReactBitsHost::channelStartTimeout);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(silent.isShown()) << "a page without a channel is shown as a failed load is";
    EXPECT_FALSE(talking.isShown()) << "a page with a channel waits for its own ready";
    ASSERT_EQ(g_warnings.size(), 1) << qPrintable(g_warnings.join("\n"));
    EXPECT_TRUE(g_warnings.first().startsWith("ReactBitsWebView: the page \"codeslots\""));
    EXPECT_EQ(region.gate()->pendingCount(), 1) << "the silent page released its registration";

    // Any message also proves the channel.
    ReactBitsHost posting(&clock);
    posting.setPage("orb");
    posting.attach(&view);
    QMetaObject::invokeMethod(posting.bridge(), "postMessage", Q_ARG(QVariant, QVariant(QStringLiteral("hello"))));
    EXPECT_TRUE(posting.isChannelConnected());
}
