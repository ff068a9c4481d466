/*
 * Checks the JSON document that AccountScope::exportData builds for one account from its data
 * files, its preferences and an optional object fetched from the backend. The tests seed files and
 * preferences through the shared test environment, run the export, parse the bytes back and
 * compare sections. Local data is expected under "onThisMac" and the backend's part under
 * "onSarvelServers". Account IDs such as "acct-1" pick the data by the suffix on file names and
 * preference keys, so data for "acct-2" is planted to show that it stays out.
 */
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "account/AccountScope.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class AccountExportTest : public SarvelTest
{
protected:
    // Runs the export and parses it, with no server object by default, which stands for a backend
    // that gave no answer. The check on the result is non-fatal because gtest's ASSERT macros
    // can't be used in a function that returns a value. The early return then keeps the empty
    // optional from being dereferenced, and the caller gets an empty object.
    QJsonObject exportFor(const QString &id, const std::optional<QJsonObject> &server = std::nullopt)
    {
        const auto bytes = AccountScope::exportData(prefs(), id, "ada@example.org", server);
        EXPECT_TRUE(bytes.has_value());
        if (!bytes)
            return {};
        return QJsonDocument::fromJson(*bytes).object();
    }
};

TEST_F(AccountExportTest, AnAccountWithNothingStillGetsADocument)
{
    const auto bytes = AccountScope::exportData(prefs(), "acct-1", "ada@example.org", std::nullopt);
    ASSERT_TRUE(bytes);
    const QJsonObject doc = QJsonDocument::fromJson(*bytes).object();
    // QJsonObject::keys() returns sorted names, so the expected list has to stay alphabetical.
    EXPECT_EQ(doc.keys(), (QStringList{"account", "app", "exportedAt", "notIncluded", "onSarvelServers", "onThisMac"}));
    // "settings" is present even when empty, whereas a data file that doesn't exist adds no key at
    // all.
    EXPECT_EQ(doc.value("onThisMac").toObject(), (QJsonObject{{"settings", QJsonObject()}}));
    EXPECT_EQ(doc.value("account").toObject(), (QJsonObject{{"id", "acct-1"}, {"email", "ada@example.org"}}));
    EXPECT_EQ(doc.value("app").toString(), "Sarvel ");
    const QString at = doc.value("exportedAt").toString();
    // The time must be UTC in whole seconds with a literal Z; milliseconds or a numeric offset
    // would fail the match.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(at).hasMatch()) << at.toStdString();
    const QJsonObject servers = doc.value("onSarvelServers").toObject();
    EXPECT_EQ(servers.keys(), QStringList{"note"});
    EXPECT_TRUE(servers.value("note").toString().startsWith("Sarvel's servers couldn't be reached"));
    // Pretty printed, keys sorted.
    EXPECT_TRUE(bytes->contains("\n    \"app\""));
    EXPECT_LT(bytes->indexOf("\"account\""), bytes->indexOf("\"app\""));
}

TEST_F(AccountExportTest, FilesOfThisAccountOnlyAndUnreadableOnesLeftOut)
{
    writeDataFile("notes-acct-1.json", R"([{"id":"x","title":"t","body":"b","updatedAt":1}])");
    // Content that doesn't parse must drop only its own entry: "stats" is missing from the keys
    // below, while "notes" and "session" still come through.
    writeDataFile("stats-acct-1.json", "{ broken");
    // This holds valid JSON, so it is the extra ".unreadable" ending that keeps "milestones" out.
    writeDataFile("milestones-acct-1.json.unreadable", "[]");
    writeDataFile("session-acct-1.json", R"({"goal":"g"})");
    writeDataFile("notes-acct-2.json", R"([{"other":"account"}])");
    // The signed-in account differs from the exported one on purpose: the export must go by the ID
    // it is given, not by the current user.
    standInAccount()->setUserID(QString("acct-2"));
    const QJsonObject mac = exportFor("acct-1").value("onThisMac").toObject();
    EXPECT_EQ(mac.keys(), (QStringList{"notes", "session", "settings"}));
    EXPECT_EQ(mac.value("notes").toArray()[0].toObject().value("title").toString(), "t");
}

TEST_F(AccountExportTest, SettingsOfTheAccountWithDatesAsTextAndTheLineupAsJson)
{
    // Stored as a QDateTime, which JSON has no type for, so it is expected back as ISO text,
    // "2026-02-01T12:30:15Z".
    prefs()->setValue("feedback.firstSeen-acct-1", QDateTime(QDate(2026, 2, 1), QTime(12, 30, 15), Qt::UTC));
    prefs()->setValue("profile.displayName-acct-1", QString("Ada"));
    // Stored as raw JSON bytes, but expected in the export as a real nested array rather than a
    // string.
    prefs()->setValue("workspace.lineup-acct-1", QByteArray(R"([{"name":"Writer"}])"));
    prefs()->setValue("age.birthYear-acct-1", 2001);
    prefs()->setValue("profile.displayName-acct-2", QString("Someone else"));
    // A key with no account suffix belongs to no account, so it must not appear in the export.
    prefs()->setValue("focus.commitmentMode", true);
    const QJsonObject settings = exportFor("acct-1").value("onThisMac").toObject().value("settings").toObject();
    // The "-acct-1" suffix is stripped from the exported names, so "age.birthYear-acct-1" becomes
    // "age.birthYear".
    EXPECT_EQ(settings.keys(), (QStringList{"age.birthYear", "feedback.firstSeen", "profile.displayName", "workspace.lineup"}));
    EXPECT_EQ(settings.value("feedback.firstSeen").toString(), "2026-02-01T12:30:15Z");
    EXPECT_EQ(settings.value("profile.displayName").toString(), "Ada");
    EXPECT_EQ(settings.value("workspace.lineup").toArray()[0].toObject().value("name").toString(), "Writer");
    EXPECT_EQ(settings.value("age.birthYear").toInteger(), 2001);
}

TEST_F(AccountExportTest, TheBackendPartIsCopiedAndItsNoteReplaced)
{
    // The backend's object carries its own "note" to prove that the export's text wins over it,
    // while "profile" passes through unchanged.
    const QJsonObject server{{"profile", QJsonObject{{"email", "ada@example.org"}}}, {"note", "theirs"}};
    const QJsonObject part = exportFor("acct-1", server).value("onSarvelServers").toObject();
    EXPECT_EQ(part.value("profile").toObject().value("email").toString(), "ada@example.org");
    EXPECT_TRUE(part.value("note").toString().startsWith("Your profile and any feedback you sent."));
    EXPECT_TRUE(part.value("note").toString().contains(AccountScope::supportEmail()));
}
