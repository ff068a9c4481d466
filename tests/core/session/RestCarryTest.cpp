#include "session/RestCarry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

RestCarry sample()
{
    RestCarry c;
    c.userID = QStringLiteral("user-1");
    c.isAdmin = true;
    c.updateChecked = QDateTime(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC);
    CanvasAssignment a;
    a.id = QStringLiteral("42");
    a.title = QStringLiteral("<b>Essay</b> \"draft\"");
    a.courseName = QStringLiteral("History");
    a.dueDate = QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
    a.htmlURL = QStringLiteral("https://canvas.example/courses/1/assignments/42");
    a.videoIDs = {QStringLiteral("abc"), QStringLiteral("def")};
    a.details = QStringLiteral("Line one\nline two");
    a.points = 12.5;
    CanvasAssignment bare;
    bare.id = QStringLiteral("7");
    bare.title = QStringLiteral("Reading");
    c.assignments = QList<CanvasAssignment>{a, bare};
    c.assignmentsSynced = QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0, 250), Qt::UTC);
    c.remindersDigest = AIDigestStore::Digest{QStringLiteral("Two things today."),
                                              QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC)};
    return c;
}

} // namespace

TEST(RestCarryTest, AFileWrittenIsReadBackOnceAndIsPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sarvel.carry"));
    const RestCarry written = sample();
    ASSERT_TRUE(written.write(path));
    EXPECT_EQ(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const std::optional<RestCarry> read = RestCarry::take(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, written);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(RestCarry::take(path).has_value());
}

TEST(RestCarryTest, DamagedOrForeignFilesCarryNothingAndAreRemoved)
{
    const QJsonObject good = sample().toJson();
    auto with = [&](const char *key, const QJsonValue &v) {
        QJsonObject o = good;
        o.insert(QLatin1String(key), v);
        return QJsonDocument(o).toJson();
    };
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "{\"version\": 1, "},
        {"an array", "[1, 2]"},
        {"another version", with("version", 2)},
        {"no account field", with("userID", QJsonValue(3))},
        {"a bad update time", with("updateChecked", QStringLiteral("noon"))},
        {"admin as text", with("isAdmin", QStringLiteral("yes"))},
        {"assignments as an object", with("assignments", QJsonObject())},
        {"an assignment without a title", with("assignments", QJsonArray{QJsonObject{{"id", "1"}}})},
        {"a bad date", with("assignmentsSynced", QStringLiteral("yesterday"))},
        {"a digest without text", with("weekDigest", QJsonObject{{"written", QJsonValue()}})},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("sarvel.carry"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(RestCarry::take(path).has_value()) << c.what;
        EXPECT_FALSE(QFile::exists(path)) << c.what;
    }
}

TEST(RestCarryTest, EachPieceServesOnlyItsOwnAccountAndOnlyOnce)
{
    RestCarry c = sample();
    EXPECT_FALSE(c.takeAdmin(QStringLiteral("user-2")).has_value());
    QList<CanvasAssignment> list;
    std::optional<QDateTime> synced;
    std::optional<AIDigestStore::Digest> reminders, week;
    EXPECT_FALSE(c.takeAssignments(QStringLiteral("user-2"), &list, &synced));
    EXPECT_FALSE(c.takeDigests(QStringLiteral("user-2"), &reminders, &week));

    EXPECT_EQ(c.takeAdmin(QStringLiteral("user-1")), std::optional<bool>(true));
    EXPECT_FALSE(c.takeAdmin(QStringLiteral("user-1")).has_value());
    ASSERT_TRUE(c.takeAssignments(QStringLiteral("user-1"), &list, &synced));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(synced, sample().assignmentsSynced);
    EXPECT_FALSE(c.takeAssignments(QStringLiteral("user-1"), &list, &synced));
    ASSERT_TRUE(c.takeDigests(QStringLiteral("user-1"), &reminders, &week));
    EXPECT_EQ(reminders, sample().remindersDigest);
    EXPECT_FALSE(week.has_value());
    EXPECT_FALSE(c.takeDigests(QStringLiteral("user-1"), &reminders, &week));
}
