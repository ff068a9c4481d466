#include "AccountActivationBindings.h"

#include "AppServices.h"

#include "account/AgeGate.h"
#include "account/CurrentAccount.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/SaveNotice.h"
#include "habits/HabitStore.h"
#include "home/AccountActivation.h"
#include "notes/AppleNotesService.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"
#include "session/RestCarry.h"
#include "settings/FeedbackManager.h"
#include "setup/WorkspaceLineup.h"
#include "shield/AppBlockingManager.h"

#include <QCoreApplication>
#include <QTimer>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

bool AccountActivationBindings::bind(AccountActivation &table, const AppServices &services)
{
    bool allBound = true;
    struct Binder
    {
        AccountActivation &table;
        bool &allBound;
        void bind(const QString &name, AccountActivation::Action action)
        {
            if (!table.bind(name, std::move(action))) {
                qCWarning(lcApp, "AccountActivationBindings: no activation step is named %s", qPrintable(name));
                allBound = false;
            }
        }
    } a{table, allBound};
    const AppServices *s = &services;
    table.scopeReader = [s] { return s->account->userID(); };
    table.sourceLinked = [s] { return s->coursework->linkMethod().has_value(); };

    // Step 1, whether the account is the one in scope, is read through `scopeReader` above.
    a.bind(QStringLiteral("noteAccount"), [](const QString &) {});
    // The stores still hold the account in scope: what it could not save is written to its files.
    a.bind(QStringLiteral("unsavedChanges"), [s](const QString &) {
        if (s->saveNotice)
            s->saveNotice->retry();
    });
    a.bind(QStringLiteral("accountScope"), [s](const QString &id) { s->account->setUserID(id); });
    a.bind(QStringLiteral("ageGate"), [s](const QString &) { s->ageGate->activateAccount(); });
    a.bind(QStringLiteral("habitStore"), [s](const QString &id) { s->habits->activate(id); });
    a.bind(QStringLiteral("appState"), [s](const QString &id) { s->state->activateAccount(id); });
    a.bind(QStringLiteral("screenUsage"), [s](const QString &) { s->screenUsage->activateAccount(); });
    a.bind(QStringLiteral("nowPlaying"), [s](const QString &) { s->nowPlaying->activateAccount(); });
    a.bind(QStringLiteral("assignmentsSource"), [s](const QString &) { s->coursework->activateAccount(); });
    a.bind(QStringLiteral("appBlocking"), [s](const QString &) { s->blocking->activateAccount(); });
    // After a rest the answers the process had come back without asking again.
    a.bind(QStringLiteral("adminManager"), [s](const QString &id) {
        if (const auto known = s->restCarry ? s->restCarry->takeAdmin(id) : std::nullopt)
            s->admin->activateAccountKnown(*known);
        else
            s->admin->activateAccount();
    });
    a.bind(QStringLiteral("workspaceLineup"), [s](const QString &) { s->lineup->activateAccount(); });
    a.bind(QStringLiteral("aiClient"), [s](const QString &) { s->ai->activateAccount(); });
    a.bind(QStringLiteral("elevenLabsVoice"), [s](const QString &) { s->voice->activateAccount(); });
    a.bind(QStringLiteral("notesApp"), [s](const QString &) { s->notes->activateAccount(); });
    a.bind(QStringLiteral("assistantReset"), [s](const QString &) {
        s->assistant->reset();
        s->assistantHistory->setConversations(s->assistantHistory->load());
    });
    a.bind(QStringLiteral("assistantHotkey"), [s](const QString &) { s->assistant->startHotkey(); });
    a.bind(QStringLiteral("digestReset"), [s](const QString &id) {
        s->digests->reset();
        std::optional<AIDigestStore::Digest> reminders, week;
        if (s->restCarry && s->restCarry->takeDigests(id, &reminders, &week)) {
            if (reminders)
                s->digests->setReminders(*reminders);
            if (week)
                s->digests->setWeek(*week);
        }
    });
    // Not awaited and not kept: a slow or failed load never holds the window on the loader.
    a.bind(QStringLiteral("assignmentsRefresh"), [s](const QString &id) {
        QList<CanvasAssignment> list;
        std::optional<QDateTime> synced;
        if (s->restCarry && s->restCarry->takeAssignments(id, &list, &synced)) {
            s->coursework->restoreFetched(list, synced);
            return;
        }
        QTimer::singleShot(0, s->coursework, [s] { s->coursework->refresh(); });
    });
    // "markActivated" is the gate's own step.
    a.bind(QStringLiteral("feedbackManager"), [s](const QString &) { s->feedback->activateAccount(); });
    return allBound;
}
