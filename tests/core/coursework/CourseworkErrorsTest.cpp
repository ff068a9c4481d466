#include "coursework/CourseworkErrors.h"
#include "network/HttpClient.h"

#include <gtest/gtest.h>

using namespace CourseworkErrors;

TEST(CourseworkErrors, StatusTextsBySource)
{
    struct Case
    {
        int status;
        Source source;
        QString text;
    };
    const QString general = "Couldn't load your assignments from Canvas. Try again later.";
    const QString server = "Your school's Canvas is having problems right now. Try again later.";
    const QString token = "Canvas rejected the access token. Create a new one in Canvas → Account → Settings.";
    const QList<Case> cases = {
        {401, Source::CalendarFeed, token},
        {401, Source::AccessToken, token},
        {403, Source::CalendarFeed,
         "Canvas refused access. Your school may not allow access tokens — try the calendar feed instead."},
        {429, Source::AccessToken, "Canvas is busy right now. Try again in a minute."},
        {404, Source::AccessToken, "No Canvas site found at that address. Check your school's Canvas URL."},
        {404, Source::CalendarFeed, "Canvas couldn't find that calendar feed. Copy the link again from Calendar → Calendar Feed."},
        {404, Source::GoogleClassroom, general},
        {500, Source::AccessToken, server},
        {599, Source::CalendarFeed, server},
        {600, Source::AccessToken, general},
        {0, Source::AccessToken, general},
        {204, Source::AccessToken, general},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageForStatus(c.status, c.source), c.text) << c.status;
}

TEST(CourseworkErrors, TransportTextsNameTheService)
{
    EXPECT_EQ(messageForTransport(TransportError::TimedOut, "Google Classroom"),
              "Google Classroom took too long to answer. Try again in a moment.");
    EXPECT_EQ(messageForTransport(TransportError::TimedOut, "Canvas"), "Canvas took too long to answer. Try again in a moment.");
    EXPECT_EQ(messageForTransport(TransportError::HostNotFound, "Canvas"),
              "Couldn't find that Canvas address. Check your school's Canvas URL.");
    EXPECT_EQ(messageForTransport(TransportError::HostNotFound, "Google Classroom"), "Couldn't reach Google Classroom. Try again.");
    EXPECT_EQ(messageForTransport(TransportError::Offline, "Canvas"), "You're offline. Connect to the internet and try again.");
    EXPECT_EQ(messageForTransport(TransportError::Insecure, "Canvas"), "Couldn't make a secure connection to that address.");
    EXPECT_EQ(messageForTransport(TransportError::Other, "Canvas"), "Couldn't reach Canvas. Try again.");
}

TEST(CourseworkErrors, QtErrorsFallIntoTheTextClasses)
{
    struct Case
    {
        QNetworkReply::NetworkError error;
        bool timedOut;
        std::optional<TransportError> expected;
    };
    const QList<Case> cases = {
        {QNetworkReply::HostNotFoundError, false, TransportError::HostNotFound},
        {QNetworkReply::ConnectionRefusedError, false, TransportError::HostNotFound},
        {QNetworkReply::SslHandshakeFailedError, false, TransportError::Insecure},
        {QNetworkReply::TemporaryNetworkFailureError, false, TransportError::Offline},
        {QNetworkReply::NetworkSessionFailedError, false, TransportError::Offline},
        {QNetworkReply::OperationCanceledError, true, TransportError::TimedOut},
        {QNetworkReply::ProxyNotFoundError, false, TransportError::Other},
    };
    for (const Case &c : cases) {
        HttpResult r;
        r.error = c.error;
        r.timedOut = c.timedOut;
        EXPECT_EQ(transportError(r), c.expected) << int(c.error);
    }
    HttpResult answered;
    answered.status = 404;
    answered.error = QNetworkReply::ContentNotFoundError;
    EXPECT_EQ(transportError(answered), std::nullopt);
}

TEST(CourseworkErrors, ClassroomTextsAndOrderOfKinds)
{
    using K = ClassroomFailure::Kind;
    const QString failed = "Google sign-in didn't finish. Try again.";
    EXPECT_EQ(classroomMessage(ClassroomFailure::ofStatus(401)),
              "Google Classroom didn't allow that. Unlink and link it again, or ask your school if apps can read Classroom.");
    EXPECT_EQ(classroomMessage(ClassroomFailure::ofStatus(403)), classroomMessage(ClassroomFailure::ofStatus(401)));
    EXPECT_EQ(classroomMessage(ClassroomFailure::ofStatus(429)), "Google Classroom is busy right now. Try again in a minute.");
    EXPECT_EQ(classroomMessage(ClassroomFailure::ofStatus(503)), "Google Classroom is having problems right now. Try again later.");
    EXPECT_EQ(classroomMessage(ClassroomFailure::ofStatus(404)),
              "Couldn't load your assignments from Google Classroom. Try again later.");
    EXPECT_EQ(classroomMessage({K::NotSetUp}), "Google Classroom isn't set up in this version of Sarvel yet.");
    EXPECT_EQ(classroomMessage({K::Cancelled}), QString());
    for (K k : {K::SignInFailed, K::NoRefreshToken, K::Unreadable})
        EXPECT_EQ(classroomMessage({k}), failed);
    EXPECT_EQ(classroomMessage({K::SignInAgain}), "Google needs you to sign in again. Unlink and link Google Classroom again.");

    // A Classroom failure is worded as one even when the load's source is Canvas; a Canvas
    // status takes the source's 404 row.
    EXPECT_EQ(message(ClassroomFailure{K::SignInAgain}, Source::AccessToken, "Canvas"), classroomMessage({K::SignInAgain}));
    EXPECT_EQ(message(CanvasError::ofStatus(404), Source::CalendarFeed, "Canvas"), messageForStatus(404, Source::CalendarFeed));
    EXPECT_EQ(message(CanvasError{CanvasError::Kind::NotACalendarFeed}, Source::CalendarFeed, "Canvas"),
              "That link didn't return a Canvas calendar feed.");
    EXPECT_EQ(message(CanvasError{CanvasError::Kind::Unreadable}, Source::AccessToken, "Canvas"),
              "Canvas sent a response Sarvel couldn't read.");
    EXPECT_EQ(message(CanvasError{CanvasError::Kind::BadAddress}, Source::AccessToken, "Canvas"),
              "That Canvas address isn't valid.");
}
