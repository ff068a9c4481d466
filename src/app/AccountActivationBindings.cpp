#include "AccountActivationBindings.h"

#include "account/AccountScope.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "coursework/CanvasAPIManager.h"
#include "habits/HabitStore.h"
#include "home/AccountActivation.h"
#include "notes/AppleNotesService.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"
#include "settings/AdminManager.h"
#include "settings/FeedbackManager.h"
#include "setup/WorkspaceLineup.h"
#include "shield/AppBlockingManager.h"
#include "signin/AgeGate.h"

#include <QCoreApplication>
#include <QTimer>

bool AccountActivationBindings::bind(AccountActivation &table)
{
    bool allBound = true;
    struct Binder
    {
        AccountActivation &table;
        bool &allBound;
        void bind(const QString &name, AccountActivation::Action action)
        {
            if (!table.bind(name, std::move(action))) {
                qWarning("AccountActivationBindings: no activation step is named %s", qPrintable(name));
                allBound = false;
            }
        }
    } a{table, allBound};
    table.scopeReader = [] { return AccountScope::userID(); };
    table.sourceLinked = [] { return CanvasAPIManager::shared()->linkMethod().has_value(); };

    // Step 1, whether the account is the one in scope, is read through `scopeReader` above.
    a.bind(QStringLiteral("noteAccount"), [](const QString &) {});
    a.bind(QStringLiteral("accountScope"), [](const QString &id) { AccountScope::setUserID(id); });
    a.bind(QStringLiteral("ageGate"), [](const QString &) { AgeGate::shared()->activateAccount(); });
    a.bind(QStringLiteral("habitStore"), [](const QString &id) { HabitStore::shared()->activate(id); });
    a.bind(QStringLiteral("appState"), [](const QString &id) { MeboAppStateManager::shared()->activateAccount(id); });
    a.bind(QStringLiteral("screenUsage"), [](const QString &) { ScreenUsageTracker::shared()->activateAccount(); });
    a.bind(QStringLiteral("nowPlaying"), [](const QString &) { NowPlayingService::shared()->activateAccount(); });
    a.bind(QStringLiteral("assignmentsSource"), [](const QString &) { CanvasAPIManager::shared()->activateAccount(); });
    a.bind(QStringLiteral("appBlocking"), [](const QString &) { AppBlockingManager::shared()->activateAccount(); });
    a.bind(QStringLiteral("adminManager"), [](const QString &) { AdminManager::shared()->activateAccount(); });
    a.bind(QStringLiteral("workspaceLineup"), [](const QString &) { WorkspaceLineup::shared()->activateAccount(); });
    a.bind(QStringLiteral("aiClient"), [](const QString &) { AITaskFormatter::shared()->activateAccount(); });
    a.bind(QStringLiteral("elevenLabsVoice"), [](const QString &) { ElevenLabsVoice::shared()->activateAccount(); });
    a.bind(QStringLiteral("notesApp"), [](const QString &) { AppleNotesService::shared()->activateAccount(); });
    a.bind(QStringLiteral("assistantReset"), [](const QString &) {
        VoiceAssistant::shared()->reset();
        // The saved conversations are read back here once the history store can load them.
    });
    // No hold-to-talk key is watched on this computer yet: the step has nothing to start.
    a.bind(QStringLiteral("assistantHotkey"), [](const QString &) {});
    a.bind(QStringLiteral("digestReset"), [](const QString &) { AIDigestStore::shared()->reset(); });
    // Not awaited and not kept: a slow or failed load never holds the window on the loader.
    a.bind(QStringLiteral("assignmentsRefresh"), [](const QString &) {
        QTimer::singleShot(0, CanvasAPIManager::shared(), [] { CanvasAPIManager::shared()->refresh(); });
    });
    // "markActivated" is the gate's own step.
    a.bind(QStringLiteral("feedbackManager"), [](const QString &) { FeedbackManager::shared()->activateAccount(); });
    return allBound;
}
