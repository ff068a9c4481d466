#include "AppServices.h"

#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "habits/HabitReminders.h"
#include "habits/HabitStore.h"
#include "notes/AppleNotesService.h"
#include "screentime/LaunchAtLogin.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

namespace {
// The video check asks the student's AI; a failed ask falls back to the keyword rules, and so
// does a process without an AI client.
VideoEducationCheck::AIJudge aiJudge(AITaskFormatter *ai)
{
    if (!ai)
        return {};
    return {
        [ai] { return ai->canJudgeVideos(); },
        [ai](const QString &title, const QString &channel, const QString &goal,
             std::function<void(const std::optional<VideoEducationCheck::AIAnswer> &)> done) {
            ai->judgeVideo(title, channel, goal, [done](const AITaskFormatter::VerdictResult &r) {
                if (const auto *v = std::get_if<AITaskFormatter::VideoVerdict>(&r))
                    done(VideoEducationCheck::AIAnswer{v->isEducational, v->reason});
                else
                    done(std::nullopt);
            });
        },
    };
}
} // namespace

// These services have no parent: their destructors still talk to this computer's services (the
// workspace, the media players), so only the reverse order of building deletes them, before those.
void AppServices::buildShield(QObject *)
{
    HabitReminders::installPresenter(notifier);

    calendar = own(new AppleCalendarBridge(events, clock, prefs));
    AppleCalendarBridge::setShared(calendar);

    ScreenUsageTracker::Environment usage(*clock, *workspace, *input, *sessionEvents, *scripts, *prefs, *account,
                                          lanes.frontTab);
    screenUsage = own(new ScreenUsageTracker(usage));
    ScreenUsageTracker::setShared(screenUsage); // also the screen-time days habits read
    screenTimeDays = screenUsage;

    if (!habits)
        habits = own(new HabitStore({clock, notifier, screenTimeDays}));
    HabitStore::setShared(habits);

    blocking = own(new AppBlockingManager(workspace, scripts, prefs, account, lanes.sweeps));
    AppBlockingManager::setShared(blocking);
    if (!focusMode)
        focusMode = own(new FocusModeManager(clock, shortcuts, prefs));
    FocusModeManager::setShared(focusMode);
    checkIns = own(new CheckInWindowManager(clock));
    CheckInWindowManager::setShared(checkIns);
    videoChecks = own(new VideoCheckManager({blocking, aiJudge(ai)}));
    VideoCheckManager::setShared(videoChecks);

    NowPlayingService::Environment media(*clock, *mediaPlayers, *prefs, *account, lanes.media);
    media.scripts = scripts;
    nowPlaying = own(new NowPlayingService(media));
    NowPlayingService::setShared(nowPlaying);
    launchAtLogin = own(new LaunchAtLogin(loginItem));
    LaunchAtLogin::setShared(launchAtLogin);

    notes = own(new AppleNotesService(scripts, prefs, account, lanes.notes));
    AppleNotesService::setShared(notes);
}

void AppServices::wireShield()
{
    // The Shield's lists load at launch, before any sign-in moves them to an account.
    blocking->activateAccount();
    focusMode->repairAfterCrash();

    // What the Shield blocks counts against the session at once, and a closed video tab offers
    // the video check.
    QObject::connect(blocking, &AppBlockingManager::distractionsBlocked, state, &MeboAppStateManager::recordDistractions);
    QObject::connect(blocking, &AppBlockingManager::youTubeBlocked, videoChecks, &VideoCheckManager::present);
    // A check-in answer adapts the session's time before the prompt closes.
    QObject::connect(checkIns, &CheckInWindowManager::submitted, state, &MeboAppStateManager::applyCheckIn);
    videoChecks->setGoal(state->focusGoal());
    QObject::connect(state, &MeboAppStateManager::focusGoalChanged, videoChecks,
                     [s = state, v = videoChecks] { v->setGoal(s->focusGoal()); });
    // Songs heard while the session timer runs count as focus listening.
    nowPlaying->setTimerActive(state->isTimerActive());
    QObject::connect(state, &MeboAppStateManager::isTimerActiveChanged, nowPlaying,
                     [s = state, n = nowPlaying] { n->setTimerActive(s->isTimerActive()); });
}
