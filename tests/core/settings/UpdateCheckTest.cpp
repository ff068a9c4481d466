#include "UpdaterFixture.h"

#include "network/SecureNetwork.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

namespace {
const QString kSha = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

QString flipOneBit(QString text, int index)
{
    text[index] = QChar(text.at(index).unicode() ^ 0x01);
    return text;
}
} // namespace

using Kind = AppUpdater::StatusKind;

// A manifest that is read but offers nothing is "up to date", never an error, and clears what
// an earlier check had found.
TEST_F(UpdaterTest, ManifestsThatOfferNothingAreUpToDate)
{
    struct Case
    {
        const char *name;
        qint64 build;
        QJsonObject fields;
    };
    const QString sig = key.sign(QStringLiteral("2.1"), 41, kSha);
    const TestSigningKey otherKey;
    const QString sha63 = kSha.left(63);
    const QString sha65 = kSha + QLatin1Char('a');
    const QList<Case> cases{
        {"same build", 40, {}},
        {"lower build", 39, {}},
        {"no sha256", 41, {{QStringLiteral("sha256"), QString::fromLatin1(kAbsent)}}},
        {"null sha256", 41, {{QStringLiteral("sha256"), QJsonValue::Null}}},
        {"63-character sha256",
         41,
         {{QStringLiteral("sha256"), sha63}, {QStringLiteral("signature"), key.sign(QStringLiteral("2.1"), 41, sha63)}}},
        {"65-character sha256",
         41,
         {{QStringLiteral("sha256"), sha65}, {QStringLiteral("signature"), key.sign(QStringLiteral("2.1"), 41, sha65)}}},
        {"no signature", 41, {{QStringLiteral("signature"), QString::fromLatin1(kAbsent)}}},
        {"signature with a space", 41, {{QStringLiteral("signature"), sig.left(10) + QLatin1Char(' ') + sig.mid(10)}}},
        {"signature with a line break", 41, {{QStringLiteral("signature"), sig.left(44) + QLatin1Char('\n') + sig.mid(44)}}},
        {"signature not base64", 41, {{QStringLiteral("signature"), QStringLiteral("not-a-signature")}}},
        {"signature of another key", 41, {{QStringLiteral("signature"), otherKey.sign(QStringLiteral("2.1"), 41, kSha)}}},
        {"one bit flipped in version", 41, {{QStringLiteral("version"), QStringLiteral("2.0")}, {QStringLiteral("signature"), sig}}},
        {"one bit flipped in build", 43, {{QStringLiteral("signature"), sig}}}, // 41 ^ 2
        {"one bit flipped in sha256", 41, {{QStringLiteral("sha256"), flipOneBit(kSha, 5)}, {QStringLiteral("signature"), sig}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A good manifest first, so `latest` is set and must be cleared.
        serveManifest(QStringLiteral("2.1"), 41, kSha);
        checkAndWait(true);
        ASSERT_EQ(updater->statusKind(), Kind::Available);
        ASSERT_TRUE(updater->latest().has_value());
        updater->setIsWhatsNewPresented(false);
        updater->setIsBannerDismissed(true);

        serveManifest(QStringLiteral("2.1"), c.build, kSha, c.fields);
        for (bool user : {true, false}) {
            checkAndWait(user);
            EXPECT_EQ(updater->status(), AppUpdater::Status::upToDate());
            EXPECT_FALSE(updater->latest().has_value());
            EXPECT_TRUE(updater->isBannerDismissed()); // untouched
            EXPECT_FALSE(updater->isWhatsNewPresented());
        }
        const QString announced = c.fields.contains(QStringLiteral("version"))
            ? c.fields.value(QStringLiteral("version")).toString()
            : QStringLiteral("2.1");
        EXPECT_EQ(updater->serverVersion(), QStringLiteral("%1 (%2)").arg(announced).arg(c.build));
    }
}

TEST_F(UpdaterTest, SignedNewerBuildIsOfferedEvenWithAnUpperCaseChecksum)
{
    serveManifest(QStringLiteral("2.1"), 41, kSha.toUpper());
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    checkAndWait(false);
    EXPECT_EQ(updater->status(), AppUpdater::Status::available(QStringLiteral("2.1"), QStringLiteral("Faster start.")));
    EXPECT_EQ(updater->serverVersion(), QStringLiteral("2.1 (41)"));
    EXPECT_EQ(updater->lastChecked(), clock.now());
    ASSERT_TRUE(updater->latest().has_value());
    EXPECT_EQ(updater->latest()->sha256, kSha.toUpper());
    EXPECT_EQ(server.requests().last().path, QByteArray("/version.json"));
    EXPECT_EQ(server.requests().last().method, QByteArray("GET"));
}

// The banner comes back at every check that finds the update; only the user's own check opens
// What's New.
TEST_F(UpdaterTest, FindingAnUpdateResetsTheBannerAndOnlyAUserCheckOpensWhatsNew)
{
    serveManifest(QStringLiteral("2.1"), 41, kSha);
    updater->setIsBannerDismissed(true);
    checkAndWait(false);
    EXPECT_FALSE(updater->isBannerDismissed());
    EXPECT_FALSE(updater->isWhatsNewPresented());

    updater->setIsBannerDismissed(true);
    checkAndWait(true);
    EXPECT_FALSE(updater->isBannerDismissed());
    EXPECT_TRUE(updater->isWhatsNewPresented());
}

// Anything but a readable manifest with exactly 200 is a failure: the user hears one sentence,
// the timer hears nothing, and what an earlier check found is kept.
TEST_F(UpdaterTest, UnreadableOrRefusedChecksFailForTheUserAndStayIdleForTheTimer)
{
    serveManifest(QStringLiteral("2.1"), 41, kSha);
    checkAndWait(false);
    ASSERT_TRUE(updater->latest().has_value());
    const auto lastChecked = updater->lastChecked();
    clock.advanceSeconds(60);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusedSite = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    struct Case
    {
        const char *name;
        HttpTestServer::Reply reply;
        bool refused;
    };
    const QList<Case> cases{
        {"build as text", {200, R"({"version":"2.1","build":"41","notes":"n"})"}, false},
        {"build with a fraction", {200, R"({"version":"2.1","build":41.5,"notes":"n"})"}, false},
        {"notes missing", {200, R"({"version":"2.1","build":41})"}, false},
        {"sha256 as a number", {200, R"({"version":"2.1","build":41,"notes":"n","sha256":5})"}, false},
        {"not JSON", {200, "<html>"}, false},
        {"an array", {200, "[]"}, false},
        {"204", {204, {}}, false},
        {"201 with a manifest", {201, R"({"version":"2.1","build":41,"notes":"n"})"}, false},
        {"500", {500, "{}"}, false},
        {"connection refused", {}, true},
        // A manifest is a few lines; one that goes on past 1 MiB is not read whole.
        {"a manifest past 1 MiB",
         {200, R"({"version":"2.1","build":41,"notes":")" + QByteArray(1100 * 1024, 'n') + R"("})"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("SARVEL_UPDATE_SITE_URL", (c.refused ? refusedSite : server.baseUrl().toString()).toUtf8());
        server.on("GET", "/version.json", c.reply);
        checkAndWait(true);
        EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::unreachableMessage()));
        checkAndWait(false);
        EXPECT_EQ(updater->status(), AppUpdater::Status::idle());
        EXPECT_TRUE(updater->latest().has_value());
        EXPECT_EQ(updater->lastChecked(), lastChecked);
        EXPECT_EQ(updater->serverVersion(), QStringLiteral("2.1 (41)"));
    }
}

TEST_F(UpdaterTest, ACheckGivesUpAfterTenSeconds)
{
    server.on("GET", "/version.json", {200, "{}", {}, 0, false, true}); // held
    updater->check(true);
    ASSERT_TRUE(server.waitForRequests(1));
    scheduler.advance(9.9);
    QCoreApplication::processEvents();
    EXPECT_EQ(updater->statusKind(), Kind::Checking);
    QSignalSpy spy(updater.get(), &AppUpdater::statusChanged);
    scheduler.advance(0.2);
    if (updater->statusKind() == Kind::Checking) {
        ASSERT_TRUE(spy.wait(30000));
    }
    EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::unreachableMessage()));
}

// A check replaces one still running (the launch check and the student's own, say): whichever
// answer lands first, only the newest decides, and a student's ask is still answered aloud.
TEST_F(UpdaterTest, ANewerCheckReplacesOneStillRunning)
{
    const auto available = AppUpdater::Status::available(QStringLiteral("2.1"), QStringLiteral("Faster start."));
    const auto unreachable = AppUpdater::Status::failed(AppUpdater::unreachableMessage());
    struct Case
    {
        const char *name;
        bool olderForUser, olderFinds, newerForUser, newerFinds, olderLandsFirst;
        AppUpdater::Status outcome;
    };
    const QList<Case> cases{
        {"the launch check fails before the newer finds", false, false, false, true, true, available},
        {"the launch check fails after the newer found", false, false, false, true, false, available},
        {"an older finding lands after the newer failed", false, true, true, false, false, unreachable},
        {"a student's check replaced by the timer's", true, false, false, false, true, unreachable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshUpdater();
        server.clearRequests();
        auto checkHeld = [&](bool forUser, bool finds, int requests) {
            if (finds)
                serveManifest(QStringLiteral("2.1"), 41, kSha, {}, true);
            else
                server.on("GET", "/version.json", {500, "{}", {}, 0, false, true});
            updater->check(forUser);
            return server.waitForRequests(requests);
        };
        ASSERT_TRUE(checkHeld(c.olderForUser, c.olderFinds, 1));
        ASSERT_TRUE(checkHeld(c.newerForUser, c.newerFinds, 2));
        QSignalSpy landed(SecureNetwork::session(), &QNetworkAccessManager::finished);
        server.release(c.olderLandsFirst ? 0 : 1);
        ASSERT_TRUE(landed.wait(30000));
        if (c.olderLandsFirst) {
            EXPECT_EQ(updater->statusKind(), Kind::Checking);
        }
        server.release(0);
        ASSERT_TRUE(landed.wait(30000));
        EXPECT_EQ(updater->status(), c.outcome);
    }
}

TEST_F(UpdaterTest, NoKeyOrNoSiteOffersNothing)
{
    serveManifest(QStringLiteral("2.1"), 41, kSha);
    prefs()->setValue(QStringLiteral("updates.publicKey"), QString());
    checkAndWait(true);
    EXPECT_EQ(updater->statusKind(), Kind::UpToDate);

    // A site that would be read in the clear on the way is not asked at all.
    prefs()->setValue(QStringLiteral("updates.publicKey"), key.publicKey());
    QUrl plain = server.baseUrl();
    plain.setHost(QStringLiteral("example.com"));
    qputenv("SARVEL_UPDATE_SITE_URL", plain.toString().toUtf8());
    server.clearRequests();
    checkAndWait(true);
    EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::unreachableMessage()));
    EXPECT_TRUE(server.requests().isEmpty());
}

// The preferences file is writable by any of the student's programs: it may name a key only for
// a build that has none of its own.
TEST_F(UpdaterTest, TheBuiltInKeyWinsOverThePreference)
{
    const TestSigningKey builtIn;
    AppUpdater::setBuiltInPublicKeyForTesting(builtIn.publicKey());
    // Signed with the preference's key: not offered.
    serveManifest(QStringLiteral("2.1"), 41, kSha);
    checkAndWait(true);
    EXPECT_EQ(updater->statusKind(), Kind::UpToDate);
    EXPECT_EQ(updater->publicKey(), builtIn.publicKey());
    // Signed with the build's key: offered, whatever the preference says.
    serveManifest(QStringLiteral("2.1"), 41, kSha, {{QStringLiteral("signature"), builtIn.sign(QStringLiteral("2.1"), 41, kSha)}});
    checkAndWait(true);
    EXPECT_EQ(updater->status(), AppUpdater::Status::available(QStringLiteral("2.1"), QStringLiteral("Faster start.")));

    // A build without a key takes the preference.
    AppUpdater::setBuiltInPublicKeyForTesting(QString());
    EXPECT_EQ(updater->publicKey(), key.publicKey());
    AppUpdater::setBuiltInPublicKeyForTesting(std::nullopt);
}

TEST_F(UpdaterTest, StartArmsOneTimerAndOneLaunchCheck)
{
    serveManifest(QStringLiteral("2.1"), 40, kSha);
    updater->start();
    updater->start();
    EXPECT_TRUE(updater->isStarted());
    EXPECT_EQ(updater->findChildren<QTimer *>().size(), 1);
    EXPECT_EQ(updater->findChildren<QTimer *>().first()->interval(), 21600 * 1000);
    ASSERT_TRUE(server.waitForRequests(1));
    QSignalSpy spy(updater.get(), &AppUpdater::statusChanged);
    if (updater->statusKind() == Kind::Checking) {
        ASSERT_TRUE(spy.wait(30000));
    }
    EXPECT_EQ(updater->statusKind(), Kind::UpToDate);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(UpdaterSignature, IsSignedIsStrictAboutEveryPart)
{
    const TestSigningKey key;
    const QString sig = key.sign(QStringLiteral("2.1"), -3, kSha);
    EXPECT_EQ(AppUpdater::signedMessage(QStringLiteral("2.1"), -3, kSha.toUpper()),
              QByteArray("sarvel-update|2.1|-3|") + kSha.toLatin1());
    EXPECT_TRUE(AppUpdater::isSigned(QStringLiteral("2.1"), -3, kSha.toUpper(), sig, key.publicKey()));
    EXPECT_FALSE(AppUpdater::isSigned(QStringLiteral("2.1"), -3, kSha, std::nullopt, key.publicKey()));
    EXPECT_FALSE(AppUpdater::isSigned(QStringLiteral("2.1"), -3, kSha, sig.left(sig.size() - 4), key.publicKey()));
    EXPECT_FALSE(AppUpdater::isSigned(QStringLiteral("2.1"), -3, kSha, sig, QString()));
    EXPECT_FALSE(AppUpdater::isSigned(QStringLiteral("2.1"), -3, kSha, sig, key.publicKey() + QLatin1Char(' ')));
    // A 31-byte key.
    EXPECT_FALSE(AppUpdater::isSigned(QStringLiteral("2.1"), -3, kSha, sig, QString::fromLatin1(QByteArray(31, 'k').toBase64())));
}

TEST(UpdaterBuild, BuildNumbersParseAsDecimalOrZero)
{
    struct Case
    {
        const char *text;
        qint64 build;
    };
    for (const Case c :
         {Case{"40", 40}, Case{"+7", 7}, Case{"-3", -3}, Case{"007", 7}, Case{"", 0}, Case{"+", 0}, Case{"1.2", 0}, Case{" 4", 0},
          Case{"4a", 0}, Case{"9223372036854775807", 9223372036854775807LL}, Case{"9223372036854775808", 0}}) {
        EXPECT_EQ(AppUpdater::parseBuild(QString::fromLatin1(c.text)), c.build) << c.text;
    }
}

TEST_F(UpdaterTest, AfterARestTheFirstCheckKeepsTheSixHourRhythm)
{
    const QDateTime now = clock.now();
    const struct
    {
        const char *what;
        std::optional<qint64> checkedSecondsAgo;
        qint64 delay;
    } cases[] = {
        {"an ordinary start checks at once", std::nullopt, 0},
        {"checked two hours ago", 2 * 3600, 4 * 3600},
        {"checked just now", 0, 6 * 3600},
        {"checked seven hours ago", 7 * 3600, 0},
        {"a check in the future (clock set back)", -3600, 6 * 3600},
    };
    for (const auto &c : cases) {
        AppUpdater fresh(&clock, &scheduler, prefs(), files);
        if (c.checkedSecondsAgo)
            fresh.resumeAfterCheckAt(now.addSecs(-*c.checkedSecondsAgo));
        EXPECT_EQ(fresh.firstCheckDelaySeconds(), c.delay) << c.what;
        if (c.checkedSecondsAgo) {
            EXPECT_EQ(fresh.lastChecked(), std::optional<QDateTime>(now.addSecs(-*c.checkedSecondsAgo))) << c.what;
        }
    }
}
