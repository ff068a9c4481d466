#pragma once

#include "CanvasAssignment.h"
#include "CourseworkErrors.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class WebAuthSession;
class WebScheduler;

// Google Classroom: the sign-in (OAuth authorisation code with PKCE for an installed
// application, no client secret) and the read of the student's pending coursework.
namespace GoogleClassroom {

// The domain suffix of every installed-application client identifier.
inline const QString idSuffix = QStringLiteral(".apps.googleusercontent.com");

// The configured client identifier, trimmed: SARVEL_GOOGLE_CLASSROOM_CLIENT_ID when set,
// else the value the build was configured with (empty by default).
QString clientID();
// Whether the identifier can be used: it ends with idSuffix.
bool isConfigured();

QStringList scopes();

// n secure random bytes as base64url text without padding (32 give 43 characters, 16 give 22).
QString randomURLSafe(int bytes);
// The S256 code challenge of a verifier (RFC 7636).
QString challenge(const QString &verifier);

// The reversed client identifier, the scheme of the sign-in's callback; empty when not set up.
QString callbackScheme(const QString &clientID = GoogleClassroom::clientID());
QString redirectAddress(const QString &clientID = GoogleClassroom::clientID());
// Whether an address handed to the application is a Classroom sign-in callback.
bool isCallback(const QString &address);

struct Tokens
{
    QString accessToken;
    std::optional<QString> refreshToken;
};

// The consent page's address for a state and a code challenge.
QUrl authorizationURL(const QString &clientID, const QString &state, const QString &codeChallenge);

// Keys as given; values percent-encoded so only letters, digits and "-._~" stay literal.
QByteArray formBody(const QMap<QString, QString> &fields);

// Opens the consent page through `session` and exchanges the code. Main thread. `done` runs
// once; a browser that cannot open fails with SignInFailed.
void signIn(WebAuthSession *session, QObject *context, std::function<void(Outcome<Tokens>)> done,
            WebScheduler *scheduler = nullptr);
// Ends a sign-in whose page is still open in `session`; it then fails with Cancelled.
void cancelSignIn(WebAuthSession *session);
bool isSigningIn();

void accessToken(const QString &refreshToken, QObject *context, std::function<void(Outcome<QString>)> done,
                 WebScheduler *scheduler = nullptr);
// Never fails; the answer is not looked at.
void revoke(const QString &refreshToken);

// The token endpoint's answer as a result (shared by the code exchange and the refresh).
Outcome<Tokens> tokenReply(int status, const QByteArray &body);

// Reader.
struct Course
{
    QString id;
    QString name;
    bool operator==(const Course &) const = default;
};
struct Work
{
    QString id;
    QString title;
    std::optional<QDateTime> due;
    std::optional<QString> link;
    bool operator==(const Work &) const = default;
};

inline constexpr int maxPages = 5;
inline constexpr int maxCourses = 30;

std::pair<QList<Course>, std::optional<QString>> parseCourses(const QJsonObject &page);
std::pair<QList<Work>, std::optional<QString>> parseCourseWork(const QJsonObject &page);
std::pair<QSet<QString>, std::optional<QString>> parseSubmissions(const QJsonObject &page);
// A due day at 23:59 local without a time; with one, that time in UTC (missing fields count 0).
std::optional<QDateTime> dueDate(const std::optional<QJsonObject> &date, const std::optional<QJsonObject> &time);

// The pending coursework of the first 30 active courses. Fails only when the course list fails or
// every course read fails (then with the first failure to arrive).
void fetchAssignments(const QString &accessToken, QObject *context, std::function<void(Outcome<QList<CanvasAssignment>>)> done,
                      WebScheduler *scheduler = nullptr);

} // namespace GoogleClassroom
