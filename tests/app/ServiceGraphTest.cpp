// The application's services, built as the application builds them, in a temporary home with
// stand-ins for what would touch this computer's desktop: every C++ singleton the views import
// from the Sarvel module must be the application's own instance, not one made on the side.
#include "AppGraph.h"
#include "AudioChimePlayer.h"
#include "FakeSpeechSynthesizer.h"
#include "EventLoopWait.h"
#include "StandInAccountServices.h"

#include "account/AgeGate.h"
#include "account/KeychainStore.h"
#include "account/AuthManager.h"
#include "account/CurrentAccount.h"
#include "account/TurnstileGate.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/ServicesAssistantWorld.h"
#include "assistant/VoiceAssistant.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "guards/SessionGuards.h"
#include "habits/HabitStore.h"
#include "home/AuthGateModel.h"
#include "notes/AppleNotesService.h"
#include "screentime/LaunchAtLogin.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenTimeDays.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "session/WindowTitleBar.h"
#include "admin/AdminManager.h"
#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"
#include "setup/RephraseClient.h"
#include "setup/WorkspaceLineup.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <atomic>
#include <memory>
#include <QWindow>
#include <type_traits>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

namespace {

// The names the module exports as C++ singletons, read from its type description.
QStringList cppSingletons()
{
    QFile f(QStringLiteral(SARVEL_QMLTYPES));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList names;
    static const QRegularExpression exportLine(QStringLiteral("exports: \\[\"Sarvel/(\\w+) [0-9.]+\""));
    // One component a block: from one "Component {" to the next.
    for (const QString &block : text.split(QStringLiteral("Component {"))) {
        if (!block.contains(QStringLiteral("isSingleton: true")))
            continue;
        const auto m = exportLine.match(block);
        if (m.hasMatch())
            names.append(m.captured(1));
    }
    return names;
}

} // namespace

class ServiceGraph : public AppGraph
{
protected:
    // Every service field that a view may reach, by its C++ type.
    QHash<QByteArray, QObject *> servicesByType() const
    {
        QHash<QByteArray, QObject *> all;
        auto add = [&all](auto *service) {
            if constexpr (std::is_base_of_v<QObject, std::remove_pointer_t<decltype(service)>>) {
                if (service)
                    all.insert(service->metaObject()->className(), service);
            }
        };
        const AppServices &s = services;
        add(s.turnstile), add(s.auth), add(s.ageGate), add(s.admin), add(s.updater), add(s.ai), add(s.digests);
        add(s.rephrase), add(s.lineup), add(s.coursework), add(s.assistantHistory), add(s.voice), add(s.assistant);
        add(s.calendar), add(s.screenTimeDays), add(s.habits), add(s.blocking), add(s.focusMode), add(s.checkIns);
        add(s.videoChecks), add(s.screenUsage), add(s.nowPlaying), add(s.launchAtLogin), add(s.notes), add(s.motion);
        add(s.introCover), add(s.titleBar);
        add(s.state), add(s.quit), add(s.commands), add(s.guards), add(s.feedback), add(s.gate);
        return all;
    }
};

TEST_F(ServiceGraph, EverySingletonTheViewsImportIsTheApplicationsInstance)
{
    const QStringList names = cppSingletons();
    ASSERT_GT(names.size(), 10) << "the module's type description was not read";
    const QHash<QByteArray, QObject *> built = servicesByType();
    ASSERT_TRUE(built.contains("MeboAppStateManager"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Importing the module registers its types, as a view's first import does.
    QQmlComponent importer(&engine);
    importer.setData("import QtQml\nimport Sarvel\nQtObject {}\n", QUrl());
    std::unique_ptr<QObject> imported(importer.create());
    ASSERT_TRUE(imported) << importer.errorString().toStdString();
    int services = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const int id = qmlTypeId("Sarvel", 1, 0, name.toUtf8().constData());
        ASSERT_GE(id, 0);
        QObject *instance = engine.singletonInstance<QObject *>(id);
        ASSERT_TRUE(instance) << "the singleton could not be made";
        const auto own = built.constFind(instance->metaObject()->className());
        if (own == built.constEnd())
            continue; // not a service of the application (a table of rules, the fonts)
        ++services;
        EXPECT_EQ(instance, own.value()) << "a second " << instance->metaObject()->className();
        EXPECT_EQ(QQmlEngine::objectOwnership(instance), QQmlEngine::CppOwnership) << "the engine would delete the service";
    }
    EXPECT_GE(services, 5);
}

TEST_F(ServiceGraph, TheVideoCheckWeighsTheGoalOfTheSessionAsItStandsNow)
{
    EXPECT_EQ(services.videoChecks->goal(), QString());
    services.state->startSession(QStringLiteral("Revise calculus"), 25, QString(), false);
    EXPECT_EQ(services.videoChecks->goal(), "Revise calculus");
    services.state->startSession(QStringLiteral("Logic gates"), 25, QString(), false);
    EXPECT_EQ(services.videoChecks->goal(), "Logic gates");
}

TEST_F(ServiceGraph, AnAccountThatGoesTakesItsRunningSessionWithIt)
{
    services.account->setUserID(QStringLiteral("acct-a"));
    services.state->activateAccount(QStringLiteral("acct-a"));
    services.state->startSession(QStringLiteral("Revise calculus"), 25, QString(), false);
    ASSERT_TRUE(services.state->isTimerActive());
    const QString saved = services.state->accountFileURL(QStringLiteral("session"));
    ASSERT_TRUE(QFile::exists(saved));

    // The gate says the account went (signed out, or another signed in).
    emit services.gate->accountLeft(QStringLiteral("acct-a"));
    EXPECT_FALSE(services.state->isTimerActive());
    EXPECT_EQ(services.state->focusGoal(), QString());
    EXPECT_FALSE(services.blocking->isEnforcing());
    EXPECT_TRUE(QFile::exists(saved)) << "the session is kept for its account's next sign-in";
}

// The assistant's world reads services built after the assistant, and deleted before it at quit.
// Whatever still reaches the assistant while the graph is taken down (its voice ending, a turn,
// a timer) must find those services gone, not freed.
class AssistantTeardown : public AppGraph
{
protected:
    void SetUp() override
    {
        services.speechSynthesizer = &synth;
        AppGraph::SetUp();
    }
    FakeSpeechSynthesizer synth;
};

TEST_F(AssistantTeardown, WhatReachesTheAssistantMidwayFindsTheLaterServicesGone)
{
    services.state->startSession(QStringLiteral("Revise calculus"), 25, QString(), false);
    ASSERT_TRUE(services.assistantWorld->day().isTimerActive);
    services.assistant->startConversation(false); // listening is due on a timer
    services.assistant->speak(QStringLiteral("Nice work on the outline."));
    ASSERT_EQ(services.assistant->phase(), VoiceAssistant::Phase::speaking); // other media lowered

    VoiceAssistant *assistant = services.assistant;
    ServicesAssistantWorld *world = services.assistantWorld;
    std::optional<AssistantDay> midway;
    // The calendar is the last of the later services to go; the assistant and its world are next.
    QObject::connect(services.calendar, &QObject::destroyed, [&] {
        midway = world->day();
        synth.finish(); // the reply's voice ends: media are put back
        assistant->send(QStringLiteral("What's next?")); // a turn reads the day
        assistant->confirmProposal(false);
    });
    services.destroy();

    ASSERT_TRUE(midway) << "the calendar was not deleted before the assistant";
    EXPECT_FALSE(midway->isTimerActive);
    EXPECT_EQ(midway->focusGoal, QString());
    EXPECT_FALSE(midway->calendarConnected);
    EXPECT_FALSE(midway->musicPlayerTrack);
    // The timers the assistant left go with it.
    QCoreApplication::processEvents();
}

TEST_F(ServiceGraph, QuittingWhileALaneHoldsASlowJobWaitsOnlyItsBound)
{
    // A keyring call that waits on a person (a locked keyring's prompt) when the student quits.
    auto release = std::make_shared<QSemaphore>();
    auto ended = std::make_shared<QSemaphore>();
    services.lanes.keyring.post([release, ended] {
        release->acquire();
        ended->release();
    });
    // A write asked for just before waits its turn behind it.
    auto wrote = std::make_shared<std::atomic<bool>>(false);
    services.keychain->setAsync(QStringLiteral("secret"), QStringLiteral("svc"), QStringLiteral("acct"), &owner,
                                [wrote](bool ok) { *wrote = ok; });

    QElapsedTimer quitting;
    quitting.start();
    services.destroy();
    const qint64 waited = quitting.elapsed();
    const int bound = services.lanes.keyring.exitBoundMs();
    EXPECT_GE(waited, bound - 50) << "the keychain gave the call its time";
    EXPECT_LT(waited, bound + 3000) << "the end waited past the keyring lane's bound";

    // The call ends by itself later; what was queued behind it never starts once its owner went.
    release->release();
    EXPECT_TRUE(ended->tryAcquire(1, 5000));
    EXPECT_TRUE(services.lanes.keyring.drain(5000));
    EXPECT_FALSE(secrets.items.contains(qMakePair(QStringLiteral("svc"), QStringLiteral("acct"))));
    EXPECT_FALSE(*wrote);
}

// The assistant asks the desktop session whether Sarvel is in front (the hold key ticks only
// while another application is): the application's own state, which follows its windows.
TEST_F(ServiceGraph, TheAssistantSeesWhetherTheApplicationIsInFront)
{
    // No window of this process is in front until one is activated (in a run of one case).
    EXPECT_EQ(services.assistantWorld->isApplicationActive(), QGuiApplication::applicationState() == Qt::ApplicationActive);

    QWindow window;
    window.resize(120, 80);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 10000));
    EXPECT_TRUE(services.assistantWorld->isApplicationActive());
}

// A test's account services are the account group without its sign-in step, so the steps after
// it must stand without one: the admin check answers as for an account that is no administrator,
// and the feedback prompt counts no session as running.
TEST(AccountGroupWithoutSignIn, AnswersAsAnAccountThatIsNoAdministratorAndSeesNoSession)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TestEnvironment::useRoot(home.path());
    Preferences prefs(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
    CurrentAccount account;
    account.setUserID(QStringLiteral("acct-1"));
    const StandInAccountServices group(&prefs, &account);
    ASSERT_TRUE(group.admin && group.feedback);

    group.admin->activateAccount();
    EXPECT_FALSE(group.admin->isAdmin());
    group.admin->refresh(false);
    EXPECT_EQ(group.admin->errorText(), AdminManager::notAdminText());
    EXPECT_FALSE(group.admin->isFetching());

    // Long after the account was first seen, the prompt is due; no running session holds it back.
    group.feedback->activateAccount();
    EXPECT_FALSE(group.feedback->isPresented());
    group.feedback->checkIfDue(QDateTime::currentDateTime().addDays(60));
    EXPECT_TRUE(group.feedback->isPresented());
}
