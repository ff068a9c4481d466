#include "AdminFixture.h"
#include "admin/AdminConsoleModel.h"
#include "admin/AdminManager.h"
#include "admin/AdminSettingsPageModel.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The settings page beside the console that owns the two settings, on shared preferences.
struct SettingsPage
{
    AdminFixture f;
    QList<std::function<void(int, QJsonObject)>> overviews;
    AdminManager admin{[this](bool, std::function<void(int, QJsonObject)> done) { overviews.append(std::move(done)); }};
    AdminSnapshot snapshot{&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone};
    Preferences prefs{QString()};
    AdminConsoleModel console{makeServices(&prefs)};
    // The page's own view of the settings, as the view makes it: over the same preferences.
    AdminConsoleModel pageConsole{makeServices(&prefs)};
    AdminSettingsPageModel page{{&snapshot, &pageConsole, &f.clock}};

    static AdminConsoleModel::Services makeServices(Preferences *prefs)
    {
        AdminConsoleModel::Services s;
        s.prefs = prefs;
        return s;
    }
    void reply(const QJsonObject &body)
    {
        admin.refresh(true);
        overviews.takeLast()(200, body);
    }
};

QJsonObject twoAccounts(const AdminFixture &f)
{
    return QJsonObject{
        {"users",
         QJsonArray{QJsonObject{{"id", "a"}, {"email", "ada@example.com"}, {"createdAt", "2026-03-01T08:30:00Z"}},
                    QJsonObject{{"id", "d"}, {"email", "dee@example.com"}, {"lastSignInAt", AdminFixture::iso(f.at(3 * 3600))}}}},
        {"security", QJsonObject{{"admins", QJsonArray{"d", "gone"}}}},
    };
}

} // namespace

TEST(AdminSettingsPageModel, SwitchAndWindowAreTheConsolesOwnSettings)
{
    SettingsPage s;
    EXPECT_TRUE(s.page.autoRefresh()); // on when never set
    EXPECT_EQ(s.page.rangeDays(), 30);
    EXPECT_EQ(s.page.rangeLabels(), (QStringList{"7d", "30d", "90d"}));
    EXPECT_EQ(s.page.rangeIndex(), 1);

    QSignalSpy consoleRange(&s.console, &AdminConsoleModel::rangeChanged);
    QSignalSpy consoleLive(&s.console, &AdminConsoleModel::autoRefreshChanged);
    s.page.setRangeDays(90);
    s.page.setAutoRefresh(false);
    EXPECT_EQ(s.console.range(), AdminRange::Quarter);
    EXPECT_FALSE(s.console.autoRefresh());
    EXPECT_EQ(consoleRange.count(), 1);
    EXPECT_EQ(consoleLive.count(), 1);
    EXPECT_EQ(s.prefs.intValue(AdminConsoleModel::rangeKey(), 0), 90);

    // A day count that names no window changes nothing.
    s.page.setRangeDays(45);
    EXPECT_EQ(s.console.range(), AdminRange::Quarter);

    // The console's own choice reaches the page.
    QSignalSpy pageRange(&s.page, &AdminSettingsPageModel::rangeChanged);
    QSignalSpy pageLive(&s.page, &AdminSettingsPageModel::autoRefreshChanged);
    s.console.setRange(AdminRange::Week);
    s.console.setAutoRefresh(true);
    EXPECT_EQ(s.page.rangeDays(), 7);
    EXPECT_EQ(s.page.rangeIndex(), 0);
    EXPECT_TRUE(s.page.autoRefresh());
    EXPECT_EQ(pageRange.count(), 1);
    EXPECT_EQ(pageLive.count(), 1);

    // The page's picker moves the console; a place past its segments changes nothing.
    s.page.setProperty("rangeIndex", 2);
    EXPECT_EQ(s.console.range(), AdminRange::Quarter);
    s.page.setRangeIndex(3);
    s.page.setRangeIndex(-1);
    EXPECT_EQ(s.console.range(), AdminRange::Quarter);
    EXPECT_EQ(pageRange.count(), 2);
}

TEST(AdminSettingsPageModel, AdministratorsAreTheMarkedAccountsInReplyOrder)
{
    SettingsPage s;
    EXPECT_TRUE(s.page.admins().isEmpty());
    QSignalSpy changed(&s.page, &AdminSettingsPageModel::adminsChanged);
    s.reply(twoAccounts(s.f));
    EXPECT_EQ(changed.count(), 1);
    const QVariantList admins = s.page.admins();
    ASSERT_EQ(admins.size(), 1); // an admin id without an account gives no line
    EXPECT_EQ(admins[0].toMap().value("id").toString(), QStringLiteral("d"));
    EXPECT_EQ(admins[0].toMap().value("email").toString(), QStringLiteral("dee@example.com"));
    EXPECT_EQ(admins[0].toMap().value("lastSeen").toString(), QStringLiteral("last seen 3 hours ago"));

    const QVariantList explained = AdminSettingsPageModel::explanations();
    ASSERT_EQ(explained.size(), 6);
    EXPECT_EQ(explained[0].toMap().value("term").toString(), QStringLiteral("Active"));
}

TEST(AdminSettingsPageModel, ExportWritesWhereTheDialogSaysAndACancelChangesNothing)
{
    SettingsPage s;
    s.reply(twoAccounts(s.f));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AdminSaveFileRequest *request = s.page.fileRequest();
    QSignalSpy asked(request, &AdminSaveFileRequest::asked);
    QSignalSpy result(&s.page, &AdminSettingsPageModel::exportResultChanged);

    s.page.exportAccounts();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("sarvel-accounts-2026-04-01.csv"));
    EXPECT_TRUE(request->isPending());
    s.page.exportAccounts(); // the dialog is open: no second one
    EXPECT_EQ(asked.count(), 1);

    const QString path = dir.filePath(QStringLiteral("mine.csv"));
    request->answer(QUrl::fromLocalFile(path));
    EXPECT_FALSE(request->isPending());
    EXPECT_EQ(s.page.exportResult(), QStringLiteral("Saved 2 accounts to mine.csv."));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("\"ada@example.com\",email,yes,2026-03-01T08:30:00Z,"));

    // A cancel, and an answer that names no local file, leave the last outcome and write nothing.
    s.page.exportAccounts();
    request->cancel();
    s.page.exportAccounts();
    request->answer(QUrl(QStringLiteral("https://example.com/x.csv")));
    EXPECT_EQ(s.page.exportResult(), QStringLiteral("Saved 2 accounts to mine.csv."));
    EXPECT_EQ(result.count(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mine.csv"});

    // A refused write says so; a later one that works replaces the text.
    s.page.exportAccounts();
    request->answer(QUrl::fromLocalFile(dir.filePath(QStringLiteral("no-such-folder/x.csv"))));
    EXPECT_EQ(s.page.exportResult(), QStringLiteral("Couldn't save the file."));
    s.reply(QJsonObject{{"users", QJsonArray{}}});
    s.page.exportAccounts();
    request->answer(QUrl::fromLocalFile(dir.filePath(QStringLiteral("empty.csv"))));
    EXPECT_EQ(s.page.exportResult(), QStringLiteral("Saved 0 accounts to empty.csv."));
    QFile empty(dir.filePath(QStringLiteral("empty.csv")));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), QByteArray("email,sign_in,confirmed,joined,last_seen,days_used,sessions,build,two_factor,admin"));
}
