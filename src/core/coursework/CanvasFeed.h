#pragma once

#include "CanvasAssignment.h"
#include "CourseworkErrors.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class WebScheduler;
class Worker;

// The Canvas calendar feed: the pasted address, the download and the assignment events in it.
namespace CanvasFeed {

// "webcal://" and "http://" become "https://"; none unless the result is https with a host.
std::optional<QUrl> normalizedFeedURL(const QString &pasted);

// The feed's assignment events, in feed order. Never fails: what cannot be read is skipped.
// Safe on any thread (libical runs under the process's one lock).
QList<CanvasAssignment> parseCalendarFeed(const QByteArray &text);

// Downloads the feed (15 s time-out, on `scheduler` when given) and parses it off the main
// thread. Only 200 with a calendar body succeeds. `done` runs on the main thread, and not at all
// when `context` is gone.
void fetchCalendarFeed(const QUrl &url, QObject *context, std::function<void(Outcome<QList<CanvasAssignment>>)> done,
                       Worker &parsing, WebScheduler *scheduler = nullptr);

} // namespace CanvasFeed
