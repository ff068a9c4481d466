/*
 * Checks the accounts export from three sides: the CSV text against a golden file, the suggested
 * file name, and a full run that writes to a temporary folder. One JSON reply feeds both the text
 * and the export run, so the file on disk can be compared with what the text function returns. The
 * run goes through a scripted chooser that answers inside the call, so an answer must be set
 * before each start and the outcome can be read right after it.
 */
#include "AdminFixture.h"
#include "admin/AdminAccountsCsv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers the dialog with what the test says, at once.
struct ScriptedChooser : SaveFileChooser
{
    // Empty stands for a cancelled dialog.
    std::optional<QString> answer;
    QStringList suggested;
    void choose(const QString &name, std::function<void(std::optional<QString>)> done) override
    {
        suggested.append(name);
        done(answer);
    }
};

// Uses EXPECT because the ASSERT macros need a function that returns void. When the file can't be
// opened, the bytes stay empty.
QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(SARVEL_SOURCE_DIR "/tests/core/admin/golden/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QByteArray bytes = file.readAll();
    // The file in the tree ends with a line feed for editors; the export has none.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

// Users 2 to 4 carry quotes, commas and leading = @ + signs, and user 5 has nothing but an id.
// Users 2 and 5 have no usage row. The raw string hands \" and \r\n on to the JSON parser, which
// turns them into the real characters.
const char *kAccounts = R"json({
    "users": [
        {"id": "1", "email": "ada@example.com", "provider": "google", "confirmed": true,
         "createdAt": "2026-03-01 08:30:00.25+00", "lastSignInAt": "2026-03-31T22:15:09+02:00"},
        {"id": "2", "email": "say \"hi\", bob@example.com", "provider": "email", "confirmed": false},
        {"id": "3", "email": "=HYPERLINK(\"x\")", "provider": "sso,saml", "createdAt": "2026-03-02T00:00:00Z"},
        {"id": "4", "email": "@cmd", "provider": "+x"},
        {"id": "5"}
    ],
    "analytics": {"perUser": [
        {"id": "1", "activeDays": 12, "sessions": 30, "mfa": true, "build": "412"},
        {"id": "3", "activeDays": 1, "sessions": 1, "build": "41\"2\r\n"},
        {"id": "4", "build": "-1+1"}
    ]},
    "security": {"admins": ["1"]}
})json";

} // namespace

TEST(AdminAccountsCsv, MatchesTheGoldenFile)
{
    AdminFixture f;
    EXPECT_EQ(QString::fromUtf8(AdminAccountsCsv::text(f.data(kAccounts))), QString::fromUtf8(golden("accounts.csv")));
    // No accounts: the header alone, with no line feed after it.
    EXPECT_EQ(AdminAccountsCsv::text(f.data(QJsonObject())), AdminAccountsCsv::header().toUtf8());
}

TEST(AdminAccountsCsv, SuggestedNameCarriesTheDateInUtc)
{
    // New York is four hours behind UTC on this date, so 22:30 on 1 April is 02:30 on 2 April in
    // UTC.
    const QDateTime lateInNewYork(QDate(2026, 4, 1), QTime(22, 30), QTimeZone("America/New_York"));
    EXPECT_EQ(AdminAccountsCsv::suggestedFileName(lateInNewYork), QStringLiteral("sarvel-accounts-2026-04-02.csv"));
}

TEST(AdminAccountsCsv, ExportWritesReportsRefusesAndCancels)
{
    AdminFixture f;
    QTemporaryDir dir;
    ScriptedChooser chooser;
    AdminAccountsExport exporter(&chooser, &f.clock);
    QSignalSpy changed(&exporter, &AdminAccountsExport::resultChanged);
    const AdminData data = f.data(kAccounts);

    chooser.answer = dir.filePath(QStringLiteral("chosen.csv"));
    exporter.start(data);
    EXPECT_EQ(chooser.suggested.last(), QStringLiteral("sarvel-accounts-2026-04-01.csv"));
    EXPECT_EQ(exporter.result(), QStringLiteral("Saved 5 accounts to chosen.csv."));
    QFile written(*chooser.answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), AdminAccountsCsv::text(data));

    // A cancelled dialog keeps the last outcome and writes nothing.
    chooser.answer = std::nullopt;
    // Empty data makes a wrong report visible: it would read 0 accounts instead of 5.
    exporter.start(f.data(QJsonObject()));
    EXPECT_EQ(exporter.result(), QStringLiteral("Saved 5 accounts to chosen.csv."));
    EXPECT_EQ(changed.count(), 1);

    // A folder that does not exist cannot take the file; nothing is left behind.
    chooser.answer = dir.filePath(QStringLiteral("missing/accounts.csv"));
    exporter.start(data);
    EXPECT_EQ(exporter.result(), QStringLiteral("Couldn't save the file."));
    EXPECT_FALSE(QFile::exists(*chooser.answer));

    chooser.answer = dir.filePath(QStringLiteral("empty.csv"));
    exporter.start(f.data(QJsonObject()));
    EXPECT_EQ(exporter.result(), QStringLiteral("Saved 0 accounts to empty.csv."));
    // The listing is sorted by name and holds the two saved files alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"chosen.csv", "empty.csv"}));
}
