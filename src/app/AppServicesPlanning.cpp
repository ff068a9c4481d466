#include "AppServices.h"

#include "account/AuthManager.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/ServicesAssistantWorld.h"
#include "assistant/VoiceAssistant.h"
#include "assistant/VoiceFiles.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "coursework/CourseworkReaders.h"
#include "design/MotionPreference.h"
#include "habits/HabitStore.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"
#include "foundation/WebScheduler.h"
#include "platform/AudioCapture.h"
#include "platform/SpeechPlayer.h"
#include "platform/SpeechRecognizer.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/VoiceEngine.h"
#include "platform/Worker.h"
#include "setup/RephraseClient.h"
#include "setup/WorkspaceLineup.h"
#include "shield/InstalledAppsScanner.h"
#include "session/FocusSound.h"

#include <memory>

// Built at launch in a quiet state: none of these reads the keyring, starts a timer or sends a
// request until the account's activation (or a view) asks it to.
void AppServices::buildPlanning(QObject *owner)
{
    buildPlanningServices(owner);
    buildAssistant(owner);
}

void AppServices::buildPlanningServices(QObject *owner)
{
    ai = own(new AITaskFormatter({prefs, clock, WebScheduler::system(), ageGate, *keychain, *account}, owner));
    AITaskFormatter::setShared(ai);
    digests = own(new AIDigestStore(owner));
    AIDigestStore::setShared(digests);
    rephrase = own(new RephraseClient(ai, owner));
    RephraseClient::setShared(rephrase);

    lineup = own(new WorkspaceLineup(prefs, account, owner));
    lineup->setScanner([ws = workspace, scans = &lanes.background](QObject *context,
                                                                   std::function<void(const QList<InstalledApp> &)> done) {
        InstalledAppsScanner::scanAsync(false, context, std::move(done), ws, *scans);
    });
    WorkspaceLineup::setShared(lineup);

    // The readers go after the service that reads through them, and before the web sign-in
    // session they use.
    if (!courseworkReaders)
        courseworkReaders = own(CourseworkReaders::network(webAuth, lanes.background).release());
    coursework = own(new CanvasAPIManager({courseworkReaders, clock, prefs, *keychain, *account}, owner));
    CanvasAPIManager::setShared(coursework);

    assistantHistory = own(new AssistantHistoryStore(account, owner));
    AssistantHistoryStore::setShared(assistantHistory);
    voice = own(new ElevenLabsVoice(prefs, WebScheduler::system(), *keychain, account, owner));
    ElevenLabsVoice::setShared(voice);
}

void AppServices::buildAssistant(QObject *owner)
{
    // The rest of the application reaches the assistant's world in the wire step.
    assistantWorld = own(new ServicesAssistantWorld(owner));
    VoiceAssistant::Services va;
    va.prefs = prefs;
    va.scheduler = WebScheduler::system();
    va.clock = clock;
    va.ai = ai;
    va.history = assistantHistory;
    va.world = assistantWorld;
    va.recognizer = speechRecognizer;
    va.capture = audioCapture;
    va.synthesizer = speechSynthesizer;
    va.player = speechPlayer;
    va.engine = voiceEngine;
    va.input = input;
    va.elevenLabs = voice;
    va.elevenLabsSpeech = [voice = voice](const QString &text, const QString &voiceID,
                                          std::function<void(std::optional<SpeechAudio>)> done) {
        voice->speech(text, voiceID, voice, [done = std::move(done)](const std::optional<SpeechAudio> &audio) { done(audio); });
    };
    va.worker = &Worker::background();
    va.voiceModelRoot = VoiceFiles::defaultModelRoot();
    va.voiceFilesAddress = VoiceFiles::releaseAddress();
    va.voiceFilesDigest = VoiceFiles::releaseDigest();
    assistant = own(new VoiceAssistant(va, owner));
    VoiceAssistant::setShared(assistant);
}

void AppServices::wirePlanning()
{
    // The world holds these weakly: the groups built after it are deleted before it at quit.
    ServicesAssistantWorld::Services world;
    world.clock = clock;
    world.state = state;
    world.calendar = calendar;
    world.coursework = coursework;
    world.habits = habits;
    world.screenUsage = screenUsage;
    world.nowPlaying = nowPlaying;
    world.auth = auth;
    world.motion = motion;
    world.isApplicationActive = isApplicationActive;
    world.playStartSound = [chime = chime] {
        if (chime)
            chime->play(ServicesAssistantWorld::tickSound(), 0.5);
    };
    assistantWorld->setServices(world);
    // Another application coming to the front ends a conversation.
    if (onApplicationResigned)
        onApplicationResigned(assistant, [a = assistant] { a->applicationResignedActive(); });
}
