#pragma once

#include "platform/Worker.h"
#include "session/MeboAppStateManager.h"

#include <QObject>

#include <functional>
#include <vector>

class AIDigestStore;
class AITaskFormatter;
class AdminManager;
class AdminSnapshot;
class AgeGate;
class AppBlockingManager;
class AppCommands;
class AppUpdater;
class AppleCalendarBridge;
class AppleNotesService;
class AssistantHistoryStore;
class AudioCapture;
class AuthGateModel;
class AuthManager;
class CanvasAPIManager;
class ChimePlayer;
class CheckInWindowManager;
class Clock;
class CourseworkReaders;
class CurrentAccount;
class ElevenLabsVoice;
class EventStore;
class FeedbackManager;
class FocusModeManager;
class HabitStore;
class InputState;
class LaunchAtLogin;
class LoginItem;
class MediaPlayers;
class QUrl;
class IntroCover;
class MotionPreference;
class WindowTitleBar;
class Notifier;
class NowPlayingService;
class Preferences;
class QuitController;
struct RestCarry;
class RephraseClient;
class ScreenTimeDays;
class ScreenUsageTracker;
class ServicesAssistantWorld;
class ScriptRunner;
class SecretStore;
class KeychainStore;
class SessionEvents;
class SaveNotice;
class SessionGuards;
class SpeechPlayer;
class SpeechRecognizer;
class SpeechSynthesizer;
class ShortcutsTool;
class TurnstileGate;
class VideoCheckManager;
class VoiceAssistant;
class VoiceEngine;
class WebAuthSession;
class Workspace;
class WorkspaceLineup;

// The worker lanes of the application, owned here and handed to the services that use them. A
// lane of its own wherever the order across services does not matter (a tab sweep waiting on a
// browser holds up no reading of notes), and each states how long the end of the process waits
// for the job it is running; past that, the end logs it and goes on.
struct AppLanes
{
    ThreadWorker keyring{1, 2000};        // every keyring call, in order; one can wait on a person
    ThreadWorker sweeps{1, 3000};         // the Shield's tab sweeps, one at a time
    ThreadWorker frontTab{1, 3000};       // screen time's reads of the front tab
    ThreadWorker notes{1, 3000};          // the notes app's listings and openings
    ThreadWorker media{1, 3000};          // the media players, one call after another
    ThreadWorker desktopEntries{1, 5000}; // reading the desktop entries
    ThreadWorker speech{1, 5000};         // the speech decoder
    ThreadWorker updates{1, 5000};        // an update's download written, a failed one's folder removed
    ThreadWorker background{QThread::idealThreadCount(), 1000}; // short work in any order (a page parsed)
};

// Every service of the application, built once in dependency order by build() and deleted in
// the reverse order. Each group is built in its own file; a group uses only what the groups
// before it built, and anything it needs from a later one is connected in its wire step, which
// runs once every group is built.
struct AppServices
{
    AppServices() = default;
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;
    ~AppServices() { destroy(); }

    // Declared first, so they go after every service that uses them.
    AppLanes lanes;

    // Foundation
    Preferences *prefs = nullptr;
    Clock *clock = nullptr;

    // This computer (AppServicesPlatform.cpp)
    SecretStore *secrets = nullptr;
    KeychainStore *keychain = nullptr;
    EventStore *events = nullptr;
    Workspace *workspace = nullptr;
    ScriptRunner *scripts = nullptr;
    ShortcutsTool *shortcuts = nullptr;
    WebAuthSession *webAuth = nullptr;
    Notifier *notifier = nullptr;
    InputState *input = nullptr;
    LoginItem *loginItem = nullptr;
    MediaPlayers *mediaPlayers = nullptr;
    SessionEvents *sessionEvents = nullptr;
    ChimePlayer *chime = nullptr;
    // Speech: none means the unavailable default of each.
    SpeechRecognizer *speechRecognizer = nullptr;
    AudioCapture *audioCapture = nullptr;
    SpeechSynthesizer *speechSynthesizer = nullptr;
    SpeechPlayer *speechPlayer = nullptr;
    VoiceEngine *voiceEngine = nullptr;
    // The desktop session as the services see it: whether this application is in front, a call
    // each time another application comes to the front, and the web browser. Unset, the
    // application is never in front and opens no page.
    std::function<bool()> isApplicationActive;
    std::function<void(QObject *context, std::function<void()> resigned)> onApplicationResigned;
    std::function<void(const QUrl &)> openUrl;

    // The account (AppServicesAccount.cpp)
    CurrentAccount *account = nullptr; // whose data is in use; the activation sets it
    TurnstileGate *turnstile = nullptr;
    AuthManager *auth = nullptr;
    AgeGate *ageGate = nullptr;
    AdminManager *admin = nullptr;
    AdminSnapshot *adminSnapshot = nullptr;
    AppUpdater *updater = nullptr;

    // AI, planning, coursework and the assistant (AppServicesPlanning.cpp)
    AITaskFormatter *ai = nullptr;
    AIDigestStore *digests = nullptr;
    RephraseClient *rephrase = nullptr;
    WorkspaceLineup *lineup = nullptr;
    CourseworkReaders *courseworkReaders = nullptr; // set before the group, kept; none means the network's
    CanvasAPIManager *coursework = nullptr;
    AssistantHistoryStore *assistantHistory = nullptr;
    ElevenLabsVoice *voice = nullptr;
    ServicesAssistantWorld *assistantWorld = nullptr;
    VoiceAssistant *assistant = nullptr;

    // The Shield, calendar, habits, notes and screen time (AppServicesShield.cpp)
    AppleCalendarBridge *calendar = nullptr;
    ScreenTimeDays *screenTimeDays = nullptr;
    HabitStore *habits = nullptr;
    AppBlockingManager *blocking = nullptr;
    FocusModeManager *focusMode = nullptr;
    CheckInWindowManager *checkIns = nullptr;
    VideoCheckManager *videoChecks = nullptr;
    ScreenUsageTracker *screenUsage = nullptr;
    NowPlayingService *nowPlaying = nullptr;
    LaunchAtLogin *launchAtLogin = nullptr;
    AppleNotesService *notes = nullptr;

    // The session and the windows' state (AppServicesSession.cpp)
    MotionPreference *motion = nullptr;
    IntroCover *introCover = nullptr;
    WindowTitleBar *titleBar = nullptr;
    SaveNotice *saveNotice = nullptr;
    MeboAppStateManager *state = nullptr;
    QuitController *quit = nullptr;
    AppCommands *commands = nullptr;
    SessionGuards *guards = nullptr;
    FeedbackManager *feedback = nullptr;
    AuthGateModel *gate = nullptr;

    // What the process held before it started afresh from a rest, for the activation of the
    // same account; not owned. Null after an ordinary start.
    RestCarry *restCarry = nullptr;

    // Builds every group in order, each service parented to `owner`. A platform service set
    // before the build is kept (a test hands in its stand-ins) and stays the caller's.
    void build(QObject *owner);
    // Every group after this computer's, and their wiring: what build() does once the devices
    // are there. A test that hands in its own devices may call it, or only the steps it needs.
    void buildGroups(QObject *owner);
    // Deletes what build() made, the last built first. Runs once the windows are gone; nothing
    // reads the fields after it.
    void destroy();

    // The groups and wire steps of buildGroups(), in its order. The Shield group keeps a habit
    // store and a focus mode set before it, as the platform group keeps a device; the account
    // group keeps an account, and the planning group the coursework readers.
    void buildAccount(QObject *owner);
    void buildPlanning(QObject *owner);
    void buildShield(QObject *owner);
    void buildSession(QObject *owner);
    void buildAccountLate(QObject *owner);
    void wireAccount();
    void wirePlanning();
    void wireShield();
    void wireSession();
    // The steps of those groups, in their order, for a test that needs only some of a group:
    // the account group is its state (the account in use, the human check), the sign-in (which
    // reads the stored session from the keyring at once) and the services on them, which work
    // without a sign-in; the planning group is its services and the voice assistant over them;
    // the session group is the windows' looks, the session's state and the root gate.
    void buildAccountState(QObject *owner);
    void buildSignIn(QObject *owner);
    void buildAccountServices(QObject *owner);
    void buildPlanningServices(QObject *owner);
    void buildAssistant(QObject *owner);
    void buildLooks(QObject *owner);
    void buildSessionState(QObject *owner);
    void buildGate(QObject *owner);
    // What the session's state is built on, from the fields built so far.
    MeboAppStateManager::Services stateServices() const;

private:
    // Records `service` as built here, for destroy() to delete in the reverse order.
    template <class T> T *own(T *service)
    {
        m_owned.push_back([service] { delete service; });
        return service;
    }
    std::vector<std::function<void()>> m_owned;

    void buildPlatform(QObject *owner);
};
