/*
 * Loads a student's pending Canvas assignments with an access token and turns the JSON pages into
 * CanvasAssignment records. A load runs in three stages, each started from the callback of the one
 * before: the to-do list, the active courses, then the assignments of those courses side by side.
 * A PageChain reads a list page by page and hands over the raw bodies, the parsers decode them on
 * the worker, and a shared Merge collects the records by id. A failed to-do read ends the load
 * with an error; a failure after it only leaves records out.
 */
#include "CanvasRest.h"

#include "CanvasAddress.h"
#include "HtmlText.h"
#include "platform/Worker.h"

#include "network/HttpClient.h"
#include "shield/AppBlockingManager.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>
#include <memory>

namespace {

using Pages = Outcome<QList<QByteArray>>;
using Records = Outcome<QList<CanvasAssignment>>;

// A page field that does not fit the record fails the whole page, as a strict decoder would.
struct Undecodable
{};

// Absent and null both mean no value, but any other type throws Undecodable. So this and the other
// field helpers must run inside the try block of a page parser, which turns the throw into its
// failure answer.
std::optional<QString> optionalString(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw Undecodable{};
    return v.toString();
}

// Builds on optionalString, so null fails here just as absence does; an empty string still passes.
QString requiredString(const QJsonObject &o, const char *key)
{
    const auto v = optionalString(o, key);
    if (!v)
        throw Undecodable{};
    return *v;
}

qint64 requiredId(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        throw Undecodable{};
    // Integers are kept exactly as read (ids pass 2^53); a fraction is no id.
    const qint64 asInteger = v.toInteger(std::numeric_limits<qint64>::min());
    // The smallest qint64 stands for "not an integer": toInteger returns its default for a value
    // such as 1.5, so that number can't be used as an id itself.
    if (asInteger == std::numeric_limits<qint64>::min())
        throw Undecodable{};
    return asInteger;
}

std::optional<double> optionalNumber(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw Undecodable{};
    return v.toDouble();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw Undecodable{};
    return v.toObject();
}

// None means broken JSON or a top level that isn't an array. An empty array is a value, so a page
// without entries still counts as read.
std::optional<QJsonArray> pageArray(const QByteArray &page)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(page, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

// An assignment as the page states it, checked for types only. Due date and address stay text
// until record() converts them, so text that is no date or address doesn't fail the page.
struct WireAssignment
{
    qint64 id = 0;
    QString name;
    std::optional<QString> dueAt;
    std::optional<QString> htmlUrl;
    std::optional<QString> description;
    std::optional<double> pointsPossible;
};

// An assignment without a whole-number id or a name throws and takes its page with it; the other
// four fields may be missing or null.
WireAssignment wireAssignment(const QJsonObject &o)
{
    WireAssignment w;
    w.id = requiredId(o, "id");
    w.name = requiredString(o, "name");
    w.dueAt = optionalString(o, "due_at");
    w.htmlUrl = optionalString(o, "html_url");
    w.description = optionalString(o, "description");
    w.pointsPossible = optionalNumber(o, "points_possible");
    return w;
}

CanvasAssignment record(const WireAssignment &w, const QString &courseName)
{
    CanvasAssignment a;
    // Canvas id 42 becomes "api-42". Merge uses this id as its key, and the to-do and course
    // copies of one assignment meet there because both are built here.
    a.id = QStringLiteral("api-") + QString::number(w.id);
    a.title = w.name;
    a.courseName = courseName;
    if (w.dueAt)
        a.dueDate = CanvasRest::parseDueAt(*w.dueAt);
    if (w.htmlUrl) {
        // Only an absolute address is kept; for a relative or malformed one htmlURL is not set.
        const QUrl url(*w.htmlUrl, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            a.htmlURL = url.toString();
    }
    // A missing description is treated as empty. The video ids are read from the description as
    // sent, not from the plain text made for details.
    const QString description = w.description.value_or(QString());
    a.videoIDs = AppBlockingManager::youTubeVideoIDs(description);
    a.details = HtmlText::plainText(description, HtmlText::detailsLimit);
    a.points = w.pointsPossible;
    return a;
}

// The parts of an address that decide whether a next page may be sent the token. Two values are
// equal only when all three match.
struct Origin
{
    QString scheme;
    QString host;
    int port = -1;

    static Origin of(const QUrl &url)
    {
        const QString scheme = url.scheme().toLower();
        // The default port is filled in so that an https address with an explicit :443 equals the
        // same one without a port. Scheme and host are lower-cased so that letter case makes no
        // difference either.
        return {scheme, url.host().toLower(), url.port(scheme == QLatin1String("https") ? 443 : 80)};
    }
    bool operator==(const Origin &) const = default;
};

// Puts the token on the request without checking where it goes, so the address must be the first
// page's or have passed the origin test in answered().
QNetworkRequest pageRequest(const QUrl &url, const QString &token)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // A redirect may only stay on the same origin, so the token never follows one elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// The size cap is tested first, so an oversized page is reported as unreadable whatever status or
// transport error came with it.
CourseworkError failureOf(const HttpResult &r)
{
    // A page past its cap is one Sarvel cannot read.
    if (r.tooLarge)
        return CanvasError{CanvasError::Kind::Unreadable};
    if (const auto transport = CourseworkErrors::transportError(r)) {
        // An answer that is no HTTP reply at all is status 0, as any non-200.
        if (r.error == QNetworkReply::NoError)
            return CanvasError::ofStatus(0);
        return *transport;
    }
    return CanvasError::ofStatus(r.status);
}

// One read of a paged list, holding its state between requests. It must be owned by a shared_ptr,
// since read() calls shared_from_this(); once getPages has returned, the callback of the request
// in flight is what keeps it alive.
struct PageChain : std::enable_shared_from_this<PageChain>
{
    QString token;
    Origin origin;
    // Pages that may still be requested; read() lowers it before each request.
    int remaining = 0;
    QList<QByteArray> bodies;
    QPointer<QObject> context;
    WebScheduler *scheduler = nullptr;
    std::function<void(Pages)> done;

    void read(const QUrl &url)
    {
        // With a limit of 10, the tenth request leaves 0 here, and a further next link ends the
        // read as a success with ten bodies, not as an error. A limit of 0 succeeds with no bodies
        // and sends nothing.
        if (remaining <= 0) {
            done(Pages::success(bodies));
            return;
        }
        --remaining;
        auto self = shared_from_this();
        HttpClient::send("GET", pageRequest(url, token), {}, CanvasRest::timeoutSeconds, CanvasRest::maxPageBytes, scheduler, context,
                         [self](const HttpResult &r) { self->answered(r); });
    }

    void answered(const HttpResult &r)
    {
        // One failed page fails the whole read: the bodies gathered so far are not handed over as
        // a partial list.
        if (r.status != 200 || r.timedOut || r.cancelled) {
            done(Pages::failure(failureOf(r)));
            return;
        }
        bodies.append(r.body);
        const QByteArray link = r.header("Link");
        if (link.isNull()) {
            done(Pages::success(bodies));
            return;
        }
        const auto next = CanvasRest::nextPageURL(QString::fromUtf8(link));
        // No usable next link, or one on another origin, ends the list as a success with what was
        // read. The test must come before read(), which would attach the token to the address.
        if (!next || next->host().isEmpty() || !(Origin::of(*next) == origin)) {
            done(Pages::success(bodies));
            return;
        }
        read(*next);
    }
};

// Merges course results into the table in the order they finish; a to-do copy always wins.
struct Merge
{
    // The table finds a record by id, while `order` holds each id once, by first arrival, because
    // a QHash keeps no insertion order.
    QHash<QString, CanvasAssignment> table;
    QStringList order;
    // Courses not yet finished; the one that brings this to 0 calls `done`.
    int pending = 0;
    std::function<void(Records)> done;

    // An id already present is overwritten only with `replace` set, and keeps its place in
    // `order`. If the to-do list gave "api-42", a later course copy comes with `replace` false and
    // is ignored.
    void put(const CanvasAssignment &a, bool replace)
    {
        if (!table.contains(a.id))
            order.append(a.id);
        else if (!replace)
            return;
        table.insert(a.id, a);
    }
    QList<CanvasAssignment> records() const
    {
        QList<CanvasAssignment> out;
        out.reserve(order.size());
        for (const QString &id : order)
            out.append(table.value(id));
        return out;
    }
};

} // namespace

namespace CanvasRest {

// A piece without a proper bracket pair is passed over, but the first one that has it decides: if
// its address is malformed or relative the answer is none, and later pieces are not tried.
std::optional<QUrl> nextPageURL(const QString &linkHeader)
{
    const QStringList pieces = linkHeader.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (!piece.contains(QLatin1String("rel=\"next\"")))
            continue;
        const qsizetype lt = piece.indexOf(QLatin1Char('<'));
        const qsizetype gt = piece.indexOf(QLatin1Char('>'));
        if (lt < 0 || gt < 0 || gt < lt)
            continue;
        // For a piece such as <abc>; rel="next", lt is 0 and gt is 4, so mid(1, 3) takes "abc"
        // without the brackets.
        const QUrl url(piece.mid(lt + 1, gt - lt - 1), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

void getPages(const CanvasClient &client, const QString &path, const Query &query, int pages, QObject *context,
              std::function<void(Outcome<QList<QByteArray>>)> done, WebScheduler *scheduler)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(client.host, QUrl::StrictMode);
    url.setPath(path, QUrl::StrictMode);
    QUrlQuery q;
    for (const auto &[name, value] : query)
        q.addQueryItem(name, value);
    url.setQuery(q);
    // A bad address calls `done` before getPages returns, so a caller must have its own state
    // ready before making the call.
    if (!url.isValid() || url.host().isEmpty() || client.host.isEmpty()) {
        done(Pages::failure(CanvasError{CanvasError::Kind::BadAddress}));
        return;
    }
    const QUrl first = CanvasAddress::requestURL(url);
    auto chain = std::make_shared<PageChain>();
    chain->token = client.token;
    // Taken from the address as it will be sent, after requestURL, because the next links are
    // compared with it.
    chain->origin = Origin::of(first);
    chain->remaining = pages;
    chain->context = context;
    chain->scheduler = scheduler;
    chain->done = std::move(done);
    chain->read(first);
}

std::optional<QDateTime> parseDueAt(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only checks the number of digits; QDate and QTime reject impossible values such
    // as month 13 or second 60.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The fraction is cut or padded to three digits: ".5" becomes "500", so 500 ms, and ".123456"
    // becomes "123". Without the padding ".5" would add only 5 ms.
    if (m.hasCaptured(7))
        time = time.addMSecs(qRound(m.captured(7).mid(1).left(3).leftJustified(3, QLatin1Char('0')).toDouble()));
    const QString zone = m.captured(8);
    QTimeZone tz = QTimeZone::utc();
    if (zone != QLatin1String("Z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // For "-05:30" this is -1 * (5 * 3600 + 30 * 60) = -19800 seconds. The sign must apply to
        // hours and minutes together.
        tz = QTimeZone(sign * (hours * 3600 + minutes * 60));
    }
    const QDateTime out(date, time, tz);
    if (!out.isValid())
        return std::nullopt;
    return out;
}

// Decodes every item before building a record, so one bad item rejects the page instead of leaving
// a partial list. An item without an assignment is skipped.
std::optional<QList<CanvasAssignment>> parseTodo(const QByteArray &page)
{
    const auto items = pageArray(page);
    if (!items)
        return std::nullopt;
    try {
        QList<CanvasAssignment> out;
        QSet<qint64> seen;
        QList<std::pair<WireAssignment, QString>> wire;
        for (const QJsonValue &v : *items) {
            if (!v.isObject())
                return std::nullopt;
            const QJsonObject item = v.toObject();
            const auto assignment = optionalObject(item, "assignment");
            const QString context = optionalString(item, "context_name").value_or(QString());
            if (assignment)
                wire.append({wireAssignment(*assignment), context});
        }
        for (const auto &[w, context] : wire) {
            // Within a page the first item with an id is kept; a repeat on a later page is settled
            // by Merge.
            if (seen.contains(w.id))
                continue;
            seen.insert(w.id);
            out.append(record(w, context));
        }
        return out;
    } catch (const Undecodable &) {
        return std::nullopt;
    }
}

// One malformed entry empties the page's list. The name is preferred and course_code is the
// fallback; a course with neither is left out, though its id must still be valid.
QList<CourseRef> parseCourses(const QByteArray &page)
{
    const auto items = pageArray(page);
    if (!items)
        return {};
    try {
        QList<CourseRef> out;
        for (const QJsonValue &v : *items) {
            if (!v.isObject())
                return {};
            const QJsonObject course = v.toObject();
            const qint64 id = requiredId(course, "id");
            const auto name = optionalString(course, "name");
            const auto code = optionalString(course, "course_code");
            if (name)
                out.append({id, *name});
            else if (code)
                out.append({id, *code});
        }
        return out;
    } catch (const Undecodable &) {
        return {};
    }
}

QList<CanvasAssignment> parseCourseAssignments(const QByteArray &page, const QString &courseName)
{
    const auto items = pageArray(page);
    if (!items)
        return {};
    try {
        QList<std::pair<WireAssignment, std::optional<QJsonObject>>> wire;
        for (const QJsonValue &v : *items) {
            if (!v.isObject())
                return {};
            const QJsonObject o = v.toObject();
            auto submission = optionalObject(o, "submission");
            if (submission) {
                // Called for their type checks alone. They make a badly typed submission fail the
                // page even when the second loop would skip its assignment for want of a due date.
                optionalString(*submission, "workflow_state");
                optionalString(*submission, "submitted_at");
            }
            wire.append({wireAssignment(o), submission});
        }
        QList<CanvasAssignment> out;
        for (const auto &[w, submission] : wire) {
            if (!w.dueAt || !parseDueAt(*w.dueAt))
                continue;
            // No submission object means still to do. With one, any submitted_at drops the
            // assignment, and so does a state other than "unsubmitted": "graded" without a
            // submission time is left out, while a missing state keeps it.
            if (submission) {
                if (optionalString(*submission, "submitted_at"))
                    continue;
                const auto state = optionalString(*submission, "workflow_state");
                if (state && *state != QLatin1String("unsubmitted"))
                    continue;
            }
            out.append(record(w, courseName));
        }
        return out;
    } catch (const Undecodable &) {
        return {};
    }
}

// readCourses is only defined first; the load begins with the to-do request at the end. The
// callbacks hold copies of `client` and share `merge`, so both outlive this call, but the
// scheduler and the worker are held as plain pointers and must last until the load ends.
void fetchPendingAssignments(const CanvasClient &client, QObject *context,
                             std::function<void(Outcome<QList<CanvasAssignment>>)> done, Worker &parsing, WebScheduler *scheduler)
{
    Worker *parser = &parsing;
    auto merge = std::make_shared<Merge>();
    merge->done = std::move(done);
    QPointer<QObject> guard(context);

    auto readCourses = [client, context, parser, scheduler, merge, guard]() {
        getPages(
            client, QStringLiteral("/api/v1/courses"),
            {{QStringLiteral("enrollment_state"), QStringLiteral("active")}, {QStringLiteral("per_page"), QStringLiteral("100")}},
            maxPages, context,
            [client, context, parser, scheduler, merge](const Pages &pages) {
                // From here on a failure is no error: the to-do records already merged are handed
                // over as the result.
                if (!pages.ok()) {
                    merge->done(Records::success(merge->records()));
                    return;
                }
                const QList<QByteArray> bodies = *pages.value;
                parser->run(
                    context,
                    [bodies] {
                        // This function captures only the page bodies, not `merge`, so parsing
                        // code never touches the shared table.
                        QList<CourseRef> courses;
                        for (const QByteArray &b : bodies)
                            courses += parseCourses(b);
                        return courses;
                    },
                    [client, context, parser, scheduler, merge](QList<CourseRef> courses) {
                        // An empty list must finish here: with no course requests nothing would
                        // bring `pending` down to 0, and `done` would not be called.
                        if (courses.isEmpty()) {
                            merge->done(Records::success(merge->records()));
                            return;
                        }
                        // Set to the full count before the first request, since getPages may call
                        // back at once; counting up inside the loop could reach 0 early and end
                        // the load too soon.
                        merge->pending = int(courses.size());
                        for (const CourseRef &course : courses) {
                            const QString path = QStringLiteral("/api/v1/courses/%1/assignments").arg(course.id);
                            const Query query = {{QStringLiteral("bucket"), QStringLiteral("future")},
                                                 {QStringLiteral("include[]"), QStringLiteral("submission")},
                                                 {QStringLiteral("order_by"), QStringLiteral("due_at")},
                                                 {QStringLiteral("per_page"), QStringLiteral("100")}};
                            // Has to run once for each course, a failed one included, or the count
                            // never reaches 0. With three courses, the third call ends the load.
                            auto finished = [merge](const QList<CanvasAssignment> &records) {
                                for (const CanvasAssignment &a : records)
                                    merge->put(a, false);
                                if (--merge->pending == 0)
                                    merge->done(Records::success(merge->records()));
                            };
                            getPages(
                                client, path, query, maxPages, context,
                                [context, parser, course, finished](const Pages &pages) {
                                    if (!pages.ok()) {
                                        finished({});
                                        return;
                                    }
                                    const QList<QByteArray> bodies = *pages.value;
                                    const QString name = course.name;
                                    parser->run(
                                        context,
                                        [bodies, name] {
                                            QList<CanvasAssignment> out;
                                            for (const QByteArray &b : bodies)
                                                out += parseCourseAssignments(b, name);
                                            return out;
                                        },
                                        finished);
                                },
                                scheduler);
                        }
                    });
            },
            scheduler);
    };

    getPages(
        client, QStringLiteral("/api/v1/users/self/todo"), {{QStringLiteral("per_page"), QStringLiteral("50")}}, maxPages, context,
        [context, parser, merge, readCourses](const Pages &pages) {
            if (!pages.ok()) {
                merge->done(Records::failure(pages.error));
                return;
            }
            const QList<QByteArray> bodies = *pages.value;
            parser->run(
                context,
                [bodies]() -> std::optional<QList<QList<CanvasAssignment>>> {
                    QList<QList<CanvasAssignment>> out;
                    for (const QByteArray &b : bodies) {
                        auto records = parseTodo(b);
                        // One undecodable page discards the others too, and the load then fails as
                        // Unreadable.
                        if (!records)
                            return std::nullopt;
                        out.append(*records);
                    }
                    return out;
                },
                [merge, readCourses](std::optional<QList<QList<CanvasAssignment>>> todo) {
                    if (!todo) {
                        merge->done(Records::failure(CanvasError{CanvasError::Kind::Unreadable}));
                        return;
                    }
                    // Merged before the course requests start, so that a later course copy finds
                    // the to-do record in place and gives way.
                    for (const auto &page : *todo)
                        for (const CanvasAssignment &a : page)
                            merge->put(a, true);
                    readCourses();
                });
        },
        scheduler);
    Q_UNUSED(guard);
}

} // namespace CanvasRest
