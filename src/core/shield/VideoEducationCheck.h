#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Whether one video may be opened during a focus session: shorts never, otherwise the user's AI
// provider or, without one, keyword rules over the title and channel the video site reports.
namespace VideoEducationCheck {

struct Verdict
{
    bool isEducational = false;
    std::optional<QString> title;
    QString reason;
    bool operator==(const Verdict &o) const { return isEducational == o.isEducational && title == o.title && reason == o.reason; }
};

struct AIAnswer
{
    bool isEducational = false;
    QString reason;
};

// The AI client: whether it can judge videos now, and the judgement itself (an empty optional
// reports a failed request). An empty judge leaves the choice to the keyword rules.
struct AIJudge
{
    std::function<bool()> canJudgeVideos;
    std::function<void(const QString &title, const QString &channel, const QString &goal,
                       std::function<void(const std::optional<AIAnswer> &)>)>
        judgeVideo;
};

// The look-up's time-out; tests shorten it.
extern int lookUpTimeoutMs;

// The oEmbed request address for one video id.
QUrl lookUpUrl(const QString &id);

// Asynchronous; `done` runs on the main thread unless `context` went away first. Never fails:
// every failure ends in a refusing verdict with its reason.
void check(const QString &link, const QString &goal, const AIJudge &ai, QObject *context,
           std::function<void(const Verdict &)> done);

// The keyword rules; pure.
Verdict rules(const QString &title, const QString &channel);

} // namespace VideoEducationCheck
