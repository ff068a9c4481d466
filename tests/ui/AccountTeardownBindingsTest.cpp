// The process's bindings of the teardown after an account's deletion: a step whose name is
// misspelt would never run, silently; and what the deletion reports done is done.
#include "../core/account/AuthFixture.h"

#include "AccountTeardownBindings.h"
#include "AppServices.h"
#include "FakeNotifier.h"
#include "StandInServices.h"

#include "account/AccountScope.h"
#include "account/AccountTeardown.h"
#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "platform/Notifier.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"

#include <QDir>

#include <QFile>

TEST(AccountTeardownBindings, EveryStepOfTheTableIsBound)
{
    AccountTeardown teardown;
    const AppServices services;
    EXPECT_TRUE(AccountTeardownBindings::bind(teardown, services)) << "a binding names no step";
    for (const AccountTeardown::Step &step : AccountTeardown::table())
        EXPECT_TRUE(teardown.isBound(QString::fromLatin1(step.name))) << step.number << " " << step.name;
}

class AccountTeardownBindingsTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        make();
    }
};

TEST_F(AccountTeardownBindingsTest, DeletionTeardownForgetsTheAccountsItems)
{
    signedInSession();
    FakeNotifier notifier;
    Notifier::setShared(&notifier);
    AgeGate aiGate(Clock::system(), Preferences::standard(), standInAccount(), nullptr);
    AITaskFormatter formatter(standInAIServices(&aiGate, keychain));
    AITaskFormatter::setShared(&formatter);
    ElevenLabsVoice voice(prefs(), WebScheduler::system(), keychain, standInAccount());
    ElevenLabsVoice::setShared(&voice);
    VoiceAssistant assistant(prefs());
    VoiceAssistant::setShared(&assistant);
    AssistantHistoryStore history{standInAccount()};
    AssistantHistoryStore::setShared(&history);
    CanvasAPIManager canvas(standInCanvasServices(keychain));
    CanvasAPIManager::setShared(&canvas);
    notifier.schedule({"habit-1", "t", "b", true, QDateTime::currentDateTime().addDays(1)});
    standInAccount()->setUserID(QStringLiteral("user-1"));
    const auto aiKey = qMakePair(AITaskFormatter::keyService(), formatter.keyAccount());
    settleKeyring();
    secrets.items.insert(aiKey, "sk-ant-student-key");
    secrets.items.insert({AITaskFormatter::keyService(), "llm.apiKey-someone-else"}, "sk-ant-other-key");
    secrets.items.insert({ElevenLabsVoice::kService, "apiKey-user-1"}, "el-key");
    secrets.items.insert({"com.sarvel.SarvelMeboApp.canvas-v2", "canvas.accessToken-user-1"}, "canvas-key");
    ElevenLabsVoice::shared()->setHasKey(true);
    prefs()->setValue("canvas.host-user-1", QString("school.example"));
    writeDataFile("habits-user-1.json", "[]");
    writeDataFile("notes-user-1.json.unreadable", "x");

    // Every step but those of the services with their own fixtures, through the deletion itself:
    // what it reports done is done in the keyring too.
    AppServices services;
    services.screenUsage = ScreenUsageTracker::shared();
    services.nowPlaying = NowPlayingService::shared();
    services.assistant = &assistant;
    services.assistantHistory = &history;
    services.coursework = &canvas;
    services.ai = &formatter;
    services.voice = &voice;
    services.notifier = &notifier;
    services.prefs = prefs();
    services.keychain = &keychain;
    services.account = standInAccount();
    AccountTeardownBindings::bind(auth->teardown(), services);
    auth->teardown().bind("session state", {});
    auth->teardown().bind("habits", {});
    server.on("POST", "/functions/v1/delete-account", {200, "{}"});
    EXPECT_TRUE(awaitBool([&](auto done) { auth->deleteAccount(done); }));

    EXPECT_FALSE(secrets.items.contains(aiKey)) << "the account's AI key is gone";
    EXPECT_TRUE(secrets.items.contains({AITaskFormatter::keyService(), "llm.apiKey-someone-else"}));
    EXPECT_TRUE(notifier.pending().isEmpty());
    EXPECT_FALSE(secrets.items.contains({ElevenLabsVoice::kService, "apiKey-user-1"}));
    EXPECT_FALSE(secrets.items.contains({"com.sarvel.SarvelMeboApp.canvas-v2", "canvas.accessToken-user-1"}));
    EXPECT_FALSE(ElevenLabsVoice::shared()->hasKey());
    EXPECT_FALSE(prefs()->contains("canvas.host-user-1"));
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath("habits-user-1.json")));
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath("notes-user-1.json.unreadable")));
    EXPECT_FALSE(standInAccount()->userID());
    EXPECT_FALSE(stored("accessToken"));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Your account was deleted."));
    CanvasAPIManager::setShared(nullptr);
    AssistantHistoryStore::setShared(nullptr);
    VoiceAssistant::setShared(nullptr);
    ElevenLabsVoice::setShared(nullptr);
    AITaskFormatter::setShared(nullptr);
    Notifier::setShared(nullptr);
}
