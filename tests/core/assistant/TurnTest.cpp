#include "AssistantTestSupport.h"

#include "assistant/AssistantTurn.h"

#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

using namespace AssistantTurn;

class TurnTest : public AssistantLocaleTest
{
protected:
    // Tuesday 10 March 2026, 9:30 in New York (daylight saving began on the 8th).
    QDateTime now{QDate(2026, 3, 10), QTime(9, 30)};

    AssistantDay emptyDay() const
    {
        AssistantDay d;
        d.now = now;
        return d;
    }
    static QString key(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    static Habit habit(const QString &name, Habit::AutoTrack track = Habit::AutoTrack::manual())
    {
        Habit h;
        h.name = name;
        h.autoTrack = track;
        return h;
    }
};

TEST_F(TurnTest, AnEmptyDayIsExactlyThreeLines)
{
    const AssistantDay day = emptyDay();
    EXPECT_EQ(context(day, lists(day)),
              QStringLiteral("Now: Tue Mar 10, 9:30 AM\n"
                             "Not in a focus session.\n"
                             "Focus time: today 0m in 0 sessions; this week 0m in 0 sessions; focus streak 0 days."));
}

TEST_F(TurnTest, AFullDayReadsSectionBySection)
{
    AssistantDay day = emptyDay();
    day.isTimerActive = true;
    day.focusGoal = QStringLiteral("Essay %2 intro");
    day.timerSecondsRemaining = 30; // under a minute still reads as one
    day.timerTotalSeconds = 1500;
    day.focusSecondsByDay = {{key(now.date()), 1500}, {key(now.date().addDays(-1)), 3600}};
    day.sessionsByDay = {{key(now.date()), 1}, {key(now.date().addDays(-1)), 2}};
    Habit read = habit(QStringLiteral("Read"));
    Habit run = habit(QStringLiteral("Run"));
    Habit social = habit(QStringLiteral("Less social"), Habit::AutoTrack::socialUnder(30));
    day.habits = {{read, true, false, 3},
                  {run, true, true, 12},
                  {social, true, false, 0},
                  {habit(QStringLiteral("Sunday swim")), false, false, 0}};
    day.habitAutoTracking = true;
    ScreenTimeDays::Day screen;
    screen.hourly[9] = 5400;
    screen.categories = {{QStringLiteral("social"), 59}, {QStringLiteral("development"), 60}, {QStringLiteral("other"), 3000}};
    day.screenDays = {{key(now.date()), screen}};
    MeboMilestone step1;
    step1.text = QStringLiteral("Outline");
    step1.isDone = true;
    MeboMilestone step2;
    step2.text = QStringLiteral("Draft");
    day.steps = {step1, step2};
    CanvasAssignment late = assignment(QStringLiteral("a1"), QStringLiteral("Lab"), QStringLiteral("Bio"), now.addDays(-1));
    CanvasAssignment soon = assignment(QStringLiteral("a2"), QStringLiteral("Essay"), QString(), now.addDays(2));
    CanvasAssignment sooner = assignment(QStringLiteral("a3"), QStringLiteral("Quiz"), QStringLiteral("Math"), now.addDays(1));
    CanvasAssignment undated = assignment(QStringLiteral("a4"), QStringLiteral("Reading"), QString(), std::nullopt);
    day.assignments = {late, soon, sooner, undated};
    AppleReminder r;
    r.id = QStringLiteral("r1");
    r.title = QStringLiteral("Email Mr. Lee");
    r.due = QDateTime(QDate(2026, 3, 11), QTime(14, 0));
    day.openReminders = {r};
    day.hasReminderAccess = true;
    day.calendarConnected = true;
    AppleCalendarEvent e;
    e.title = QStringLiteral("Exam");
    e.start = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
    e.isAllDay = true;
    day.upcomingEvents = {e};

    EXPECT_EQ(context(day, lists(day)),
              QStringLiteral(
                  "Now: Tue Mar 10, 9:30 AM\n"
                  "In a focus session now: \"Essay %2 intro\", 1 minutes left.\n"
                  "Today's habits: Read (not done, streak 3 days), Run (done, streak 12 days), Less social (not done, streak 0 days)\n"
                  "Habits you can tick off:\n"
                  "1. Read\n"
                  "Focus time: today 25m in 1 sessions; this week 1h 25m in 3 sessions; focus streak 2 days.\n"
                  "Screen time on this computer today: 1h 30m (Development 1m, Other 50m).\n"
                  "Screen time this week: 1h 30m.\n"
                  "Upcoming Canvas assignments:\n"
                  "- Quiz (Math), due Wed Mar 11, 9:30 AM\n"
                  "- Essay, due Thu Mar 12, 9:30 AM\n"
                  "Focus steps:\n"
                  "1. Outline (done)\n"
                  "2. Draft\n"
                  "Canvas assignments, not done yet:\n"
                  "1. Lab (Bio), due Mon Mar 9, 9:30 AM\n"
                  "2. Essay, due Thu Mar 12, 9:30 AM\n"
                  "3. Quiz (Math), due Wed Mar 11, 9:30 AM\n"
                  "4. Reading\n"
                  "Open reminders:\n"
                  "1. Email Mr. Lee, due Wed Mar 11, 2:00 PM\n"
                  "Calendar, next 7 days:\n"
                  "- Exam, all day Thu Mar 12, 12:00 AM"));
}

TEST_F(TurnTest, MinutesLeftAndPausedSessions)
{
    AssistantDay day = emptyDay();
    day.isTimerActive = true;
    day.focusGoal = QStringLiteral("Read");
    day.timerTotalSeconds = 1500;
    day.timerSecondsRemaining = 150;
    EXPECT_TRUE(context(day, lists(day)).contains(QStringLiteral("\"Read\", 2 minutes left.")));

    // Paused: goal set, timer stopped, time left below the total.
    day.isTimerActive = false;
    day.isGoalDefined = true;
    const auto a = abilities(day, lists(day), false);
    EXPECT_TRUE(a.canResume);
    EXPECT_FALSE(a.canPause);
    EXPECT_TRUE(context(day, lists(day)).contains(QStringLiteral("\nNot in a focus session.\n")));
}

TEST_F(TurnTest, FocusStreakCountsBackFromYesterdayAndStopsAt365)
{
    AssistantDay day = emptyDay();
    day.focusSecondsByDay = {{key(now.date().addDays(-1)), 60}, {key(now.date().addDays(-2)), 60}};
    EXPECT_TRUE(statsLines(day).first().endsWith(QStringLiteral("focus streak 2 days.")));

    day.focusSecondsByDay.clear();
    for (int i = 0; i < 400; ++i)
        day.focusSecondsByDay.insert(key(now.date().addDays(-i)), 60);
    EXPECT_TRUE(statsLines(day).first().endsWith(QStringLiteral("focus streak 365 days.")));
}

TEST_F(TurnTest, CalendarAndEventCaps)
{
    AssistantDay day = emptyDay();
    day.calendarConnected = true;
    EXPECT_TRUE(context(day, lists(day)).endsWith(QStringLiteral("\nCalendar: nothing in the next 7 days.")));

    for (int i = 0; i < 20; ++i) {
        AppleCalendarEvent e;
        e.title = QStringLiteral("Event %1").arg(i + 1);
        e.start = now.addSecs(3600 * (i + 1));
        day.upcomingEvents.append(e);
    }
    const QString text = context(day, lists(day));
    EXPECT_TRUE(text.contains(QStringLiteral("- Event 15, ")));
    EXPECT_FALSE(text.contains(QStringLiteral("- Event 16, ")));
}

TEST_F(TurnTest, DurationWording)
{
    const QList<std::pair<double, QString>> cases{{29, QStringLiteral("0m")},      {30, QStringLiteral("1m")},
                                                  {3599, QStringLiteral("1h 0m")}, {5400, QStringLiteral("1h 30m")},
                                                  {2700, QStringLiteral("45m")},   {7500, QStringLiteral("2h 5m")}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(duration(seconds), text) << seconds;
}

TEST_F(TurnTest, MessageAndHistoryCaps)
{
    EXPECT_EQ(messageText(QStringLiteral("  \n ")), QString());
    EXPECT_EQ(messageText(QString(1500, QLatin1Char('a'))).size(), 1000);
    // An emoji at the cut stays whole.
    const QString emoji = QStringLiteral("👩‍🎓");
    const QString text = QString(999, QLatin1Char('a')) + emoji + emoji;
    EXPECT_EQ(messageText(text), QString(999, QLatin1Char('a')) + emoji);

    QList<HistoryEntry> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append({i % 2 == 1, QStringLiteral("m%1").arg(i)});
    const QStringList lines = historyLines(twenty);
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), QStringLiteral("Student: m9"));
    EXPECT_EQ(lines.last(), QStringLiteral("Sarvel: m20"));
    EXPECT_EQ(historyLines(twenty.mid(0, 3)).size(), 3);
}

TEST_F(TurnTest, Abilities)
{
    AssistantDay day = emptyDay();
    day.calendarConnected = true;
    EXPECT_FALSE(abilities(day, lists(day), false).canAddEvents);
    EXPECT_TRUE(abilities(day, lists(day), true).canAddEvents);

    day.hasReminderAccess = true;
    EXPECT_TRUE(abilities(day, lists(day), false).canAddReminders);
    EXPECT_FALSE(abilities(day, lists(day), false).canEditReminders);
    day.openReminders = {AppleReminder{}};
    EXPECT_TRUE(abilities(day, lists(day), false).canEditReminders);

    day.musicPlayerTrack = true;
    EXPECT_TRUE(abilities(day, lists(day), false).canControlMusic);
    day.isTimerActive = true;
    EXPECT_TRUE(abilities(day, lists(day), false).canPause);
    EXPECT_FALSE(abilities(day, lists(day), false).canResume);
}

TEST_F(TurnTest, ListsKeepTheirCaps)
{
    AssistantDay day = emptyDay();
    for (int i = 0; i < 20; ++i) {
        day.steps.append(MeboMilestone{});
        day.assignments.append(assignment(QString::number(i)));
        day.openReminders.append(AppleReminder{});
        day.habits.append({habit(QString::number(i)), true, false, 0});
    }
    const AssistantTurnLists l = lists(day);
    EXPECT_EQ(l.steps.size(), 12);
    EXPECT_EQ(l.assignments.size(), 10);
    EXPECT_EQ(l.reminders.size(), 12);
    EXPECT_EQ(l.habits.size(), 12);
}

TEST_F(TurnTest, LocalTimeReadsOnlyNearLocalDates)
{
    const QDateTime at(QDate(2026, 3, 10), QTime(9, 30));
    struct Case
    {
        QJsonValue value;
        std::optional<QDateTime> expected;
    };
    const QList<Case> cases{
        {QStringLiteral("2026-03-11T10:30:00Z"), QDateTime(QDate(2026, 3, 11), QTime(10, 30))},
        {QStringLiteral("2026-03-11T10:30"), QDateTime(QDate(2026, 3, 11), QTime(10, 30))},
        {QStringLiteral("2026-03-10T08:30"), std::nullopt}, // exactly an hour ago
        {QStringLiteral("2026-03-10T08:31"), QDateTime(QDate(2026, 3, 10), QTime(8, 31))},
        {QStringLiteral("2026-03-10T08:29"), std::nullopt}, // 61 minutes ago
        {QStringLiteral("2027-03-11T09:30"), std::nullopt}, // 366 days ahead
        {QStringLiteral("tomorrow"), std::nullopt},
        {QStringLiteral("2026-03-11"), std::nullopt},
        {QJsonValue(20260311), std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localTime(c.value, at), c.expected) << c.value.toVariant().toString().toStdString();
    // 2:30 on 8 March 2026 does not exist in New York.
    EXPECT_EQ(localTime(QStringLiteral("2026-03-08T02:30"), QDateTime(QDate(2026, 3, 8), QTime(1, 0))), std::nullopt);
}

} // namespace
