#include "HomeFixture.h"

#include "design/MotionPreference.h"
#include "foundation/Pages.h"
#include "home/MainShellModel.h"

TEST(ShellPages, EveryTabReachesItsPageAndTheRestTheDashboard)
{
    const QList<QPair<QString, QString>> cases = {
        {"dashboard", "dashboard"}, {"new", "dashboard"},       {"focus", "focus"},         {"admin", "dashboard"},
        {"assistant", "assistant"}, {"calendar", "calendar"},   {"analytics", "analytics"}, {"usage", "usage"},
        {"artifacts", "artifacts"}, {"notes", "artifacts"},     {"customize", "settings"},  {"settings", "settings"},
        {"habits", "dashboard"},    {"Dashboard", "dashboard"}, {"", "dashboard"},          {"session", "dashboard"},
    };
    for (const auto &[tab, page] : cases)
        EXPECT_EQ(MainShellModel::pageFor(tab), page) << tab;
}

TEST(ShellPages, TheIntroWinsOverTheCountdownAndTheCountdownOverTheTab)
{
    EXPECT_EQ(MainShellModel::contentFor(true, true, "calendar"), "intro");
    EXPECT_EQ(MainShellModel::contentFor(false, true, "calendar"), "countdown");
    EXPECT_EQ(MainShellModel::contentFor(false, false, "calendar"), "calendar");
    EXPECT_EQ(MainShellModel::identityFor(true, true, "new"), "intro");
    EXPECT_EQ(MainShellModel::identityFor(false, true, "new"), "countdown");
    // The identity is the tab's text, so "new" and "dashboard" are different views of one page.
    EXPECT_EQ(MainShellModel::identityFor(false, false, "new"), "new");
    // Views come and go more slowly around the intro and the countdown.
    const QList<QPair<QString, int>> fades = {{"intro", 300}, {"countdown", 300}, {"dashboard", 220}, {"usage", 220}, {"", 220}};
    for (const auto &[content, ms] : fades)
        EXPECT_EQ(MainShellModel::fadeMillisecondsFor(content), ms) << content;
    // Only the intro has the view that follows it made beneath it: the countdown it hands over to.
    EXPECT_EQ(MainShellModel::preparedContentFor("intro"), "countdown");
    for (const QString content : {"countdown", "dashboard", "focus", ""})
        EXPECT_EQ(MainShellModel::preparedContentFor(content), "") << content;
}

TEST(ShellPages, TintsDarkenTheAccentPerTab)
{
    struct Case
    {
        QString tab;
        double darken;
        double opacity;
    };
    const Case cases[] = {{"dashboard", 0.88, 0.95},
                          {"focus", 0.85, 0.55},
                          {"new", 0.9, 0.95},
                          {"calendar", 0.9, 0.95},
                          {"admin", 0.9, 0.95}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(MainShellModel::tintDarkening(c.tab), c.darken) << c.tab;
        EXPECT_DOUBLE_EQ(MainShellModel::tintOpacityFor(c.tab), c.opacity) << c.tab;
    }
}

TEST(PagesTable, EveryTabRailEntryKeyAndWordNamesOnePage)
{
    // A name two rows claim would quietly go to the first of them.
    QSet<QString> tabs, railIds, words;
    QSet<int> digits;
    for (const Pages::Page &p : Pages::all()) {
        EXPECT_TRUE(p.showsFor(p.id)) << p.id.data();
        QStringList own{p.tabs[0]};
        if (!p.tabs[1].isEmpty())
            own << p.tabs[1];
        if (!p.markedBy.isEmpty())
            own << p.markedBy;
        for (const QString &tab : own) {
            EXPECT_FALSE(tabs.contains(tab)) << tab.toStdString();
            tabs.insert(tab);
        }
        EXPECT_FALSE(p.railId.isEmpty() || railIds.contains(p.railId)) << p.id.data();
        railIds.insert(p.railId);
        if (!p.assistantWord.isEmpty()) {
            EXPECT_FALSE(words.contains(p.assistantWord)) << p.id.data();
            words.insert(p.assistantWord);
        }
        EXPECT_EQ(p.commandDigit > 0, !p.commandTab.isEmpty()) << p.id.data();
        if (p.commandDigit > 0) {
            EXPECT_TRUE(p.commandDigit <= 9 && !digits.contains(p.commandDigit)) << p.id.data();
            digits.insert(p.commandDigit);
            EXPECT_TRUE(p.showsFor(p.commandTab)) << p.id.data();
        }
    }
}

class ShellTest : public HomeTest
{
protected:
    std::unique_ptr<MainShellModel> shell(MotionPreference *motion = nullptr)
    {
        return std::make_unique<MainShellModel>(state.get(), &admin, prefs(), motion, &scheduler);
    }
};

TEST_F(ShellTest, AdminTakesTheWindowOnlyForAnAdministrator)
{
    auto s = shell();
    QSignalSpy adminMode(s.get(), &MainShellModel::isAdminModeChanged);
    state->setSelectedTab("admin");
    EXPECT_FALSE(s->isAdminMode());
    EXPECT_EQ(s->content(), "dashboard") << "a non-administrator sees the dashboard";
    admin.setIsAdmin(true);
    EXPECT_TRUE(s->isAdminMode());
    admin.setIsAdmin(false);
    EXPECT_FALSE(s->isAdminMode());
    EXPECT_EQ(adminMode.count(), 2);
}

TEST_F(ShellTest, ContentFollowsTheStateAndAnnouncesOnlyIdentityChanges)
{
    auto s = shell();
    QSignalSpy content(s.get(), &MainShellModel::contentChanged);
    state->setSelectedTab("notes");
    EXPECT_EQ(s->content(), "artifacts");
    state->setSelectedTab("notes");
    EXPECT_EQ(content.count(), 1);
    // A running session turns "dashboard" into the focus page.
    state->startSession("Essay", 25, QString(), false);
    state->setSelectedTab("dashboard");
    EXPECT_EQ(state->selectedTab(), "focus");
    EXPECT_EQ(s->content(), "focus");
    // The session start with an intro: the intro shows, then the countdown.
    state->resetTimer();
    state->startFocus("Essay", 25, true);
    EXPECT_EQ(s->content(), "intro");
    state->finishSessionIntro(true);
    EXPECT_EQ(s->content(), "countdown");
}

// An operation that moves the intro, the countdown and the tab in steps changes the panel's view
// once, to where it settles: no page is built for a step on the way.
TEST_F(ShellTest, EachOperationChangesThePageOnceWhereItSettles)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        std::function<void()> act;
        QStringList published;
    };
    const QList<Case> cases{
        {"the intro hands over to the countdown",
         [&] { state->startFocus("Essay", 25, true); },
         [&] { state->finishSessionIntro(true); },
         {"countdown"}},
        {"a page chosen during the intro",
         [&] { state->startFocus("Essay", 25, true); },
         [&] { state->setSelectedTab("calendar"); },
         {"calendar"}},
        {"a start without the intro", [] {}, [&] { state->startFocus("Essay", 25, false); }, {"countdown"}},
        {"a start with the intro", [] {}, [&] { state->startFocus("Essay", 25, true); }, {"intro"}},
        {"the dashboard chosen while a session runs",
         [&] {
             state->startFocus("Essay", 25, false);
             state->setSelectedTab("focus");
         },
         [&] { state->setSelectedTab("dashboard"); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state->resetTimer();
        state->finishSessionIntro(false);
        state->setSelectedTab("dashboard");
        auto s = shell();
        c.arrange();
        QStringList published;
        QObject::connect(s.get(), &MainShellModel::contentChanged, s.get(), [&] { published << s->identity(); });
        c.act();
        EXPECT_EQ(published, c.published);
    }
}

TEST_F(ShellTest, ExpandingWaitsForTheRailAndASecondPressInsideIsIgnored)
{
    prefs()->setValue(MainShellModel::kCollapsedKey, true);
    auto s = shell();
    ASSERT_TRUE(s->sidebarCollapsed());
    EXPECT_EQ(s->toggleLabel(), "Expand the sidebar");
    QSignalSpy collapsed(s.get(), &MainShellModel::sidebarCollapsedChanged);

    s->toggleSidebar();
    EXPECT_TRUE(s->railClosing());
    scheduler.advance(0.3);
    s->toggleSidebar();
    scheduler.advance(0.29);
    EXPECT_TRUE(s->sidebarCollapsed());
    scheduler.advance(0.02);
    EXPECT_FALSE(s->railClosing());
    EXPECT_FALSE(s->sidebarCollapsed());
    EXPECT_TRUE(s->sidebarAnimated());
    scheduler.advance(5);
    EXPECT_EQ(collapsed.count(), 1) << "expanded once";
    EXPECT_EQ(prefs()->value(MainShellModel::kCollapsedKey), QVariant(false));
    EXPECT_EQ(s->toggleLabel(), "Collapse the sidebar");

    // Collapsing is immediate and remembered for every account.
    s->toggleSidebar();
    EXPECT_TRUE(s->sidebarCollapsed());
    EXPECT_FALSE(s->railClosing());
    EXPECT_EQ(prefs()->value(MainShellModel::kCollapsedKey), QVariant(true));
    EXPECT_TRUE(shell()->sidebarCollapsed());
}

TEST_F(ShellTest, UnderReduceMotionTheRailNeverCloses)
{
    MotionPreference motion(prefs());
    motion.setReduceMotionOverride("on");
    prefs()->setValue(MainShellModel::kCollapsedKey, true);
    auto s = shell(&motion);
    QSignalSpy closing(s.get(), &MainShellModel::railClosingChanged);
    s->toggleSidebar();
    EXPECT_FALSE(s->sidebarCollapsed());
    EXPECT_FALSE(s->sidebarAnimated());
    s->toggleSidebar();
    EXPECT_TRUE(s->sidebarCollapsed());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// The sidebar's width follows `sidebarCollapsed` with an animation switched by `sidebarAnimated`:
// when Reduce Motion changes between two switches, the new flag is out before the switch, so the
// view never animates under Reduce Motion, nor jumps without it, by the order of its bindings.
TEST_F(ShellTest, TheAnimatedFlagIsOutBeforeTheSwitchItGoverns)
{
    MotionPreference motion(prefs());
    auto s = shell(&motion);
    QList<QPair<QString, bool>> seen;
    QObject::connect(s.get(), &MainShellModel::sidebarAnimatedChanged, [&] { seen.append({"animated", s->sidebarAnimated()}); });
    QObject::connect(s.get(), &MainShellModel::sidebarCollapsedChanged, [&] {
        seen.append({"collapsed", s->sidebarCollapsed()});
    });

    motion.setReduceMotionOverride("on");
    s->toggleSidebar();
    motion.setReduceMotionOverride("off");
    s->toggleSidebar();
    scheduler.advance(1);
    s->toggleSidebar();
    const QList<QPair<QString, bool>> expected{{"animated", false},
                                               {"collapsed", true},
                                               {"animated", true},
                                               {"collapsed", false},
                                               {"collapsed", true}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ShellTest, AStoredCollapsedFlagOfAnotherTypeCountsAsExpanded)
{
    prefs()->setValue(MainShellModel::kCollapsedKey, QStringLiteral("true"));
    EXPECT_FALSE(shell()->sidebarCollapsed());
}
