// The assistant's history panel drawn on a real X server, alone over the assistant page's area
// at the window's smallest size and a wide one. Run by the "assistant_history_screens_xvfb" test;
// skipped in the plain offscreen run. The pictures are kept where
// SARVEL_ASSISTANT_HISTORY_SHOT_DIR points.
#include "ScreenshotChecks.h"

#include "assistant/AssistantHistoryPanelModel.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/VoiceAssistant.h"

#include <QSignalSpy>

class AssistantHistoryScreens : public ScreenshotTest
{
protected:
    AssistantHistoryScreens() : ScreenshotTest("SARVEL_ASSISTANT_HISTORY_SHOTS", "SARVEL_ASSISTANT_HISTORY_SHOT_DIR")
    {
        shotSettleMs = 500;
    }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        // The panel stands in the window's layers, which the session's guards keep.
        if (running())
            shareSession();
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        VoiceAssistant::shared()->reset();
        AssistantHistoryStore::shared()->setConversations({});
        ScreenshotTest::TearDown();
    }

    static QList<QSize> sizes() { return {QSize(1140, 740), QSize(1600, 1000)}; }
    static QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

    // The panel as the assistant page places it: over the trailing edge of the page's area (the
    // window less the expanded sidebar and its margins), 12 in from every edge of it.
    void loadPanel(QSize size)
    {
        const QByteArray area = "Item { x: 236; y: 18; width: " + QByteArray::number(size.width() - 254) +
            "; height: " + QByteArray::number(size.height() - 36) + "\n";
        load("property int closes: 0\n" + area +
                 "  AssistantHistoryPanel { objectName: 'subject'; anchors.right: parent.right;"
                 " anchors.top: parent.top; anchors.bottom: parent.bottom; anchors.margins: 12;"
                 " onCloseRequested: closes++ }\n}",
             size);
    }
    AssistantHistoryPanelModel *model() const
    {
        QQuickItem *panel = named("subject");
        return panel ? qvariant_cast<AssistantHistoryPanelModel *>(panel->property("viewModel")) : nullptr;
    }
    QPoint centreOf(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(item));
    }
    QStringList texts(const char *name) const
    {
        QStringList out;
        for (QQuickItem *item : allNamed(name))
            out << item->property("text").toString();
        return out;
    }

    static SavedConversation conversation(const QDateTime &at, const QStringList &texts)
    {
        SavedConversation c{QUuid::createUuid(), at, {}};
        for (int i = 0; i < texts.size(); ++i)
            c.messages.append(StoredMessage{QUuid::createUuid(), i % 2 == 0, texts[i], at.addSecs(i)});
        return c;
    }
    // A history over a few days: more rows than the smallest window shows, one title of markup
    // that must stay text, and a long one that the row cuts.
    QList<SavedConversation> history() const
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate today = now.date();
        // Earlier today, never in the future whatever the time now.
        const QDateTime todayAt = today.startOfDay().secsTo(now) > 7200 ? now.addSecs(-3600) : today.startOfDay().addSecs(60);
        QList<SavedConversation> list{
            conversation(todayAt, {"Plan my biology revision for Friday", "Here is a plan.", "Thanks", "Good luck"}),
            conversation(todayAt.addSecs(-30), {"<b>Quiz</b> me on the French Revolution", "Sure."}),
            conversation(QDateTime(today.addDays(-1), QTime(21, 40)), {"Start a 25 minute focus session for my essay"}),
            conversation(QDateTime(today.addDays(-1), QTime(8, 5)),
                         {"What's due this week and what should I start first if I only have an hour tonight?", "The lab report."}),
        };
        for (int d = 2; d < 9; ++d)
            list << conversation(QDateTime(today.addDays(-d), QTime(16, 20)),
                                 {QStringLiteral("Homework check %1").arg(d), "Done."});
        return list;
    }
};

// A full history at both sizes: the heading, New chat, the search row, day headings and rows on
// the panel's card; the selected row is the assistant's current conversation; markup stays text.
TEST_F(AssistantHistoryScreens, FullHistory)
{
    const QList<SavedConversation> list = history();
    AssistantHistoryStore::shared()->setConversations(list);
    VoiceAssistant::shared()->open(list[2]);
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        loadPanel(size);
        QQuickItem *panel = named("subject");
        ASSERT_TRUE(panel);
        EXPECT_NEAR(panel->width(), 340, 0.5);
        EXPECT_NEAR(panel->height(), size.height() - 36 - 24, 0.5);
        QQuickItem *listView = named("historyList");
        ASSERT_TRUE(listView && listView->isVisible());
        EXPECT_FALSE(named("historyEmpty")->isVisible());
        EXPECT_FALSE(named("historyClearSearch")->isVisible()) << "no Clear search without a search";

        const QImage shot = shoot("history-full-" + sizeName(size));
        EXPECT_GT(inkedPixels(shot, rectOf("historyList")), 2000) << "the rows are drawn";
        EXPECT_GT(inkedPixels(shot, rectOf("historyNewChat")), 200);

        const QStringList days = texts("historyDayLabel");
        ASSERT_GE(days.size(), 2);
        EXPECT_EQ(days[0], QStringLiteral("Today"));
        EXPECT_EQ(days[1], QStringLiteral("Yesterday"));
        const QStringList titles = texts("historyRowTitle");
        ASSERT_GE(titles.size(), 4);
        EXPECT_EQ(titles[1], QStringLiteral("<b>Quiz</b> me on the French Revolution"));
        const QStringList details = texts("historyRowDetail");
        EXPECT_TRUE(details[0].endsWith(QStringLiteral(" \u00B7 4 messages"))) << details[0].toStdString();

        // The selected row is the one the assistant shows.
        int selected = 0;
        for (int row = 0; row < model()->rowCount(); ++row)
            selected += model()->data(model()->index(row), AssistantHistoryPanelModel::IsSelectedRole).toBool() ? 1 : 0;
        EXPECT_EQ(selected, 1);

        ScreenCheckOptions options;
        // The long title is cut at the row's end by design.
        options.mayElide = {"historyRowTitle", "historyRowDetail", "historyDayLabel"};
        checkScreen({"History", "New chat", "Today", "Yesterday", "Plan my biology revision for Friday",
                     "Start a 25 minute focus session for my essay"},
                    options);
    }
}

// Nothing saved, then a search that finds nothing: each empty state with its texts, drawn.
TEST_F(AssistantHistoryScreens, EmptyStates)
{
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        AssistantHistoryStore::shared()->setConversations({});
        loadPanel(size);
        ASSERT_TRUE(named("historyEmpty") && named("historyEmpty")->isVisible());
        QImage shot = shoot("history-empty-" + sizeName(size));
        EXPECT_GT(inkedPixels(shot, rectOf("historyEmptyTitle")), 100) << "the empty state is drawn";
        checkScreen({"History", "New chat", "No conversations yet",
                     "Talk or type to Sarvel and your conversations are saved here, by day, on this computer."});

        AssistantHistoryStore::shared()->setConversations(history());
        QQuickItem *field = named("historySearch");
        ASSERT_TRUE(field);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->forceActiveFocus();
        for (const char c : QByteArray("zebra "))
            QTest::keyClick(window.get(), c);
        ASSERT_TRUE(settleUntil([&] { return model()->isEmpty(); }, 2000));
        EXPECT_TRUE(named("historyClearSearch")->isVisible());
        shot = shoot("history-no-match-" + sizeName(size));
        EXPECT_GT(inkedPixels(shot, rectOf("historyEmptyTitle")), 100);
        checkScreen({"Nothing matches \u201Czebra\u201D", "Try another word."});

        // Clear search lists everything again, and empties the field.
        click(named("historyClearSearch"));
        ASSERT_TRUE(settleUntil([&] { return !model()->isEmpty(); }, 2000));
        EXPECT_EQ(field->property("text").toString(), QString());
        EXPECT_FALSE(named("historyClearSearch")->isVisible());
    }
}

// A row's trash asks first: Cancel keeps it, Delete removes it; the current one's deletion
// resets the assistant. Escape closes the question, then the panel.
TEST_F(AssistantHistoryScreens, DeletingAsksFirst)
{
    const QList<SavedConversation> list = history();
    AssistantHistoryStore::shared()->setConversations(list);
    VoiceAssistant::shared()->open(list[0]);
    loadPanel(QSize(1140, 740));
    ASSERT_TRUE(named("historyList"));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy pending(model(), &AssistantHistoryPanelModel::pendingChanged);

    click(allNamed("historyRowDelete").value(0));
    QQuickItem *title = waitForItem("historyConfirmTitle", 3000);
    ASSERT_TRUE(title);
    ASSERT_TRUE(settleUntil([&] { return ScreenCheck::shown(title); }, 3000));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Delete this conversation?"));
    EXPECT_EQ(named("historyConfirmMessage")->property("text").toString(),
              QStringLiteral("\u201CPlan my biology revision for Friday\u201D and its 4 messages will be removed from this "
                             "computer. This can't be undone."));
    const QImage shot = shoot("history-confirm-1140x740");
    EXPECT_GT(inkedPixels(shot, rectOf("historyConfirmMessage")), 100);
    checkScreen({"Delete this conversation?", "Delete", "Cancel"});

    // Escape with the question up closes the question only.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([&] { return !model()->hasPending(); }, 3000));
    EXPECT_EQ(window->property("closes").toInt(), 0);
    EXPECT_EQ(AssistantHistoryStore::shared()->conversations().size(), list.size());

    // Cancel keeps it.
    click(allNamed("historyRowDelete").value(0));
    ASSERT_TRUE(
        settleUntil([&] { return named("historyConfirmCancel") && ScreenCheck::shown(named("historyConfirmCancel")); }, 3000));
    click(named("historyConfirmCancel"));
    ASSERT_TRUE(settleUntil([&] { return !model()->hasPending(); }, 3000));
    EXPECT_EQ(AssistantHistoryStore::shared()->conversations().size(), list.size());

    // Delete removes it, and the assistant lets go of it.
    click(allNamed("historyRowDelete").value(0));
    ASSERT_TRUE(
        settleUntil([&] { return named("historyConfirmDelete") && ScreenCheck::shown(named("historyConfirmDelete")); }, 3000));
    click(named("historyConfirmDelete"));
    ASSERT_TRUE(settleUntil([&] { return AssistantHistoryStore::shared()->conversations().size() == list.size() - 1; }, 3000));
    EXPECT_FALSE(VoiceAssistant::shared()->currentConversationID());
    // The list lets the row go at its next layout, before the next frame.
    const QString next = QStringLiteral("<b>Quiz</b> me on the French Revolution");
    EXPECT_TRUE(settleUntil([&] { return texts("historyRowTitle").value(0) == next; }, 3000))
        << "the first row reads " << texts("historyRowTitle").value(0).toStdString();

    // The day's trash names the day and counts its conversations.
    click(allNamed("historyDayDelete").value(0));
    ASSERT_TRUE(settleUntil([&] { return ScreenCheck::shown(named("historyConfirmTitle")); }, 3000));
    EXPECT_EQ(named("historyConfirmTitle")->property("text").toString(), QStringLiteral("Delete all of Today?"));
    EXPECT_EQ(named("historyConfirmMessage")->property("text").toString(),
              QStringLiteral("1 conversation from Today will be removed from this computer. This can't be undone."));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([&] { return !model()->hasPending(); }, 3000));

    // With no question up and the assistant idle, Escape asks the window to close the panel.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([&] { return window->property("closes").toInt() == 1; }, 3000));
    EXPECT_GE(pending.size(), 6);
}
