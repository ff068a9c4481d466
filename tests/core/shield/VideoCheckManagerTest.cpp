/*
 * Exercises a panel that takes a video link, has it judged and, on a yes, puts the video on the
 * blocker's allowed list and opens it. The fixture swaps the manager's ways out (window, browser,
 * timer, judge) for lambdas that record the call. A test presents the panel, edits the link, calls
 * check() and then hands in a verdict with answer(). Delayed work is queued, so it runs when a
 * test takes it from the queue. The last test builds its own manager and goes through the real
 * look-up against a local HTTP server.
 */
#include "FakeScriptRunner.h"
#include "StandInServices.h"
#include "FakeWorkspace.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "shield/AppBlockingManager.h"
#include "shield/VideoCheckManager.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <gtest/gtest.h>

using Verdict = VideoEducationCheck::Verdict;

namespace {

// The panel's window and the judgement stand-ins: every call recorded, verdicts handed back
// when the test says.
class VideoCheckTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        blocker = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        // The manager gets a raw pointer to a blocker the fixture owns, so the blocker has to be
        // made first and outlive it.
        manager = std::make_unique<VideoCheckManager>(VideoCheckManager::Services{blocker.get()});
        VideoCheckManager::Host host;
        host.isPanelVisible = [this] { return visible; };
        host.screenFrames = [this] { return screens; };
        // Flips the same flag isPanelVisible reads, so a second present() finds the panel already
        // up without a real window.
        host.showPanel = [this](const QRect &frame) {
            shown.append(frame);
            visible = true;
        };
        host.hidePanel = [this] {
            ++hides;
            visible = false;
        };
        host.openUrl = [this](const QUrl &url) { opened.append(url); };
        manager->setHost(host);
        manager->setGoal(QStringLiteral("Revise calculus"));
        // Keeps the work instead of starting a timer, so a test can look at the state before the
        // delayed step and then run it by hand.
        manager->runLater = [this](int ms, std::function<void()> work) {
            delays.append(ms);
            later.append(std::move(work));
        };
        // Holds the callback until answer() is called, which leaves the manager in its checking
        // phase for as long as the test wants.
        manager->judge = [this](const QString &link, const QString &goal, QObject *, std::function<void(const Verdict &)> done) {
            asked.append({link, goal});
            pending = std::move(done);
        };
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the manager still points at the blocker, so it goes first.
        manager.reset();
        blocker.reset();
        SarvelTest::TearDown();
    }
    void answer(const Verdict &v)
    {
        // The member is emptied before the call, so a new check started from inside done() can
        // store its own callback without losing it. Needs a check in progress: calling an empty
        // std::function throws.
        auto done = std::move(pending);
        pending = nullptr;
        done(v);
    }

    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> blocker;
    std::unique_ptr<VideoCheckManager> manager;
    bool visible = false;
    // Two screens side by side with different sizes, so the frame recorded in shown tells which
    // one was picked.
    QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QList<QRect> shown;
    int hides = 0;
    QList<QUrl> opened;
    QList<int> delays;
    QList<std::function<void()>> later;
    QList<QPair<QString, QString>> asked;
    std::function<void(const Verdict &)> pending;
};

const QString kLink = QStringLiteral("https://www.youtube.com/watch?v=AAAAAAAAAAA");

TEST_F(VideoCheckTest, PresentFillsTheFieldOnlyWhenThePanelIsNotShowing)
{
    manager->dismiss(); // before any presentation: nothing
    EXPECT_EQ(hides, 0);

    manager->present(kLink);
    EXPECT_EQ(manager->link(), kLink);
    EXPECT_EQ(manager->phaseName(), "asking");
    EXPECT_EQ(shown, (QList<QRect>{QRect(0, 0, 1920, 1080)}));
    EXPECT_FALSE(manager->showsResult());

    // A second closed tab while the panel shows leaves the student's text alone.
    manager->setLink("my edit");
    // The panel is visible here, so present() neither replaces the text nor shows the panel again;
    // shown stays at one entry.
    manager->present("https://www.youtube.com/watch?v=BBBBBBBBBBB");
    EXPECT_EQ(manager->link(), "my edit");
    EXPECT_EQ(shown.size(), 1);

    // Dismissing keeps the link and phase; the next presentation resets both.
    manager->check();
    answer({false, QStringLiteral("Funny cats"), QStringLiteral("Looks like entertainment (\"funny\").")});
    manager->dismiss();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(manager->phaseName(), "refused");
    manager->present(kLink);
    EXPECT_EQ(manager->link(), kLink);
    EXPECT_EQ(manager->phaseName(), "asking");
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(VideoCheckTest, PanelFrame)
{
    // With no screens the frame falls back to 1440 by 900 at the origin. With one, that screen's
    // rectangle comes back unchanged, offset included.
    EXPECT_EQ(VideoCheckManager::panelFrame({}), QRect(0, 0, 1440, 900));
    EXPECT_EQ(VideoCheckManager::panelFrame({QRect(100, 50, 800, 600)}), QRect(100, 50, 800, 600));
    screens.clear();
    manager->present(kLink);
    EXPECT_EQ(shown, (QList<QRect>{QRect(0, 0, 1440, 900)}));
}

TEST_F(VideoCheckTest, CheckRunsOnceOnATrimmedLinkWithTheGoal)
{
    manager->present(kLink);
    // Made after present(), when the link already allows a check. The three signals expected below
    // are: off for the blank text, on for the padded link, off again when the check starts. The
    // second check() adds none.
    QSignalSpy can(manager.get(), &VideoCheckManager::canCheckChanged);
    // Spaces and tabs alone count as an empty link, so check() does nothing and the phase stays
    // put.
    manager->setLink(" \t ");
    EXPECT_FALSE(manager->canCheck());
    manager->check();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(manager->phaseName(), "asking");

    manager->setLink("  " + kLink + "\n");
    EXPECT_TRUE(manager->canCheck());
    manager->check();
    // Ignored because a check is already in progress; without that guard two verdicts could come
    // back for one press.
    manager->check();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), qMakePair(kLink, QStringLiteral("Revise calculus")));
    EXPECT_EQ(manager->phaseName(), "checking");
    EXPECT_FALSE(manager->canCheck());
    EXPECT_EQ(manager->checkButtonText(), "Checking");
    EXPECT_EQ(manager->link(), "  " + kLink + "\n") << "the field keeps what was typed";
    EXPECT_EQ(can.count(), 3);
}

TEST_F(VideoCheckTest, ARefusalShowsTheReasonAndKeepsThePanel)
{
    manager->present(kLink);
    manager->check();
    // A verdict may lack a title, as when the link is refused before any look-up; resultTitle() is
    // then an empty string.
    answer({false, std::nullopt, QStringLiteral("That isn't a YouTube video link.")});
    EXPECT_EQ(manager->phaseName(), "refused");
    EXPECT_EQ(manager->resultHeadline(), "Not this one.");
    EXPECT_EQ(manager->resultTitle(), QString());
    EXPECT_EQ(manager->resultReason(), "That isn't a YouTube video link.");
    EXPECT_EQ(manager->resultSymbol(), "xmark.circle.fill");
    EXPECT_EQ(manager->checkButtonText(), "Check video");
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(blocker->allowedVideoIDs().isEmpty());

    // Another try from the refused state.
    manager->check();
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(VideoCheckTest, AnAllowedVideoIsListedThenOpenedAfterAPause)
{
    manager->present(kLink);
    // Text with two links. Both videos are listed in the order they appear, but only the first is
    // opened, as a plain watch address without the t=3.
    manager->setLink("https://youtu.be/BBBBBBBBBBB?t=3 and " + kLink);
    manager->check();
    answer({true, QStringLiteral("Limits explained"), QStringLiteral("The title looks like a lesson or study video.")});
    EXPECT_EQ(manager->phaseName(), "allowed");
    EXPECT_EQ(manager->resultHeadline(), "Allowed. Opening it now.");
    EXPECT_EQ(manager->resultTitle(), "\u201CLimits explained\u201D");
    EXPECT_EQ(manager->resultSymbol(), "checkmark.circle.fill");
    EXPECT_EQ(blocker->allowedVideoIDs(), (QStringList{"BBBBBBBBBBB", "AAAAAAAAAAA"}));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(delays, (QList<int>{1200}));

    // The video is already listed by now; opening it and hiding the panel both wait for this
    // queued step.
    later.takeFirst()();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://www.youtube.com/watch?v=BBBBBBBBBBB")}));
    EXPECT_EQ(hides, 1);
}

TEST_F(VideoCheckTest, AnAllowedTextWithoutAVideoIdClosesWithoutOpening)
{
    manager->present(kLink);
    manager->setLink("not a link");
    manager->check();
    answer({true, QStringLiteral("Lecture"), QStringLiteral("Looks like schoolwork.")});
    // No video ID was found in the text, so there is nothing to open: the panel closes at once and
    // no delayed work is queued.
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(later.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VideoCheckTest, WithTheAllowedListFullItSaysSoAndOpensNothing)
{
    QString fifty;
    // Starting from 10000000000 gives eleven digits, the length of a video ID, and a different ID
    // each time round. The LL is needed because the number doesn't fit in 32 bits.
    for (int i = 0; i < AppBlockingManager::maxAllowedVideos; ++i)
        fifty += QStringLiteral(" youtu.be/") + QString::number(10000000000LL + i);
    // Asserted, since the rest of the test means nothing unless the list is really full.
    ASSERT_EQ(blocker->allowVideos(fifty), 50);
    manager->present(kLink);
    manager->check();
    answer({true, QStringLiteral("Limits explained"), QStringLiteral("The title looks like a lesson or study video.")});
    // The verdict was yes, but the video couldn't be listed, so the result counts as not allowed
    // and the panel stays up.
    EXPECT_FALSE(manager->isAllowed());
    EXPECT_TRUE(manager->showsResult());
    EXPECT_EQ(manager->resultHeadline(), AppBlockingManager::listFullText());
    EXPECT_EQ(manager->resultSymbol(), "xmark.circle.fill");
    EXPECT_EQ(blocker->allowedVideoIDs().size(), 50);
    EXPECT_TRUE(later.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(hides, 0);

    // A video already on the full list is allowed and opened as usual.
    manager->setLink("https://youtu.be/10000000007");
    // 10000000007 is the ID made for i = 7, so it needs no new place on the list.
    manager->check();
    answer({true, std::nullopt, QStringLiteral("Looks like schoolwork.")});
    EXPECT_EQ(manager->resultHeadline(), "Allowed. Opening it now.");
    EXPECT_EQ(later.size(), 1);
}

// Left to its own judgement, the panel looks the video up and asks the AI it was built with,
// weighing the video against the session's goal; the keyword rules alone would refuse this one.
TEST_F(VideoCheckTest, TheAIItWasBuiltWithJudgesAgainstTheGoal)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    qputenv("SARVEL_VIDEO_LOOKUP_URL", server.baseUrl().toString().toUtf8());
    // Clears the variable even when an ASSERT returns early, so later tests don't look videos up
    // at a server that has gone.
    const auto unset = qScopeGuard([] { qunsetenv("SARVEL_VIDEO_LOOKUP_URL"); });
    server.on("GET", "/oembed", {200, R"({"title":"Minecraft redstone computer","author_name":"Someone"})"});
    QString askedGoal;
    // Calls done before returning, so the HTTP reply is the only thing the test has to wait for.
    const VideoEducationCheck::AIJudge
        ai{[] { return true; },
           [&](const QString &, const QString &, const QString &goal, auto done) {
               askedGoal = goal;
               done(VideoEducationCheck::AIAnswer{true, QStringLiteral("Logic gates, built by hand.")});
           }};
    // Its judge member is left as built, unlike the fixture's manager, so check() takes the real
    // path. It shares the fixture's blocker, where the listed video is checked at the end.
    VideoCheckManager judged({blocker.get(), ai});
    judged.setGoal(QStringLiteral("Logic gates"));
    judged.setLink(kLink);

    QSignalSpy phase(&judged, &VideoCheckManager::phaseChanged);
    judged.check();
    EXPECT_EQ(judged.phaseName(), "checking");
    // wait() counts only signals that arrive while it runs, so the earlier move to checking
    // doesn't end it; the verdict does.
    ASSERT_TRUE(phase.wait(30000));
    EXPECT_EQ(judged.phaseName(), "allowed");
    EXPECT_EQ(askedGoal, QStringLiteral("Logic gates"));
    EXPECT_TRUE(blocker->allowedVideoIDs().contains(QStringLiteral("AAAAAAAAAAA")));
}

} // namespace
