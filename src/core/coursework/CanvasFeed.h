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

// Bounds of one event, far past any a calendar writes: an event past one is unreadable and left
// out, the others are read. A longer line is cut to `maxLineBytes` (at a character's edge).
inline constexpr int maxEventLines = 1000;
inline constexpr int maxLineParameters = 32;
inline constexpr qsizetype maxEventBytes = 1024 * 1024;
inline constexpr qsizetype maxLineBytes = 64 * 1024;

// The feed's closed events in feed order, each as its own content lines (unfolded; those of parts
// nested in it left out), every one within the bounds; `skipped` counts the events past them.
// A "BEGIN:VEVENT" while an event is open drops the open one, as does the end of the text; an
// "END:VEVENT" with none open is ignored; NUL bytes are dropped.
QList<QList<QByteArray>> closedEvents(const QByteArray &text, int *skipped = nullptr);

// The feed's assignment events, in feed order. Never fails: what cannot be read is skipped.
// Pure, safe on any thread, and linear in the text's length: it takes no lock, so no other
// reader of calendars ever waits for a feed.
QList<CanvasAssignment> parseCalendarFeed(const QByteArray &text);

// Downloads the feed (15 s time-out, on `scheduler` when given; at most `maxFeedBytes`) and
// parses it off the main thread. Only 200 with a calendar body succeeds. `done` runs on the main thread, and not at all
// when `context` is gone.
void fetchCalendarFeed(const QUrl &url, QObject *context, std::function<void(Outcome<QList<CanvasAssignment>>)> done,
                       Worker &parsing, WebScheduler *scheduler = nullptr);

} // namespace CanvasFeed
