#pragma once

#include "AppServices.h"
#include "ShieldServicesForTests.h"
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
#include "setup/RephraseClient.h"
#include "setup/WorkspaceLineup.h"

// The AI, set-up, coursework and assistant services, built by the application's own planning
// group on the preferences in force when made, the shared stand-in desktop, a keyring that
// answers nothing, coursework readers that never reach the network and no speech devices, and
// so shared for the pages a test loads. `gate` is the age gate the AI asks, the account group's
// in the application. A test that stands in its own service shares it after this; taking this
// down unshares all of them.
class PlanningServices
{
public:
    explicit PlanningServices(AgeGate *gate = AgeGate::shared())
    {
        m_app.clock = Clock::system();
        m_app.prefs = Preferences::standard();
        m_app.account = standInAccount();
        m_app.keychain = standInKeychain();
        m_app.ageGate = gate;
        m_app.courseworkReaders = &m_readers;
        handInSharedDesktop(m_app);
        m_app.buildPlanningServices(nullptr);
        m_app.buildAssistant(nullptr);
        ai = m_app.ai;
        digests = m_app.digests;
        rephrase = m_app.rephrase;
        lineup = m_app.lineup;
        canvas = m_app.coursework;
        history = m_app.assistantHistory;
        voice = m_app.voice;
        assistant = m_app.assistant;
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

private:
    SilentCourseworkReaders m_readers;
    AppServices m_app; // owns what the group built; declared after the readers it uses

public:
    AITaskFormatter *ai = nullptr;
    AIDigestStore *digests = nullptr;
    RephraseClient *rephrase = nullptr;
    WorkspaceLineup *lineup = nullptr;
    CanvasAPIManager *canvas = nullptr;
    AssistantHistoryStore *history = nullptr;
    ElevenLabsVoice *voice = nullptr;
    VoiceAssistant *assistant = nullptr;
};
