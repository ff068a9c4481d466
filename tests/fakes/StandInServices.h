#pragma once

#include "account/CurrentAccount.h"
#include "account/KeychainStore.h"
#include "ai/AITaskFormatter.h"
#include "coursework/CanvasAPIManager.h"
#include "coursework/CourseworkReaders.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "platform/EventStore.h"
#include "platform/InputState.h"
#include "platform/LoginItem.h"
#include "platform/MediaPlayers.h"
#include "platform/Notifier.h"
#include "platform/ScriptRunner.h"
#include "platform/SessionEvents.h"
#include "platform/ShortcutsTool.h"
#include "platform/Workspace.h"
#include "TestLane.h"

// What a test builds a stand-in service with when the test sets its state by hand and never
// lets it reach the network: the test's preferences, the wall clock and readers that answer
// nothing.
class SilentCourseworkReaders final : public CourseworkReaders
{
public:
    void fetchCanvas(const CanvasRest::CanvasClient &, QObject *, Done<QList<CanvasAssignment>>) override {}
    void fetchFeed(const QUrl &, QObject *, Done<QList<CanvasAssignment>>) override {}
    void classroomSignIn(QObject *, Done<GoogleClassroom::Tokens>) override {}
    void cancelClassroomSignIn() override {}
    void classroomAccessToken(const QString &, QObject *, Done<QString>) override {}
    void fetchClassroom(const QString &, QObject *, Done<QList<CanvasAssignment>>) override {}
    void revokeClassroom(const QString &) override {}
};

// The account in use for the running test's services: one per test process, which the base
// fixture (SarvelTest) sets to none before and after every test. A test that needs two accounts
// side by side builds its own CurrentAccount objects.
inline CurrentAccount *standInAccount()
{
    static CurrentAccount account;
    return &account;
}

// A keyring that answers nothing, as a computer without one does.
inline KeychainStore *standInKeychain()
{
    static UnavailableSecretStore none;
    static TestLane lane;
    static KeychainStore keychain(&none, lane);
    return &keychain;
}

inline CanvasAPIManager::Services standInCanvasServices(KeychainStore &keychain = *standInKeychain())
{
    static SilentCourseworkReaders readers;
    return {&readers, Clock::system(), Preferences::standard(), keychain, *standInAccount()};
}

// `gate` answers whether the student may use AI at all.
inline AITaskFormatter::Services standInAIServices(AgeGate *gate, KeychainStore &keychain = *standInKeychain())
{
    return {Preferences::standard(), Clock::system(), WebScheduler::system(), gate, keychain, *standInAccount()};
}

// The desktop as a computer without its services answers: one of each per test process. Those
// the views' registrations reach are shared at the start of every test (see
// TestEnvironment::isolateProcess); a test shares its own fake in its set-up.
struct StandInPlatform
{
    Workspace workspace;
    Notifier notifier;
    ScriptRunner scripts;
    InputState input;
    EventStore events;
    SessionEvents session;
    MediaPlayers players;
    ShortcutsTool shortcuts;
    LoginItem loginItem;

    void share()
    {
        Workspace::setShared(&workspace);
        Notifier::setShared(&notifier);
        ScriptRunner::setShared(&scripts);
        InputState::setShared(&input);
        EventStore::setShared(&events);
    }
};

inline StandInPlatform &standInPlatform()
{
    static StandInPlatform platform;
    return platform;
}
