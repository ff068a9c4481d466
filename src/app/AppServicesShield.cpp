#include "AppServices.h"

#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "habits/HabitReminders.h"
#include "shield/AppBlockingManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoEducationCheck.h"

void AppServices::buildShield(QObject *)
{
    HabitReminders::installPresenter();
    calendar = AppleCalendarBridge::shared();
    blocking = AppBlockingManager::shared();
    focusMode = FocusModeManager::shared();
}

void AppServices::wireShield()
{
    // The Shield's lists load at launch, before any sign-in moves them to an account.
    blocking->activateAccount();
    focusMode->repairAfterCrash();
    // The video check asks the student's AI; a failed ask falls back to the keyword rules.
    VideoEducationCheck::setAIJudge({
        [] { return AITaskFormatter::shared()->canJudgeVideos(); },
        [](const QString &title, const QString &channel, const QString &goal,
           std::function<void(const std::optional<VideoEducationCheck::AIAnswer> &)> done) {
            AITaskFormatter::shared()->judgeVideo(title, channel, goal, [done](const AITaskFormatter::VerdictResult &r) {
                if (const auto *v = std::get_if<AITaskFormatter::VideoVerdict>(&r))
                    done(VideoEducationCheck::AIAnswer{v->isEducational, v->reason});
                else
                    done(std::nullopt);
            });
        },
    });
}
