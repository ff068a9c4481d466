#include "AccountTeardownBindings.h"

#include "AppServices.h"

#include "account/AccountScope.h"
#include "account/CurrentAccount.h"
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

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

bool AccountTeardownBindings::bind(AccountTeardown &table, const AppServices &services)
{
    bool allBound = true;
    const AppServices *s = &services;
    auto t = [&](const QString &name, AccountTeardown::Action action) {
        if (!table.bind(name, std::move(action))) {
            qCWarning(lcApp, "AccountTeardownBindings: no teardown step is named %s", qPrintable(name));
            allBound = false;
        }
    };
    t(QStringLiteral("session state"), [s](const QString &) { s->state->deactivateAccount(); });
    t(QStringLiteral("habits"), [s](const QString &) { s->habits->deactivate(); });
    t(QStringLiteral("screen time"), [s](const QString &) { s->screenUsage->deactivate(); });
    t(QStringLiteral("listening counters"), [s](const QString &) { s->nowPlaying->deactivate(); });
    t(QStringLiteral("voice assistant"), [s](const QString &) {
        s->assistant->reset();
        s->assistant->stopHotkey();
    });
    t(QStringLiteral("assistant history"), [s](const QString &) { s->assistantHistory->setConversations({}); });
    t(QStringLiteral("assignments source"), [s](const QString &) { s->coursework->unlink(); });
    t(QStringLiteral("AI key"), [s](const QString &) { s->ai->removeAPIKey(); });
    t(QStringLiteral("ElevenLabs key"), [s](const QString &) {
        s->keychain->removeAsync(ElevenLabsVoice::kService, s->voice->keyAccount(), s->voice);
        s->voice->setHasKey(false);
    });
    t(QStringLiteral("pending notifications"), [s](const QString &) { s->notifier->removeAllPending(); });
    t(QStringLiteral("local data"), [s](const QString &userID) { AccountScope::eraseLocalData(s->prefs, *s->account, userID); });
    return allBound;
}
