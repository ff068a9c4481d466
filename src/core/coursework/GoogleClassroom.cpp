#include "GoogleClassroom.h"

#include "CanvasAddress.h"

#include "foundation/Graphemes.h"
#include "network/HttpClient.h"
#include "platform/WallTime.h"
#include "platform/WebAuthSession.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrlQuery>
#include <memory>

namespace GoogleClassroomConfig {
const char *buildClientID();
}

namespace {

const QString authFallback = QStringLiteral("https://accounts.google.com");
const QString oauthFallback = QStringLiteral("https://oauth2.googleapis.com");
const QString classroomFallback = QStringLiteral("https://classroom.googleapis.com");

QUrl endpoint(const QString &setting, const QString &fallback, const QString &path)
{
    QUrl url = CourseworkEndpoints::secureBase(setting, fallback);
    url.setPath(path);
    return url;
}

QByteArray base64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The one sign-in whose page is open.
struct Pending
{
    QString clientID;
    QString verifier;
    QString state;
    QString redirect;
    QPointer<QObject> context;
    WebScheduler *scheduler = nullptr;
    std::function<void(Outcome<GoogleClassroom::Tokens>)> done;
};
std::shared_ptr<Pending> g_pending;

std::optional<QString> stringField(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<int> intField(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::trunc(d) || d < -1e9 || d > 1e9)
        return std::nullopt;
    return int(d);
}

std::optional<QJsonObject> objectField(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

QJsonArray arrayField(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toArray();
}

// A token answer is a few hundred bytes; a page of course work is at most a few hundred items.
constexpr qint64 kMaxTokenBytes = 64 * 1024;
constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;

void postForm(const QString &path, const QMap<QString, QString> &fields, double timeout, QObject *context,
              WebScheduler *scheduler, HttpClient::Callback done)
{
    QNetworkRequest request(endpoint(QStringLiteral("google-oauth"), oauthFallback, path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    HttpClient::send("POST", request, GoogleClassroom::formBody(fields), timeout, kMaxTokenBytes, scheduler, context,
                     std::move(done));
}

void tokenRequest(const QMap<QString, QString> &fields, QObject *context, WebScheduler *scheduler,
                  std::function<void(Outcome<GoogleClassroom::Tokens>)> done)
{
    postForm(QStringLiteral("/token"), fields, 15.0, context, scheduler, [done](const HttpResult &r) {
        if (r.tooLarge) {
            done(Outcome<GoogleClassroom::Tokens>::failure(ClassroomFailure{ClassroomFailure::Kind::Unreadable}));
            return;
        }
        if (r.status == 0) {
            if (r.error == QNetworkReply::NoError)
                done(Outcome<GoogleClassroom::Tokens>::failure(ClassroomFailure::ofStatus(0)));
            else
                done(Outcome<GoogleClassroom::Tokens>::failure(*CourseworkErrors::transportError(r)));
            return;
        }
        done(GoogleClassroom::tokenReply(r.status, r.body));
    });
}

using JsonOutcome = Outcome<QJsonObject>;

void getJson(const QString &path, const QList<QPair<QString, QString>> &query, const std::optional<QString> &pageToken,
             const QString &accessToken, QObject *context, WebScheduler *scheduler, std::function<void(JsonOutcome)> done)
{
    QUrl url = CourseworkEndpoints::secureBase(QStringLiteral("classroom"), classroomFallback);
    // The path arrives with its ids already percent-encoded.
    url.setPath(path, QUrl::TolerantMode);
    QUrlQuery q;
    for (const auto &[k, v] : query)
        q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    if (pageToken)
        q.addQueryItem(QStringLiteral("pageToken"), QString::fromUtf8(QUrl::toPercentEncoding(*pageToken)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    HttpClient::send("GET", request, {}, 15.0, kMaxPageBytes, scheduler, context, [done](const HttpResult &r) {
        // A page past its cap is one Sarvel cannot read.
        if (r.tooLarge) {
            done(JsonOutcome::failure(ClassroomFailure{ClassroomFailure::Kind::Unreadable}));
            return;
        }
        if (r.status == 0 && r.error != QNetworkReply::NoError) {
            done(JsonOutcome::failure(*CourseworkErrors::transportError(r)));
            return;
        }
        if (r.timedOut || r.cancelled) {
            done(JsonOutcome::failure(*CourseworkErrors::transportError(r)));
            return;
        }
        if (r.status != 200) {
            done(JsonOutcome::failure(ClassroomFailure::ofStatus(r.status)));
            return;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            done(JsonOutcome::failure(ClassroomFailure{ClassroomFailure::Kind::Unreadable}));
            return;
        }
        done(JsonOutcome::success(doc.object()));
    });
}

// Reads up to five pages of one list; `take` receives each page and answers its next token.
struct PagedRead : std::enable_shared_from_this<PagedRead>
{
    QString path;
    QList<QPair<QString, QString>> query;
    QString accessToken;
    QPointer<QObject> context;
    WebScheduler *scheduler = nullptr;
    int read = 0;
    std::function<std::optional<QString>(const QJsonObject &)> take;
    std::function<void(std::optional<CourseworkError>)> done;

    void next(const std::optional<QString> &token)
    {
        auto self = shared_from_this();
        getJson(path, query, token, accessToken, context, scheduler, [self](const JsonOutcome &page) {
            if (!page.ok()) {
                self->done(page.error);
                return;
            }
            ++self->read;
            const auto following = self->take(*page.value);
            if (following && self->read < GoogleClassroom::maxPages)
                self->next(following);
            else
                self->done(std::nullopt);
        });
    }
};

void pagedRead(const QString &path, const QList<QPair<QString, QString>> &query, const QString &accessToken, QObject *context,
               WebScheduler *scheduler, std::function<std::optional<QString>(const QJsonObject &)> take,
               std::function<void(std::optional<CourseworkError>)> done)
{
    auto r = std::make_shared<PagedRead>();
    r->path = path;
    r->query = query;
    r->accessToken = accessToken;
    r->context = context;
    r->scheduler = scheduler;
    r->take = std::move(take);
    r->done = std::move(done);
    r->next(std::nullopt);
}

QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void courseAssignments(const GoogleClassroom::Course &course, const QString &accessToken, QObject *context,
                       WebScheduler *scheduler, std::function<void(Outcome<QList<CanvasAssignment>>)> done)
{
    using GoogleClassroom::Work;
    auto work = std::make_shared<QList<Work>>();
    auto handedIn = std::make_shared<QSet<QString>>();
    const QString base = QStringLiteral("/v1/courses/") + encodedSegment(course.id);
    pagedRead(
        base + QStringLiteral("/courseWork"),
        {{QStringLiteral("orderBy"), QStringLiteral("dueDate asc")}, {QStringLiteral("pageSize"), QStringLiteral("100")}},
        accessToken, context, scheduler,
        [work](const QJsonObject &page) {
            auto [items, next] = GoogleClassroom::parseCourseWork(page);
            *work += items;
            return next;
        },
        [=](std::optional<CourseworkError> failed) {
            if (failed) {
                done(Outcome<QList<CanvasAssignment>>::failure(*failed));
                return;
            }
            pagedRead(
                base + QStringLiteral("/courseWork/-/studentSubmissions"),
                {{QStringLiteral("userId"), QStringLiteral("me")}, {QStringLiteral("pageSize"), QStringLiteral("100")}},
                accessToken, context, scheduler,
                [handedIn](const QJsonObject &page) {
                    auto [ids, next] = GoogleClassroom::parseSubmissions(page);
                    handedIn->unite(ids);
                    return next;
                },
                [=](std::optional<CourseworkError> failed) {
                    if (failed) {
                        done(Outcome<QList<CanvasAssignment>>::failure(*failed));
                        return;
                    }
                    QList<CanvasAssignment> out;
                    for (const Work &w : *work) {
                        if (handedIn->contains(w.id))
                            continue;
                        CanvasAssignment a;
                        a.id = QStringLiteral("gc:") + course.id + QLatin1Char(':') + w.id;
                        a.title = w.title;
                        a.courseName = course.name;
                        a.dueDate = w.due;
                        a.htmlURL = w.link;
                        out.append(a);
                    }
                    done(Outcome<QList<CanvasAssignment>>::success(out));
                });
        });
}

} // namespace

namespace GoogleClassroom {

QString clientID()
{
    const QByteArray env = qgetenv("SARVEL_GOOGLE_CLASSROOM_CLIENT_ID");
    const QString raw = env.isEmpty() ? QString::fromUtf8(GoogleClassroomConfig::buildClientID()) : QString::fromUtf8(env);
    return raw.trimmed();
}

bool isConfigured()
{
    return clientID().endsWith(idSuffix);
}

QStringList scopes()
{
    return {QStringLiteral("https://www.googleapis.com/auth/classroom.courses.readonly"),
            QStringLiteral("https://www.googleapis.com/auth/classroom.coursework.me.readonly")};
}

QString randomURLSafe(int bytes)
{
    QByteArray raw(qMax(0, bytes), Qt::Uninitialized);
    for (auto &b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(base64url(raw));
}

QString challenge(const QString &verifier)
{
    return QString::fromLatin1(base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)));
}

QString callbackScheme(const QString &id)
{
    if (!id.endsWith(idSuffix))
        return QString();
    QString rest = id;
    rest.remove(idSuffix);
    QStringList labels = idSuffix.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(labels.begin(), labels.end());
    return labels.join(QLatin1Char('.')) + QLatin1Char('.') + rest;
}

QString redirectAddress(const QString &id)
{
    return callbackScheme(id) + QStringLiteral(":/oauth2redirect");
}

bool isCallback(const QString &address)
{
    const QString scheme = callbackScheme();
    return !scheme.isEmpty() && address.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive);
}

QUrl authorizationURL(const QString &id, const QString &state, const QString &codeChallenge)
{
    QUrl url = endpoint(QStringLiteral("google-auth"), authFallback, QStringLiteral("/o/oauth2/v2/auth"));
    const QList<QPair<QString, QString>> items = {
        {QStringLiteral("client_id"), id},
        {QStringLiteral("redirect_uri"), redirectAddress(id)},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scopes().join(QLatin1Char(' '))},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), codeChallenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
    };
    QStringList pairs;
    for (const auto &[k, v] : items)
        pairs << k + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(v));
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QByteArray formBody(const QMap<QString, QString> &fields)
{
    QList<QByteArray> pairs;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QByteArray value;
        const QString &v = it.value();
        for (qsizetype i = 0; i < v.size();) {
            const char32_t cp = v.at(i).isHighSurrogate() && i + 1 < v.size() ? QChar::surrogateToUcs4(v.at(i), v.at(i + 1))
                                                                              : char32_t(v.at(i).unicode());
            const qsizetype width = cp > 0xFFFF ? 2 : 1;
            const QString one = v.mid(i, width);
            if (QChar::isLetterOrNumber(cp) || cp == U'-' || cp == U'.' || cp == U'_' || cp == U'~')
                value += one.toUtf8();
            else
                value += QUrl::toPercentEncoding(one, QByteArray(), QByteArray("-._~"));
            i += width;
        }
        pairs << it.key().toUtf8() + '=' + value;
    }
    return pairs.join('&');
}

Outcome<Tokens> tokenReply(int status, const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    const std::optional<QJsonObject> object = error.error == QJsonParseError::NoError && doc.isObject()
        ? std::optional(doc.object())
        : std::nullopt;
    if (status == 200) {
        const auto access = object ? stringField(*object, "access_token") : std::nullopt;
        if (!access)
            return Outcome<Tokens>::failure(ClassroomFailure{ClassroomFailure::Kind::Unreadable});
        return Outcome<Tokens>::success({*access, stringField(*object, "refresh_token")});
    }
    const auto code = object ? stringField(*object, "error") : std::nullopt;
    if (code == QLatin1String("invalid_grant"))
        return Outcome<Tokens>::failure(ClassroomFailure{ClassroomFailure::Kind::SignInAgain});
    if (code == QLatin1String("access_denied") || code == QLatin1String("admin_policy_enforced"))
        return Outcome<Tokens>::failure(ClassroomFailure{ClassroomFailure::Kind::BlockedBySchool});
    return Outcome<Tokens>::failure(ClassroomFailure::ofStatus(status));
}

void signIn(WebAuthSession *session, QObject *context, std::function<void(Outcome<Tokens>)> done, WebScheduler *scheduler)
{
    const QString id = clientID();
    if (!id.endsWith(idSuffix)) {
        done(Outcome<Tokens>::failure(ClassroomFailure{ClassroomFailure::Kind::NotSetUp}));
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->clientID = id;
    pending->verifier = randomURLSafe(32);
    pending->state = randomURLSafe(16);
    pending->redirect = redirectAddress(id);
    pending->context = context;
    pending->scheduler = scheduler;
    pending->done = std::move(done);
    g_pending = pending;
    const QUrl url = authorizationURL(id, pending->state, challenge(pending->verifier));
    session->start(url, callbackScheme(id), [pending](std::optional<QUrl> callback, bool cancelled) {
        // Only the sign-in still waiting may finish; a replaced one never completes twice.
        if (g_pending == pending)
            g_pending.reset();
        auto fail = [pending](ClassroomFailure::Kind kind) {
            if (pending->context)
                pending->done(Outcome<Tokens>::failure(ClassroomFailure{kind}));
        };
        if (!callback) {
            fail(cancelled ? ClassroomFailure::Kind::Cancelled : ClassroomFailure::Kind::SignInFailed);
            return;
        }
        const QUrlQuery query(*callback);
        auto value = [&query](const QString &key) -> std::optional<QString> {
            for (const auto &[k, v] : query.queryItems(QUrl::FullyDecoded)) {
                if (k == key)
                    return v.isNull() ? std::nullopt : std::optional(v);
            }
            return std::nullopt;
        };
        if (const auto error = value(QStringLiteral("error"))) {
            if (*error == QLatin1String("access_denied"))
                fail(ClassroomFailure::Kind::Cancelled);
            else if (error->contains(QLatin1String("admin_policy")))
                fail(ClassroomFailure::Kind::BlockedBySchool);
            else
                fail(ClassroomFailure::Kind::SignInFailed);
            return;
        }
        if (value(QStringLiteral("state")) != pending->state) {
            fail(ClassroomFailure::Kind::SignInFailed);
            return;
        }
        const auto code = value(QStringLiteral("code"));
        if (!code) {
            fail(ClassroomFailure::Kind::SignInFailed);
            return;
        }
        if (!pending->context)
            return;
        tokenRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), *code},
                      {QStringLiteral("code_verifier"), pending->verifier},
                      {QStringLiteral("client_id"), pending->clientID},
                      {QStringLiteral("redirect_uri"), pending->redirect}},
                     pending->context, pending->scheduler, pending->done);
    });
}

void cancelSignIn(WebAuthSession *session)
{
    if (g_pending && session->hasPendingStep())
        session->cancel();
}

bool isSigningIn()
{
    return bool(g_pending);
}

void accessToken(const QString &refreshToken, QObject *context, std::function<void(Outcome<QString>)> done, WebScheduler *scheduler)
{
    tokenRequest({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("refresh_token"), refreshToken},
                  {QStringLiteral("client_id"), clientID()}},
                 context, scheduler, [done](const Outcome<Tokens> &t) {
                     if (!t.ok())
                         done(Outcome<QString>::failure(t.error));
                     else
                         done(Outcome<QString>::success(t.value->accessToken));
                 });
}

void revoke(const QString &refreshToken)
{
    postForm(QStringLiteral("/revoke"), {{QStringLiteral("token"), refreshToken}}, 10.0, nullptr, nullptr,
             [](const HttpResult &) {});
}

std::pair<QList<Course>, std::optional<QString>> parseCourses(const QJsonObject &page)
{
    QList<Course> out;
    for (const QJsonValue &v : arrayField(page, "courses")) {
        const QJsonObject c = v.toObject();
        const auto id = stringField(c, "id");
        const auto name = stringField(c, "name");
        if (id && name)
            out.append({*id, Graphemes::left(*name, 100)});
    }
    return {out, stringField(page, "nextPageToken")};
}

std::pair<QList<Work>, std::optional<QString>> parseCourseWork(const QJsonObject &page)
{
    QList<Work> out;
    for (const QJsonValue &v : arrayField(page, "courseWork")) {
        const QJsonObject item = v.toObject();
        const auto id = stringField(item, "id");
        const auto title = stringField(item, "title");
        if (!id || !title || title->isEmpty())
            continue;
        Work w;
        w.id = *id;
        w.title = Graphemes::left(*title, 200);
        if (const auto link = stringField(item, "alternateLink")) {
            const QUrl url(*link, QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("https"))
                w.link = *link;
        }
        w.due = dueDate(objectField(item, "dueDate"), objectField(item, "dueTime"));
        out.append(w);
    }
    return {out, stringField(page, "nextPageToken")};
}

std::pair<QSet<QString>, std::optional<QString>> parseSubmissions(const QJsonObject &page)
{
    QSet<QString> out;
    for (const QJsonValue &v : arrayField(page, "studentSubmissions")) {
        const QJsonObject s = v.toObject();
        const auto work = stringField(s, "courseWorkId");
        if (!work)
            continue;
        const QString state = stringField(s, "state").value_or(QString());
        if (state == QLatin1String("TURNED_IN") || state == QLatin1String("RETURNED"))
            out.insert(*work);
    }
    return {out, stringField(page, "nextPageToken")};
}

std::optional<QDateTime> dueDate(const std::optional<QJsonObject> &date, const std::optional<QJsonObject> &time)
{
    if (!date)
        return std::nullopt;
    const auto y = intField(*date, "year");
    const auto m = intField(*date, "month");
    const auto d = intField(*date, "day");
    if (!y || !m || !d)
        return std::nullopt;
    const QDate day(*y, *m, *d);
    if (!day.isValid())
        return std::nullopt;
    if (!time) {
        const QDateTime local = WallTime::at(day, QTime(23, 59));
        return local.isValid() ? std::optional(local) : std::nullopt;
    }
    const int hours = intField(*time, "hours").value_or(0);
    const int minutes = intField(*time, "minutes").value_or(0);
    const QDateTime out = QDateTime(day, QTime(0, 0), QTimeZone::utc()).addSecs(qint64(hours) * 3600 + qint64(minutes) * 60);
    return out.isValid() ? std::optional(out) : std::nullopt;
}

void fetchAssignments(const QString &token, QObject *context, std::function<void(Outcome<QList<CanvasAssignment>>)> done,
                      WebScheduler *scheduler)
{
    using Result = Outcome<QList<CanvasAssignment>>;
    auto courses = std::make_shared<QList<Course>>();
    pagedRead(
        QStringLiteral("/v1/courses"),
        {{QStringLiteral("courseStates"), QStringLiteral("ACTIVE")},
         {QStringLiteral("studentId"), QStringLiteral("me")},
         {QStringLiteral("pageSize"), QStringLiteral("100")}},
        token, context, scheduler,
        [courses](const QJsonObject &page) {
            auto [list, next] = parseCourses(page);
            *courses += list;
            return next;
        },
        [=](std::optional<CourseworkError> failed) {
            if (failed) {
                done(Result::failure(*failed));
                return;
            }
            const QList<Course> kept = courses->mid(0, maxCourses);
            if (kept.isEmpty()) {
                done(Result::success({}));
                return;
            }
            struct Gather
            {
                int pending = 0;
                int succeeded = 0;
                QList<CanvasAssignment> result;
                std::optional<CourseworkError> firstFailure;
            };
            auto gather = std::make_shared<Gather>();
            gather->pending = int(kept.size());
            for (const Course &course : kept) {
                courseAssignments(course, token, context, scheduler, [gather, done](const Result &r) {
                    if (r.ok()) {
                        gather->result += *r.value;
                        ++gather->succeeded;
                    } else if (!gather->firstFailure) {
                        gather->firstFailure = r.error;
                    }
                    if (--gather->pending > 0)
                        return;
                    if (gather->firstFailure && gather->succeeded == 0)
                        done(Result::failure(*gather->firstFailure));
                    else
                        done(Result::success(gather->result));
                });
            }
        });
}

} // namespace GoogleClassroom
