#include "AssistantTestSupport.h"

#include "StandInServices.h"
#include "assistant/AssistantHistoryPanelModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Role = AssistantHistoryPanelModel::Role;
const QString kNarrowSpace = QStringLiteral("\u202F");

class HistoryPanelModelTest : public AssistantFixture
{
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(12, 0), newYork));
        makeModel();
    }
    void TearDown() override
    {
        model.reset();
        AssistantFixture::TearDown();
    }
    void makeModel()
    {
        model.reset();
        model = std::make_unique<AssistantHistoryPanelModel>(
            AssistantHistoryPanelModel::Services{&history, assistant.get(), &clock, [this] { return zone; }});
    }

    static SavedConversation conversation(const QDateTime &at, const QStringList &texts)
    {
        SavedConversation c{QUuid::createUuid(), at, {}};
        for (int i = 0; i < texts.size(); ++i)
            c.messages.append(StoredMessage{QUuid::createUuid(), i % 2 == 0, texts[i], at.addSecs(i)});
        return c;
    }
    static QString idOf(const SavedConversation &c) { return c.id.toString(QUuid::WithoutBraces).toUpper(); }

    QVariant at(int row, Role role) const { return model->data(model->index(row), role); }
    QStringList column(Role role) const
    {
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i)
            out << at(i, role).toString();
        return out;
    }
    QString label(const QString &dayKey) const { return model->days().value(dayKey).toMap().value("label").toString(); }
    // The day headings in list order, by their labels.
    QStringList headings() const
    {
        QStringList out;
        for (const QString &key : column(Role::DayKeyRole)) {
            if (!out.contains(label(key)))
                out << label(key);
        }
        return out;
    }
    QStringList storedTitles() const
    {
        QStringList out;
        for (const SavedConversation &c : history.conversations())
            out << c.title();
        return out;
    }

    const QTimeZone newYork{"America/New_York"};
    QTimeZone zone = newYork;
    std::unique_ptr<AssistantHistoryPanelModel> model;
};

QDateTime ny(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone("America/New_York"));
}

// --- Listing

TEST_F(HistoryPanelModelTest, RowsByDayWithTheirTextsAndTheAssistantsSelection)
{
    const SavedConversation morning = conversation(ny(2026, 3, 10, 9, 15), {"Plan my essay\nwith details", "Sure."});
    const SavedConversation single = conversation(ny(2026, 3, 10, 8, 0), {"One line"});
    const SavedConversation lateYesterday = conversation(ny(2026, 3, 9, 23, 59), {"Late", "Reply", "More"});
    const SavedConversation march = conversation(ny(2026, 3, 1, 10, 0), {"Spring"});
    const SavedConversation lastYear = conversation(ny(2025, 12, 31, 22, 5), {"Year end"});
    // Stored order is creation order; the listing is by day, newest first within a day.
    history.setConversations({single, morning, lateYesterday, march, lastYear});

    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(column(Role::TitleRole), (QStringList{"Plan my essay", "One line", "Late", "Spring", "Year end"}));
    EXPECT_EQ(headings(), (QStringList{"Today", "Yesterday", "Sunday, March 1", "Wednesday, December 31, 2025"}));
    EXPECT_EQ(at(0, Role::DetailRole).toString(), "9:15" + kNarrowSpace + "AM \u00B7 2 messages");
    EXPECT_EQ(at(1, Role::DetailRole).toString(), "8:00" + kNarrowSpace + "AM \u00B7 1 message");
    EXPECT_EQ(at(2, Role::DetailRole).toString(), "11:59" + kNarrowSpace + "PM \u00B7 3 messages");
    EXPECT_EQ(at(0, Role::AccessibleNameRole).toString(), "Plan my essay, 9:15" + kNarrowSpace + "AM");
    EXPECT_EQ(at(0, Role::DeleteLabelRole).toString(), "Delete conversation Plan my essay");
    EXPECT_EQ(at(0, Role::IdRole).toString(), idOf(morning));
    const QString today = at(0, Role::DayKeyRole).toString();
    EXPECT_EQ(today, "d-" + QString::number(ny(2026, 3, 10, 0, 0).toSecsSinceEpoch()) + ".0");
    EXPECT_EQ(model->days().value(today).toMap().value("deleteLabel").toString(), "Delete all of Today");
    EXPECT_TRUE(model->days().value(today).toMap().value("isFirst").toBool());
    EXPECT_FALSE(model->days().value(at(2, Role::DayKeyRole).toString()).toMap().value("isFirst").toBool());
    EXPECT_FALSE(model->isEmpty());

    // Selection follows the assistant: opening a row, New chat.
    EXPECT_EQ(column(Role::IsSelectedRole), (QStringList{"false", "false", "false", "false", "false"}));
    model->open(idOf(lateYesterday));
    EXPECT_EQ(assistant->currentConversationID(), lateYesterday.id);
    EXPECT_EQ(assistant->messages().size(), 3);
    EXPECT_EQ(column(Role::IsSelectedRole), (QStringList{"false", "false", "true", "false", "false"}));
    model->newChat();
    EXPECT_FALSE(assistant->currentConversationID());
    EXPECT_EQ(column(Role::IsSelectedRole), (QStringList{"false", "false", "false", "false", "false"}));
    EXPECT_EQ(history.conversations().size(), 5) << "New chat keeps the saved conversation";
}

TEST_F(HistoryPanelModelTest, SearchAndTheEmptyStates)
{
    struct Case
    {
        bool saved;
        QString query;
        bool searching;
        int rows;
        QString title;
        QString text;
    };
    const QString noneYet = QStringLiteral("No conversations yet");
    const QString saveText = QStringLiteral(
        "Talk or type to Sarvel and your conversations are saved here, by day, on this computer.");
    const QList<Case> cases{
        {false, "", false, 0, noneYet, saveText},
        {false, "  \n ", false, 0, noneYet, saveText},
        {true, " \t\n", false, 2, noneYet, saveText},
        {true, "CAFE", true, 1, "Nothing matches \u201CCAFE\u201D", "Try another word."},
        {true, "  zebra \n", true, 0, "Nothing matches \u201Czebra\u201D", "Try another word."},
        {false, "zebra", true, 0, "Nothing matches \u201Czebra\u201D", "Try another word."},
    };
    const SavedConversation cafe = conversation(ny(2026, 3, 10, 9, 0), {"Where to study", "Try the café on Main"});
    const SavedConversation other = conversation(ny(2026, 3, 9, 9, 0), {"Physics"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        history.setConversations(c.saved ? QList<SavedConversation>{cafe, other} : QList<SavedConversation>{});
        model->setQuery(c.query);
        EXPECT_EQ(model->query(), c.query) << "the field keeps what was typed";
        EXPECT_EQ(model->isSearching(), c.searching);
        EXPECT_EQ(model->rowCount(), c.rows);
        EXPECT_EQ(model->isEmpty(), c.rows == 0);
        if (c.rows == 0) {
            EXPECT_EQ(model->emptyTitle(), c.title);
            EXPECT_EQ(model->emptyText(), c.text);
        }
    }
    model->clearSearch();
    EXPECT_EQ(model->query(), QString());
    EXPECT_FALSE(model->isSearching());
}

// The day boundary follows the zone, through a daylight-saving gap at 2 a.m. and one at midnight.
TEST_F(HistoryPanelModelTest, DaysInZonesWithDaylightSavingGaps)
{
    struct Case
    {
        const char *zone;
        QDateTime now;
        QList<QDateTime> starts;
        QStringList headings;
        QStringList times;
        QDateTime firstDayStart;
        QDateTime nextDayStart;
    };
    const QTimeZone santiago("America/Santiago");
    const QList<Case> cases{
        // New York springs forward at 2:00: 1:59 and 3:00 are one day, 23 hours long.
        {"America/New_York",
         ny(2026, 3, 8, 0, 30),
         {ny(2026, 3, 8, 1, 59), ny(2026, 3, 8, 3, 0), ny(2026, 3, 7, 23, 59)},
         {"Today", "Yesterday"},
         {"3:00" + kNarrowSpace + "AM", "1:59" + kNarrowSpace + "AM", "11:59" + kNarrowSpace + "PM"},
         ny(2026, 3, 8, 0, 0),
         ny(2026, 3, 9, 0, 0)},
        // Santiago skips midnight: the day begins at 1:00.
        {"America/Santiago",
         QDateTime(QDate(2026, 9, 6), QTime(1, 30), santiago),
         {QDateTime(QDate(2026, 9, 6), QTime(1, 10), santiago), QDateTime(QDate(2026, 9, 5), QTime(23, 30), santiago)},
         {"Today", "Yesterday"},
         {"1:10" + kNarrowSpace + "AM", "11:30" + kNarrowSpace + "PM"},
         QDateTime(QDate(2026, 9, 6), QTime(1, 0), santiago),
         QDateTime(QDate(2026, 9, 7), QTime(0, 0), santiago)},
        // New York falls back: 1:30 twice, one day of 25 hours.
        {"America/New_York",
         ny(2026, 11, 1, 23, 0),
         {ny(2026, 11, 1, 0, 1), ny(2026, 10, 31, 23, 59)},
         {"Today", "Yesterday"},
         {"12:01" + kNarrowSpace + "AM", "11:59" + kNarrowSpace + "PM"},
         ny(2026, 11, 1, 0, 0),
         ny(2026, 11, 2, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        zone = QTimeZone(c.zone);
        clock.set(c.now);
        QList<SavedConversation> list;
        for (const QDateTime &start : c.starts)
            list << conversation(start, {"hello"});
        history.setConversations(list);
        EXPECT_EQ(headings(), c.headings);
        EXPECT_EQ(column(Role::TimeTextRole), c.times);
        EXPECT_EQ(at(0, Role::DayKeyRole).toString(), AssistantHistoryPanelModel::dayKey(c.firstDayStart));
        EXPECT_EQ(model->nextDayStart(), c.nextDayStart);
        EXPECT_TRUE(model->isMidnightTimerActive());
    }
    // The Santiago day's key is its 1:00 start: 04:00 UTC.
    EXPECT_EQ(AssistantHistoryPanelModel::dayKey(QDateTime(QDate(2026, 9, 6), QTime(1, 0), santiago)),
              "d-" + QString::number(QDateTime(QDate(2026, 9, 6), QTime(4, 0), Qt::UTC).toSecsSinceEpoch()) + ".0");
}

// Past midnight the labels move on without the rows being rebuilt.
TEST_F(HistoryPanelModelTest, MidnightMovesTheLabels)
{
    clock.set(ny(2026, 3, 10, 23, 59));
    history.setConversations({conversation(ny(2026, 3, 10, 9, 0), {"a"}), conversation(ny(2026, 3, 9, 9, 0), {"b"})});
    EXPECT_EQ(headings(), (QStringList{"Today", "Yesterday"}));
    EXPECT_EQ(model->nextDayStart(), ny(2026, 3, 11, 0, 0));
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    clock.set(ny(2026, 3, 11, 0, 1));
    model->refresh();
    EXPECT_EQ(headings(), (QStringList{"Yesterday", "Monday, March 9"}));
    EXPECT_EQ(model->nextDayStart(), ny(2026, 3, 12, 0, 0));
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
}

// The zone changes while the panel is open: days are counted again in the new one, the rows
// keep their conversations, and a day asked about in the old zone is the day deleted.
TEST_F(HistoryPanelModelTest, AZoneChangeRegroupsTheDays)
{
    clock.set(ny(2026, 3, 10, 12, 0));
    const SavedConversation afterMidnight = conversation(ny(2026, 3, 10, 0, 30), {"after"});
    const SavedConversation beforeMidnight = conversation(ny(2026, 3, 9, 23, 30), {"before"});
    history.setConversations({afterMidnight, beforeMidnight});
    EXPECT_EQ(headings(), (QStringList{"Today", "Yesterday"}));
    const QString newYorkToday = at(0, Role::DayKeyRole).toString();
    model->askDeleteDay(newYorkToday);
    EXPECT_EQ(model->confirmMessage(), "1 conversation from Today will be removed from this computer. This can't be undone.");

    zone = QTimeZone::utc();
    model->refresh();
    EXPECT_EQ(headings(), (QStringList{"Today"}));
    EXPECT_EQ(column(Role::TitleRole), (QStringList{"after", "before"}));
    EXPECT_EQ(column(Role::TimeTextRole), (QStringList{"4:30" + kNarrowSpace + "AM", "3:30" + kNarrowSpace + "AM"}));

    model->confirmDelete();
    ASSERT_EQ(history.conversations().size(), 1);
    EXPECT_EQ(history.conversations().first().id, beforeMidnight.id);
}

// --- The store changes while the panel is open

TEST_F(HistoryPanelModelTest, TurnsUpdateTheirRowsInPlace)
{
    const SavedConversation older = conversation(ny(2026, 3, 10, 8, 0), {"Older"});
    history.setConversations({older});
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // The assistant's own first turn starts a conversation: a new row at the top, selected.
    assistant->send(QStringLiteral("Quiz me on cells"));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(column(Role::TitleRole), (QStringList{"Quiz me on cells", "Older"}));
    EXPECT_TRUE(at(0, Role::IsSelectedRole).toBool());
    EXPECT_EQ(at(0, Role::MessageCountRole).toInt(), 1);

    // Its reply: the same row, one more message, nothing inserted or removed.
    changed.clear();
    ai->reply(QStringLiteral("What is a ribosome?"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(at(0, Role::MessageCountRole).toInt(), 2);
    EXPECT_TRUE(at(0, Role::DetailRole).toString().endsWith("2 messages"));
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);

    // Opening the older one while listening drops the partial transcript and selects it.
    assistant->interrupt();
    assistant->startConversation(false);
    settle();
    recognizer.partial(QStringLiteral("half a sen"));
    model->open(idOf(older));
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(assistant->liveTranscript(), QString());
    EXPECT_EQ(column(Role::IsSelectedRole), (QStringList{"false", "true"}));
    EXPECT_EQ(ai->asks, 1) << "the partial transcript is not sent";
}

TEST_F(HistoryPanelModelTest, ADamagedStoreListsNothing)
{
    standInAccount()->setUserID(QStringLiteral("user-1"));
    writeDataFile(QStringLiteral("assistant-history-user-1.json"), "[{\"id\":\"broken\"}]");
    history.setConversations(history.load());
    EXPECT_TRUE(model->isEmpty());
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("No conversations yet"));
    EXPECT_EQ(model->days(), QVariantMap());
    standInAccount()->setUserID(std::nullopt);
}

// --- Deleting

TEST_F(HistoryPanelModelTest, DeletingWithItsConfirmation)
{
    const SavedConversation todayA = conversation(ny(2026, 3, 10, 9, 0), {"Essay plan", "OK"});
    const SavedConversation todayB = conversation(ny(2026, 3, 10, 10, 0), {"Maths quiz"});
    const SavedConversation yesterday = conversation(ny(2026, 3, 9, 9, 0), {"Lab report"});
    struct Case
    {
        const char *name;
        QString query;
        // The current conversation, or none.
        std::optional<SavedConversation> current;
        // A conversation to delete, or the day of this conversation.
        SavedConversation target;
        bool wholeDay;
        QString title;
        QString message;
        QStringList left;
        bool resets;
    };
    const QList<Case> cases{
        {"the current one",
         "",
         todayA,
         todayA,
         false,
         "Delete this conversation?",
         "\u201C"
         "Essay plan\u201D and its 2 messages will be removed from this computer. This can't be undone.",
         {"Maths quiz", "Lab report"},
         true},
        {"another one",
         "",
         todayA,
         yesterday,
         false,
         "Delete this conversation?",
         "\u201C"
         "Lab report\u201D and its 1 message will be removed from this computer. This can't be undone.",
         {"Essay plan", "Maths quiz"},
         false},
        {"the current one's day",
         "",
         todayB,
         todayA,
         true,
         "Delete all of Today?",
         "2 conversations from Today will be removed from this computer. This can't be undone.",
         {"Lab report"},
         true},
        {"another day",
         "",
         todayB,
         yesterday,
         true,
         "Delete all of Yesterday?",
         "1 conversation from Yesterday will be removed from this computer. This can't be undone.",
         {"Essay plan", "Maths quiz"},
         false},
        // A search hides the current one: the whole day still goes, and is counted and checked.
        {"a searched day",
         "maths",
         todayA,
         todayB,
         true,
         "Delete all of Today?",
         "2 conversations from Today will be removed from this computer. This can't be undone.",
         {"Lab report"},
         true},
        {"nothing current",
         "",
         std::nullopt,
         todayA,
         false,
         "Delete this conversation?",
         "\u201C"
         "Essay plan\u201D and its 2 messages will be removed from this computer. This can't be undone.",
         {"Maths quiz", "Lab report"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        history.setConversations({todayA, todayB, yesterday});
        model->setQuery(c.query);
        if (c.current)
            model->open(idOf(*c.current));
        else
            model->newChat();
        const QStringList shownBefore = column(Role::TitleRole);

        QString rowDay;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (at(i, Role::IdRole).toString() == idOf(c.target))
                rowDay = at(i, Role::DayKeyRole).toString();
        }
        ASSERT_FALSE(rowDay.isEmpty()) << "the target is listed";
        if (c.wholeDay)
            model->askDeleteDay(rowDay);
        else
            model->askDeleteConversation(idOf(c.target));
        ASSERT_TRUE(model->hasPending());
        EXPECT_EQ(model->pendingID(), c.wholeDay ? rowDay : "c-" + idOf(c.target));
        EXPECT_EQ(model->confirmTitle(), c.title);
        EXPECT_EQ(model->confirmMessage(), c.message);

        // Cancel first: nothing goes.
        model->dismissDelete();
        EXPECT_FALSE(model->hasPending());
        EXPECT_EQ(model->confirmTitle(), QString());
        EXPECT_EQ(history.conversations().size(), 3);

        if (c.wholeDay)
            model->askDeleteDay(rowDay);
        else
            model->askDeleteConversation(idOf(c.target));
        model->confirmDelete();
        EXPECT_FALSE(model->hasPending());
        EXPECT_EQ(storedTitles(), c.left);
        EXPECT_EQ(!assistant->currentConversationID().has_value(), c.resets || !c.current);
        if (c.resets) {
            EXPECT_TRUE(assistant->messages().isEmpty());
        }
        EXPECT_EQ(model->query(), c.query) << "the search stays";
        EXPECT_EQ(column(Role::IsSelectedRole).contains("true"),
                  !c.resets && c.current.has_value() && shownBefore.contains(c.current->title()));
    }
}

// A deletion awaiting its yes while the list changes under it.
TEST_F(HistoryPanelModelTest, APendingDeletionMeetsAChangedStore)
{
    const SavedConversation mine = conversation(ny(2026, 3, 10, 9, 0), {"Mine"});
    const SavedConversation more = conversation(ny(2026, 3, 10, 10, 0), {"More"});

    // Another account's list arrives while the dialog is up: the question closes, and a late
    // yes deletes nothing of the new list.
    history.setConversations({mine});
    model->askDeleteDay(at(0, Role::DayKeyRole).toString());
    const SavedConversation theirs = conversation(ny(2026, 3, 10, 11, 0), {"Theirs"});
    history.setConversations({theirs});
    EXPECT_FALSE(model->hasPending());
    model->confirmDelete();
    EXPECT_EQ(storedTitles(), QStringList{"Theirs"});

    // The same conversation deleted elsewhere first: the question closes.
    history.setConversations({mine, more});
    model->askDeleteConversation(idOf(mine));
    history.remove(mine.id);
    EXPECT_FALSE(model->hasPending());

    // A turn lands while asking: the count follows the store.
    model->askDeleteConversation(idOf(more));
    assistant->open(more);
    assistant->send(QStringLiteral("One more thing"));
    EXPECT_TRUE(model->hasPending());
    EXPECT_EQ(model->confirmMessage(),
              "\u201CMore\u201D and its 2 messages will be removed from this computer. This can't be undone.");
    model->confirmDelete();
    EXPECT_TRUE(history.conversations().isEmpty());
    EXPECT_FALSE(assistant->currentConversationID());
    EXPECT_TRUE(model->isEmpty());
}

TEST_F(HistoryPanelModelTest, EscapeClosesThePanelOnlyWhileIdleOrListening)
{
    QSignalSpy changed(model.get(), &AssistantHistoryPanelModel::closesOnEscapeChanged);
    EXPECT_TRUE(model->closesOnEscape());
    listen(false);
    EXPECT_EQ(assistant->phase(), Phase::listening);
    EXPECT_TRUE(model->closesOnEscape());
    assistant->send(QStringLiteral("hello"));
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    EXPECT_FALSE(model->closesOnEscape());
    ai->reply(QStringLiteral("Hi there, ready to study?"));
    EXPECT_EQ(assistant->phase(), Phase::speaking);
    EXPECT_FALSE(model->closesOnEscape());
    assistant->interrupt();
    EXPECT_TRUE(model->closesOnEscape());
    EXPECT_GE(changed.size(), 3);
}

} // namespace
