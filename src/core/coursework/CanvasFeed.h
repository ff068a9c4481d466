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

// The most read of a feed: a student's whole calendar is well under it.
inline constexpr qint64 maxFeedBytes = 8 * 1024 * 1024;

// The feed's assignment events, in feed order. Never fails: what cannot be read is skipped, a
// line longer than 64 KiB is cut, a NUL byte is dropped. Safe on any thread (libical runs under
// the process's one lock, taken for one event at a time).
QList<CanvasAssignment> parseCalendarFeed(const QByteArray &text);

// Downloads the feed (15 s time-out, on `scheduler` when given; at most `maxFeedBytes`) and
// parses it off the main thread. Only 200 with a calendar body succeeds. `done` runs on the main thread, and not at all
// when `context` is gone.
void fetchCalendarFeed(const QUrl &url, QObject *context, std::function<void(Outcome<QList<CanvasAssignment>>)> done,
                       Worker &parsing, WebScheduler *scheduler = nullptr);

} // namespace CanvasFeed
