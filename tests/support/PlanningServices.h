#pragma once

#include "StandInServices.h"

#include "account/AgeGate.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "setup/RephraseClient.h"
#include "setup/WorkspaceLineup.h"

// The AI, set-up, coursework and assistant services as the application builds them, on the
// preferences in force when made, shared for the pages a test loads. A test that stands in its
// own service shares it after this; taking this down unshares all of them.
class PlanningServices
{
public:
    PlanningServices()
    {
        AITaskFormatter::setShared(&ai);
        AIDigestStore::setShared(&digests);
        RephraseClient::setShared(&rephrase);
        WorkspaceLineup::setShared(&lineup);
        CanvasAPIManager::setShared(&canvas);
        AssistantHistoryStore::setShared(&history);
        ElevenLabsVoice::setShared(&voice);
        VoiceAssistant::setShared(&assistant);
    }
    ~PlanningServices()
    {
        VoiceAssistant::setShared(nullptr);
        ElevenLabsVoice::setShared(nullptr);
        AssistantHistoryStore::setShared(nullptr);
        CanvasAPIManager::setShared(nullptr);
        WorkspaceLineup::setShared(nullptr);
        RephraseClient::setShared(nullptr);
        AIDigestStore::setShared(nullptr);
        AITaskFormatter::setShared(nullptr);
    }
    PlanningServices(const PlanningServices &) = delete;
    PlanningServices &operator=(const PlanningServices &) = delete;

    AgeGate gate{Clock::system(), Preferences::standard(), standInAccount(), nullptr};
    AITaskFormatter ai{standInAIServices(&gate)};
    AIDigestStore digests;
    RephraseClient rephrase{&ai};
    WorkspaceLineup lineup{Preferences::standard(), standInAccount()};
    CanvasAPIManager canvas{standInCanvasServices()};
    AssistantHistoryStore history{standInAccount()};
    ElevenLabsVoice voice{Preferences::standard(), WebScheduler::system(), *standInKeychain(), standInAccount()};
    VoiceAssistant assistant{Preferences::standard()};
};
