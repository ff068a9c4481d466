#include "AIFixture.h"

#include "ai/AIDigestPanelModel.h"
#include "foundation/Preferences.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class DigestPanelTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        panel = std::make_unique<AIDigestPanelModel>(ai.get(), &store, &clock);
        AIDigestPanelModel::Sources sources;
        sources.openReminders = [this] { return reminders; };
        sources.assignments = [this] { return assignments; };
        sources.upcomingEvents = [this] { return events; };
        sources.selectTab = [this](const QString &tab) { selectedTab = tab; };
        panel->setSources(sources);
    }

    void TearDown() override
    {
        panel.reset();
        AIFixture::TearDown();
    }

    void runAndWait()
    {
        panel->run();
        ASSERT_TRUE(waitUntil([&] { return !panel->isWriting(); }));
    }

    void answerWith(const QByteArray &text)
    {
        server.on("POST", "/v1/messages", json(200, R"({"content":[{"type":"text","text":")" + text + R"("}]})"));
    }

    AIDigestStore store;
    std::unique_ptr<AIDigestPanelModel> panel;
    QList<AppleReminder> reminders;
    QList<CanvasAssignment> assignments;
    QList<AppleCalendarEvent> events;
    QString selectedTab;
};

TEST_F(DigestPanelTest, WeekWindowRunsFromMidnightForSevenDays)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
    const QDateTime midnight(QDate(2026, 3, 10), QTime(0, 0));
    const auto assignment = [](const QString &title, std::optional<QDateTime> due) {
        CanvasAssignment a;
        a.title = title;
        a.courseName = QStringLiteral("Course");
        a.dueDate = due;
        return a;
    };
    const auto event = [](const QString &title, QDateTime start, QDateTime end) {
        AppleCalendarEvent e;
        e.title = title;
        e.start = start;
        e.end = end;
        return e;
    };
    const auto items = AIDigestPanelModel::weekItems({assignment("due at midnight today", midnight),
                                                      assignment("due in 7 days", midnight.addDays(7)),
                                                      assignment("undated", std::nullopt),
                                                      assignment("due last second", midnight.addDays(7).addSecs(-1))},
                                                     {event("across midnight", midnight.addSecs(-3600), midnight.addSecs(3600)),
                                                      event("ends at midnight", midnight.addSecs(-3600), midnight),
                                                      event("next week", midnight.addDays(7), midnight.addDays(7).addSecs(60))},
                                                     now);
    QStringList titles;
    for (const auto &i : items)
        titles << i.title;
    EXPECT_EQ(titles, QStringList({"due at midnight today", "due last second", "across midnight"}));
    EXPECT_EQ(items[0].detail, "Course");
    EXPECT_FALSE(items[0].end.has_value());
    EXPECT_EQ(items[2].kind, AITaskFormatter::DigestItem::Kind::Calendar);
    EXPECT_TRUE(items[2].detail.isEmpty());

    // Across the change to daylight saving (8 March 2026 here) the window is seven calendar
    // days, not 168 hours: it ends at midnight, not at one in the morning.
    const QDateTime beforeDst(QDate(2026, 3, 3), QTime(12, 0));
    const auto acrossDst =
        AIDigestPanelModel::weekItems({assignment("last second", QDateTime(QDate(2026, 3, 10), QTime(0, 0)).addSecs(-1)),
                                       assignment("half past midnight", QDateTime(QDate(2026, 3, 10), QTime(0, 30)))},
                                      {}, beforeDst);
    ASSERT_EQ(acrossDst.size(), 1);
    EXPECT_EQ(acrossDst[0].title, "last second");
}

TEST_F(DigestPanelTest, RemindersSendTitleDueListAndPriorityOnly)
{
    AppleReminder r;
    r.title = "Email Mr. Lee";
    r.notes = "secret notes";
    r.listTitle = "School";
    r.priority = ReminderPriority::High;
    r.due = QDateTime(QDate(2026, 3, 11), QTime(8, 0));
    r.hasDueTime = true;
    AppleReminder none = r;
    none.priority = ReminderPriority::None;
    const auto sent = AIDigestPanelModel::digestReminders({r, none});
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].priority, "high");
    EXPECT_EQ(sent[0].list, "School");
    EXPECT_TRUE(sent[1].priority.isEmpty());
}

// Each kind of block the answer's Markdown holds reaches the panel as its own kind, in order.
TEST(DigestBlocks, EveryKindOfBlockIsToldApart)
{
    AIDigestBlockModel blocks;
    blocks.setText(QStringLiteral("## Today\n\nPlain words.\n\n- a bullet\n\n1. a step\n\n> a quote\n\n"
                                  "| A | B |\n|---|---|\n| 1 | 2 |\n\n---\n"));
    using B = AIDigestBlockModel::BlockKind;
    QList<B> kinds;
    for (int row = 0; row < blocks.rowCount(); ++row)
        kinds.append(B(blocks.index(row).data(AIDigestBlockModel::KindRole).toInt()));
    EXPECT_EQ(kinds, (QList<B>{B::Heading, B::Paragraph, B::Bullet, B::Numbered, B::Quote, B::Table, B::Rule}));
}

TEST_F(DigestPanelTest, TheFourStates)
{
    QAbstractItemModelTester tester(panel->blocks());
    EXPECT_EQ(panel->state(), "idle");
    EXPECT_EQ(panel->title(), "Reminders digest");
    EXPECT_EQ(panel->buttonTitle(), "Write Digest");
    EXPECT_EQ(panel->disclosure(),
              "Sends your open reminders' titles, due dates, lists and priority (never their notes) to your AI service to sort out what to do first.");
    EXPECT_FALSE(panel->hasDigest());

    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages",
              json(200, R"({"content":[{"type":"text","text":"### Needs attention\n- **Email** <b>x</b>"}]})", true));
    panel->run();
    EXPECT_EQ(panel->state(), "writing");
    ASSERT_TRUE(server.waitForRequests(1));
    clock.advanceSeconds(300);
    server.release();
    ASSERT_TRUE(waitUntil([&] { return !panel->isWriting(); }));
    EXPECT_EQ(panel->state(), "written");
    EXPECT_EQ(panel->buttonTitle(), "Write Again");
    ASSERT_EQ(panel->blocks()->rowCount(), 2);
    const QModelIndex bullet = panel->blocks()->index(1);
    EXPECT_EQ(bullet.data(AIDigestBlockModel::KindRole).toInt(), int(AIDigestBlockModel::BlockKind::Bullet));
    EXPECT_EQ(bullet.data(AIDigestBlockModel::RichTextRole).toString(), "<b>Email</b> &lt;b&gt;x&lt;/b&gt;");
    clock.advanceSeconds(300);
    EXPECT_EQ(panel->footerText(), "Written by AI 5 minutes ago. Check anything important against the original.");

    // A failure keeps the digest.
    server.on("POST", "/v1/messages", json(401, "{}"));
    runAndWait();
    EXPECT_EQ(panel->state(), "failed");
    EXPECT_EQ(panel->errorText(), "Claude rejected the API key. Check it in Settings.");
    EXPECT_TRUE(panel->showsOpenSettings());
    EXPECT_TRUE(panel->hasDigest());
    EXPECT_EQ(panel->buttonTitle(), "Write Again");

    // Pressing again clears the error at once.
    server.on("POST", "/v1/messages", json(200, R"({"content":[{"type":"text","text":"again"}]})", true));
    panel->run();
    EXPECT_FALSE(panel->hasError());
    ASSERT_TRUE(server.waitForRequests(3));
    server.release();
    ASSERT_TRUE(waitUntil([&] { return !panel->isWriting(); }));
    EXPECT_EQ(store.reminders()->text, "again");
}

TEST_F(DigestPanelTest, OpenSettingsForExactlyTheErrorsSettingsCanMend)
{
    const QList<FE::Kind> mendable{FE::InvalidKey, FE::Disabled, FE::AgeUnknown, FE::MissingAPIKey, FE::UnrecognizedKey};
    for (int k = FE::InvalidKey; k <= FE::TimedOut; ++k)
        EXPECT_EQ(AIDigestPanelModel::opensSettings(FE::Kind(k)), mendable.contains(FE::Kind(k))) << k;

    runAndWait(); // no key stored
    EXPECT_EQ(panel->errorText(), "Add a Claude, ChatGPT or Gemini API key in Settings to use Intelligent Rephrase.");
    ASSERT_TRUE(panel->showsOpenSettings());
    panel->openSettings();
    EXPECT_EQ(selectedTab, "customize");

    gate->save(5, 2010);
    runAndWait();
    gate->save(4, 1990);
    EXPECT_EQ(panel->errorText(), "AI features are for people 18 and older.");
    EXPECT_FALSE(panel->showsOpenSettings());
}

TEST_F(DigestPanelTest, TheServiceNameFollowsTheProviderWhenDrawn)
{
    panel->setKind(AIDigestPanelModel::Kind::Week);
    EXPECT_EQ(panel->buttonTitle(), "Plan My Week");
    store.setWeek({"text", clock.now().addDays(-1)});
    EXPECT_EQ(panel->footerText(), "Written by AI yesterday. Check anything important against the original.");
    QSignalSpy texts(panel.get(), &AIDigestPanelModel::textsChanged);
    bool saved = false;
    ai->saveAPIKey(QString(25, QLatin1Char('g')), [&](const auto &) { saved = true; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    EXPECT_GE(texts.count(), 1);
    EXPECT_EQ(panel->disclosure(),
              "Sends the titles and times of this week's Canvas assignments and calendar events to Gemini to plan your week.");
    EXPECT_TRUE(panel->footerText().startsWith("Written by Gemini yesterday."));
}

TEST_F(DigestPanelTest, AnAnswerForAnEarlierAccountIsDropped)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages", json(200, R"({"content":[{"type":"text","text":"for A"}]})", true));
    panel->run();
    ASSERT_TRUE(server.waitForRequests(1));
    store.reset();
    server.release();
    ASSERT_TRUE(waitUntil([&] { return !panel->isWriting(); }));
    EXPECT_FALSE(store.reminders().has_value());
    EXPECT_FALSE(panel->hasDigest());
    EXPECT_EQ(panel->buttonTitle(), "Write Digest");
}

TEST_F(DigestPanelTest, AnAnswerStillReachesTheStoreWhenThePanelIsGone)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages", json(200, R"({"content":[{"type":"text","text":"kept"}]})", true));
    panel->run();
    ASSERT_TRUE(server.waitForRequests(1));
    panel.reset();
    server.release();
    ASSERT_TRUE(waitUntil([&] { return store.reminders().has_value(); }));
    EXPECT_EQ(store.reminders()->text, "kept");
}

TEST_F(DigestPanelTest, OnlyWebAndMailLinksLeaveTheApplication)
{
    QSignalSpy opened(panel.get(), &AIDigestPanelModel::linkActivated);
    EXPECT_TRUE(panel->openLink("https://example.org/a"));
    EXPECT_TRUE(panel->openLink("mailto:a@b.co"));
    EXPECT_FALSE(panel->openLink("file:///etc/passwd"));
    EXPECT_FALSE(panel->openLink("javascript:alert(1)"));
    EXPECT_FALSE(panel->openLink("/home/x"));
    EXPECT_EQ(opened.count(), 2);
}
