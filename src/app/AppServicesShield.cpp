#include "AppServices.h"

#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "habits/HabitReminders.h"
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

void AppServices::buildShield(QObject *owner)
{
    HabitReminders::installPresenter(notifier);
    calendar = AppleCalendarBridge::shared();
    blocking = AppBlockingManager::shared();
    focusMode = FocusModeManager::shared();
    checkIns = new CheckInWindowManager(owner);
    CheckInWindowManager::setShared(checkIns);
    videoChecks = new VideoCheckManager({blocking, aiJudge(ai)}, owner);
    VideoCheckManager::setShared(videoChecks);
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
    videoChecks->goal = [s = state] { return s->focusGoal(); };
}
