#pragma once

#include <QString>
#include <optional>
#include <variant>

struct HttpResult;

// The errors of the coursework readers, and the one sentence the student reads for each. Only
// the assignments service turns an error into text.

// The Canvas readers' errors.
struct CanvasError
{
    enum class Kind { Status, Unreadable, NotACalendarFeed, BadAddress };
    Kind kind = Kind::Status;
    int status = 0; // for Status: the HTTP status, 0 when no HTTP answer came

    static CanvasError ofStatus(int code) { return {Kind::Status, code}; }
    bool operator==(const CanvasError &) const = default;
};

// Google sign-in's and the Classroom reader's errors.
struct ClassroomFailure
{
    enum class Kind { Status, NotSetUp, Cancelled, SignInFailed, BlockedBySchool, SignInAgain, NoRefreshToken, Unreadable };
    Kind kind = Kind::Status;
    int status = 0;

    static ClassroomFailure ofStatus(int code) { return {Kind::Status, code}; }
    bool operator==(const ClassroomFailure &) const = default;
};

// A failure of the network itself, sorted into the classes the texts tell apart.
enum class TransportError { Offline, TimedOut, HostNotFound, Insecure, Other };

using CourseworkError = std::variant<ClassroomFailure, CanvasError, TransportError>;

// A reader's answer: the value, or the error.
template <class T> struct Outcome
{
    std::optional<T> value;
    CourseworkError error = TransportError::Other;

    static Outcome success(T v) { return Outcome{std::move(v), TransportError::Other}; }
    static Outcome failure(CourseworkError e) { return Outcome{std::nullopt, std::move(e)}; }
    bool ok() const { return value.has_value(); }
};

namespace CourseworkErrors {

// Which source a failed load read; decides the wording of a 404.
enum class Source { AccessToken, CalendarFeed, GoogleClassroom };

// The transport class of a request that got no HTTP answer; none when one came.
std::optional<TransportError> transportError(const HttpResult &result);

QString messageForStatus(int status, Source source);
QString messageForTransport(TransportError error, const QString &service);
// Empty for Cancelled.
QString classroomMessage(const ClassroomFailure &failure);
QString canvasErrorText(const CanvasError &error, Source source);
// The sentence of any error: Classroom failures first, then Canvas errors, then the network.
QString message(const CourseworkError &error, Source source, const QString &service);

inline const QString keyringText = QStringLiteral("Sarvel couldn't open your keyring. Unlock it and try again.");

} // namespace CourseworkErrors
