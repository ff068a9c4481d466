// The settings page, the update banner, What's New and the feedback form drawn on a real X
// server with the web engine. Run by the "settings_screens_xvfb" test; skipped in the plain
// offscreen run. The pictures are kept where SARVEL_SETTINGS_SHOT_DIR points.
#include "FakeAuthManager.h"
#include "HttpTestServer.h"
#include "ScreenshotChecks.h"
#include "UpdateSite.h"

#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"
#include "settings/FeedbackSheetModel.h"

#include <QPointer>
#include <QSignalSpy>

class SettingsScreens : public ScreenshotTest
{
protected:
    SettingsScreens() : ScreenshotTest("SARVEL_SETTINGS_SHOTS", "SARVEL_SETTINGS_SHOT_DIR") { shotSettleMs = 1500; }

    // The account cards follow an account service with no saved session, as on a fresh start,
    // and the session state over it.
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        auth.setPhase(AuthPhase::signedOut());
        AccountService::setShared(&auth);
        shareSession(&auth);
    }

    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        FeedbackSheetModel::setDefaultSubmitter({});
        qunsetenv("SARVEL_UPDATE_SITE_URL");
        AccountService::setShared(nullptr);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, int width = 1400, int height = 900) { ScreenshotTest::load(body, {width, height}); }
    // Makes the shared updater find a signed update on a loopback site.
    void findUpdate() { offerSignedUpdate(server, prefs()); }

    void scrollTo(const char *name) { scrollPageTo("settingsPage", name); }

    HttpTestServer server;
    FakeAuthManager auth;
};

namespace {
const QStringList kPageTexts{"Settings", "Connections, security, focus tools and your account.", "Sarvel", "Security & privacy"};
}

TEST_F(SettingsScreens, PageSideBySideWhenWide)
{
    load("MeboSettingsView { anchors.fill: parent }", 1400, 1000);
    QQuickItem *page = named("settingsPage");
    ASSERT_TRUE(page);
    const QImage shot = shoot("settings-wide", 4000);
    EXPECT_TRUE(page->property("sideBySide").toBool());
    const QRect app = rectOf("appColumn");
    const QRect security = rectOf("securityColumn");
    EXPECT_LT(app.right(), security.left());
    EXPECT_EQ(app.top(), security.top());
    EXPECT_GT(inkedPixels(shot, app), 3000);
    EXPECT_GT(inkedPixels(shot, security), 3000);
    checkScreen(kPageTexts);
}

TEST_F(SettingsScreens, PageInOneColumnWhenNarrow)
{
    load("MeboSettingsView { anchors.fill: parent }", 760, 1000);
    QQuickItem *page = named("settingsPage");
    ASSERT_TRUE(page);
    const QImage shot = shoot("settings-narrow", 4000);
    EXPECT_FALSE(page->property("sideBySide").toBool());
    const QRect app = rectOf("appColumn");
    const QRect security = rectOf("securityColumn");
    EXPECT_GT(security.top(), app.bottom());
    EXPECT_GT(inkedPixels(shot, app.intersected(shot.rect())), 3000);
    // The security column's title is further down, under the app column.
    checkScreen(kPageTexts.mid(0, 3));
}

// The page as the window shows it at its smallest (1140x740), in between and wide (1600x1000):
// the content panel is the window less the 236-point sidebar and the panel's 18-point margins.
// Nothing is cut at the top or on the connections card, whose buttons go under their texts
// where a row is too narrow for both.
TEST_F(SettingsScreens, PageAtTheWindowsSizesWithNothingCut)
{
    const struct
    {
        QSize page;
        const char *name;
    } sizes[] = {{{886, 704}, "1140x740"}, {{920, 704}, "between"}, {{1346, 964}, "1600x1000"}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.name);
        load("MeboSettingsView { anchors.fill: parent }", size.page.width(), size.page.height());
        ASSERT_TRUE(named("settingsPage"));
        const QImage top = shoot(QStringLiteral("settings-top-%1").arg(QLatin1String(size.name)), 3000);
        EXPECT_TRUE(named("settingsPage")->property("sideBySide").toBool());
        EXPECT_GT(inkedPixels(top, rectOf("appColumn").intersected(top.rect())), 3000);
        checkScreen(kPageTexts);

        scrollTo("calendarConnectionsCard");
        const QImage connections = shoot(QStringLiteral("settings-connections-%1").arg(QLatin1String(size.name)), 3000);
        const QRect card = rectOf("calendarConnectionsCard");
        ASSERT_FALSE(card.isEmpty());
        EXPECT_GT(inkedPixels(connections, card), 2000);
        // Every row whole inside the card's padding: its texts not elided, nothing over the edge.
        const QRectF inner = QRectF(card).adjusted(23, 23, -23, -23);
        int rows = 0;
        QList<QQuickItem *> queue{named("calendarConnectionsCard")};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            queue += item->childItems();
            if (item->objectName() == QLatin1String("connectionRow")) {
                ++rows;
                EXPECT_TRUE(inner.contains(item->mapRectToScene(item->childrenRect())))
                    << item->property("title").toString().toStdString() << " stands over the card's edge";
                // Gnote cannot be reached on this stand-in desktop: its row offers no button at all.
                if (item->property("title").toString() == QLatin1String("Gnote")) {
                    EXPECT_FALSE(item->property("hasButton").toBool()) << "the notes row offers a connection that cannot work";
                }
            }
            if (item->inherits("QQuickText") && item->isVisible()) {
                EXPECT_FALSE(item->property("truncated").toBool()) << item->property("text").toString().toStdString() << " is cut";
            }
        }
        EXPECT_EQ(rows, 4);
        checkScreen({"CONNECTIONS", "Calendars & Reminders", "Connect Calendar & Reminders", "Canvas LMS", "Connect Canvas",
                     "Google Classroom", "Connect Classroom", "Gnote", "Can't be read on this computer"});

        // The legal documents, each title on its one line.
        scrollTo("legalCard");
        shoot(QStringLiteral("settings-legal-%1").arg(QLatin1String(size.name)), 1500);
        checkScreen({"Terms of Service", "Privacy Policy", "Acceptable Use Policy", "Security & Data Protection Policy",
                     "Credits & Licenses"});
    }
}

TEST_F(SettingsScreens, BannerAndWhatsNew)
{
    findUpdate();
    load("UpdateBanner { anchors.horizontalCenter: parent.horizontalCenter; y: 14 }\n"
         "WhatsNewSheet { x: (parent.width - width) / 2; y: 90 }",
         900, 700);
    const QImage shot = shoot("update-banner-whats-new");
    EXPECT_GT(inkedPixels(shot, rectOf("updateBanner")), 300);
    EXPECT_GT(inkedPixels(shot, rectOf("whatsNewSheet")), 3000);
    checkScreen({"Sarvel 2.1 is ready", "What's new", "Update available", "Calmer focus timer", "Faster start",
                 "Feedback from settings", "Later", "Install"});
}

// Two dozen points in the window at its smallest size: the sheet stands whole inside it, its
// heading and its Later and Install in view, and the points scroll between them to the last.
TEST_F(SettingsScreens, WhatsNewWithManyPointsStaysInsideTheWindow)
{
    QStringList lines;
    for (int i = 1; i <= 24; ++i)
        lines << QStringLiteral("- Point number %1 of the release notes, long enough to wrap onto a second line of the sheet.").arg(i);
    offerSignedUpdate(server, prefs(), lines.join(QLatin1Char('\n')));
    load("SettingsOverlays {}", 1140, 740);
    AppUpdater::shared()->setIsWhatsNewPresented(true);
    ASSERT_TRUE(settleUntil([this] { return !rectOf("whatsNewSheet").isEmpty(); }, 5000));
    shoot("whats-new-many-points");
    const QRect inside(0, 0, 1140, 740);
    EXPECT_TRUE(inside.contains(rectOf("whatsNewSheet"))) << "the sheet reaches to " << rectOf("whatsNewSheet").bottom();
    checkScreen({"Update available", "Sarvel 2.1", "Point number 1 of the release notes", "Later", "Install"});
    QQuickItem *points = named("whatsNewPoints");
    ASSERT_TRUE(points);
    EXPECT_TRUE(points->property("interactive").toBool()) << "the points do not scroll";
    points->setProperty("contentY", points->property("contentHeight").toReal() - points->height());
    shoot("whats-new-many-points-end");
    checkScreen({"Point number 24 of the release notes", "Later", "Install"});
    AppUpdater::shared()->setIsWhatsNewPresented(false);
}

TEST_F(SettingsScreens, FeedbackFormAndConfirmation)
{
    QList<std::function<void(bool)>> sends;
    FeedbackSheetModel::setDefaultSubmitter(
        [&](std::optional<int>, const QString &, std::function<void(bool)> done) { sends.append(std::move(done)); });
    load("FeedbackSheet { x: (parent.width - width) / 2; y: 40 }", 700, 620);
    QQuickItem *sheet = named("feedbackSheet");
    ASSERT_TRUE(sheet);
    auto *form = sheet->property("viewModel").value<QObject *>();
    ASSERT_TRUE(form);
    QMetaObject::invokeMethod(form, "rate", Q_ARG(int, 4));
    form->setProperty("message", QStringLiteral("The timer keeps me honest."));
    const QImage formShot = shoot("feedback-form");
    EXPECT_GT(inkedPixels(formShot, rectOf("feedbackSheet")), 3000);
    checkScreen({"How's it going?",
                 "What helps, what's annoying, what's missing. It goes straight to the person who makes Sarvel.", "Send"});

    QMetaObject::invokeMethod(form, "send");
    ASSERT_EQ(sends.size(), 1);
    sends.takeFirst()(true);
    const QImage sentShot = shoot("feedback-sent");
    EXPECT_GT(inkedPixels(sentShot, rectOf("feedbackSheet")), 1000);
    EXPECT_TRUE(form->property("sentOK").toBool());
    checkScreen({"Thanks, that's sent.", "Done"});
}

// The form from settings is made anew each time it opens: what was typed, the stars and a
// result do not come back.
TEST_F(SettingsScreens, FeedbackFromSettingsIsAFreshFormEachTime)
{
    load("FeedbackCard { x: 40; y: 40; width: 560 }", 900, 760);
    const QRect open = rectOf("sendFeedback");
    ASSERT_FALSE(open.isEmpty());
    QPointer<QObject> first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, open.center());
        QQuickItem *sheet = waitForItem("feedbackSheet", 3000);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(settleUntil([&] { return sheet->isVisible() && !rectOf("feedbackSheet").isEmpty(); }, 3000));
        auto *form = sheet->property("viewModel").value<QObject *>();
        ASSERT_TRUE(form);
        const QImage shot = shoot(QStringLiteral("feedback-from-settings-%1").arg(round + 1));
        EXPECT_GT(inkedPixels(shot, rectOf("feedbackSheet")), 3000);
        EXPECT_EQ(form->property("message").toString(), QString()) << "the last form's text came back";
        EXPECT_EQ(form->property("rating").toInt(), 0);
        checkScreen({"Send Feedback\u2026", "Feedback", "How's it going?", "Type your feedback\u2026", "Cancel", "Send"});
        if (round == 0) {
            first = form;
            QMetaObject::invokeMethod(form, "rate", Q_ARG(int, 3));
            form->setProperty("message", QStringLiteral("Half a thought"));
            QMetaObject::invokeMethod(form, "close");
            ASSERT_TRUE(
                settleUntil([&] { return named("feedbackSheet") == nullptr || !named("feedbackSheet")->isVisible(); }, 3000));
            EXPECT_TRUE(settleUntil([&] { return first.isNull(); }, 3000)) << "the closed form is kept";
        }
    }
}
