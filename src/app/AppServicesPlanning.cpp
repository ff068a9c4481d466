#include "AppServices.h"

#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "coursework/CanvasAPIManager.h"
#include "coursework/CourseworkReaders.h"
#include "foundation/WebScheduler.h"
#include "setup/RephraseClient.h"
#include "setup/WorkspaceLineup.h"
#include "shield/InstalledAppsScanner.h"

#include <memory>

// Built at launch in a quiet state: none of these reads the keyring, starts a timer or sends a
// request until the account's activation (or a view) asks it to.
void AppServices::buildPlanning(QObject *owner)
{
    ai = own(new AITaskFormatter({prefs, clock, WebScheduler::system(), ageGate}, owner));
    AITaskFormatter::setShared(ai);
    digests = own(new AIDigestStore(owner));
    AIDigestStore::setShared(digests);
    rephrase = own(new RephraseClient(ai, owner));
    RephraseClient::setShared(rephrase);

    lineup = own(new WorkspaceLineup(prefs, owner));
    lineup->setScanner([ws = workspace](QObject *context, std::function<void(const QList<InstalledApp> &)> done) {
        InstalledAppsScanner::scanAsync(false, context, std::move(done), ws);
    });
    WorkspaceLineup::setShared(lineup);

    // The readers go after the service that reads through them, and before the web sign-in
    // session they use.
    CourseworkReaders *readers = own(CourseworkReaders::network(webAuth).release());
    coursework = own(new CanvasAPIManager({readers, clock, prefs}, owner));
    CanvasAPIManager::setShared(coursework);

    assistantHistory = own(new AssistantHistoryStore(owner));
    AssistantHistoryStore::setShared(assistantHistory);
    voice = own(new ElevenLabsVoice(prefs, WebScheduler::system(), owner));
    ElevenLabsVoice::setShared(voice);
    assistant = own(new VoiceAssistant(prefs, owner));
    VoiceAssistant::setShared(assistant);
}

void AppServices::wirePlanning() {}
