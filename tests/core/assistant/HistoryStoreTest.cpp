/*
 * Checks how conversations are recorded, saved to the account's JSON file, read back, titled,
 * grouped by day and deleted. record adds a message to the conversation with the given id and
 * saves in the same call, so several tests load a second store on the same account to see what
 * really reached the disk. A file that cannot be decoded is moved to another name before a new one
 * is written, and while that move fails nothing is saved. The user id is part of the file name, so
 * signing in or out decides which file is used, if any.
 */
#include "AssistantTestSupport.h"

#include "StandInServices.h"
#include "account/CurrentAccount.h"
#include "foundation/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class HistoryStoreTest : public AssistantLocaleTest
{
protected:
    void SetUp() override
    {
        AssistantLocaleTest::SetUp();
        standInAccount()->setUserID(QStringLiteral("user-1"));
    }
    void TearDown() override
    {
        standInAccount()->setUserID(std::nullopt);
        AssistantLocaleTest::TearDown();
    }
    // The default time is 13:30:15 UTC in the tests' New York zone, and its 640 ms are kept in
    // memory but dropped in the file.
    static StoredMessage message(const QString &text, bool student = true,
                                 const QDateTime &at = QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15, 640)))
    {
        return {QUuid::createUuid(), student, text, at};
    }
    QString fileName() const { return QStringLiteral("assistant-history-user-1.json"); }

    // Built before SetUp signs the account in, because gtest constructs the fixture first. The
    // store therefore has to ask the account for its user id later and cannot fix it at
    // construction.
    AssistantHistoryStore store{standInAccount()};
};

TEST_F(HistoryStoreTest, RecordsNewestFirstAndSurvivesARestart)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    store.record(message(QStringLiteral("first")), a);
    store.record(message(QStringLiteral("second"), true, QDateTime(QDate(2026, 3, 10), QTime(10, 0))), b);
    store.record(message(QStringLiteral("reply"), false, QDateTime(QDate(2026, 3, 10), QTime(11, 0))), a);
    ASSERT_EQ(store.conversations().size(), 2);
    // b stays in front although a got the latest message: b started at 10:00 and a at 9:30, and
    // the reply at 11:00 does not move a up.
    EXPECT_EQ(store.conversations()[0].id, b);
    EXPECT_EQ(store.conversations()[1].id, a);
    EXPECT_EQ(store.conversations()[1].messages.size(), 2);
    EXPECT_EQ(store.conversations()[1].startedAt, QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15, 640)));

    const QByteArray bytes = readDataFile(fileName());
    EXPECT_FALSE(bytes.contains('\n'));
    // Ids are written in upper case without braces and dates in UTC, so 10:00 local becomes
    // 14:00:00Z. In the next check 9:30:15.640 becomes 13:30:15Z: the fraction is cut off, since
    // rounding would give 16 seconds.
    EXPECT_TRUE(bytes.startsWith("[{\"id\":\"" + b.toString(QUuid::WithoutBraces).toUpper().toLatin1() +
                                 "\",\"startedAt\":\"2026-03-10T14:00:00Z\""));
    EXPECT_TRUE(bytes.contains("\"date\":\"2026-03-10T13:30:15Z\""));
    const QString path = dataFolder() + QLatin1Char('/') + fileName();
    // Qt reports the rights of the current user beside those of the owner, so a file only the
    // owner may read and write has both pairs of flags.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile::permissions(path), ownerOnly);
    // Wider permissions are narrowed again by the next save.
    QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    store.record(message(QStringLiteral("more")), a);
    EXPECT_EQ(QFile::permissions(path), ownerOnly);

    AssistantHistoryStore restarted{standInAccount()};
    const auto loaded = restarted.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[1].messages[0].text, QStringLiteral("first"));
    // Whole seconds only survive.
    EXPECT_EQ(loaded[1].startedAt, QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15)));
    EXPECT_EQ(loaded[1].messages[1].isStudent, false);
}

TEST_F(HistoryStoreTest, KeepsThe500NewestOnDisk)
{
    QList<SavedConversation> list;
    for (int i = 0; i < 500; ++i)
        list.append({QUuid::createUuid(), QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(-i), {message(QString::number(i))}});
    store.setConversations(list);
    const QUuid newest = QUuid::createUuid();
    store.record(message(QStringLiteral("new")), newest);
    ASSERT_EQ(store.conversations().size(), 500);
    EXPECT_EQ(store.conversations().first().id, newest);
    // The 500 handed in and the new one make 501, so the oldest, list[499], falls out and
    // list[498] is now last.
    EXPECT_EQ(store.conversations().last().id, list[498].id);
    AssistantHistoryStore other{standInAccount()};
    EXPECT_EQ(other.load().size(), 500);
}

TEST_F(HistoryStoreTest, UnreadableFilesAreSetAsideAndNeverOverwritten)
{
    // In order: a date with a fraction of a second, a message that does not say who wrote it, an
    // id that is no UUID, an object where a list is expected, and text that is not JSON. One bad
    // field is enough to set the whole file aside.
    const QList<QByteArray> bad{
        "[{\"id\":\"6F1B0E6A-2D7C-4C0A-9E5B-1A2B3C4D5E6F\",\"startedAt\":\"2026-03-10T13:30:15.250Z\",\"messages\":[]}]",
        "[{\"id\":\"6F1B0E6A-2D7C-4C0A-9E5B-1A2B3C4D5E6F\",\"startedAt\":\"2026-03-10T13:30:15Z\",\"messages\":"
        "[{\"id\":\"7F1B0E6A-2D7C-4C0A-9E5B-1A2B3C4D5E6F\",\"text\":\"x\",\"date\":\"2026-03-10T13:30:15Z\"}]}]",
        "[{\"id\":\"not-a-uuid\",\"startedAt\":\"2026-03-10T13:30:15Z\",\"messages\":[]}]",
        "{\"conversations\":[]}",
        "not json",
    };
    for (const QByteArray &bytes : bad) {
        // The copy set aside in the round before is removed too, or this one would get the name
        // with .2 at its end.
        JsonFile::removeWithUnreadableCopies(dataFolder() + QLatin1Char('/') + fileName());
        writeDataFile(fileName(), bytes);
        EXPECT_TRUE(store.load().isEmpty()) << bytes.toStdString();
        EXPECT_FALSE(QFile::exists(dataFolder() + QLatin1Char('/') + fileName()));
        EXPECT_EQ(readDataFile(fileName() + QStringLiteral(".unreadable")), bytes);
    }

    // A second bad file while an aside copy exists is kept too, and the next save is fresh.
    writeDataFile(fileName(), "broken again");
    EXPECT_TRUE(store.load().isEmpty());
    store.record(message(QStringLiteral("hello")), QUuid::createUuid());
    EXPECT_EQ(readDataFile(fileName() + QStringLiteral(".unreadable")), bad.last());
    EXPECT_EQ(readDataFile(fileName() + QStringLiteral(".unreadable.2")), QByteArray("broken again"));
    EXPECT_EQ(AssistantHistoryStore::decode(readDataFile(fileName()))->size(), 1);
}

TEST_F(HistoryStoreTest, AFileThatCannotBeMovedAsideIsNeverOverwritten)
{
    const QString path = dataFolder() + QLatin1Char('/') + fileName();
    writeDataFile(fileName(), "broken");
    // Every aside name is taken and the last is a folder with something in it: the move fails.
    for (int n = 1; n < 100; ++n)
        writeDataFile(fileName() + QStringLiteral(".unreadable") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n)), "older");
    // The loop fills 99 names, the plain one and .2 to .99, which leaves .100. A file cannot be
    // renamed over a folder that is not empty, so this one blocks the last name.
    const QString blocker = path + QStringLiteral(".unreadable.100");
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));

    EXPECT_TRUE(store.load().isEmpty());
    ASSERT_EQ(readDataFile(fileName()), QByteArray("broken"));
    // Memory takes the message but the save is skipped, because writing now would destroy the only
    // copy of the old content.
    store.record(message(QStringLiteral("hello")), QUuid::createUuid());
    EXPECT_EQ(readDataFile(fileName()), QByteArray("broken"));
    EXPECT_EQ(store.conversations().size(), 1);

    // Once it can be moved, the next save sets it aside first.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    store.record(message(QStringLiteral("again")), QUuid::createUuid());
    EXPECT_EQ(readDataFile(fileName() + QStringLiteral(".unreadable.100")), QByteArray("broken"));
    // Both conversations are there: a save writes the whole list, so the one that had stayed in
    // memory only is caught up.
    EXPECT_EQ(AssistantHistoryStore::decode(readDataFile(fileName()))->size(), 2);
}

TEST_F(HistoryStoreTest, NoAccountNoFile)
{
    standInAccount()->setUserID(std::nullopt);
    store.record(message(QStringLiteral("hello")), QUuid::createUuid());
    EXPECT_EQ(store.conversations().size(), 1);
    EXPECT_TRUE(QDir(dataFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(store.load().isEmpty());
}

// Each store keeps the file of the account it was handed, whichever account another store or
// the rest of the process has in use; a store whose account signs out writes nothing more.
TEST_F(HistoryStoreTest, TwoStoresOnTwoAccountsKeepTheirConversationsApart)
{
    CurrentAccount ada;
    CurrentAccount ben;
    ada.setUserID(QStringLiteral("ada"));
    ben.setUserID(QStringLiteral("ben"));
    // The stores get the addresses of the accounts, so a later change of user id reaches them. The
    // accounts are declared first and so outlive the stores.
    AssistantHistoryStore adas(&ada);
    AssistantHistoryStore bens(&ben);
    adas.record(message(QStringLiteral("for ada")), QUuid::createUuid());
    bens.record(message(QStringLiteral("for ben")), QUuid::createUuid());
    standInAccount()->setUserID(std::nullopt);

    const auto texts = [](const QList<SavedConversation> &list) {
        QStringList out;
        for (const SavedConversation &c : list)
            for (const StoredMessage &m : c.messages)
                out << m.text;
        return out;
    };
    EXPECT_EQ(texts(AssistantHistoryStore(&ada).load()), QStringList{"for ada"});
    EXPECT_EQ(texts(AssistantHistoryStore(&ben).load()), QStringList{"for ben"});
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath(fileName())));

    ben.setUserID(std::nullopt);
    // Signed out, this message is kept from the disk: after ben signs in again below, his file
    // still holds "for ben" alone.
    bens.record(message(QStringLiteral("after sign-out")), QUuid::createUuid());
    adas.record(message(QStringLiteral("still ada")), QUuid::createUuid());
    // Both of ada's conversations have the same default time, so on a tie the one recorded later
    // comes first.
    EXPECT_EQ(texts(AssistantHistoryStore(&ada).load()), (QStringList{"still ada", "for ada"}));
    ben.setUserID(QStringLiteral("ben"));
    EXPECT_EQ(texts(AssistantHistoryStore(&ben).load()), QStringList{"for ben"});
}

TEST_F(HistoryStoreTest, Titles)
{
    // One visible character made of several code points, five QChars long. A limit counted in
    // QChars could cut it apart.
    const QString emoji = QStringLiteral("👩‍🎓");
    // The first student message gives the title, or the first message if the student wrote none.
    // Empty lines at the start are skipped, but a first line of spaces is taken and, trimmed to
    // nothing, gives "New chat". The limit is 48 visible characters: 48 stay whole, while 49
    // become 47 and an ellipsis. A space left before the ellipsis is dropped, so 46 letters, a
    // space and two emoji end as 46 letters and the ellipsis.
    const QList<std::pair<QList<StoredMessage>, QString>> cases{
        {{}, QStringLiteral("New chat")},
        {{message(QStringLiteral("   "))}, QStringLiteral("New chat")},
        {{message(QStringLiteral("  \nSecond line"))}, QStringLiteral("New chat")},
        {{message(QStringLiteral("\n\nPlan my week\nthen more"))}, QStringLiteral("Plan my week")},
        {{message(QStringLiteral("Hello there"), false), message(QStringLiteral("Ignored"), false)}, QStringLiteral("Hello there")},
        {{message(QStringLiteral("Reply"), false), message(QStringLiteral("\tMine \r\nnext"))}, QStringLiteral("Mine")},
        {{message(QString(48, QLatin1Char('a')))}, QString(48, QLatin1Char('a'))},
        {{message(QString(49, QLatin1Char('a')))}, QString(47, QLatin1Char('a')) + QChar(0x2026)},
        {{message(QString(46, QLatin1Char('a')) + QStringLiteral(" ") + emoji + emoji)},
         QString(46, QLatin1Char('a')) + QChar(0x2026)},
        {{message(QString(47, QLatin1Char('a')) + emoji + emoji)}, QString(47, QLatin1Char('a')) + QChar(0x2026)},
        {{message(QString(46, QLatin1Char('a')) + emoji + emoji + emoji)}, QString(46, QLatin1Char('a')) + emoji + QChar(0x2026)},
    };
    for (const auto &[messages, title] : cases)
        EXPECT_EQ((SavedConversation{QUuid::createUuid(), {}, messages}.title()), title);
}

TEST_F(HistoryStoreTest, DatesAreReadStrictly)
{
    EXPECT_EQ(AssistantHistoryStore::readDate(QStringLiteral("2026-03-10T13:30:15Z")),
              QDateTime(QDate(2026, 3, 10), QTime(13, 30, 15), Qt::UTC));
    // Refused in turn: a fraction, an offset instead of Z, no zone, a day that does not exist, a
    // space instead of T, and hour 24. Only whole seconds in UTC pass, the form the store itself
    // writes.
    for (const QString &text : {QStringLiteral("2026-03-10T13:30:15.250Z"), QStringLiteral("2026-03-10T13:30:15+01:00"),
                                QStringLiteral("2026-03-10T13:30:15"), QStringLiteral("2026-02-30T13:30:15Z"),
                                QStringLiteral("2026-03-10 13:30:15Z"), QStringLiteral("2026-03-10T24:30:15Z")})
        EXPECT_FALSE(AssistantHistoryStore::readDate(text)) << text.toStdString();
}

TEST_F(HistoryStoreTest, GroupingSearchAndLabels)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    auto conv = [](const QDateTime &at, const QString &text, bool student = true) {
        return SavedConversation{QUuid::createUuid(), at, {StoredMessage{QUuid::createUuid(), student, text, at}}};
    };
    const SavedConversation late = conv(QDateTime(QDate(2026, 3, 9), QTime(23, 59)), QStringLiteral("Café plans"), false);
    const SavedConversation early = conv(QDateTime(QDate(2026, 3, 10), QTime(0, 1)), QStringLiteral("Essay"));
    const SavedConversation old = conv(QDateTime(QDate(2025, 12, 31), QTime(10, 0)), QStringLiteral("Year end"));
    const SavedConversation spring = conv(QDateTime(QDate(2026, 3, 1), QTime(10, 0)), QStringLiteral("Spring"));
    const QList<SavedConversation> all{early, late, spring, old};

    // A search of blanks counts as no search, so all four days come back. The year appears in a
    // label only when it is not the year of now.
    const auto days = AssistantHistoryStore::grouped(all, QStringLiteral("  \n"), now);
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days[0].label, QStringLiteral("Today"));
    EXPECT_EQ(days[0].conversations, QList<SavedConversation>{early});
    EXPECT_EQ(days[1].label, QStringLiteral("Yesterday"));
    EXPECT_EQ(days[2].label, QStringLiteral("Sunday, March 1"));
    EXPECT_EQ(days[3].label, QStringLiteral("Wednesday, December 31, 2025"));

    // The search ignores case and accents, and it covers the assistant's words too, as this
    // message is not the student's.
    const auto found = AssistantHistoryStore::grouped(all, QStringLiteral("CAFE"), now);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].conversations, QList<SavedConversation>{late});
    EXPECT_TRUE(AssistantHistoryStore::grouped(all, QStringLiteral("nothing like it"), now).isEmpty());

    // In another zone the two are on the same day.
    const auto utc = AssistantHistoryStore::grouped({early, late}, QString(), now, QTimeZone::utc());
    // New York is four hours behind UTC here, so 23:59 on March 9 is 03:59 and 00:01 on March 10
    // is 04:01, both on March 10 in UTC.
    EXPECT_EQ(utc.size(), 1);

    // A day counted in another zone than the process's is also written in that zone: 00:30 on
    // March 5 in Auckland is still March 4 in New York.
    const QTimeZone auckland("Pacific/Auckland");
    const QDateTime aucklandMorning(QDate(2026, 3, 5), QTime(0, 30), auckland);
    const auto far = AssistantHistoryStore::grouped({conv(aucklandMorning, QStringLiteral("Kia ora"))}, QString(), now, auckland);
    ASSERT_EQ(far.size(), 1);
    EXPECT_EQ(far[0].day, QDateTime(QDate(2026, 3, 5), QTime(0, 0), auckland));
    EXPECT_EQ(far[0].label, QStringLiteral("Thursday, March 5"));
}

TEST_F(HistoryStoreTest, AListHandedInMovesTheGeneration)
{
    // The generation tells a list replaced from outside from the store's own edits: record leaves
    // it alone, and a list that differs from the present one adds 1.
    const quint64 before = store.generation();
    store.record(message(QStringLiteral("own change")), QUuid::createUuid());
    EXPECT_EQ(store.generation(), before);
    store.setConversations(store.conversations());
    EXPECT_EQ(store.generation(), before) << "the same list is no change";
    store.setConversations({});
    EXPECT_EQ(store.generation(), before + 1);
}

TEST_F(HistoryStoreTest, DeletingADayRemovesHiddenConversationsToo)
{
    const QDateTime day(QDate(2026, 3, 10), QTime(8, 0));
    store.record(message(QStringLiteral("shown"), true, day), QUuid::createUuid());
    store.record(message(QStringLiteral("hidden"), true, day.addSecs(3600)), QUuid::createUuid());
    store.record(message(QStringLiteral("other day"), true, day.addDays(-1)), QUuid::createUuid());
    // Any time within the day will do: 8:00 is passed, and the conversation at 9:00 goes with it
    // while the one a day earlier stays.
    store.removeDay(day);
    ASSERT_EQ(store.conversations().size(), 1);
    EXPECT_EQ(store.conversations().first().messages.first().text, QStringLiteral("other day"));
    AssistantHistoryStore other{standInAccount()};
    EXPECT_EQ(other.load().size(), 1);
}

} // namespace
