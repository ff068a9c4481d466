/*
 * Drives the app blocker against a fake workspace, fake scripts and a hook for delayed work, so no
 * real process is ended and no test has to wait. Launch and activation events, or a sweep by
 * tick(), lead to a decision about a process; a distraction is asked to quit, counted, and forced
 * later if it is still alive. The student's lists change those decisions and belong to the
 * account, so activateAccount() must follow a change of user. The last tests cover the capped list
 * of allowed videos.
 */
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "StandInServices.h"
#include "shield/AppBlockingManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class ShieldTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        manager = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        QObject::connect(manager.get(), &AppBlockingManager::distractionsBlocked, manager.get(),
                         [this](int n) { blocks.append(n); });
        // Replaces the timer for delayed work: the delay is noted and the work kept until
        // runDelayed(), so the two seconds before a forced quit pass at once.
        manager->runLater = [this](int ms, std::function<void()> work) {
            delays.append(ms);
            later.append(std::move(work));
        };
        // Loads the lists of the account in force now. A test that changes the user ID or writes
        // the stored lists itself has to call it again.
        manager->activateAccount();
    }
    void TearDown() override
    {
        // The manager works on the fakes and the preferences, so it goes before the base teardown.
        // The fakes are members declared ahead of it and outlive it in any case.
        manager.reset();
        SarvelTest::TearDown();
    }
    void runDelayed()
    {
        // Works on a copy and clears the list first, so work that schedules more work neither
        // disturbs the loop nor runs in the same pass.
        const auto pending = later;
        later.clear();
        for (const auto &work : pending)
            work();
    }

    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> manager;
    QList<int> blocks;
    QList<int> delays;
    QList<std::function<void()>> later;
};

TEST_F(ShieldTest, StartAndStopAreIdempotent)
{
    manager->start();
    manager->start();
    EXPECT_TRUE(manager->isEnforcing());
    // A second start must not register again, or each launch would be handled twice and a second
    // timer would sweep beside the first.
    EXPECT_EQ(workspace.observerCount(Workspace::Event::Launched), 1);
    EXPECT_EQ(workspace.observerCount(Workspace::Event::Activated), 1);
    EXPECT_EQ(manager->findChildren<QTimer *>().size(), 1);

    manager->stop();
    EXPECT_FALSE(manager->isEnforcing());
    EXPECT_EQ(workspace.observerCount(Workspace::Event::Launched), 0);
    EXPECT_EQ(workspace.observerCount(Workspace::Event::Activated), 0);
    manager->stop();
    EXPECT_FALSE(manager->isEnforcing());
}

TEST_F(ShieldTest, LaunchedDistractionIsQuitAndCountedOncePerProcess)
{
    manager->start();
    // The process IDs that end when asked to quit; 101 and 102 are two runs of the same app.
    workspace.quitsOnTerminate = {101, 102};
    RunningApp discord = FakeWorkspace::app(101, "com.hnc.Discord", "Discord");
    workspace.apps.append(discord);
    workspace.send(Workspace::Event::Launched, discord);
    // Seen again while it shuts down: no second quit, no second count.
    workspace.send(Workspace::Event::Activated, discord);
    manager->tick();

    RunningApp relaunched = FakeWorkspace::app(102, "com.hnc.Discord", "Discord");
    workspace.apps.append(relaunched);
    workspace.send(Workspace::Event::Launched, relaunched);

    EXPECT_EQ(workspace.terminateCalls, (QList<qint64>{101, 102}));
    // Counting goes by process, so the relaunch under a new ID counts again: two events of 1. The
    // list of names goes by app and shows Discord once.
    EXPECT_EQ(blocks, (QList<int>{1, 1}));
    EXPECT_EQ(manager->quitAppNames(), QStringList{"Discord"});

    // A notification without an application is ignored.
    workspace.send(Workspace::Event::Launched, std::nullopt);
    EXPECT_EQ(blocks.size(), 2);
}

TEST_F(ShieldTest, ApplicationWithoutNameIsListedByItsIdentifier)
{
    workspace.apps = {FakeWorkspace::app(7, "steam")};
    workspace.quitsOnTerminate = {7};
    manager->start();
    // The fake app was given no name, so the id stands in for it in the list shown to the student.
    EXPECT_EQ(manager->quitAppNames(), QStringList{"steam"});
}

TEST_F(ShieldTest, TerminateThenForceAfterTwoSeconds)
{
    workspace.apps = {FakeWorkspace::app(1, "discord", "Discord"), FakeWorkspace::app(2, "steam", "Steam"),
                      FakeWorkspace::app(3, "com.valvesoftware.Steam", "Steam")};
    // Only process 2 ends when asked. Process 3 ends by itself before the check and process 1
    // stays, so the three paths after a quit request are covered together.
    workspace.quitsOnTerminate = {2};
    manager->start();
    EXPECT_EQ(workspace.terminateCalls, (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(workspace.forceCalls.isEmpty());
    // The check is scheduled for every process that accepted the request, also for 2, which is
    // already gone. Whether it is still running is decided when the check runs.
    EXPECT_EQ(delays, (QList<int>{2000, 2000, 2000}));
    workspace.terminated.insert(3); // ended on its own before the check
    runDelayed();
    // Only the one still alive is forced; one that already ended is left alone.
    EXPECT_EQ(workspace.forceCalls, QList<qint64>{1});
    // Two processes with different ids share the name Steam, which is listed once, while the three
    // blocks are still counted one by one.
    EXPECT_EQ(manager->quitAppNames(), (QStringList{"Discord", "Steam"}));
    EXPECT_EQ(blocks, (QList<int>{1, 1, 1}));
}

TEST_F(ShieldTest, RefusedTerminateIsForcedAtOnce)
{
    workspace.terminateAccepted = false;
    workspace.apps = {FakeWorkspace::app(5, "discord", "Discord")};
    manager->start();
    // When the request itself is refused there is nothing to wait for, so force follows
    // immediately and no delayed check is left behind.
    EXPECT_EQ(workspace.forceCalls, QList<qint64>{5});
    EXPECT_TRUE(later.isEmpty());
}

TEST_F(ShieldTest, WhatIsNeverADistraction)
{
    // Each entry is spared for its own reason: no id, a policy of Accessory or Prohibited, the
    // blocker's own process ID, a browser, Finder, or an app that is on no list. Four of them
    // carry the id "discord", which is quit in other tests, so the id alone must not decide.
    workspace.apps = {
        FakeWorkspace::app(10, "", "No id"),
        FakeWorkspace::app(11, "discord", "Discord tray", RunningApp::Policy::Accessory),
        FakeWorkspace::app(12, "discord", "Discord helper", RunningApp::Policy::Prohibited),
        FakeWorkspace::app(QCoreApplication::applicationPid(), "discord", "Us"),
        FakeWorkspace::app(13, "firefox", "Firefox"),
        FakeWorkspace::app(14, "org.mozilla.firefox", "Firefox"),
        FakeWorkspace::app(15, "com.apple.finder", "Finder"),
        FakeWorkspace::app(16, "code", "Code"),
    };
    manager->start();
    // Even the student's list cannot block the browsers.
    manager->setBlocked(true, "firefox", "Firefox", false);
    manager->tick();
    EXPECT_TRUE(workspace.terminateCalls.isEmpty());
    EXPECT_TRUE(blocks.isEmpty());
}

TEST_F(ShieldTest, StudentListsChangeDecisionsOnTheNextSweep)
{
    workspace.quitsOnTerminate = {20, 21};
    workspace.apps = {FakeWorkspace::app(20, "code", "Visual Studio Code"),
                      FakeWorkspace::app(21, "com.valvesoftware.steam", "Steam")};
    // Said before start(), so the first sweep already finds Steam on the keep-open list.
    manager->setBlocked(false, "com.valvesoftware.steam", "Steam", true);
    manager->start();
    EXPECT_TRUE(workspace.terminateCalls.isEmpty());

    // Blocking sweeps at once, with the earlier decisions forgotten.
    manager->setBlocked(true, "code", "Visual Studio Code", false);
    EXPECT_EQ(workspace.terminateCalls, QList<qint64>{20});
    manager->setBlocked(true, "com.valvesoftware.steam", "Steam", true);
    EXPECT_EQ(workspace.terminateCalls, (QList<qint64>{20, 21}));
    // Blocking a built-in distraction again takes it off the keep-open list, which is enough for
    // the built-in answer to apply.
    EXPECT_TRUE(manager->userAllowedApps().isEmpty());
}

TEST_F(ShieldTest, SetBlockedTable)
{
    struct Step
    {
        bool blocked;
        const char *id;
        QString name;
        bool builtIn;
        QHash<QString, QString> blockedAfter;
        QSet<QString> allowedAfter;
    };
    // Longer than the limit on stored names: of the 100 characters 80 are kept.
    const QString longName(100, QLatin1Char('n'));
    const Step steps[] = {
        {true, "code", "Code", false, {{"code", "Code"}}, {}},
        // Keeping open a student-blocked app removes it and keeps nothing open.
        {false, "code", "Code", false, {}, {}},
        // Keeping open a built-in distraction remembers it.
        {false, "discord", "Discord", true, {}, {"discord"}},
        // Blocking it again removes the keep-open entry and adds no entry.
        {true, "discord", "Discord", true, {}, {}},
        {true, "org.example.Long", longName, false, {{"org.example.Long", QString(80, QLatin1Char('n'))}}, {}},
        // Browsers are ignored altogether.
        {true, "com.google.Chrome", "Chrome", false, {{"org.example.Long", QString(80, QLatin1Char('n'))}}, {}},
        {false, "google-chrome", "Chrome", true, {{"org.example.Long", QString(80, QLatin1Char('n'))}}, {}},
    };
    // The steps share one manager, so the expected lists build on the steps before; the long name
    // entered in the fifth is still there in the last two.
    for (const Step &s : steps) {
        manager->setBlocked(s.blocked, QString::fromUtf8(s.id), s.name, s.builtIn);
        EXPECT_EQ(manager->userBlockedApps(), s.blockedAfter) << s.id;
        EXPECT_EQ(manager->userAllowedApps(), s.allowedAfter) << s.id;
    }
    // What is saved must match the lists in memory, including the shortened name.
    EXPECT_EQ(prefs()->value("blocker.userBlocked").toMap(), (QVariantMap{{"org.example.Long", QString(80, QLatin1Char('n'))}}));
    EXPECT_EQ(prefs()->value("blocker.userAllowed").toList(), QVariantList());
}

// The student's lists are asked first and the built-in answer settles the rest: Steam is kept open
// although it is built in, Code is blocked although it is not, and Discord, on neither list,
// follows the built-in answer.
TEST_F(ShieldTest, IsBlockedCombinesListsWithBuiltInAnswer)
{
    manager->setBlocked(true, "code", "Code", false);
    manager->setBlocked(false, "steam", "Steam", true);
    EXPECT_TRUE(manager->isBlocked("code", false));
    EXPECT_TRUE(manager->isBlocked("discord", true));
    EXPECT_FALSE(manager->isBlocked("steam", true));
    EXPECT_FALSE(manager->isBlocked("org.example.plain", false));
}

TEST_F(ShieldTest, ListsBelongToTheAccount)
{
    // The colon is dropped for the key, so "user:A" gives the suffix "-userA".
    standInAccount()->setUserID(QStringLiteral("user:A"));
    manager->activateAccount();
    manager->setBlocked(true, "code", "Code", false);
    manager->setBlocked(false, "steam", "Steam", true);
    manager->setBlocked(false, "discord", "Discord", true);
    EXPECT_EQ(prefs()->value("blocker.userBlocked-userA").toMap(), (QVariantMap{{"code", "Code"}}));
    // Saved in sorted order, although Steam was added before Discord; a set has no order of its
    // own to keep.
    EXPECT_EQ(prefs()->value("blocker.userAllowed-userA").toList(), (QVariantList{"discord", "steam"}));

    standInAccount()->setUserID(QStringLiteral("B"));
    manager->activateAccount();
    EXPECT_TRUE(manager->userBlockedApps().isEmpty());
    EXPECT_TRUE(manager->userAllowedApps().isEmpty());
    // A decision made under account A is not reused.
    workspace.apps = {FakeWorkspace::app(30, "code", "Code")};
    manager->start();
    EXPECT_TRUE(workspace.terminateCalls.isEmpty());

    standInAccount()->setUserID(QStringLiteral("user:A"));
    manager->activateAccount();
    EXPECT_EQ(manager->userBlockedApps().value("code"), QStringLiteral("Code"));
    // Process 30 was left alone under account B a moment ago. The switch back must drop that
    // decision too, so the next sweep quits it.
    manager->tick();
    EXPECT_EQ(workspace.terminateCalls, QList<qint64>{30});
}

// One value of the wrong type discards the whole list: "steam" is a valid entry, but the 2 beside
// it leaves nothing allowed. A list where a map belongs, or a single text where a list belongs,
// also loads as empty.
TEST_F(ShieldTest, StoredListsOfTheWrongTypeLoadEmpty)
{
    prefs()->setValue("blocker.userBlocked", QVariantMap{{"code", 3}});
    prefs()->setValue("blocker.userAllowed", QStringLiteral("steam"));
    manager->activateAccount();
    EXPECT_TRUE(manager->userBlockedApps().isEmpty());
    EXPECT_TRUE(manager->userAllowedApps().isEmpty());

    prefs()->setValue("blocker.userBlocked", QVariantList{"code"});
    prefs()->setValue("blocker.userAllowed", QVariantList{"steam", 2});
    manager->activateAccount();
    EXPECT_TRUE(manager->userBlockedApps().isEmpty());
    EXPECT_TRUE(manager->userAllowedApps().isEmpty());
}

TEST_F(ShieldTest, AllowVideosCountsNewIdsBeforeTheCap)
{
    QStringList existing;
    for (int i = 0; i < 48; ++i)
        existing.append(QStringLiteral("id%1").arg(i, 8, 10, QLatin1Char('0')));
    // Starts two short of the limit of 50, so the five new links cannot all fit.
    manager->setAllowedVideoIDs(existing);
    const QString text = "https://youtu.be/AAAAAAAAAAA https://www.youtube.com/watch?v=BBBBBBBBBBB "
                         "https://youtu.be/CCCCCCCCCCC youtu.be/DDDDDDDDDDD youtu.be/EEEEEEEEEEE";
    // The result counts the ids that were new, not those stored: 5 are reported, but only the
    // first two fit, 48 + 2 = 50, in the order of the text.
    EXPECT_EQ(manager->allowVideos(text), 5);
    EXPECT_EQ(manager->allowedVideoIDs().size(), 50);
    EXPECT_EQ(manager->allowedVideoIDs().mid(48), (QStringList{"AAAAAAAAAAA", "BBBBBBBBBBB"}));

    // With the list full, both links are found and none is added. Only F counts as dropped, since
    // A is allowed already and loses nothing.
    const QVariantMap full = manager->allowVideoLinks("youtu.be/FFFFFFFFFFF youtu.be/AAAAAAAAAAA");
    EXPECT_EQ(full.value("found").toInt(), 2);
    EXPECT_EQ(full.value("added").toInt(), 0);
    EXPECT_EQ(full.value("dropped").toInt(), 1);

    // Both ids are known, and the second is recognised in its shorts form too, so nothing is new.
    EXPECT_EQ(manager->allowVideos("youtu.be/AAAAAAAAAAA and youtube.com/shorts/BBBBBBBBBBB"), 0);
    EXPECT_EQ(manager->allowedVideoIDs().size(), 50);
}

TEST_F(ShieldTest, RemovingVideos)
{
    manager->allowVideos("youtu.be/AAAAAAAAAAA youtu.be/BBBBBBBBBBB youtu.be/CCCCCCCCCCC");
    // An id that is not on the list is ignored and the order of the others stays.
    manager->removeAllowedVideo("ZZZZZZZZZZZ");
    EXPECT_EQ(manager->allowedVideoIDs(), (QStringList{"AAAAAAAAAAA", "BBBBBBBBBBB", "CCCCCCCCCCC"}));
    manager->removeAllowedVideo("BBBBBBBBBBB");
    EXPECT_EQ(manager->allowedVideoIDs(), (QStringList{"AAAAAAAAAAA", "CCCCCCCCCCC"}));
    // Allowed videos survive a stop and a start.
    manager->start();
    manager->stop();
    manager->start();
    EXPECT_EQ(manager->allowedVideoIDs().size(), 2);
}

} // namespace
