// The session moments over a page, as the window stacks them: the moment in its popup over the
// page and a sheet. Its ultra-thin material blurs what the window draws beneath it, costs no frame
// while the page stands still, and the celebration stands on that backdrop alone. Run under Xvfb
// (a scene graph with shaders) by the "moments_screens_xvfb" test; the pictures are kept where
// SARVEL_GUARDS_SHOT_DIR points.
#include "ScreenshotChecks.h"

#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"
#include "StateServices.h"
#include "WindowBeneath.h"

#include <QSignalSpy>

#include <atomic>
#include <cstdlib>

namespace {

// The largest step of brightness between two neighbouring pixels of `area`, across and down.
int sharpestEdge(const QImage &shot, const QRect &area)
{
    int most = 0;
    const QRect r = area.intersected(shot.rect().adjusted(0, 0, -1, -1));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int here = qGray(shot.pixel(x, y));
            most = std::max({most, std::abs(here - qGray(shot.pixel(x + 1, y))), std::abs(here - qGray(shot.pixel(x, y + 1)))});
        }
    return most;
}

int meanGray(const QImage &shot, const QRect &area)
{
    qint64 sum = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++n)
            sum += qGray(shot.pixel(x, y));
    return n ? int(sum / n) : 0;
}

} // namespace

class MomentsScreens : public ScreenshotTest
{
protected:
    MomentsScreens() : ScreenshotTest("SARVEL_MOMENTS_SHOTS", "SARVEL_GUARDS_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        MeboAppStateManager::setShared(state.get());
        guards = std::make_unique<SessionGuards>(state.get());
        SessionGuards::setShared(guards.get());
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        SessionGuards::setShared(nullptr);
        MeboAppStateManager::setShared(nullptr);
        guards.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }

    // A session that just ended: the celebration is the moment.
    void finishASession()
    {
        runSessionToItsEnd(*state, clock, QStringLiteral("Chemistry revision"));
        ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    }

    // A page of sharp white stripes, a sheet over it in a popup, and the moments' popup over both,
    // with the celebration shown whole.
    void loadOverAPage(QSize size = {1140, 740})
    {
        loadThePage(size);
        QQuickItem *celebration = waitForItem("sessionCelebrationView");
        ASSERT_TRUE(celebration);
        ASSERT_TRUE(settleUntil([celebration] { return celebration->property("detailsShown").toBool(); }, 20000));
        settleFor(1000); // the chips and buttons rise
    }

    void loadThePage(QSize size = {1140, 740})
    {
        load("Item {\n"
             "  objectName: 'stripes'\n"
             "  anchors.fill: parent\n"
             "  Repeater { model: 70; Rectangle { required property int index; x: index * 24; width: 12;"
             "    height: parent.height; color: 'white' } }\n"
             "  Rectangle { objectName: 'lamp'; x: 880; y: 40; width: 260; height: 440; color: 'black' }\n"
             "}\n"
             "Popup {\n"
             "  parent: Overlay.overlay; visible: true; x: 60; y: 520; width: 160; height: 140; padding: 0\n"
             "  closePolicy: Popup.NoAutoClose\n"
             "  background: Rectangle { objectName: 'sheet'; color: '#ff2020' }\n"
             "}\n"
             "GuardPopup {\n"
             "  objectName: 'momentsLayer'; z: 100; layer: SessionGuards.moment; shown: moments.showing\n"
             "  live: SessionGuards.moment !== SessionGuards.Empty\n"
             "  SessionMomentsOverlay { id: moments; anchors.fill: parent }\n"
             "}",
             size, QColor(0, 0, 0), "import QtQuick.Controls\n");
    }

    ManualClock clock;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<SessionGuards> guards;
};

// The material beside the moment's own content: the stripes beneath show through it only
// blurred, and the sheet over them too; nothing crisp of the page reads beside the buttons.
TEST_F(MomentsScreens, TheMaterialBlursThePageAndTheSheetBeneath)
{
    finishASession();
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        loadOverAPage(size);
        const QImage shot = shoot(QStringLiteral("moments-blur-%1").arg(size.width()));
        // Left of the moment's column, away from the sheet: the stripes, blurred to an even glow.
        const QRect beside(20, 60, 200, 400);
        EXPECT_LE(sharpestEdge(shot, beside), 6) << "the page beneath reads crisply beside the moment";
        EXPECT_GE(meanGray(shot, beside), 12) << "nothing of the page shows through the material";
        // The sheet beneath is blurred in with the page: its middle is red, its edge soft.
        const QColor sheet = shot.pixelColor(140, 590);
        EXPECT_GT(sheet.red(), sheet.green() + 12) << "the sheet beneath is missing from the material";
        EXPECT_LE(sharpestEdge(shot, QRect(40, 500, 200, 180)), 6);
        checkScreen({"Start Another", "Done"});
    }
}

// While the page beneath stands still, the moment and its material draw no frame; a change of the
// page reaches the material.
TEST_F(MomentsScreens, TheMaterialCostsNoFrameWhileThePageIsStill)
{
    finishASession();
    loadOverAPage();
    std::atomic<int> frames{0};
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(), [&frames] { ++frames; }, Qt::DirectConnection);
    settleFor(1500);
    EXPECT_EQ(frames.load(), 0) << "the window draws while nothing changes";

    const QRect lit(960, 120, 140, 280);
    const int before = meanGray(window->grabWindow(), lit);
    QQuickItem *lamp = named("lamp");
    ASSERT_TRUE(lamp);
    lamp->setProperty("color", QColor(Qt::white)); // a part of the page lights up beneath the moment
    settleFor(300);
    EXPECT_GT(meanGray(window->grabWindow(), lit), before + 20) << "the material kept an old copy of the page";
    // A layer that fades fades in the material too.
    const int lampLit = meanGray(window->grabWindow(), lit);
    named("stripes")->setOpacity(0.3);
    settleFor(300);
    EXPECT_LT(meanGray(window->grabWindow(), lit), lampLit - 20);
}

// The celebration on its backdrop alone: outside its centred column the window shows only the
// smooth backdrop, and the column's ink is centred across the window.
TEST_F(MomentsScreens, TheCelebrationStandsOnItsBackdropAlone)
{
    finishASession();
    load("SessionCelebrationView { objectName: 'celebration'; anchors.fill: parent }", {1140, 740}, QColor(0x20, 0x20, 0x20));
    ASSERT_TRUE(settleUntil([this] { return named("celebration")->property("detailsShown").toBool(); }, 20000));
    const QImage shot = shoot("celebration-alone", 1000); // the chips and buttons rise
    // Where the window has edges: every column and row with a sharp step.
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = 0; y + 1 < shot.height(); ++y)
        for (int x = 0; x + 1 < shot.width(); ++x) {
            const int here = qGray(shot.pixel(x, y));
            if (std::abs(here - qGray(shot.pixel(x + 1, y))) > 24 || std::abs(here - qGray(shot.pixel(x, y + 1))) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, left) << "the celebration drew nothing";
    // The content is the column: the padlock, the title, the chip and the buttons, no wider than
    // its 640 points, centred across the window.
    EXPECT_LE(right - left, 640) << "something beside the column draws edges: " << left << ".." << right;
    EXPECT_LE(std::abs(left - (shot.width() - 1 - right)), 4) << "off centre: " << left << ".." << right;
    EXPECT_LE(std::abs(top - (shot.height() - 1 - bottom)), 40) << "off centre: " << top << ".." << bottom;
}

// The celebration comes over a page (its view made before its popup opens, as when a session
// ends) and goes: the page's layers then belong to the window by their place in it alone. A copy
// of a layer made while the backdrop was still joining the window kept that layer in the window
// for good, and the window's end then stopped the program at quit.
TEST_F(MomentsScreens, ThePageLeavesNothingInTheWindowOnceTheMomentHasGone)
{
    loadThePage();
    finishASession();
    QQuickItem *celebration = waitForItem("sessionCelebrationView");
    ASSERT_TRUE(celebration);
    auto *beneath = celebration->findChild<WindowBeneath *>();
    ASSERT_TRUE(beneath);
    QQuickItem *stripes = named("stripes");
    ASSERT_TRUE(stripes);
    ASSERT_TRUE(settleUntil([beneath, stripes] { return beneath->layers().contains(stripes); }, 5000))
        << "the backdrop never copied the page";
    settleFor(300);
    guards->closeCelebration(false);
    ASSERT_TRUE(settleUntil([this] { return !named("sessionCelebrationView"); }, 5000)) << "the celebration stayed";

    stripes->setParentItem(nullptr);
    EXPECT_EQ(stripes->window(), nullptr) << "a page taken out of the window is still in it";
}
