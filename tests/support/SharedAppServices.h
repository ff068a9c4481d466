#pragma once

#include "AppServices.h"
#include "StandInServices.h"

#include "account/AgeGate.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "habits/HabitStore.h"
#include "notes/AppleNotesService.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"
#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"
#include "setup/WorkspaceLineup.h"
#include "shield/AppBlockingManager.h"

#include "account/AuthManager.h"
#include "platform/Notifier.h"

// Fills `s` with the services a test shares, gathered as the application's graph, for the
// application's root gate and its account tables' bindings.
inline void gatherSharedServices(AppServices &s)
{
    s.account = standInAccount();
    s.auth = qobject_cast<AuthManager *>(AccountService::shared());
    s.ageGate = AgeGate::shared();
    s.admin = AdminManager::shared();
    s.updater = AppUpdater::shared();
    s.feedback = FeedbackManager::shared();
    s.ai = AITaskFormatter::shared();
    s.digests = AIDigestStore::shared();
    s.lineup = WorkspaceLineup::shared();
    s.coursework = CanvasAPIManager::shared();
    s.assistantHistory = AssistantHistoryStore::shared();
    s.voice = ElevenLabsVoice::shared();
    s.assistant = VoiceAssistant::shared();
    s.calendar = AppleCalendarBridge::shared();
    s.habits = HabitStore::shared();
    s.blocking = AppBlockingManager::shared();
    s.screenUsage = ScreenUsageTracker::shared();
    s.nowPlaying = NowPlayingService::shared();
    s.state = MeboAppStateManager::shared();
    s.notifier = Notifier::shared();
    s.notes = AppleNotesService::shared();
}
