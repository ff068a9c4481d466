#include "FakeAuthManager.h"
#include "FakeSecretStore.h"
#include "FullFileSystem.h"
#include "StandInServices.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestLane.h"

#include "account/AccountScope.h"
#include "account/AgeGate.h"
#include "account/KeychainStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "foundation/Clock.h"
#include "settings/AIKeyCardModel.h"
#include "settings/AssistantVoiceCardModel.h"
#include "settings/LocalDataCardModel.h"
#include "settings/PermissionsCardModel.h"
#include "platform/ScriptRunner.h"
#include "platform/Worker.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class ProviderFormatter : public AITaskFormatter
{
public:
    explicit ProviderFormatter(AgeGate *gate) : AITaskFormatter(standInAIServices(gate)) {}
    void setStoredProvider(std::optional<Provider> p)
    {
        m_provider = p;
        emit providerChanged();
    }
};

} // namespace

class SettingsCardsTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        standInAccount()->setUserID(QStringLiteral("user-1"));
    }
    void TearDown() override
    {
        qunsetenv("SARVEL_ELEVENLABS_URL");
        SarvelTest::TearDown();
    }
    FakeSecretStore secrets;
    TestLane keyringLane;
    KeychainStore keychain{&secrets, keyringLane};
};

// The card's body is a function of the switch, the age check and the stored key.
TEST_F(SettingsCardsTest, AICardShowsOneBodyPerState)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    AgeGate gate(&clock, Preferences::standard(), standInAccount(), nullptr);
    ProviderFormatter formatter(&gate);
    AIKeyCardModel card(&formatter, &gate);
    struct Case
    {
        bool on;
        int birthYear; // 0: none stored
        bool key;
        AIKeyCardModel::Body body;
    };
    const QList<Case> cases{
        {true, 0, true, AIKeyCardModel::Body::AgeQuestion}, // first: a stored birth stays
        {false, 2000, true, AIKeyCardModel::Body::Off},      {true, 2010, false, AIKeyCardModel::Body::Restricted},
        {true, 2010, true, AIKeyCardModel::Body::Restricted}, {true, 2000, false, AIKeyCardModel::Body::Key},
        {true, 2000, true, AIKeyCardModel::Body::Key},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.birthYear << " " << c.key);
        formatter.setIsEnabled(c.on);
        if (c.birthYear) {
            card.setBirthMonth(1);
            card.setBirthYear(c.birthYear);
            card.saveBirth();
        }
        formatter.setStoredProvider(c.key ? std::optional(AITaskFormatter::Provider::OpenAI) : std::nullopt);
        EXPECT_EQ(card.body(), c.body);
        EXPECT_EQ(card.hasKey(), c.key);
        EXPECT_EQ(card.savedKeyText(), c.key ? QStringLiteral("ChatGPT API key saved in your keyring") : QString());
        EXPECT_EQ(card.subtitle(),
                  c.key ? QStringLiteral("ChatGPT \u00b7 gpt-4.1-mini")
                        : QStringLiteral("Rewrites vague session goals into specific ones"));
        EXPECT_TRUE(card.disclosure().contains(c.key ? QStringLiteral("are sent to ChatGPT to write")
                                                     : QStringLiteral("are sent to the AI service you add a key for to write")));
    }
}

TEST_F(SettingsCardsTest, AICardKeepsTheTypedKeyWithTheErrorAndClearsItOnSave)
{
    AgeGate gate(Clock::system(), Preferences::standard(), standInAccount(), nullptr);
    AITaskFormatter formatter(standInAIServices(&gate, keychain));
    AIKeyCardModel card(&formatter, &gate);
    EXPECT_FALSE(card.canSaveKey());
    card.setApiKeyInput(QStringLiteral("   "));
    EXPECT_FALSE(card.canSaveKey());
    QSignalSpy input(&card, &AIKeyCardModel::inputChanged);
    card.saveAPIKey(); // Return in a blank field
    ASSERT_TRUE(input.wait(30000));
    EXPECT_TRUE(card.apiKeyError().startsWith(QStringLiteral("That doesn't look like a Claude (")));
    EXPECT_EQ(card.apiKeyInput(), QStringLiteral("   "));

    const QString key = QStringLiteral("sk-ant-") + QString(30, QLatin1Char('x'));
    card.setApiKeyInput(QStringLiteral("  ") + key + QStringLiteral("\n"));
    card.saveAPIKey();
    ASSERT_TRUE(input.wait(30000));
    EXPECT_TRUE(card.apiKeyError().isEmpty());
    EXPECT_TRUE(card.apiKeyInput().isEmpty());
    EXPECT_EQ(card.subtitle(), QStringLiteral("Claude \u00b7 claude-sonnet-5"));
    EXPECT_EQ(secrets.items.value({AITaskFormatter::keyService(), formatter.keyAccount()}), key);

    // A keyring that refuses the write: nothing stored, nothing published, the gold line.
    formatter.removeAPIKey();
    secrets.refuseWrites = true;
    card.setApiKeyInput(key);
    card.saveAPIKey();
    ASSERT_TRUE(input.wait(30000));
    EXPECT_EQ(card.apiKeyError(), QStringLiteral("Couldn't save the key in this computer's keyring. Try again."));
    EXPECT_FALSE(card.hasKey());
    EXPECT_EQ(card.apiKeyInput(), key);
}

TEST_F(SettingsCardsTest, HoldKeyReadsAndStoresItsName)
{
    struct Case
    {
        QVariant stored;
        VoiceAssistant::HoldKey key;
    };
    for (const Case &c :
         {Case{QVariant(), VoiceAssistant::HoldKey::leftOption}, Case{QString(), VoiceAssistant::HoldKey::leftOption},
          Case{QStringLiteral("Nonsense"), VoiceAssistant::HoldKey::leftOption},
          Case{QStringLiteral("left alt"), VoiceAssistant::HoldKey::leftOption},
          Case{QStringLiteral("Super"), VoiceAssistant::HoldKey::fn},
          Case{QStringLiteral("Right Ctrl"), VoiceAssistant::HoldKey::rightCommand},
          Case{QStringLiteral("Off"), VoiceAssistant::HoldKey::off},
          // names written by earlier builds
          Case{QStringLiteral("fn"), VoiceAssistant::HoldKey::fn},
          Case{QStringLiteral("Right Option"), VoiceAssistant::HoldKey::rightOption},
          Case{QStringLiteral("Right Command"), VoiceAssistant::HoldKey::rightCommand}}) {
        if (c.stored.isValid())
            prefs()->setValue(QStringLiteral("assistant.holdKey"), c.stored);
        else
            prefs()->remove(QStringLiteral("assistant.holdKey"));
        VoiceAssistant assistant(prefs());
        EXPECT_EQ(assistant.holdKey(), c.key) << c.stored.toString().toStdString();
    }
    VoiceAssistant assistant(prefs());
    EXPECT_EQ(VoiceAssistant::holdKeyNames(),
              (QStringList{QStringLiteral("Left Alt"), QStringLiteral("Right Alt"), QStringLiteral("Left Ctrl"),
                           QStringLiteral("Right Ctrl"), QStringLiteral("Super"), QStringLiteral("Off")}));
    assistant.setHoldKeyName(QStringLiteral("Right Ctrl"));
    EXPECT_EQ(prefs()->stringValue(QStringLiteral("assistant.holdKey")), QStringLiteral("Right Ctrl"));
    // A pick replaces a name of an earlier build with today's.
    prefs()->setValue(QStringLiteral("assistant.holdKey"), QStringLiteral("Left Option"));
    VoiceAssistant earlier(prefs());
    earlier.setHoldKeyName(QStringLiteral("Left Alt"));
    EXPECT_EQ(prefs()->stringValue(QStringLiteral("assistant.holdKey")), QStringLiteral("Left Alt"));
    assistant.setHoldKeyName(QStringLiteral("Unknown"));
    EXPECT_EQ(assistant.holdKey(), VoiceAssistant::HoldKey::leftOption);
    EXPECT_TRUE(assistant.lowersOtherMedia());
    assistant.setLowersOtherMedia(false);
    EXPECT_EQ(prefs()->value(QStringLiteral("assistant.lowersOtherMedia")), QVariant(false));
}

TEST(ElevenLabsLabels, NamesAreCutNumberedAndMadeUnique)
{
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    struct Case
    {
        QHash<QString, QString> names;
        QStringList labels;
    };
    const QList<Case> cases{
        {{},
         {QStringLiteral("Sarvel"), QStringLiteral("Voice 1"), QStringLiteral("Voice 2"), QStringLiteral("Voice 3"),
          QStringLiteral("Voice 4")}},
        {{{QStringLiteral("a"), QStringLiteral("Rachel")},
          {QStringLiteral("c"), QStringLiteral("Rachel")},
          {QStringLiteral("d"), QStringLiteral("Rachel")}},
         {QStringLiteral("Sarvel"), QStringLiteral("Rachel"), QStringLiteral("Voice 2"), QStringLiteral("Rachel 2"),
          QStringLiteral("Rachel 3")}},
        {{{QStringLiteral("a"), QStringLiteral("Sarvel")}, {QStringLiteral("b"), QStringLiteral("Voice 3")}},
         {QStringLiteral("Sarvel"), QStringLiteral("Sarvel 2"), QStringLiteral("Voice 3"), QStringLiteral("Voice 3 2"),
          QStringLiteral("Voice 4")}},
        {{{QStringLiteral("b"), QStringLiteral("An extremely long voice name here")}},
         {QStringLiteral("Sarvel"), QStringLiteral("Voice 1"), QStringLiteral("An extremely long voice "),
          QStringLiteral("Voice 3"), QStringLiteral("Voice 4")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ElevenLabsVoice::labels(ids, c.names), c.labels);
}

TEST_F(SettingsCardsTest, ElevenLabsKeyIsCheckedAgainstTheFourVoicesBeforeItIsStored)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    qputenv("SARVEL_ELEVENLABS_URL", server.baseUrl().toString().toUtf8());
    const QStringList ids = ElevenLabsVoice::cloneIDs();
    ElevenLabsVoice voice(prefs(), WebScheduler::system(), keychain, standInAccount());
    AssistantVoiceCardModel card(&voice, nullptr);
    EXPECT_EQ(card.keyRow(), AssistantVoiceCardModel::KeyRow::Hidden);
    voice.select(voice.currentLabels().at(2));
    EXPECT_EQ(voice.selectedID(), ids.at(1));
    EXPECT_EQ(prefs()->stringValue(QStringLiteral("assistant.elevenLabsVoice-user-1")), ids.at(1));
    EXPECT_EQ(card.keyRow(), AssistantVoiceCardModel::KeyRow::Entry);
    EXPECT_FALSE(card.canSave());

    auto saveAndWait = [&](const QString &key) {
        QSignalSpy changed(&card, &AssistantVoiceCardModel::changed);
        card.setKeyInput(key);
        card.save();
        EXPECT_EQ(card.saveTitle(), QStringLiteral("Checking") + QChar(0x2026));
        for (int i = 0; i < 100 && card.saving(); ++i)
            changed.wait(100);
        EXPECT_FALSE(card.saving());
    };

    // Refused before anything is sent.
    for (const QString &bad : {QString(), QString(19, QLatin1Char('k')), QStringLiteral("0123456789 0123456789")}) {
        saveAndWait(bad);
        EXPECT_EQ(card.message(), ElevenLabsVoice::description(ElevenLabsVoice::VoiceError::badKey, card.fallbackVoice()));
        EXPECT_EQ(card.keyInput(), bad);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    const QString key = QStringLiteral("xi_0123456789abcdefghij");
    server.on("GET", "/v1/voices/" + ids.at(0).toUtf8(), {401, "{}"});
    saveAndWait(key);
    EXPECT_EQ(card.message(), ElevenLabsVoice::description(ElevenLabsVoice::VoiceError::rejectedKey, card.fallbackVoice()));
    EXPECT_FALSE(voice.hasKey());
    EXPECT_TRUE(secrets.items.isEmpty());

    server.on("GET", "/v1/voices/" + ids.at(0).toUtf8(), {500, "{}"});
    saveAndWait(key);
    EXPECT_EQ(card.message(), ElevenLabsVoice::description(ElevenLabsVoice::VoiceError::unavailable, card.fallbackVoice()));

    // Voices of another account: stored, with the different-account line.
    for (const QString &id : ids)
        server.on("GET", "/v1/voices/" + id.toUtf8(), {404, "{}"});
    saveAndWait(QStringLiteral("  ") + key + QStringLiteral("\n"));
    EXPECT_EQ(card.message(), card.differentAccountText());
    EXPECT_TRUE(card.keyInput().isEmpty());
    EXPECT_TRUE(voice.hasKey());
    EXPECT_EQ(card.keyRow(), AssistantVoiceCardModel::KeyRow::Saved);
    EXPECT_EQ(secrets.items.value({ElevenLabsVoice::kService, QStringLiteral("apiKey-user-1")}), key);
    EXPECT_EQ(server.requests().last().headers.value("xi-api-key"), key.toUtf8());

    card.remove();
    EXPECT_FALSE(voice.hasKey());
    EXPECT_TRUE(card.message().isEmpty());
    EXPECT_EQ(voice.selectedID(), ids.at(1)); // the choice stays
    EXPECT_EQ(card.keyRow(), AssistantVoiceCardModel::KeyRow::Entry);

    // Names found replace the numbered labels; a keyring that refuses the write stores nothing.
    server.on("GET", "/v1/voices/" + ids.at(2).toUtf8(), {200, R"({"name":"  Bella "})"});
    secrets.refuseWrites = true;
    saveAndWait(key);
    EXPECT_EQ(card.message(), ElevenLabsVoice::description(ElevenLabsVoice::VoiceError::keyringWrite, card.fallbackVoice()));
    EXPECT_FALSE(voice.hasKey());
    EXPECT_EQ(voice.currentLabels().at(3), QStringLiteral("Voice 3"));
    secrets.refuseWrites = false;
    saveAndWait(key);
    EXPECT_TRUE(card.message().isEmpty());
    EXPECT_EQ(voice.currentLabels().at(3), QStringLiteral("Bella"));
    EXPECT_EQ(voice.selectedName(), QStringLiteral("Voice 2"));
}

TEST_F(SettingsCardsTest, ExportNameUsesTheNumericDateWithoutSlashes)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(LocalDataCardModel::exportFileName(QDate(2026, 1, 5)), QStringLiteral("Sarvel data 1-5-2026.json"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LocalDataCardModel::exportFileName(QDate(2026, 1, 5)), QStringLiteral("Sarvel data 5.1.2026.json"));
    QLocale::setDefault(before);
}

TEST_F(SettingsCardsTest, ExportIsWrittenWholeOrNotAtAll)
{
    using Tone = LocalDataCardModel::NoteTone;
    LocalDataCardModel card(nullptr, nullptr, prefs(), [](auto done) { done(std::nullopt); });
    EXPECT_EQ(card.downloadTone(), Tone::Description);
    // The model keeps whatever it gathered; here nothing was gathered, so an empty write.
    const QString blocked = QDir(root()).filePath(QStringLiteral("no-such-folder/out.json"));
    card.saveTo(blocked);
    // Not a full disk: the sentence names no cause, and it is drawn as the failure it is.
    EXPECT_EQ(card.downloadLine(), QStringLiteral("Couldn't save the file. Try another folder."));
    EXPECT_EQ(card.downloadTone(), Tone::Failed);
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_TRUE(QDir(root()).entryList({QStringLiteral("*.json*")}, QDir::Files).isEmpty());
    card.saveCancelled();
    EXPECT_EQ(card.downloadLine(), QStringLiteral("Save a copy of everything Sarvel keeps about your account, as a JSON file."));
    EXPECT_EQ(card.downloadTone(), Tone::Description);
    const QString ok = QDir(root()).filePath(QStringLiteral("Sarvel data 1-5-2026.json"));
    card.saveTo(ok);
    EXPECT_EQ(card.downloadLine(), QStringLiteral("Saved to Sarvel data 1-5-2026.json."));
    EXPECT_EQ(card.downloadTone(), Tone::Saved);
}

// While the backend's part is awaited the line says the data is being gathered, in the accent.
TEST_F(SettingsCardsTest, ADownloadUnderWayIsToldAsProgress)
{
    FakeAuthManager auth;
    auth.setPhase(AuthPhase::signedIn({QStringLiteral("u-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    std::function<void(std::optional<QJsonObject>)> pending;
    LocalDataCardModel card(&auth, nullptr, prefs(), [&pending](auto done) { pending = done; });
    QSignalSpy asked(&card, &LocalDataCardModel::saveRequested);
    card.downloadData();
    EXPECT_EQ(card.downloadLine(), QStringLiteral("Gathering your data") + QChar(0x2026));
    EXPECT_EQ(card.downloadTone(), LocalDataCardModel::NoteTone::Progress);
    ASSERT_TRUE(pending);
    pending(std::nullopt);
    EXPECT_EQ(asked.size(), 1) << "offline, the export is still offered";
}

// On a full disk the download says in its line that it could not be saved, and a file of that
// name already there stays as it was.
TEST_F(SettingsCardsTest, ADownloadThatCannotBeSavedSaysSoInItsLine)
{
    FullFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "a tmpfs of the test's own cannot be mounted here (it takes root, as CI runs)";
    FakeAuthManager auth;
    auth.setPhase(AuthPhase::signedIn({QStringLiteral("u-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    LocalDataCardModel card(&auth, nullptr, prefs(), [](auto done) { done(QJsonObject{}); });
    QSignalSpy asked(&card, &LocalDataCardModel::saveRequested);
    card.downloadData();
    ASSERT_EQ(asked.size(), 1);

    const QString path = fs.filePath(QStringLiteral("Sarvel data 1-5-2026.json"));
    ASSERT_TRUE(writeFile(path, "last week's copy"));
    ASSERT_TRUE(fs.fill());
    card.saveTo(path);
    EXPECT_EQ(card.downloadLine(),
              QStringLiteral("Couldn't save the file: the disk is full. Free some space or try another folder."));
    EXPECT_EQ(card.downloadTone(), LocalDataCardModel::NoteTone::Failed);
    EXPECT_EQ(readFile(path), QByteArray("last week's copy"));
    EXPECT_EQ(fs.entries(), QStringList{QStringLiteral("Sarvel data 1-5-2026.json")});

    fs.makeRoom();
    card.saveTo(path);
    EXPECT_EQ(card.downloadLine(), QStringLiteral("Saved to Sarvel data 1-5-2026.json."));
    EXPECT_EQ(card.downloadTone(), LocalDataCardModel::NoteTone::Saved);
    EXPECT_TRUE(readFile(path).contains("\"exportedAt\""));
}

TEST(PermissionsCard, CodesAndStatusesMapAsTheDesktopAnswers)
{
    using S = PermissionsCardModel::Status;
    for (auto [code, status] : std::initializer_list<std::pair<int, S>>{{0, S::allowed},
                                                                        {-1743, S::denied},
                                                                        {-1744, S::notAsked},
                                                                        {-600, S::notRunning},
                                                                        {-601, S::unknown}})
        EXPECT_EQ(PermissionsCardModel::fromAutomationCode(code), status) << code;
    for (auto [raw, status] : std::initializer_list<std::pair<int, S>>{
             {0, S::notAsked}, {1, S::denied}, {2, S::denied}, {3, S::allowed}, {4, S::allowed}, {9, S::unknown}})
        EXPECT_EQ(PermissionsCardModel::fromCalendarAuthorization(raw), status) << raw;
    // The never-prompting probe: not running, a player, a browser.
    ScriptRunner runner;
    EXPECT_EQ(runner.automationPermission(true, false), -600);
    EXPECT_EQ(runner.automationPermission(false, true), 0);
    EXPECT_EQ(runner.automationPermission(true, true), -1743);
}

TEST(PermissionsCard, RowsStartCheckingAndFollowTheSnapshot)
{
    ThreadWorker checks;
    PermissionsCardModel model({}, checks, [](const QSet<QString> &) { return PermissionsCardModel::Snapshot{}; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // With no application installed: the three fixed rows alone (the heading over the
    // applications stands all the same; the card's screen test sees it).
    ASSERT_EQ(model.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(model.index(r).data(PermissionsCardModel::IsAppRole).toBool());
        EXPECT_EQ(model.index(r).data(PermissionsCardModel::LabelRole).toString(), QStringLiteral("Checking") + QChar(0x2026));
    }

    PermissionsCardModel::Snapshot s;
    s.calendars = PermissionsCardModel::Status::allowed;
    s.reminders = PermissionsCardModel::Status::notAsked;
    s.notifications = PermissionsCardModel::Status::denied;
    s.installed = {PermissionsCardModel::targets().at(1), PermissionsCardModel::targets().at(6)};
    s.codes.insert(QStringLiteral("com.google.Chrome"), -1743);
    model.apply(s);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(0).data(PermissionsCardModel::LabelRole).toString(), QStringLiteral("Allowed"));
    EXPECT_EQ(model.index(2).data(PermissionsCardModel::LabelRole).toString(), QStringLiteral("Not allowed"));
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::TitleRole).toString(), QStringLiteral("Google Chrome"));
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::LabelRole).toString(), QStringLiteral("Not allowed"));
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::TitleRole).toString(), QStringLiteral("Spotify"));
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::LabelRole).toString(), QStringLiteral("Checking") + QChar(0x2026));
    EXPECT_TRUE(model.index(4).data(PermissionsCardModel::IsAppRole).toBool());
    // Only Chrome, Chromium and Spotify have a counterpart on this desktop.
    QStringList installable;
    for (const auto &t : PermissionsCardModel::targets()) {
        if (!t.desktopIDs.isEmpty())
            installable << t.name;
    }
    EXPECT_EQ(installable, (QStringList{"Google Chrome", "Chromium", "Spotify"}));
}
