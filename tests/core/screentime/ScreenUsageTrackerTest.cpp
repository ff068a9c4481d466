#include "TrackerTestSupport.h"
#include "StandInServices.h"

#include <QSignalSpy>

using Category = ScreenUsageTracker::Category;

// One second has to show up in the application, its category and its hour alike. The fixture's
// clock stands in the hour from nine, hence entry 9; hourlySocial stays empty because the category
// is not social.
TEST_F(TrackerTest, OrdinaryTickCountsOneSecondEverywhere)
{
    startWith(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"),
              QStringLiteral("public.app-category.productivity"));
    ticks(1);
    const auto day = today();
    EXPECT_DOUBLE_EQ(day.apps.value("org.gnome.TextEditor").seconds, 1.0);
    EXPECT_EQ(day.apps.value("org.gnome.TextEditor").name, "Text Editor");
    EXPECT_DOUBLE_EQ(day.categories.value("productivity"), 1.0);
    EXPECT_DOUBLE_EQ(day.hourly.at(9), 1.0);
    EXPECT_DOUBLE_EQ(sum(day.hourlySocial), 0.0);
    EXPECT_TRUE(day.sites.isEmpty());
    EXPECT_FALSE(tracker->isPaused());
}

TEST_F(TrackerTest, GapsCountOnlyTheirLastFifteenSecondsAndAClockSetBackNothing)
{
    startWith(QStringLiteral("app"));
    // One tick that comes 40 seconds after the last sample, of which 15 are counted.
    ticks(1, 40);
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 15.0);

    // The tick after the step back adds nothing but must take the earlier time as its new starting
    // point. Otherwise the next two minutes would be lost until the clock had caught up.
    clock.advanceSeconds(-120);
    tracker->tick();
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 15.0);
    // Counting goes on from the earlier time.
    ticks(1);
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 16.0);
}

// The limit is inclusive: the tick at 300 idle seconds still counts, the one at 301 pauses. The
// pause is signalled once, however many idle ticks follow it.
TEST_F(TrackerTest, IdleTimeCountsUpToFiveMinutesAfterTheLastInput)
{
    startWith(QStringLiteral("app"));
    QSignalSpy paused(tracker.get(), &ScreenUsageTracker::isPausedChanged);
    for (int i = 1; i <= 600; ++i) {
        // Set before the tick, since the tick reads the idle time to decide whether its second
        // counts.
        input.idle = double(i);
        ticks(1);
        if (i == 300) {
            EXPECT_FALSE(tracker->isPaused());
        }
        if (i == 301) {
            EXPECT_TRUE(tracker->isPaused());
        }
    }
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 300.0);
    EXPECT_EQ(paused.count(), 1);
    input.idle = 0.0;
    // The first tick after the input ends the pause and counts its own second, 300 + 1; the idle
    // stretch is not added afterwards.
    ticks(1);
    EXPECT_FALSE(tracker->isPaused());
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 301.0);
}

// Each pair is a change that stops the counting and the one that starts it again. The expected
// total is carried across the pairs, 3, 6, 9 and 12 seconds, so time leaking in from any one pause
// would show.
TEST_F(TrackerTest, LockSleepAndSwitchedAwaySessionCountNothing)
{
    using C = SessionEvents::SessionChange;
    const struct
    {
        C off, on;
    } pairs[] = {
        {C::Locked, C::Unlocked},
        {C::WillSleep, C::DidWake},
        {C::ScreensOff, C::ScreensOn},
        {C::ResignedActive, C::BecameActive},
    };
    startWith(QStringLiteral("app"));
    double expected = 0;
    for (const auto &p : pairs) {
        // No tick follows this step, so the 3 seconds can reach the total only if the change
        // itself closes the running span.
        clock.advanceSeconds(3);
        session.fire(p.off); // the 3 seconds up to the change count
        expected += 3;
        EXPECT_TRUE(tracker->isPaused());
        ticks(20);
        session.fire(p.on);
        EXPECT_FALSE(tracker->isPaused());
        EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, expected) << int(p.off);
    }
    // Counting goes on from the last return, giving 12 + 2 = 14 seconds.
    ticks(2);
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, expected + 2);
}

// A span between two samples is divided at each local hour it crosses, with real elapsed seconds
// in each part. The autumn case gives its ends in UTC, because a local time between 02:00 and
// 03:00 occurs twice that night and would not say which one is meant.
TEST_F(TrackerTest, SpansAreCutAtHoursAndDaysInTheLocalZone)
{
    const struct
    {
        const char *what;
        // The spans are 10 or 15 seconds long, so the limit of 15 seconds for a gap shortens none
        // of them and the parts must add up to the whole.
        QDateTime from, to;
        QList<std::tuple<QDate, int, double>> expected; // day, hour, seconds
    } cases[] = {
        {"hour boundary",
         at({2026, 1, 5}, {9, 59, 50}),
         at({2026, 1, 5}, {10, 0, 5}),
         {{{2026, 1, 5}, 9, 10.0}, {{2026, 1, 5}, 10, 5.0}}},
        {"midnight", at({2026, 1, 5}, {23, 59, 55}), at({2026, 1, 6}, {0, 0, 5}), {{{2026, 1, 5}, 23, 5.0}, {{2026, 1, 6}, 0, 5.0}}},
        // Clocks go forward from 02:00 to 03:00: 15 real seconds across the gap.
        {"spring forward",
         at({2026, 3, 29}, {1, 59, 50}),
         at({2026, 3, 29}, {3, 0, 5}),
         {{{2026, 3, 29}, 1, 10.0}, {{2026, 3, 29}, 3, 5.0}}},
        // Clocks go back from 03:00 to 02:00: the repeated hour adds to the same entry.
        {"fall back",
         QDateTime::fromMSecsSinceEpoch(QDateTime(QDate(2026, 10, 25), QTime(0, 59, 55), QTimeZone::utc()).toMSecsSinceEpoch(), zone),
         QDateTime::fromMSecsSinceEpoch(QDateTime(QDate(2026, 10, 25), QTime(1, 0, 5), QTimeZone::utc()).toMSecsSinceEpoch(), zone),
         {{{2026, 10, 25}, 2, 10.0}}},
    };
    for (const auto &c : cases) {
        // The clock is set before the tracker is made and started, so that the span begins at this
        // very time. A new tracker for each case keeps the days of the earlier cases out of the
        // sum below.
        clock.set(c.from);
        makeTracker();
        startWith(QStringLiteral("app"));
        clock.set(c.to);
        tracker->tick();
        double total = 0;
        for (const auto &[date, hour, seconds] : c.expected) {
            const auto day = tracker->days().value(date.toString("yyyy-MM-dd"));
            EXPECT_DOUBLE_EQ(day.hourly.at(hour), seconds) << c.what << " hour " << hour;
            total += seconds;
        }
        // Adding up all hours of all days also finds seconds that landed in an hour or day the
        // case does not list.
        double recorded = 0;
        for (const auto &day : tracker->days())
            recorded += sum(day.hourly);
        EXPECT_DOUBLE_EQ(recorded, total) << c.what;
    }
}

// The same time is booked by application, by category and by hour, and the three sums must agree
// even across an hour boundary, with fractions of a second and with shortened gaps.
TEST_F(TrackerTest, SumsOfAppsCategoriesAndHoursAgree)
{
    // One minute before ten: 30 seconds go to the first application, and the second one's span
    // runs over the hour.
    clock.set(at({2026, 1, 5}, {9, 59, 0}));
    makeTracker();
    startWith(QStringLiteral("discord"), QStringLiteral("Discord"));
    ticks(30);
    bringToFront(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"));
    // 45 ticks of 1.5 seconds make 67.5 seconds.
    ticks(45, 1.5);
    bringToFront(QStringLiteral("spotify"), QStringLiteral("Spotify"));
    // Each 40-second gap counts as 15, so ten of them make 150 seconds and not 400.
    ticks(10, 40);
    const auto day = today();
    // Compared with a small tolerance, since adding fractions in a different order may round
    // differently.
    EXPECT_NEAR(appSeconds(day), categorySeconds(day), 1e-9);
    EXPECT_NEAR(appSeconds(day), sum(day.hourly), 1e-9);
    // The desktop ids of the table's apps take the table's categories.
    EXPECT_DOUBLE_EQ(day.categories.value("social"), 30.0);
    EXPECT_DOUBLE_EQ(sum(day.hourlySocial), 30.0);
    EXPECT_DOUBLE_EQ(day.categories.value("entertainment"), 150.0);
    EXPECT_DOUBLE_EQ(day.categories.value("other"), 67.5);
}

// An activation by an accessory, by a prohibited process or with no application at all leaves the
// front one as it was, so it goes on collecting the time.
TEST_F(TrackerTest, OnlyRegularApplicationsTakeTheFront)
{
    startWith(QStringLiteral("app"));
    bringToFront(QStringLiteral("tray-agent"), QStringLiteral("Agent"), RunningApp::Policy::Accessory);
    bringToFront(QStringLiteral("daemon"), QStringLiteral("Daemon"), RunningApp::Policy::Prohibited);
    workspace.send(Workspace::Event::Activated, std::nullopt);
    ticks(2);
    EXPECT_EQ(today().apps.keys(), QList<QString>{"app"});
}

TEST_F(TrackerTest, TimeWithNothingInFrontCountsForNoApplication)
{
    startWith(QStringLiteral("org.gnome.eog"), QStringLiteral("Image Viewer"));
    ticks(10);
    // The viewer closed and no window is active: the desktop tells that nothing is in front.
    RunningApp nothing;
    // Regular, so that it does take the front. As an accessory it would be passed over, and the
    // closed viewer would go on counting.
    nothing.policy = RunningApp::Policy::Regular;
    nothing.neverQuit = true;
    workspace.send(Workspace::Event::Activated, nothing);
    // 150 seconds that must not turn up under any application; only the viewer and the browser are
    // listed at the end.
    ticks(300, 0.5);
    // A browser in front counts for itself, never for the application before it.
    RunningApp browser = FakeWorkspace::app(12, QStringLiteral("chromium"), QStringLiteral("Chromium"));
    browser.neverQuit = true;
    workspace.send(Workspace::Event::Activated, browser);
    ticks(5);
    const auto day = today();
    EXPECT_EQ(day.apps.size(), 2);
    EXPECT_DOUBLE_EQ(day.apps.value("org.gnome.eog").seconds, 10.0);
    EXPECT_DOUBLE_EQ(day.apps.value("chromium").seconds, 5.0);
}

// Starting twice must not register the observers again, or each activation and session change
// would be handled twice.
TEST_F(TrackerTest, SecondStartAddsNothing)
{
    startWith(QStringLiteral("app"));
    tracker->start();
    EXPECT_EQ(workspace.observerCount(Workspace::Event::Activated), 1);
    EXPECT_EQ(workspace.observerCount(Workspace::Event::Launched), 0);
    EXPECT_EQ(session.changeHandlers.size(), 1);
}

TEST_F(TrackerTest, NothingIsMeasuredWithoutIdleTime)
{
    input.available = false;
    // Capturing has to begin before startWith, because the message is written while the tracker
    // starts.
    testing::internal::CaptureStderr();
    startWith(QStringLiteral("app"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not measured"), std::string::npos);
    // Still answers, and its ticks would count nothing more than the time shown.
    EXPECT_EQ(tracker->usage(0), ScreenUsageTracker::DayUsage());
}

// --- Sites

TEST_F(TrackerTest, BrowserTimeGoesToTheSiteOfItsFrontTab)
{
    scripts.replies.insert(QStringLiteral("com.google.Chrome"),
                           FakeScriptRunner::reply(QStringLiteral("https://WWW.Instagram.com/p/1")));
    startWith(QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome"));
    ticks(2);
    // Site counting is off: web, no site, no script.
    EXPECT_DOUBLE_EQ(today().categories.value("web"), 2.0);
    EXPECT_TRUE(scripts.recordedRequests().isEmpty());

    // Switching on stores the setting and asks the browser at once, without waiting for the next
    // periodic read.
    tracker->enableWebsiteTracking();
    EXPECT_TRUE(prefs()->boolValue(ScreenUsageTracker::kTracksWebsitesKey));
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("instagram.com"));
    // Asked as the front-tab operation, of the browser in front, with the 2-second limit.
    const ScriptRequest asked = scripts.recordedRequests().value(0);
    EXPECT_EQ(asked.op, ScriptRequest::Op::FrontTabURL);
    EXPECT_EQ(asked.appId, "com.google.Chrome");
    EXPECT_EQ(asked.timeoutMs, 2000);
    // The third to fifth ticks. The application has 5 seconds but the site 3, as the first two
    // passed before site counting was on and stay with web.
    ticks(3);
    auto day = today();
    EXPECT_DOUBLE_EQ(day.apps.value("com.google.Chrome").seconds, 5.0);
    EXPECT_DOUBLE_EQ(day.sites.value("instagram.com"), 3.0);
    EXPECT_DOUBLE_EQ(day.categories.value("social"), 3.0);
    EXPECT_DOUBLE_EQ(sum(day.hourlySocial), 3.0);

    // An unlisted site: web, with the site kept. The periodic read (every fifth tick) finds it.
    ASSERT_TRUE(scriptWorker.settle()); // the read of the fifth tick, still the same site
    scripts.replies.insert(QStringLiteral("com.google.Chrome"), FakeScriptRunner::reply(QStringLiteral("https://example.org/a")));
    // Ticks six to nine fall between two periodic reads, so the old site still stands although the
    // browser would now answer with another.
    ticks(4);
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("instagram.com"));
    ticks(1);
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("example.org"));
    // The tenth tick still counted for the old site: 3 + 4 + 1 = 8 seconds. Web holds the first 2
    // seconds and the 4 of the unlisted site.
    ticks(4);
    day = today();
    EXPECT_DOUBLE_EQ(day.sites.value("instagram.com"), 8.0);
    EXPECT_DOUBLE_EQ(day.sites.value("example.org"), 4.0);
    EXPECT_DOUBLE_EQ(day.categories.value("web"), 6.0);

    // Switching off forgets the front site at once, so the next second is added to no site.
    tracker->disableWebsiteTracking();
    EXPECT_EQ(tracker->frontDomain(), std::nullopt);
    ticks(1);
    EXPECT_DOUBLE_EQ(today().sites.value("example.org"), 4.0);
}

// A refusal puts the browser, by its shown name, on the blocked list and stops further questions.
// Its time still counts as web.
TEST_F(TrackerTest, ARefusingBrowserIsRememberedUntilCountingIsSwitchedOnAgain)
{
    scripts.fallback = FakeScriptRunner::failure(ScriptRunner::NotPermitted);
    startWith(QStringLiteral("com.brave.Browser"), QStringLiteral("Brave"));
    tracker->enableWebsiteTracking();
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->blockedBrowserList(), QStringList{"Brave"});
    // Two periodic reads would fall into these ten ticks; neither may reach the browser.
    ticks(10);
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(scripts.recordedRequests().size(), 1); // not asked again
    EXPECT_DOUBLE_EQ(today().categories.value("web"), 10.0);
    // Switching on again lifts the block, so the browser is asked a second time.
    tracker->enableWebsiteTracking();
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(scripts.recordedRequests().size(), 2);
}

TEST_F(TrackerTest, AReplyForABrowserNoLongerInFrontIsDropped)
{
    scripts.fallback = FakeScriptRunner::reply(QStringLiteral("https://youtube.com/watch"));
    // Stored before the tracker is made, so that it starts with site counting on and sends its
    // first read when the browser is in front.
    prefs()->setValue(ScreenUsageTracker::kTracksWebsitesKey, true);
    makeTracker();
    startWith(QStringLiteral("com.google.Chrome"));
    // Another application comes to the front before Chrome's reply is handed back.
    bringToFront(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
    // The reply is handed back here, after the front has changed. Taking it would book the site's
    // time under the text editor.
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontBundleID(), QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(tracker->frontDomain(), std::nullopt);
    ticks(1);
    EXPECT_TRUE(today().sites.isEmpty());
}

TEST_F(TrackerTest, AReplyThatLandsAfterSiteCountingIsSwitchedOffRecordsNothing)
{
    scripts.fallback = FakeScriptRunner::reply(QStringLiteral("https://youtube.com/watch"));
    prefs()->setValue(ScreenUsageTracker::kTracksWebsitesKey, true);
    makeTracker();
    startWith(QStringLiteral("com.google.Chrome"));
    // The student switches counting off while the first read is out.
    tracker->disableWebsiteTracking();
    // The reply lands with counting already off and must not bring a site back; the six ticks
    // after it count as web alone.
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), std::nullopt);
    ticks(6);
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_TRUE(today().sites.isEmpty());
    EXPECT_DOUBLE_EQ(today().categories.value("web"), 6.0);

    // Off and on again: only the read asked since then counts.
    scripts.fallback = FakeScriptRunner::reply(QStringLiteral("https://example.org/"));
    // Three switches with no settle between them, so a read from the first switch may still be out
    // when the last one asks again.
    tracker->enableWebsiteTracking();
    tracker->disableWebsiteTracking();
    tracker->enableWebsiteTracking();
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("example.org"));
}

// For this browser the site comes from the window title: "Home / X" gives x.com. The script runner
// is set to refuse, and the empty blocked list shows that no refusal is held against the browser.
TEST_F(TrackerTest, WindowTitleStandsInWhereNoBrowserTakesScripts)
{
    scripts.fallback = FakeScriptRunner::failure(ScriptRunner::NotPermitted);
    workspace.readsTitles = true;
    workspace.windowTitle = QStringLiteral("Home / X \u2014 Mozilla Firefox");
    prefs()->setValue(ScreenUsageTracker::kTracksWebsitesKey, true);
    makeTracker();
    startWith(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"));
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("x.com"));
    EXPECT_TRUE(tracker->blockedBrowserList().isEmpty());
    ticks(2);
    EXPECT_DOUBLE_EQ(today().categories.value("social"), 2.0);

    // A page of no listed site: no site, counted as web.
    workspace.windowTitle = QStringLiteral("Release notes - Mozilla Firefox");
    // With the two ticks above these reach the fifth, whose read sees the new title and clears the
    // site.
    ticks(3);
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), std::nullopt);
}

// The check-in prompt or the video check over a browser: Sarvel's panel is active (the desktop
// tells it as an accessory of Sarvel), and the time and the site stay with the browser beneath.
// Its front tab is not read meanwhile: the browser, without the focus, says nothing of it.
TEST_F(TrackerTest, SarvelsOwnPanelKeepsTheTimeAndTheSiteWithTheBrowserBeneath)
{
    scripts.fallback = FakeScriptRunner::reply(QStringLiteral("https://www.fox.com/news"));
    prefs()->setValue(ScreenUsageTracker::kTracksWebsitesKey, true);
    makeTracker();
    startWith(QStringLiteral("chromium"), QStringLiteral("Chromium"));
    ASSERT_TRUE(scriptWorker.settle());
    ASSERT_EQ(tracker->frontDomain(), QStringLiteral("fox.com"));
    ticks(3);

    bringToFront(QStringLiteral("sarvel"), QStringLiteral("Sarvel"), RunningApp::Policy::Accessory);
    scripts.fallback = FakeScriptRunner::reply(QString());
    // Taken before the ticks: periodic reads would be due during these twelve seconds, and the
    // unchanged count shows that none goes out while the panel is up.
    const auto asked = scripts.recordedRequests().size();
    ticks(12);
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(scripts.recordedRequests().size(), asked);
    EXPECT_EQ(tracker->frontBundleID(), QStringLiteral("chromium"));
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("fox.com"));

    // The panel goes and the browser is in front again: its site goes on until a read says
    // otherwise.
    scripts.fallback = FakeScriptRunner::reply(QStringLiteral("https://www.fox.com/sport"));
    bringToFront(QStringLiteral("chromium"), QStringLiteral("Chromium"));
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("fox.com"));
    ticks(2);
    ASSERT_TRUE(scriptWorker.settle());
    // The one new request comes from the browser's return to the front, as two ticks are too few
    // to reach the next periodic read.
    EXPECT_EQ(scripts.recordedRequests().size(), asked + 1);
    auto day = today();
    EXPECT_EQ(day.apps.keys(), QList<QString>{"chromium"});
    // 3 seconds before the panel, 12 beneath it and 2 after it.
    EXPECT_DOUBLE_EQ(day.apps.value("chromium").seconds, 17.0);
    EXPECT_DOUBLE_EQ(day.sites.value("fox.com"), 17.0);

    // Sarvel's own window in front is Sarvel's time, and a site read while a panel was up is
    // not one of the browser's.
    bringToFront(QStringLiteral("sarvel"), QStringLiteral("Sarvel"));
    // Here the same id comes as a regular application and so takes the front, unlike the accessory
    // panel above.
    ticks(4);
    day = today();
    EXPECT_DOUBLE_EQ(day.apps.value("sarvel").seconds, 4.0);
    EXPECT_DOUBLE_EQ(day.categories.value("productivity"), 4.0);
    EXPECT_DOUBLE_EQ(day.sites.value("fox.com"), 17.0);
}

// A read under way when a panel comes up may answer for the panel's focus: it is dropped.
TEST_F(TrackerTest, AReadUnderWayWhenAPanelComesUpIsDropped)
{
    scripts.fallback = FakeScriptRunner::reply(QStringLiteral("https://www.fox.com/news"));
    prefs()->setValue(ScreenUsageTracker::kTracksWebsitesKey, true);
    makeTracker();
    startWith(QStringLiteral("chromium"), QStringLiteral("Chromium"));
    ASSERT_TRUE(scriptWorker.settle());
    scripts.fallback = FakeScriptRunner::reply(QString());
    ticks(5); // the fifth tick's read goes out
    bringToFront(QStringLiteral("sarvel"), QStringLiteral("Sarvel"), RunningApp::Policy::Accessory);
    // The read sent by the fifth tick is handed back after the panel came up. The site stays what
    // the earlier read found.
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->frontDomain(), QStringLiteral("fox.com"));
}

// --- The file

TEST_F(TrackerTest, AccountSwitchSavesTheFirstAndLoadsTheSecond)
{
    startWith(QStringLiteral("app"));
    ticks(5); // before any account: not kept
    // Signing in replaces the days in memory with those of the account, so the five seconds from
    // before are gone and do not reach its file.
    signIn(QStringLiteral("A"));
    EXPECT_TRUE(tracker->days().isEmpty());
    ticks(7);
    // The switch has to write A's seconds before it loads B, since 7 ticks are too few for the
    // regular save.
    signIn(QStringLiteral("B"));
    EXPECT_TRUE(tracker->days().isEmpty());
    const QJsonObject a = storedFile("-A");
    ASSERT_TRUE(a.contains(tracker->dayKey(clock.now())));
    EXPECT_DOUBLE_EQ(
        a.value(tracker->dayKey(clock.now())).toObject().value("apps").toObject().value("app").toObject().value("seconds").toDouble(),
        7.0);
    ticks(2);
    // Going back writes B's 2 seconds and loads A's 7, with neither account's time mixed into the
    // other's.
    signIn(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 7.0);
    EXPECT_DOUBLE_EQ(ScreenUsageTracker::DayUsage::fromJson(storedFile("-B").value(tracker->dayKey(clock.now())).toObject())
                         ->apps.value("app")
                         .seconds,
                     2.0);
}

// A second activation of the same account must not load its file again: the 4 seconds are not
// saved yet and would be replaced by the older contents.
TEST_F(TrackerTest, ActivatingTheLoadedAccountAgainKeepsTheTimeSinceTheLastSave)
{
    startWith(QStringLiteral("app"));
    signIn(QStringLiteral("A"));
    ticks(4);
    signIn(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(today().apps.value("app").seconds, 4.0);
}

// A save needs more than 60 seconds since the last one and something newly measured, so the 61st
// tick is the first to write.
TEST_F(TrackerTest, SavesAboutOnceAMinuteAndOnlyWhenSomethingWasMeasured)
{
    startWith(QStringLiteral("app"));
    signIn(QStringLiteral("A"));
    const QString path = dataFolder() + QStringLiteral("/screen-usage-A.json");
    ticks(60);
    EXPECT_FALSE(QFile::exists(path)); // 60 s is not yet more than a minute
    ticks(1);
    EXPECT_TRUE(QFile::exists(path));

    // Idle beyond the limit: nothing measured, nothing written.
    QFile::remove(path);
    // Far past the limit of 300 seconds, so three minutes of ticks measure nothing and the removed
    // file must not come back.
    input.idle = 1000;
    ticks(180);
    EXPECT_FALSE(QFile::exists(path));

    // Quitting writes what the last minute measured.
    input.idle = 0;
    ticks(10);
    tracker->applicationWillTerminate();
    EXPECT_TRUE(QFile::exists(path));
}

// The limit is inclusive: the day 35 days back stays, the one 36 days back goes.
TEST_F(TrackerTest, SaveKeepsThirtyFiveDaysBack)
{
    ScreenUsageTracker::DayUsage old;
    old.apps.insert("app", {"App", 1});
    old.categories.insert("other", 1);
    old.hourly[3] = 1;
    QJsonObject file;
    const QDate today = clock.now().date();
    file.insert(today.addDays(-35).toString("yyyy-MM-dd"), old.toJson());
    file.insert(today.addDays(-36).toString("yyyy-MM-dd"), old.toJson());
    // Written before signIn, which is what loads it.
    writeDataFile("screen-usage-A.json", QJsonDocument(file).toJson());
    startWith(QStringLiteral("app"));
    signIn(QStringLiteral("A"));
    EXPECT_EQ(tracker->days().size(), 2); // pruned only at the next save
    // The 61st tick saves. Today joins the two stored days and the oldest is dropped, from memory
    // as well as from the file.
    ticks(61);
    const QStringList kept = tracker->days().keys();
    EXPECT_EQ(kept, (QStringList{today.addDays(-35).toString("yyyy-MM-dd"), today.toString("yyyy-MM-dd")}));
    EXPECT_EQ(storedFile("-A").keys(), kept);
}

// Clearing empties the days in memory and removes the file. The next save then holds the 61
// seconds measured since, not 122.
TEST_F(TrackerTest, ClearingLeavesAFileOfWhatWasMeasuredSince)
{
    startWith(QStringLiteral("app"));
    signIn(QStringLiteral("A"));
    ticks(61);
    tracker->clearHistory();
    EXPECT_TRUE(tracker->days().isEmpty());
    EXPECT_FALSE(QFile::exists(dataFolder() + "/screen-usage-A.json"));
    ticks(61);
    const auto stored = ScreenUsageTracker::DayUsage::fromJson(storedFile("-A").value(tracker->dayKey(clock.now())).toObject());
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->apps.value("app").seconds, 61.0);
}

// Deactivating drops the days without writing them. With no account left, neither the regular save
// nor quitting may create the file again.
TEST_F(TrackerTest, DeactivationStopsSavingTheErasedFile)
{
    startWith(QStringLiteral("app"));
    signIn(QStringLiteral("A"));
    ticks(5);
    tracker->deactivate();
    EXPECT_TRUE(tracker->days().isEmpty());
    // Longer than the minute between saves, so a save would be due if an account were still
    // active.
    ticks(70);
    tracker->applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(dataFolder() + "/screen-usage-A.json"));
}

TEST_F(TrackerTest, AnUndecodableFileIsSetAsideNotOverwritten)
{
    // The missing hourlySocial is what makes the day undecodable; an hour array that is merely
    // short is accepted, as the next test shows.
    const QByteArray damaged = R"({"2026-01-05":{"apps":{},"sites":{},"categories":{},"hourly":[]}})"; // no hourlySocial
    writeDataFile("screen-usage-A.json", damaged);
    startWith(QStringLiteral("app"));
    testing::internal::CaptureStderr();
    signIn(QStringLiteral("A"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tracker->days().isEmpty());
    EXPECT_EQ(readDataFile("screen-usage-A.json.unreadable"), damaged);
    // Enough ticks for a save. It writes a new file under the usual name and leaves the bytes set
    // aside as they were.
    ticks(61);
    EXPECT_EQ(readDataFile("screen-usage-A.json.unreadable"), damaged);
    EXPECT_TRUE(storedFile("-A").contains(tracker->dayKey(clock.now())));
}

// Hour arrays shorter than 24 are filled up on loading, or adding time at entry 9 would reach past
// the end of an array with one entry. The stored values stay: 2 seconds at hour 0, and 2 + 3 for
// the application.
TEST_F(TrackerTest, StoredDaysWithShortHourArraysTakeNewTime)
{
    const QByteArray shortDay =
        R"({"2026-01-05":{"apps":{"app":{"name":"App","seconds":2}},"sites":{},"categories":{"other":2},"hourly":[2],"hourlySocial":[]}})";
    writeDataFile("screen-usage-A.json", shortDay);
    startWith(QStringLiteral("app"));
    signIn(QStringLiteral("A"));
    ticks(3);
    const auto day = today();
    ASSERT_EQ(day.hourly.size(), 24);
    EXPECT_DOUBLE_EQ(day.hourly.at(0), 2.0);
    EXPECT_DOUBLE_EQ(day.hourly.at(9), 3.0);
    EXPECT_DOUBLE_EQ(day.apps.value("app").seconds, 5.0);
}

TEST_F(TrackerTest, ServesAsTheScreenTimeSource)
{
    startWith(QStringLiteral("discord"));
    ticks(60);
    // Read through the base type, as a user of the plain source would, and the tracker's own days
    // must still come back.
    const ScreenTimeDays *days = tracker.get();
    EXPECT_DOUBLE_EQ(days->usage(0).categories.value("social"), 60.0);
    // The plain source measures nothing.
    EXPECT_EQ(ScreenTimeDays().usage(0), ScreenTimeDays::Day());
}

TEST_F(TrackerTest, AChangeOfTheLocalZoneWhileRunningIsFollowed)
{
    QByteArray systemZone = "Europe/Berlin";
    ScreenUsageTracker::Environment env(clock, workspace, input, session, scripts, *prefs(), *standInAccount(),
                                        scriptWorker);
    // Captures the variable by reference, so assigning another id below changes what the running
    // tracker is told.
    env.systemZoneId = [&] { return systemZone; };
    tracker = std::make_unique<ScreenUsageTracker>(env);
    // 23:00 in Berlin is 07:00 of the next day in Tokyo.
    clock.set(at(QDate(2026, 1, 5), QTime(23, 0)));
    startWith(QStringLiteral("app"));
    ticks(10);
    EXPECT_DOUBLE_EQ(tracker->usage(0).hourly[23], 10.0);

    systemZone = "Asia/Tokyo";
    // The first of these ticks notices the new zone but books its second under the old one, so 20
    // ticks split into 1 and 19.
    ticks(20);
    EXPECT_EQ(tracker->zone().id(), QByteArray("Asia/Tokyo"));
    EXPECT_EQ(tracker->today(), QDate(2026, 1, 6));
    // The second in which the zone changed still counts under the old one.
    EXPECT_DOUBLE_EQ(tracker->usage(1).hourly[23], 11.0);
    EXPECT_DOUBLE_EQ(sum(tracker->usage(1).hourly), 11.0);
    EXPECT_DOUBLE_EQ(tracker->usage(0).hourly[7], 19.0);
    EXPECT_DOUBLE_EQ(sum(tracker->usage(0).hourly), 19.0);
}
