#include "AccountTeardownBindings.h"

#include "account/AccountScope.h"
#include "account/AccountTeardown.h"
#include "account/KeychainStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "coursework/CanvasAPIManager.h"
#include "habits/HabitStore.h"
#include "platform/Notifier.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"

bool AccountTeardownBindings::bind(AccountTeardown &table)
{
    bool allBound = true;
    auto t = [&](const QString &name, AccountTeardown::Action action) {
        if (!table.bind(name, std::move(action))) {
            qWarning("AccountTeardownBindings: no teardown step is named %s", qPrintable(name));
            allBound = false;
        }
    };
    t(QStringLiteral("session state"), [](const QString &) { MeboAppStateManager::shared()->deactivateAccount(); });
    t(QStringLiteral("habits"), [](const QString &) { HabitStore::shared()->deactivate(); });
    t(QStringLiteral("screen time"), [](const QString &) { ScreenUsageTracker::shared()->deactivate(); });
    t(QStringLiteral("listening counters"), [](const QString &) { NowPlayingService::shared()->deactivate(); });
    t(QStringLiteral("voice assistant"), [](const QString &) {
        VoiceAssistant::shared()->reset();
        VoiceAssistant::shared()->stopHotkey();
    });
    t(QStringLiteral("assistant history"), [](const QString &) { AssistantHistoryStore::shared()->setConversations({}); });
    t(QStringLiteral("assignments source"), [](const QString &) { CanvasAPIManager::shared()->unlink(); });
    t(QStringLiteral("AI key"), [](const QString &) { AITaskFormatter::shared()->removeAPIKey(); });
    t(QStringLiteral("ElevenLabs key"), [](const QString &) {
        KeychainStore::removeAsync(ElevenLabsVoice::kService, QStringLiteral("apiKey") + AccountScope::suffix(),
                                   ElevenLabsVoice::shared());
        ElevenLabsVoice::shared()->setHasKey(false);
    });
    t(QStringLiteral("pending notifications"), [](const QString &) { Notifier::shared()->removeAllPending(); });
    t(QStringLiteral("local data"), [](const QString &userID) { AccountScope::eraseLocalData(userID); });
    return allBound;
}
