#include "AIFixture.h"

class PromptsTest : public AIFixture
{
protected:
    static QDateTime at(int month, int day, int hour, int minute)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute));
    }
};

TEST_F(PromptsTest, MilestonesAskForThreeFourOrFiveSteps)
{
    EXPECT_EQ(AITaskFormatter::milestonesPrompt(50),
              "You break a student's focus-session goal into 5 small milestones they will tick off, in order, during a 50-minute session.\n"
              "\n"
              "Each milestone:\n"
              "- Is one concrete step toward the goal, specific to its subject and material.\n"
              "- Starts with a verb such as Read, Outline, Solve, Draft, Check or Review.\n"
              "- Is sized so all of them together fit in about 50 minutes.\n"
              "- Is at most 60 characters, plain, with no emojis.\n"
              "\n"
              "If the goal matches one of their upcoming Canvas assignments, use what that assignment involves.\n"
              "\n"
              "Reply with the milestones only, one per line, no numbering, bullets or other text.");
    for (const auto &[minutes, count] : {std::pair{19, 3}, {20, 4}, {49, 4}, {50, 5}})
        EXPECT_TRUE(AITaskFormatter::milestonesPrompt(minutes).startsWith(
            QStringLiteral(
                "You break a student's focus-session goal into %1 small milestones they will tick off, in order, during a %2-minute")
                .arg(count)
                .arg(minutes)))
            << minutes;
}

TEST_F(PromptsTest, RephrasePromptAndUserMessage)
{
    const QStringList lines = AITaskFormatter::rephrasePrompt(45).split('\n');
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[2], "Students often type vague, lazy goals like \"do math\" or \"read book\". Rewrite the goal so it is:");
    EXPECT_EQ(lines[5], "- Achievable in about 45 minutes: scale the amount to the session length.");
    EXPECT_EQ(lines[12],
              "If the goal doesn't say what the work is (random words, a name, a joke, gibberish, or something like \"lock in\" or \"work\"), don't guess. Reply with exactly: UNCLEAR");
    EXPECT_EQ(lines[21],
              "Reply with the goal only (or UNCLEAR): one sentence, at most 110 characters, no quotation marks, no preamble.");

    AITaskFormatter::Context context;
    context.sessionMinutes = 25;
    context.workspaceApp = QStringLiteral("Docs");
    for (int i = 1; i <= 9; ++i) {
        CanvasAssignment a;
        a.title = QStringLiteral("A%1").arg(i);
        if (i == 1)
            a.courseName = QStringLiteral("Biology");
        if (i == 2)
            a.dueDate = at(3, 9, 23, 59);
        context.upcomingAssignments << a;
    }
    const QStringList message = AITaskFormatter::userMessage("do math", context).split('\n');
    ASSERT_EQ(message.size(), 4 + 8);
    EXPECT_EQ(message[0], "Goal: do math");
    EXPECT_EQ(message[1], "Session length: 25 minutes");
    EXPECT_EQ(message[2], "Working in: Docs");
    EXPECT_EQ(message[3], "Upcoming Canvas assignments (reference only; use one only if the goal names it):");
    EXPECT_EQ(message[4], "- A1 (Biology)");
    EXPECT_EQ(message[5], "- A2, due Mon Mar 9");
    EXPECT_EQ(message[11], "- A8");
    EXPECT_EQ(AITaskFormatter::userMessage("x", {}), "Goal: x\nSession length: 0 minutes");
}

TEST_F(PromptsTest, CleaningStepsAndVerdicts)
{
    const std::pair<const char *, const char *> cleaned[] = {
        {"  Goal: Read chapter 3\nsecond line", "Read chapter 3"},
        {"REPHRASED GOAL:   Solve 10 problems", "Solve 10 problems"},
        {"\u201CDraft the intro\u201D", "Draft the intro"},
        {"**`'Outline the essay'`**", "Outline the essay"},
        {"\"*\"", ""},
        {"\n\n  unclear\n", "unclear"},
    };
    for (const auto &[in, out] : cleaned)
        EXPECT_EQ(AITaskFormatter::cleaned(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    EXPECT_EQ(AITaskFormatter::steps(
                  "1. Read **pages** 1-5\n2) Outline\n\u2022 Draft\n- \n  \n\u2013 Check\n\u00B7 Review\n* Edit\n7. Extra\n8. More"),
              QStringList({"Read pages 1-5", "Outline", "Draft", "Check", "Review", "Edit"}));
    EXPECT_EQ(AITaskFormatter::steps("15 practice problems"), QStringList({"practice problems"}));
    EXPECT_TRUE(AITaskFormatter::steps("- \n*\n\u2022").isEmpty());

    const struct
    {
        const char *reply;
        bool educational;
        const char *reason;
    } verdicts[] = {
        {"yes:  a calculus lecture ", true, "a calculus lecture"},
        {"NO", false, ""},
        {"YES:", true, ""},
        {"Yesterday's vlog: fun", true, "fun"},
        {"::NO: a: b", false, "a: b"},
        {"", false, ""},
    };
    for (const auto &v : verdicts) {
        const auto got = AITaskFormatter::readVerdict(QString::fromUtf8(v.reply));
        EXPECT_EQ(got.isEducational, v.educational) << v.reply;
        EXPECT_EQ(got.reason, QString::fromUtf8(v.reason)) << v.reply;
    }
    EXPECT_EQ(AITaskFormatter::videoMessage("T", "C", ""), "Session goal: not given\nVideo title: T\nChannel: C");
    EXPECT_EQ(AITaskFormatter::videoMessage("T", "C", " "), "Session goal:  \nVideo title: T\nChannel: C");
}

TEST_F(PromptsTest, AssistantPromptLinesFollowTheAbilities)
{
    const QStringList none = AITaskFormatter::assistantPrompt({}).split('\n');
    ASSERT_EQ(none.size(), 20);
    EXPECT_EQ(none[8], "- You can't add calendar events. If asked, say they can turn that on at the bottom of the Assistant tab.");
    EXPECT_EQ(none[10], "- You can't change reminders. If asked, say Sarvel needs Reminders access (Notes & Reminders tab).");
    EXPECT_EQ(none[13],
              R"(- {"type":"open_page","page":"analytics"} to open a page; "page" is one of home, focus, assistant, calendar, habits, analytics, notes, settings.)");
    EXPECT_EQ(none[15],
              "- You can't pause, resume or end a focus session; only start one. If asked to stop one, say it's their call in the app.");
    EXPECT_EQ(none[19],
              R"(Reply with JSON only, no other text: {"say":"what you say out loud","action":null}, or with one action in place of null.)");

    const QStringList all = AITaskFormatter::assistantPrompt({true, true, true, true, true, true}).split('\n');
    ASSERT_EQ(all.size(), 22);
    EXPECT_EQ(all[9],
              R"(- {"type":"add_reminder","title":"Email Mr. Lee","due":"YYYY-MM-DDTHH:MM"} to add a reminder to the Reminders app (local time; leave "due" out for no date).)");
    EXPECT_EQ(all[15],
              R"(- {"type":"music","command":"play_pause"} to play or pause their music; "command" can also be "next" or "previous" song.)");
    EXPECT_TRUE(all[16].startsWith(R"(- {"type":"pause_session"})"));
    EXPECT_TRUE(all[17].startsWith(R"(- {"type":"resume_session"})"));

    AITaskFormatter::AssistantAbilities pauseOnly;
    pauseOnly.canPause = true;
    pauseOnly.canAddReminders = true;
    const QStringList p = AITaskFormatter::assistantPrompt(pauseOnly).split('\n');
    EXPECT_EQ(p.size(), 20);
    EXPECT_TRUE(p[9].startsWith(R"(- {"type":"add_reminder")"));
    EXPECT_EQ(p[10], "- You can't change reminders. If asked, say Sarvel needs Reminders access (Notes & Reminders tab).");
    EXPECT_TRUE(p[15].startsWith(R"(- {"type":"pause_session"})"));

    EXPECT_EQ(AITaskFormatter::assistantMessage({}, "ctx"), "About the student's day:\nctx\n\nConversation:\n");
    EXPECT_EQ(AITaskFormatter::assistantMessage({"Student: a", "Sarvel: b"}, "c"),
              "About the student's day:\nc\n\nConversation:\nStudent: a\nSarvel: b");
}

TEST_F(PromptsTest, DigestPromptsCarryTheMoment)
{
    const QDateTime now = at(3, 10, 9, 5);
    const QStringList reminders = AITaskFormatter::remindersDigestPrompt(now).split('\n');
    ASSERT_EQ(reminders.size(), 12);
    EXPECT_EQ(reminders[1], "Today is Tuesday, March 10 at 9:05\u202FAM.");
    EXPECT_EQ(reminders[4], "### Needs attention");
    const QStringList week = AITaskFormatter::weekDigestPrompt(now).split('\n');
    ASSERT_EQ(week.size(), 12);
    EXPECT_EQ(week[9],
              "3 to 5 bullets suggesting when to work on which assignment, using free time around the events, for example \"Tuesday after school: 45 minutes on Unit 1 Review\".");
}

TEST_F(PromptsTest, RemindersMessageOrdersCapsAndMarksOverdue)
{
    const QDateTime now = at(3, 10, 9, 0);
    using R = AITaskFormatter::DigestReminder;
    const auto reminder = [](const QString &title, std::optional<QDateTime> due, bool timed, const QString &list = "School",
                             const QString &priority = QString()) {
        R r;
        r.title = title;
        r.due = due;
        r.hasDueTime = timed;
        r.list = list;
        r.priority = priority;
        return r;
    };
    const QList<R> list{
        reminder("Undated A", std::nullopt, false, "", "high"),
        reminder("Today, no time", at(3, 10, 0, 0), false),
        reminder("Yesterday, no time", at(3, 9, 0, 0), false),
        reminder("A minute ago", at(3, 10, 8, 59), true),
        reminder("Undated B", std::nullopt, false),
    };
    EXPECT_EQ(AITaskFormatter::remindersDigestMessage(list, now),
              "My open reminders:\n"
              "- Yesterday, no time [School] \u00B7 due Mon, Mar 9 (overdue)\n"
              "- Today, no time [School] \u00B7 due Tue, Mar 10\n"
              "- A minute ago [School] \u00B7 due Tue, Mar 10, 8:59\u202FAM (overdue)\n"
              "- Undated A [] \u00B7 no due date \u00B7 high priority\n"
              "- Undated B [School] \u00B7 no due date");
    EXPECT_EQ(AITaskFormatter::remindersDigestMessage({}, now), "I have no open reminders.");

    QList<R> many;
    for (int i = 0; i < 60; ++i)
        many << reminder(QStringLiteral("R%1").arg(i), now.addSecs(3600 * i), true);
    many.insert(10, reminder("Undated", std::nullopt, false));
    const QStringList lines = AITaskFormatter::remindersDigestMessage(many, now).split('\n');
    EXPECT_EQ(lines.size(), 61);
    EXPECT_FALSE(lines.join('\n').contains("Undated"));
}

TEST_F(PromptsTest, WeekMessageOrdersCapsAndWritesTimes)
{
    using I = AITaskFormatter::DigestItem;
    const auto item = [](I::Kind kind, QDateTime start, std::optional<QDateTime> end, bool allDay, const QString &title,
                         const QString &detail = QString()) {
        I i;
        i.kind = kind;
        i.start = start;
        i.end = end;
        i.isAllDay = allDay;
        i.title = title;
        i.detail = detail;
        return i;
    };
    const QList<I> items{
        item(I::Kind::Calendar, at(3, 11, 23, 0), at(3, 12, 1, 0), false, "Late study"),
        item(I::Kind::Canvas, at(3, 11, 23, 59), std::nullopt, false, "Essay", "History"),
        item(I::Kind::Calendar, at(3, 10, 0, 0), at(3, 11, 0, 0), true, "Field trip"),
    };
    EXPECT_EQ(AITaskFormatter::weekDigestMessage(items),
              "My next 7 days:\n"
              "- [Calendar] Tue, Mar 10, all day: Field trip\n"
              "- [Calendar] Wed, Mar 11, 11:00\u202FPM\u20131:00\u202FAM: Late study\n"
              "- [Canvas] Wed, Mar 11, due 11:59\u202FPM: Essay (History)");
    EXPECT_EQ(AITaskFormatter::weekDigestMessage({}), "Nothing is scheduled or due in the next 7 days.");

    QList<I> many;
    for (int i = 80; i >= 0; --i)
        many << item(I::Kind::Canvas, at(3, 10, 0, 0).addSecs(60 * i), std::nullopt, false, QStringLiteral("T%1").arg(i));
    const QString message = AITaskFormatter::weekDigestMessage(many);
    EXPECT_EQ(message.split('\n').size(), 81);
    EXPECT_TRUE(message.contains(": T79\n") || message.endsWith(": T79"));
    EXPECT_FALSE(message.contains(": T80"));
}

TEST_F(PromptsTest, RequestsReadTheirRepliesIntoBounds)
{
    storeKey("sk-ant-test");
    const auto answering = [this](const QByteArray &text) {
        server.on("POST", "/v1/messages", json(200, R"({"content":[{"type":"text","text":")" + text + R"("}]})"));
    };
    std::optional<AITaskFormatter::TextResult> goal;
    answering("  Unclear. ");
    const auto unclear = await([this](auto done) { return ai->rephrase("lock in", {}, done); });
    EXPECT_EQ(std::get<FE>(unclear).kind, FE::UnclearGoal);

    answering("Goal: Read chapter 2\\nmore");
    const auto rephrased = await([this](auto done) { return ai->rephrase("read", {}, done); });
    EXPECT_EQ(std::get<QString>(rephrased), "Read chapter 2");

    answering("\\n\\n### Plan\\n- a\\n\\n");
    const auto digestText = digest();
    EXPECT_EQ(std::get<QString>(digestText), "### Plan\n- a");

    answering("1. One\\n2. Two");
    std::optional<AITaskFormatter::MilestonesResult> steps;
    auto request = ai->milestones("goal", {}, [&](const auto &r) { steps = r; });
    ASSERT_TRUE(waitUntil([&] { return steps.has_value(); }));
    EXPECT_EQ(std::get<QStringList>(*steps), QStringList({"One", "Two"}));

    answering("NO: a music video");
    std::optional<AITaskFormatter::VerdictResult> verdict;
    request = ai->judgeVideo("t", "c", "g", [&](const auto &r) { verdict = r; });
    ASSERT_TRUE(waitUntil([&] { return verdict.has_value(); }));
    EXPECT_EQ(std::get<AITaskFormatter::VideoVerdict>(*verdict), (AITaskFormatter::VideoVerdict{false, "a music video"}));
}
