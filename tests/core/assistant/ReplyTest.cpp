#include "AssistantTestSupport.h"

#include "assistant/AssistantReply.h"

#include <gtest/gtest.h>

namespace {

using namespace AssistantReader;
using P = AssistantProposal;

class ReplyTest : public AssistantLocaleTest
{
protected:
    void SetUp() override
    {
        AssistantLocaleTest::SetUp();
        MeboMilestone a;
        a.text = QStringLiteral("Outline");
        MeboMilestone b;
        b.text = QStringLiteral("Draft the intro");
        MeboMilestone done;
        done.text = QStringLiteral("Pick a topic");
        done.isDone = true;
        lists.steps = {a, b, done};
        lists.assignments = {assignment(QStringLiteral("c1"), QStringLiteral("Lab report"))};
        Habit h;
        h.name = QStringLiteral("Read");
        lists.habits = {h};
        AppleReminder r;
        r.id = QStringLiteral("r1");
        r.title = QStringLiteral("Email Mr. Lee");
        lists.reminders = {r};
    }

    std::optional<P> proposalOf(const QString &action, Flags flags = {true, true, true})
    {
        return parseReply(QStringLiteral("{\"say\":\"OK.\",\"action\":%1}").arg(action), now, lists, flags).proposal;
    }

    QDateTime now{QDate(2026, 3, 10), QTime(9, 30)};
    AssistantTurnLists lists;
};

TEST_F(ReplyTest, ReadsTheSentenceAroundAndInsideTheObject)
{
    const struct
    {
        QString reply;
        QString say;
    } cases[] = {
        {QStringLiteral("```json\n{\"say\":\"Hi there.\",\"action\":null}\n```"), QStringLiteral("Hi there.")},
        {QStringLiteral("Sure! {\"say\":\"  Let's go. \"}"), QStringLiteral("Let's go.")},
        {QStringLiteral("{\"action\":null}"), QString()},
        {QStringLiteral("{\"say\":42}"), QString()},
        {QStringLiteral("} before {\"say\":\"x\""), QStringLiteral("x")},
        {QStringLiteral("Just prose, no braces."), QStringLiteral("Just prose, no braces.")},
        {QStringLiteral("[1,2,3]"), kApology},
        {QStringLiteral("{\"broken\": tru"), kApology},
        {QStringLiteral("{\"say\":\"I can help. Let me check your sched"), QStringLiteral("I can help.")},
        {QStringLiteral("{\"say\":\"no stop at all"), QStringLiteral("no stop at all")},
        {QStringLiteral("{\"say\": \"He said \\\"go\\\" now.\", \"action\": {"), QStringLiteral("He said \"go\" now.")},
        {QStringLiteral("{\"say\":\"bad \\q escape\" ,"), QStringLiteral("bad \\q escape")},
    };
    for (const auto &c : cases) {
        const AssistantReply r = parseReply(c.reply, now, lists, {});
        EXPECT_EQ(r.say, c.say) << c.reply.toStdString();
        EXPECT_FALSE(r.proposal) << c.reply.toStdString();
    }
    EXPECT_EQ(parseReply(QString(700, QLatin1Char('a')), now, lists, {}).say.size(), 600);
    EXPECT_EQ(parseReply(QStringLiteral("{\"say\":\"%1\"}").arg(QString(700, QLatin1Char('b'))), now, lists, {}).say.size(), 600);
}

TEST_F(ReplyTest, MinutesAreReadBeforeTheType)
{
    const QDateTime start(QDate(2026, 3, 11), QTime(10, 0));
    const QList<std::pair<QString, std::optional<P>>> cases{
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\" Essay \"}"), P::startSession(QStringLiteral("Essay"), 25)},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":180}"),
         P::startSession(QStringLiteral("Essay"), 180)},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":5.9}"),
         P::startSession(QStringLiteral("Essay"), 5)},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":\"40\"}"),
         P::startSession(QStringLiteral("Essay"), 25)},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":4}"), std::nullopt},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":181}"), std::nullopt},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":1e300}"), std::nullopt},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":-1e300}"), std::nullopt},
        {QStringLiteral("{\"type\":\"start_session\",\"goal\":\"  \"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_habit\",\"number\":1,\"minutes\":300}"), std::nullopt},
        {QStringLiteral("{\"type\":\"add_event\",\"title\":\"Study\",\"start\":\"2026-03-11T10:00\",\"minutes\":60}"),
         P::addEvent(QStringLiteral("Study"), start, 60)},
        {QStringLiteral("{\"type\":\"add_event\",\"title\":\"Study\",\"start\":\"soon\"}"), std::nullopt},
    };
    for (const auto &[action, expected] : cases)
        EXPECT_EQ(proposalOf(action), expected) << action.toStdString();
}

TEST_F(ReplyTest, NumbersAreComparedAsDoublesBeforeAnyListAccess)
{
    const QString stepId = lists.steps[1].id.toString(QUuid::WithoutBraces);
    const QList<std::pair<QString, std::optional<P>>> cases{
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":2}"),
         P::completeStep(lists.steps[1].id, QStringLiteral("Draft the intro"))},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":2.9}"),
         P::completeStep(lists.steps[1].id, QStringLiteral("Draft the intro"))},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":0}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":0.5}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":4}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":3}"), std::nullopt}, // already done
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":1e20}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":-1e20}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_step\",\"number\":\"1\"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"complete_step\"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"check_off_assignment\",\"number\":1}"),
         P::checkOffAssignment(QStringLiteral("c1"), QStringLiteral("Lab report"))},
        {QStringLiteral("{\"type\":\"complete_habit\",\"number\":1}"), P::completeHabit(lists.habits[0].id, QStringLiteral("Read"))},
        {QStringLiteral("{\"type\":\"complete_reminder\",\"number\":1}"),
         P::completeReminder(QStringLiteral("r1"), QStringLiteral("Email Mr. Lee"))},
        {QStringLiteral("{\"type\":\"move_reminder\",\"number\":1,\"due\":\"2026-03-12T08:00\"}"),
         P::moveReminder(QStringLiteral("r1"), QStringLiteral("Email Mr. Lee"), QDateTime(QDate(2026, 3, 12), QTime(8, 0)))},
        {QStringLiteral("{\"type\":\"move_reminder\",\"number\":1}"), std::nullopt},
    };
    for (const auto &[action, expected] : cases)
        EXPECT_EQ(proposalOf(action), expected) << action.toStdString();
    Q_UNUSED(stepId);
}

TEST_F(ReplyTest, TextsAndTypes)
{
    const QList<std::pair<QString, std::optional<P>>> cases{
        {QStringLiteral("{\"type\":\"add_reminder\",\"title\":\"Call mom\"}"),
         P::addReminder(QStringLiteral("Call mom"), std::nullopt)},
        {QStringLiteral("{\"type\":\"add_reminder\",\"title\":\"Call mom\",\"due\":null}"),
         P::addReminder(QStringLiteral("Call mom"), std::nullopt)},
        {QStringLiteral("{\"type\":\"add_reminder\",\"title\":\"Call mom\",\"due\":\"later\"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"add_reminder\",\"title\":\"Call mom\",\"due\":\"2026-03-10T18:00\"}"),
         P::addReminder(QStringLiteral("Call mom"), QDateTime(QDate(2026, 3, 10), QTime(18, 0)))},
        {QStringLiteral("{\"type\":\"add_note\",\"title\":\"\",\"body\":\"idea\"}"), P::addNote(QString(), QStringLiteral("idea"))},
        {QStringLiteral("{\"type\":\"add_note\",\"title\":\" \",\"body\":7}"), std::nullopt},
        {QStringLiteral("{\"type\":\"open_page\",\"page\":\"Settings\"}"),
         P::openPage(QStringLiteral("settings"), QStringLiteral("Settings"))},
        {QStringLiteral("{\"type\":\"open_page\",\"page\":\"habits\"}"),
         P::openPage(QStringLiteral("analytics"), QStringLiteral("Habit Tracker"))},
        {QStringLiteral("{\"type\":\"open_page\",\"page\":\"analytics\"}"),
         P::openPage(QStringLiteral("usage"), QStringLiteral("Analytics"))},
        {QStringLiteral("{\"type\":\"open_page\",\"page\":\"reminders\"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"music\",\"command\":\"next\"}"), P::musicCommand(P::MusicCommand::next)},
        {QStringLiteral("{\"type\":\"music\",\"command\":\"Next\"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"pause_session\"}"), P::pause()},
        {QStringLiteral("{\"type\":\"resume_session\"}"), P::resume()},
        {QStringLiteral("{\"type\":\"Pause_session\"}"), std::nullopt},
        {QStringLiteral("{\"type\":\"delete_everything\"}"), std::nullopt},
        {QStringLiteral("\"pause_session\""), std::nullopt},
        {QStringLiteral("null"), std::nullopt},
    };
    for (const auto &[action, expected] : cases)
        EXPECT_EQ(proposalOf(action), expected) << action.toStdString();

    // The abilities the reader checks itself.
    EXPECT_FALSE(proposalOf(QStringLiteral("{\"type\":\"music\",\"command\":\"next\"}"), {false, true, true}));
    EXPECT_FALSE(proposalOf(QStringLiteral("{\"type\":\"pause_session\"}"), {true, false, true}));
    EXPECT_FALSE(proposalOf(QStringLiteral("{\"type\":\"resume_session\"}"), {true, true, false}));
}

TEST(OpenablePages, EachWordOpensItsTabUnderItsName)
{
    struct Case
    {
        const char *word;
        const char *tab;
        const char *name;
    };
    // "habits" and "analytics" cross: the habit tracker's tab is "analytics".
    const Case cases[] = {
        {"home", "dashboard", "Home"},        {"focus", "focus", "Focus"},
        {"assistant", "assistant", "Assistant"}, {"calendar", "calendar", "Calendar"},
        {"habits", "analytics", "Habit Tracker"}, {"analytics", "usage", "Analytics"},
        {"notes", "artifacts", "Notes & Reminders"}, {"settings", "settings", "Settings"},
    };
    for (const Case &c : cases) {
        const auto page = openablePage(QString::fromLatin1(c.word));
        ASSERT_TRUE(page.has_value()) << c.word;
        EXPECT_EQ(page->tab, c.tab) << c.word;
        EXPECT_EQ(page->name, c.name) << c.word;
    }
    // Tabs are not words, the admin console has none, and words compare whole.
    for (const char *word : {"dashboard", "usage", "artifacts", "customize", "admin", "", "Home", "home "})
        EXPECT_FALSE(openablePage(QString::fromLatin1(word)).has_value()) << word;
}

TEST_F(ReplyTest, CutsCountWholeCharacters)
{
    const QString emoji = QStringLiteral("👩‍🎓"); // one character, five UTF-16 units
    const QString goal = QString(109, QLatin1Char('g')) + emoji + emoji;
    const auto p = proposalOf(QStringLiteral("{\"type\":\"start_session\",\"goal\":\"%1\"}").arg(goal));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->title, QString(109, QLatin1Char('g')) + emoji);

    const auto note = proposalOf(
        QStringLiteral("{\"type\":\"add_note\",\"title\":\"t\",\"body\":\"%1\"}").arg(QString(2500, QLatin1Char('b'))));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->body.size(), 2000);
    const auto longGoal = proposalOf(
        QStringLiteral("{\"type\":\"start_session\",\"goal\":\"%1\"}").arg(QString(150, QLatin1Char('g'))));
    ASSERT_TRUE(longGoal);
    EXPECT_EQ(longGoal->title.size(), 110);
}

TEST_F(ReplyTest, SpokenAnswers)
{
    const QList<std::pair<QString, std::optional<bool>>> cases{
        {QStringLiteral("yes please"), true},
        {QStringLiteral("Yes!"), true},
        {QStringLiteral("sure"), true},
        {QStringLiteral("go ahead"), true},
        {QStringLiteral("do it"), true},
        {QStringLiteral("add it"), true},
        {QStringLiteral("start"), true},
        {QStringLiteral("ok"), true},
        {QStringLiteral("okay"), true},
        {QStringLiteral("yes 2"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("nope"), false},
        {QStringLiteral("not now"), false},
        {QStringLiteral("don't"), false},
        {QStringLiteral("don’t"), false},
        {QStringLiteral("stop"), false},
        {QStringLiteral("never mind"), false},
        {QStringLiteral("skip it"), false},
        {QStringLiteral("cancel"), false},
        {QStringLiteral("yes, no"), false},
        {QStringLiteral("okay stop"), false},
        {QStringLiteral("2"), std::nullopt},
        {QStringLiteral("maybe"), std::nullopt},
        {QStringLiteral("hmm"), std::nullopt},
        {QStringLiteral("yes yes yes yes yes yes"), std::nullopt},
        {QStringLiteral("nothing"), std::nullopt},
        {QStringLiteral("yesterday"), std::nullopt},
        {QStringLiteral("goal"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(confirmation(text), expected) << text.toStdString();
}

} // namespace
