#pragma once

#include "CanvasAssignment.h"
#include "CourseworkErrors.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class WebScheduler;
class Worker;

// The Canvas REST reads of one access-token load: the to-do list, the active courses and each
// course's future assignments with the student's submission, merged by assignment id.
namespace CanvasRest {

// What one load needs; built by the assignments service and never stored here.
struct CanvasClient
{
    QString host; // the school's Canvas host, lower case, no scheme or path
    QString token; // the personal access token
};

struct CourseRef
{
    qint64 id = 0;
    QString name;
    bool operator==(const CourseRef &) const = default;
};

using Query = QList<QPair<QString, QString>>;

inline constexpr int maxPages = 10;
inline constexpr double timeoutSeconds = 15.0;
// The most read of one page of a Canvas list.
inline constexpr qint64 maxPageBytes = 4 * 1024 * 1024;

// The next page's address from a "Link" header: the first piece with rel="next" (exactly so).
std::optional<QUrl> nextPageURL(const QString &linkHeader);

// Reads up to `pages` pages of `path` with the token, strictly one after the other. Follows a
// next page only on the first page's scheme, host and port, so the token never leaves for
// another place or travels in clear. Any status but 200 fails the read.
void getPages(const CanvasClient &client, const QString &path, const Query &query, int pages, QObject *context,
              std::function<void(Outcome<QList<QByteArray>>)> done, WebScheduler *scheduler = nullptr);

// Page parsers. parseTodo gives none for a page that does not decode; the others an empty list.
std::optional<QList<CanvasAssignment>> parseTodo(const QByteArray &page);
QList<CourseRef> parseCourses(const QByteArray &page);
QList<CanvasAssignment> parseCourseAssignments(const QByteArray &page, const QString &courseName);

// An RFC 3339 date and time with a zone, with or without fractional seconds.
std::optional<QDateTime> parseDueAt(const QString &text);

// The pending assignments, in no particular order. Only the to-do read can fail the load.
// Parsing runs on `parsing`, off the main thread; `done` runs on it (dropped when `context` is gone).
void fetchPendingAssignments(const CanvasClient &client, QObject *context,
                             std::function<void(Outcome<QList<CanvasAssignment>>)> done, Worker &parsing,
                             WebScheduler *scheduler = nullptr);

} // namespace CanvasRest
