/*
 * Exercises the habit store against files in a data folder, with a clock, notifier and screen-time
 * source that the tests control. A test usually activates an account, changes habits through the
 * store, then compares the habits in memory with those decoded from the file. The notifier's
 * replaceCount rises with each reminder rebuild, which accompanies loading and saving, so it also
 * shows whether a call saved. Without an active account the same rules run in memory and no file
 * is written, which is why several tests skip activation.
 */
#include "HabitTestSupport.h"
#include "StandInServices.h"
#include "account/AccountScope.h"
#include "foundation/DataFolder.h"
#include "foundation/DayKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Encodes with the store's own StoredFile, so the prepared files follow whatever format the store
// reads.
QByteArray fileOf(const HabitFeatures &features, const QList<Habit> &habits)
{
    return HabitStore::StoredFile{features, habits}.encode();
}
} // namespace

TEST_F(HabitStoreTest, FileNameKeepsLettersDigitsAndHyphens)
{
    EXPECT_EQ(QFileInfo(HabitStore::filePath("ab/c d-9")).fileName(), "habits-abcd-9.json");
    // Other characters are dropped, not replaced, so both ids shrink to "abcd-9" and share one
    // file.
    EXPECT_EQ(HabitStore::filePath("ab/c d-9"), HabitStore::filePath("abc/d-9"));
    EXPECT_EQ(QFileInfo(HabitStore::filePath("")).fileName(), "habits-.json");
    EXPECT_EQ(QFileInfo(HabitStore::filePath("x")).absolutePath(), QDir(dataFolder()).absolutePath());
}

TEST_F(HabitStoreTest, ActivationLoadsOncePerAccount)
{
    Habit a = habit("Read");
    HabitFeatures f;
    f.hasOnboarded = true;
    // Reminders are on by default, so switching them off makes the loaded switches differ from
    // fresh ones.
    f.reminders = false;
    writeDataFile("habits-alice.json", fileOf(f, {a}));

    QStringList order;
    QObject::connect(&store, &HabitStore::userIDChanged, [&] { order << "userID"; });
    QObject::connect(&store, &HabitStore::featuresChanged, [&] { order << "features"; });
    QObject::connect(&store, &HabitStore::habitsChanged, [&] { order << "habits"; });

    store.activate("alice");
    EXPECT_EQ(store.userID(), "alice");
    EXPECT_EQ(store.features(), f);
    ASSERT_EQ(store.habits().size(), 1);
    EXPECT_EQ(store.habits().first(), a);
    // All three signals write to one list, so this checks their order and also that none is sent
    // twice.
    EXPECT_EQ(order, (QStringList{"userID", "features", "habits"}));
    EXPECT_EQ(notifier.replaceCount, 1) << "loading rebuilds the reminders";

    // The same account again reloads nothing, even when its file changed meanwhile.
    writeDataFile("habits-alice.json", fileOf(HabitFeatures(), {}));
    store.activate("alice");
    EXPECT_EQ(store.habits().size(), 1);
    EXPECT_EQ(notifier.replaceCount, 1);

    // Another account without a file starts fresh, and nothing is written.
    store.activate("bob");
    EXPECT_EQ(store.userID(), "bob");
    EXPECT_EQ(store.features(), HabitFeatures());
    EXPECT_TRUE(store.habits().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(HabitStore::filePath("bob")));

    store.deactivate();
    EXPECT_FALSE(store.userID());
    EXPECT_TRUE(store.habits().isEmpty());
    // The two rebuilds come from loading alice and bob.
    EXPECT_EQ(notifier.replaceCount, 2) << "deactivating rebuilds nothing";
    store.activate("alice");
    // Alice's file was replaced by an empty one above, so the missing habit proves that the file
    // was read again.
    EXPECT_TRUE(store.habits().isEmpty()) << "loaded afresh after deactivation";
}

// A file that no longer reads is moved aside instead of being overwritten by the next save.
TEST_F(HabitStoreTest, UnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    // A second damaged file is kept beside the first, not over it.
    struct Case
    {
        QByteArray damaged;
        QString aside;
    };
    // The second text is well-formed JSON but has no features entry, and it must be set aside just
    // like broken text. Both rounds use the same folder, so the first aside copy is still there
    // when the second is made.
    for (const Case &c :
         {Case{"{not json", "habits-carol.json.unreadable"}, Case{R"({"habits":[]})", "habits-carol.json.unreadable.2"}}) {
        const QByteArray &damaged = c.damaged;
        // A new store for each round, because a store that already has the account active would
        // not read the file again.
        HabitStore fresh({&clock, &notifier});
        writeDataFile("habits-carol.json", damaged);
        fresh.activate("carol");
        EXPECT_TRUE(fresh.habits().isEmpty());
        EXPECT_EQ(fresh.features(), HabitFeatures());
        EXPECT_FALSE(QFileInfo::exists(HabitStore::filePath("carol")));
        EXPECT_EQ(readDataFile(c.aside), damaged);

        fresh.add(habit("New"));
        EXPECT_EQ(readDataFile(c.aside), damaged) << "the next save keeps it";
        EXPECT_TRUE(HabitStore::StoredFile::decode(readDataFile("habits-carol.json")));
        QFile::remove(HabitStore::filePath("carol"));
    }
    EXPECT_EQ(readDataFile("habits-carol.json.unreadable"), "{not json");

    // Erasing the account removes every aside copy with the file.
    AccountScope::eraseLocalData(prefs(), *standInAccount(), "carol");
    EXPECT_FALSE(QFileInfo::exists(HabitStore::filePath("carol") + ".unreadable"));
    EXPECT_FALSE(QFileInfo::exists(HabitStore::filePath("carol") + ".unreadable.2"));
}

TEST_F(HabitStoreTest, EveryChangeIsWrittenWhole)
{
    store.activate("dave");
    Habit h = habit("Stretch");
    store.add(h);
    // Reads and decodes the file anew on each call, so every check sees the latest save and not an
    // earlier copy.
    const auto onDisk = [&] { return HabitStore::StoredFile::decode(readDataFile("habits-dave.json")); };
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->habits, store.habits());

    h.name = "Stretch well";
    store.update(h);
    EXPECT_EQ(onDisk()->habits.first().name, "Stretch well");
    store.archive(h);
    EXPECT_TRUE(onDisk()->habits.first().archived);
    // Archiving hides the habit from the active list but keeps it stored, with its history.
    EXPECT_TRUE(store.activeHabits().isEmpty());
    EXPECT_EQ(store.habits().size(), 1);

    // Unknown habits: update and archive write nothing; delete still saves.
    const int before = notifier.replaceCount;
    store.update(habit("Ghost"));
    store.archive(habit("Ghost"));
    EXPECT_EQ(notifier.replaceCount, before);
    store.remove(habit("Ghost"));
    EXPECT_EQ(notifier.replaceCount, before + 1);
    store.remove(h);
    EXPECT_TRUE(onDisk()->habits.isEmpty());
}

TEST_F(HabitStoreTest, AHabitCountsFromItsTimeOfMakingOnTheStoresClock)
{
    store.activate("erin");
    Habit unstamped = habit("Read");
    unstamped.createdAt = QDateTime();
    const Habit stamped = habit("Walk");
    store.add(unstamped);
    store.add(stamped);
    EXPECT_EQ(stored(unstamped).createdAt, clock.now()) << "made now, by the store's clock";
    // The fixture's habits are made 60 days before the clock's time, so a stamp overwritten by add
    // would show here.
    EXPECT_EQ(stored(stamped).createdAt, clock.now().addDays(-60)) << "a given time is kept";
    const auto onDisk = HabitStore::StoredFile::decode(readDataFile("habits-erin.json"));
    ASSERT_TRUE(onDisk);
    // Comparing whole habits also checks that the filled-in time reached the file and survives
    // decoding.
    EXPECT_EQ(onDisk->habits, store.habits());
}

TEST_F(HabitStoreTest, SaveWithoutAccountOnlyRebuildsReminders)
{
    // No account has been activated, so there is no file to write to, but the reminders must still
    // follow the change.
    store.add(habit("Loose"));
    EXPECT_EQ(notifier.replaceCount, 1);
    EXPECT_TRUE(QDir(dataFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(HabitStoreTest, FailedWriteKeepsStateAndTriesAgain)
{
    store.activate("erin");
    // Something that is not a file stands where the habits file goes.
    QDir().mkpath(HabitStore::filePath("erin"));
    store.add(habit("First"));
    EXPECT_EQ(store.habits().size(), 1) << "the change stands in memory";
    EXPECT_TRUE(QFileInfo(HabitStore::filePath("erin")).isDir());

    QDir(HabitStore::filePath("erin")).removeRecursively();
    store.add(habit("Second"));
    const auto onDisk = HabitStore::StoredFile::decode(readDataFile("habits-erin.json"));
    ASSERT_TRUE(onDisk);
    // Each save writes the whole list, so the habit whose write failed gets to disk along with the
    // next one.
    EXPECT_EQ(onDisk->habits.size(), 2) << "the next change writes everything";
}

TEST_F(HabitStoreTest, ToggleRules)
{
    struct Case
    {
        const char *what;
        Habit::AutoTrack autoTrack;
        bool autoTracking;
        QDateTime day;
        bool ticks;
    };
    const QDateTime yesterday = clock.now().addDays(-1);
    const QList<Case> cases = {
        {"manual, yesterday", Habit::AutoTrack::manual(), true, yesterday, true},
        {"manual, today", Habit::AutoTrack::manual(), true, clock.now(), true},
        {"manual, tomorrow", Habit::AutoTrack::manual(), true, clock.now().addDays(1), false},
        {"focus habit by hand", Habit::AutoTrack::focusSession(30), true, yesterday, false},
        {"social habit by hand", Habit::AutoTrack::socialUnder(30), true, yesterday, false},
        {"focus habit, auto-tracking off", Habit::AutoTrack::focusSession(30), false, yesterday, true},
        {"social habit, auto-tracking off", Habit::AutoTrack::socialUnder(30), false, yesterday, true},
    };
    for (const Case &c : cases) {
        // Each case has its own store, so its switches and its single habit cannot affect the
        // next. No account is active, so nothing is written.
        HabitStore s({&clock, &notifier});
        s.setScreenTime(&screen);
        HabitFeatures f;
        f.autoTracking = c.autoTracking;
        s.completeOnboarding(f, false);
        const Habit h = habit(c.what, Habit::Schedule::daily(), c.autoTrack);
        s.add(h);
        s.toggle(h, c.day);
        // Looks at the stored ticks and not at isDone, which could also report a social habit as
        // done by its measured time.
        EXPECT_EQ(s.habits().first().completions.contains(DayKey::key(c.day)), c.ticks) << c.what;
        if (c.ticks) {
            s.toggle(h, c.day);
            EXPECT_TRUE(s.habits().first().completions.isEmpty()) << c.what << ": ticking again unticks";
        }
    }

    // Only the id is taken from the argument: a stale copy does not overwrite the stored one.
    store.add(habit("Stored"));
    Habit stale = store.habits().first();
    stale.name = "Stale";
    store.toggle(stale, yesterday);
    EXPECT_EQ(store.habits().first().name, "Stored");
    // Toggling an id the store does not hold must not add that habit.
    store.toggle(habit("Unknown"), yesterday);
    EXPECT_EQ(store.habits().size(), 1);
}

TEST_F(HabitStoreTest, AmountRules)
{
    Habit pages = habit("Read");
    pages.goalAmount = 10;
    pages.goalUnit = "pages";
    store.add(pages);
    const QDateTime day = clock.now().addDays(-2);
    const QString key = DayKey::key(day);

    // Ticking a habit with a goal logs the whole goal, here 10, and unticking removes both the
    // tick and the amount.
    store.toggle(pages, day);
    EXPECT_EQ(stored(pages).progress->value(key), 10);
    EXPECT_TRUE(stored(pages).completions.contains(key));
    store.toggle(pages, day);
    EXPECT_FALSE(stored(pages).progress->contains(key));
    EXPECT_FALSE(stored(pages).completions.contains(key));
    EXPECT_TRUE(stored(pages).progress) << "present from then on, though empty";

    struct Case
    {
        int value;
        std::optional<int> logged;
        bool ticked;
    };
    // The cases run in order on the same day, and each value replaces the last: 9 after 10 logs 9
    // and takes the tick away. Zero and negative values remove the entry, and 100000 is cut to
    // 99999, which still meets the goal of 10.
    const QList<Case> cases = {
        {10, 10, true}, {9, 9, false}, {-5, std::nullopt, false}, {0, std::nullopt, false}, {100000, 99999, true}, {11, 11, true},
    };
    for (const Case &c : cases) {
        store.setAmount(pages, day, c.value);
        const Habit s = stored(pages);
        // value() gives 0 for a missing key, so contains() is needed to tell a removed entry from
        // a logged zero.
        EXPECT_EQ(s.progress->contains(key) ? std::optional<int>(s.progress->value(key)) : std::nullopt, c.logged) << c.value;
        EXPECT_EQ(s.completions.contains(key), c.ticked) << c.value;
        EXPECT_EQ(store.amount(s, day), c.logged.value_or(0)) << c.value;
    }

    // Not after today, and only for habits with a goal.
    store.setAmount(pages, clock.now().addDays(1), 5);
    EXPECT_FALSE(stored(pages).progress->contains(DayKey::key(clock.now().addDays(1))));
    Habit plain = habit("Plain");
    store.add(plain);
    store.setAmount(plain, day, 5);
    EXPECT_FALSE(stored(plain).progress);

    // A goal beyond the largest amount can never be reached by amounts.
    Habit huge = habit("Huge");
    huge.goalAmount = 150000;
    store.add(huge);
    // 200000 is cut to 99999, which stays below the goal of 150000, so the day is not ticked.
    store.setAmount(huge, day, 200000);
    EXPECT_FALSE(stored(huge).completions.contains(key));

    // A ticked day without a logged amount reads as the whole goal.
    Habit ticked = pages;
    // This copy is never stored; amount() works from the habit it is given. With no progress left,
    // the tick alone stands for the goal of 10, and without a goal there is nothing for it to
    // stand for.
    ticked.progress.reset();
    ticked.completions = {key};
    EXPECT_EQ(store.amount(ticked, day), 10);
    ticked.goalAmount.reset();
    EXPECT_EQ(store.amount(ticked, day), 0);
}

TEST_F(HabitStoreTest, SocialLimitRule)
{
    const Habit social = habit("Less social", Habit::Schedule::daily(), Habit::AutoTrack::socialUnder(30));
    const QDateTime yesterday = clock.now().addDays(-1);

    // The first argument counts days back from today and the second is in seconds, so 1770 seconds
    // read as 29.5 minutes.
    screen.setSocial(1, 29.5 * 60);
    EXPECT_TRUE(store.isDone(social, yesterday));
    EXPECT_DOUBLE_EQ(*store.socialMinutes(yesterday), 29.5);
    screen.setSocial(1, 30 * 60);
    EXPECT_FALSE(store.isDone(social, yesterday)) << "exactly the limit is not under it";
    screen.days.remove(1);
    EXPECT_FALSE(store.isDone(social, yesterday)) << "an unmeasured day";
    EXPECT_FALSE(store.socialMinutes(yesterday));
    // Zero minutes would pass the limit, but the day can still go over it, so today stays open.
    screen.setSocial(0, 0);
    EXPECT_FALSE(store.isDone(social, clock.now())) << "today is never done by the rule";

    // Measured time without a social entry is zero social minutes, not an unmeasured day.
    ScreenTimeDays::Day work;
    work.hourly[9] = 1200;
    work.categories.insert("productivity", 1200);
    screen.days.insert(3, work);
    // The optional must hold a value here: 0.0 means measured with no social time, while an empty
    // one means unmeasured, and only the former counts as done.
    EXPECT_EQ(store.socialMinutes(clock.now().addDays(-3)), 0.0);
    EXPECT_TRUE(store.isDone(social, clock.now().addDays(-3)));
    screen.asked.clear();
    store.socialMinutes(clock.now().addDays(2));
    // A day two ahead is passed on as -2 days back; it is not clamped to today.
    EXPECT_EQ(screen.asked, QList<int>{-2});

    // With auto-tracking off only ticks count.
    HabitFeatures off;
    off.autoTracking = false;
    store.completeOnboarding(off, false);
    // One minute would be well under the limit, so only the switched-off rule can make the day
    // count as not done.
    screen.setSocial(1, 60);
    EXPECT_FALSE(store.isDone(social, yesterday));
    Habit ticked = social;
    ticked.completions.insert(DayKey::key(yesterday));
    EXPECT_TRUE(store.isDone(ticked, yesterday));

    // The default screen-time source measures nothing yet.
    HabitStore plain({&clock, &notifier});
    EXPECT_FALSE(plain.socialMinutes(yesterday));
}

TEST_F(HabitStoreTest, RecordFocusSession)
{
    store.activate("finn");
    const Habit short45 = habit("45", Habit::Schedule::weekdays({6}), Habit::AutoTrack::focusSession(45));
    const Habit long60 = habit("60", Habit::Schedule::daily(), Habit::AutoTrack::focusSession(60));
    Habit archived = habit("archived", Habit::Schedule::daily(), Habit::AutoTrack::focusSession(30));
    archived.archived = true;
    const Habit manual = habit("manual");
    for (const Habit &h : {short45, long60, archived, manual})
        store.add(h);
    const QString today = DayKey::key(clock.now());

    // Taken after the habits are added, so the later counts cover only the recorded sessions.
    const int saves = notifier.replaceCount;
    QSignalSpy changed(&store, &HabitStore::habitsChanged);
    // A session ticks habits whose minutes it reaches: 45 meets 45 and 30 but not 60. Archived
    // habits are ticked too, and the two ticks share one save and one signal.
    store.recordFocusSession(45);
    EXPECT_TRUE(stored(short45).completions.contains(today)) << "whatever the schedule";
    EXPECT_FALSE(stored(long60).completions.contains(today));
    EXPECT_TRUE(stored(archived).completions.contains(today));
    EXPECT_FALSE(stored(manual).completions.contains(today));
    EXPECT_EQ(notifier.replaceCount, saves + 1);
    EXPECT_EQ(changed.count(), 1);

    const QByteArray file = readDataFile("habits-finn.json");
    // With the file gone, any write would bring it back, so its absence shows that the repeated
    // session saved nothing.
    QFile::remove(HabitStore::filePath("finn"));
    store.recordFocusSession(45);
    EXPECT_EQ(notifier.replaceCount, saves + 1) << "nothing new, nothing saved";
    EXPECT_FALSE(QFileInfo::exists(HabitStore::filePath("finn")));
    writeDataFile("habits-finn.json", file);

    HabitFeatures off;
    off.autoTracking = false;
    store.completeOnboarding(off, false);
    // 120 minutes would reach the 60-minute habit, so the missing tick comes from the switch
    // alone.
    store.recordFocusSession(120);
    EXPECT_FALSE(stored(long60).completions.contains(today));
}

TEST_F(HabitStoreTest, WeeklyRatesOnAMonday)
{
    clock.set(at(2026, 1, 12, 10, 0)); // Monday
    // With no habits nothing is due, and the rate must be 0 instead of a division by zero.
    EXPECT_EQ(store.weeklyRates().thisWeek, 0.0);
    EXPECT_EQ(store.weeklyRates().lastWeek, 0.0);

    Habit thrice = habit("thrice", Habit::Schedule::timesPerWeek(3));
    thrice.completions = {dayKey(2026, 1, 12), dayKey(2026, 1, 5), dayKey(2026, 1, 6), dayKey(2026, 1, 7), dayKey(2026, 1, 8)};
    Habit daily = habit("daily");
    daily.completions = {dayKey(2026, 1, 12), dayKey(2026, 1, 10), dayKey(2026, 1, 11)};
    Habit weekdays = habit("weekdays", Habit::Schedule::weekdays({2, 4}));
    weekdays.completions = {dayKey(2026, 1, 6)};
    Habit archived = habit("archived");
    archived.archived = true;
    for (const Habit &h : {thrice, daily, weekdays, archived})
        store.add(h);

    // The rate divides all that was done by all that was due and does not average the habits' own
    // rates. A weekly target counts in full from Monday, while daily and weekday habits count only
    // the days reached so far. The archived habit adds nothing to either side; as a daily habit it
    // would otherwise raise last week's 12 due to 19.
    const auto rates = store.weeklyRates();
    // This week (Monday only): thrice 1 of 3, daily 1 of 1, Tue/Thu nothing due yet.
    EXPECT_DOUBLE_EQ(rates.thisWeek, 2.0 / 4.0);
    // Last week: thrice min(4,3) of 3, daily 2 of 7, Tue/Thu 1 of 2.
    EXPECT_DOUBLE_EQ(rates.lastWeek, (3.0 + 2.0 + 1.0) / (3.0 + 7.0 + 2.0));

    // Sunday night still counts the whole of this week, and not a day of the next.
    clock.set(at(2026, 1, 18, 23, 59));
    // The daily habit's ticks on the 10th and 11th belong to last week, so this week has 2 done of
    // 12 due.
    EXPECT_DOUBLE_EQ(store.weeklyRates().thisWeek, (1.0 + 1.0 + 0.0) / (3.0 + 7.0 + 2.0));
}

TEST_F(HabitStoreTest, StreakFiguresUseTheStoreRule)
{
    Habit social = habit("social", Habit::Schedule::daily(), Habit::AutoTrack::socialUnder(30));
    // Four measured days of 10 minutes, with no ticks at all, so the streaks below can come only
    // from the social rule. Today is still open and does not end the current one.
    for (int back = 1; back <= 4; ++back)
        screen.setSocial(back, 10 * 60);
    EXPECT_EQ(store.currentStreak(social), 4);
    EXPECT_EQ(store.bestStreak(social), 4);
    // Days before a habit was made are left out of the rate: four days exist within the seven
    // asked for, and all four are done. Left at 60 days old, it would have unmeasured days in that
    // span.
    social.createdAt = clock.now().addDays(-4);
    EXPECT_DOUBLE_EQ(store.completionRate(social, 7), 1.0);
}

TEST_F(HabitStoreTest, OnboardingSeedsTheExamplesOnAWednesday)
{
    clock.set(at(2026, 1, 7, 8, 0)); // Wednesday
    store.activate("gina");
    HabitFeatures chosen;
    chosen.reminders = false;
    // Left false on purpose, since completing onboarding must set it whatever the caller passes.
    chosen.hasOnboarded = false;
    store.completeOnboarding(chosen, true);

    chosen.hasOnboarded = true;
    EXPECT_EQ(store.features(), chosen);
    const QList<Habit> h = store.habits();
    ASSERT_EQ(h.size(), 5);
    const QString mon = dayKey(2026, 1, 5), tue = dayKey(2026, 1, 6), wed = dayKey(2026, 1, 7);
    // The seeded ticks run from this week's Monday up to today and never beyond, so the weekday on
    // which onboarding ends decides how many there are.
    EXPECT_EQ(h[0].completions, (QSet<QString>{mon, tue, wed}));
    EXPECT_EQ(h[1].completions, (QSet<QString>{mon, tue, wed}));
    EXPECT_EQ(h[2].completions, (QSet<QString>{mon, tue}));
    EXPECT_EQ(h[3].completions, (QSet<QString>{tue, wed}));
    EXPECT_TRUE(h[4].completions.isEmpty());

    EXPECT_EQ(h[0].name, "Deep Focus Block (90m)");
    EXPECT_EQ(h[0].autoTrack, Habit::AutoTrack::focusSession(90));
    EXPECT_EQ(h[2].schedule, Habit::Schedule::weekdays({1, 2, 3, 4, 5}));
    EXPECT_EQ(h[3].name, "Evening Review by 10 PM");
    EXPECT_EQ(h[3].reminderHour, 21);
    EXPECT_EQ(h[3].reminderMinute, 30);
    EXPECT_EQ(h[4].autoTrack, Habit::AutoTrack::socialUnder(30));
    EXPECT_EQ(h[4].symbol, "hand.raised.fill");
    QSet<QUuid> ids;
    for (const Habit &x : h) {
        // The examples are dated to the start of Monday, so none of their seeded ticks lies before
        // the habit was made.
        EXPECT_EQ(x.createdAt, QDate(2026, 1, 5).startOfDay());
        EXPECT_FALSE(x.goalAmount || x.goalUnit || x.progress || x.archived);
        ids.insert(x.id);
    }
    // A set drops repeats, so five entries mean that no two examples share an id.
    EXPECT_EQ(ids.size(), 5);
    EXPECT_EQ(HabitStore::StoredFile::decode(readDataFile("habits-gina.json"))->habits, h);

    // With habits present nothing is added, but the switches are stored and onboarding ends.
    HabitFeatures again;
    store.completeOnboarding(again, true);
    EXPECT_EQ(store.habits().size(), 5);
    EXPECT_TRUE(store.features().hasOnboarded);
    // Reminders were stored as off above, so finding them on shows that the new switches replaced
    // the old ones.
    EXPECT_TRUE(store.features().reminders);
}
