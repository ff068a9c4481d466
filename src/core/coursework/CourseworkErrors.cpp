/*
 * Sorts a failed request into a network error class, and turns any coursework error into the
 * sentence the student reads. transportError() works on the raw reply while a load is running;
 * message() comes at the end and picks the text by the type the variant holds, passing on to the
 * function for Classroom, Canvas or the network. The functions keep no state, so the same error,
 * source and service give the same text.
 */
#include "CourseworkErrors.h"

#include "network/HttpClient.h"

namespace CourseworkErrors {

// The order of the tests matters: time-out and cancellation come before the status, so a reply
// that had already brought status 200 and then timed out is still TimedOut.
std::optional<TransportError> transportError(const HttpResult &r)
{
    if (r.timedOut)
        return TransportError::TimedOut;
    if (r.cancelled)
        return TransportError::Other;
    // Any HTTP status, 503 as much as 200, means an answer came, so the error code is not looked
    // at and the caller goes by the status.
    if (r.status > 0)
        return std::nullopt;
    switch (r.error) {
    case QNetworkReply::NoError:
        return TransportError::Other; // no HTTP answer and no error: not an HTTP reply
    case QNetworkReply::TimeoutError:
        return TransportError::TimedOut;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::RemoteHostClosedError:
        return TransportError::Offline;
    // A refused connection is classed with an unknown host, so for Canvas both lead to the advice
    // to check the address.
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
        return TransportError::HostNotFound;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return TransportError::Insecure;
    default:
        return TransportError::Other;
    }
}

// Only a 404 depends on the source. A 404 from GoogleClassroom, like status 0 or 418, matches no
// test and gets the general sentence at the end.
QString messageForStatus(int status, Source source)
{
    if (status == 401)
        return QStringLiteral("Canvas rejected the access token. Create a new one in Canvas → Account → Settings.");
    if (status == 403)
        return QStringLiteral("Canvas refused access. Your school may not allow access tokens — try the calendar feed instead.");
    if (status == 429)
        return QStringLiteral("Canvas is busy right now. Try again in a minute.");
    if (status == 404 && source == Source::AccessToken)
        return QStringLiteral("No Canvas site found at that address. Check your school's Canvas URL.");
    if (status == 404 && source == Source::CalendarFeed)
        return QStringLiteral("Canvas couldn't find that calendar feed. Copy the link again from Calendar → Calendar Feed.");
    if (status >= 500 && status <= 599)
        return QStringLiteral("Your school's Canvas is having problems right now. Try again later.");
    return QStringLiteral("Couldn't load your assignments from Canvas. Try again later.");
}

QString messageForTransport(TransportError error, const QString &service)
{
    switch (error) {
    case TransportError::Offline:
        return QStringLiteral("You're offline. Connect to the internet and try again.");
    case TransportError::TimedOut:
        return service + QStringLiteral(" took too long to answer. Try again in a moment.");
    case TransportError::HostNotFound:
        // The advice about the Canvas URL needs the service to be named exactly "Canvas"; any
        // other name leaves the switch and gets the general sentence, as Other does.
        if (service == QLatin1String("Canvas"))
            return QStringLiteral("Couldn't find that Canvas address. Check your school's Canvas URL.");
        break;
    case TransportError::Insecure:
        return QStringLiteral("Couldn't make a secure connection to that address.");
    case TransportError::Other:
        break;
    }
    return QStringLiteral("Couldn't reach ") + service + QStringLiteral(". Try again.");
}

// Only Kind::Status looks at the status field; the other kinds have fixed texts.
QString classroomMessage(const ClassroomFailure &f)
{
    using K = ClassroomFailure::Kind;
    switch (f.kind) {
    case K::Status:
        if (f.status == 401 || f.status == 403)
            return QStringLiteral(
                "Google Classroom didn't allow that. Unlink and link it again, or ask your school if apps can read Classroom.");
        if (f.status == 429)
            return QStringLiteral("Google Classroom is busy right now. Try again in a minute.");
        if (f.status >= 500 && f.status <= 599)
            return QStringLiteral("Google Classroom is having problems right now. Try again later.");
        return QStringLiteral("Couldn't load your assignments from Google Classroom. Try again later.");
    case K::NotSetUp:
        return QStringLiteral("Google Classroom isn't set up in this version of Sarvel yet.");
    case K::Cancelled:
        return QString();
    // Three causes share one sentence, since the student's next step is the same for each.
    case K::SignInFailed:
    case K::NoRefreshToken:
    case K::Unreadable:
        return QStringLiteral("Google sign-in didn't finish. Try again.");
    case K::BlockedBySchool:
        return QStringLiteral(
            "Your school doesn't let students use apps like Sarvel with Google Classroom. Ask your school, or use Canvas instead.");
    case K::SignInAgain:
        return QStringLiteral("Google needs you to sign in again. Unlink and link Google Classroom again.");
    }
    // Reached only by a value outside the enum, as every case above returns.
    return QString();
}

// The source matters only for Kind::Status, where it can change the wording of a 404.
QString canvasErrorText(const CanvasError &e, Source source)
{
    switch (e.kind) {
    case CanvasError::Kind::Status:
        return messageForStatus(e.status, source);
    case CanvasError::Kind::Unreadable:
        return QStringLiteral("Canvas sent a response Sarvel couldn't read.");
    case CanvasError::Kind::NotACalendarFeed:
        return QStringLiteral("That link didn't return a Canvas calendar feed.");
    case CanvasError::Kind::BadAddress:
        return QStringLiteral("That Canvas address isn't valid.");
    }
    return QString();
}

// The source reaches just the Canvas texts and the service name just the network ones; a Classroom
// failure uses neither.
QString message(const CourseworkError &error, Source source, const QString &service)
{
    if (const auto *f = std::get_if<ClassroomFailure>(&error))
        return classroomMessage(*f);
    if (const auto *c = std::get_if<CanvasError>(&error))
        return canvasErrorText(*c, source);
    // With the two structs ruled out, the variant holds a TransportError. A new alternative needs
    // its own test above, or std::get throws std::bad_variant_access here.
    return messageForTransport(std::get<TransportError>(error), service);
}

} // namespace CourseworkErrors
