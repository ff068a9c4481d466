#include "AccountTeardownBindings.h"

#include "AppServices.h"
#include "ServiceOrShared.h"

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

bool AccountTeardownBindings::bind(AccountTeardown &table, const AppServices &services)
{
    bool allBound = true;
    const AppServices *s = &services;
    auto t = [&](const QString &name, AccountTeardown::Action action) {
        if (!table.bind(name, std::move(action))) {
            qWarning("AccountTeardownBindings: no teardown step is named %s", qPrintable(name));
            allBound = false;
        }
    };
    t(QStringLiteral("session state"), [s](const QString &) { serviceOr(s->state)->deactivateAccount(); });
    t(QStringLiteral("habits"), [s](const QString &) { serviceOr(s->habits)->deactivate(); });
    t(QStringLiteral("screen time"), [s](const QString &) { serviceOr(s->screenUsage)->deactivate(); });
    t(QStringLiteral("listening counters"), [s](const QString &) { serviceOr(s->nowPlaying)->deactivate(); });
    t(QStringLiteral("voice assistant"), [s](const QString &) {
        serviceOr(s->assistant)->reset();
        serviceOr(s->assistant)->stopHotkey();
    });
    t(QStringLiteral("assistant history"), [s](const QString &) { serviceOr(s->assistantHistory)->setConversations({}); });
    t(QStringLiteral("assignments source"), [s](const QString &) { serviceOr(s->coursework)->unlink(); });
    t(QStringLiteral("AI key"), [s](const QString &) { serviceOr(s->ai)->removeAPIKey(); });
    t(QStringLiteral("ElevenLabs key"), [s](const QString &) {
        KeychainStore::removeAsync(ElevenLabsVoice::kService, QStringLiteral("apiKey") + AccountScope::suffix(),
                                   serviceOr(s->voice));
        serviceOr(s->voice)->setHasKey(false);
    });
    t(QStringLiteral("pending notifications"), [s](const QString &) { serviceOr(s->notifier)->removeAllPending(); });
    t(QStringLiteral("local data"), [](const QString &userID) { AccountScope::eraseLocalData(userID); });
    return allBound;
}
