#include "CourseworkFixture.h"
#include "StandInServices.h"

#include "FakeWebAuthSession.h"
#include "coursework/GoogleClassroom.h"
#include "coursework/LinkSheetModel.h"
#include "platform/Worker.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Tokens = GoogleClassroom::Tokens;
using Records = Outcome<QList<CanvasAssignment>>;

const QString clientId = "1234-abcd.apps.googleusercontent.com";

QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

class ClassroomTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_TRUE(server.start());
        qputenv("SARVEL_GOOGLE_CLASSROOM_CLIENT_ID", clientId.toUtf8() + "\n");
        oauth = std::make_unique<EndpointOverride>("SARVEL_GOOGLE_OAUTH_URL", server.baseUrl());
        classroom = std::make_unique<EndpointOverride>("SARVEL_CLASSROOM_URL", server.baseUrl());
    }
    void TearDown() override
    {
        qunsetenv("SARVEL_GOOGLE_CLASSROOM_CLIENT_ID");
        oauth.reset();
        classroom.reset();
        SarvelTest::TearDown();
    }

    // Starts a sign-in and answers the browser with `query` (the state sent is put in for
    // "{state}").
    Outcome<Tokens> signInWith(const QString &query)
    {
        std::optional<Outcome<Tokens>> result;
        GoogleClassroom::signIn(&browser, &context, [&](Outcome<Tokens> t) { result = t; });
        if (browser.opened.isEmpty()) {
            spinUntil([&] { return result.has_value(); });
            return result.value_or(Outcome<Tokens>::failure(TransportError::Other));
        }
        const QString state = QUrlQuery(browser.opened.last()).queryItemValue("state");
        QString q = query;
        q.replace("{state}", state);
        browser.handleCallback(QUrl(GoogleClassroom::callbackScheme() + ":/oauth2redirect?" + q));
        spinUntil([&] { return result.has_value(); });
        return result.value_or(Outcome<Tokens>::failure(TransportError::Other));
    }

    HttpTestServer server;
    FakeWebAuthSession browser;
    std::unique_ptr<EndpointOverride> oauth;
    std::unique_ptr<EndpointOverride> classroom;
    QObject context;
};

ClassroomFailure::Kind kindOf(const CourseworkError &e)
{
    return std::get<ClassroomFailure>(e).kind;
}

TEST(ClassroomPieces, RandomTextAndChallenge)
{
    const QRegularExpression urlSafe("^[A-Za-z0-9_-]+$");
    for (int i = 0; i < 20; ++i) {
        const QString verifier = GoogleClassroom::randomURLSafe(32);
        const QString state = GoogleClassroom::randomURLSafe(16);
        EXPECT_EQ(verifier.size(), 43);
        EXPECT_EQ(state.size(), 22);
        EXPECT_TRUE(urlSafe.match(verifier).hasMatch());
        EXPECT_TRUE(urlSafe.match(state).hasMatch());
    }
    EXPECT_NE(GoogleClassroom::randomURLSafe(32), GoogleClassroom::randomURLSafe(32));
    // RFC 7636, appendix B.
    EXPECT_EQ(GoogleClassroom::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(ClassroomPieces, RedirectFromTheReversedClientId)
{
    EXPECT_EQ(GoogleClassroom::idSuffix.size(), 27);
    EXPECT_EQ(GoogleClassroom::callbackScheme(clientId), "com.googleusercontent.apps.1234-abcd");
    EXPECT_EQ(GoogleClassroom::redirectAddress(clientId), "com.googleusercontent.apps.1234-abcd:/oauth2redirect");
    EXPECT_EQ(GoogleClassroom::callbackScheme("1234.example.com"), QString());
}

TEST(ClassroomPieces, FormBodyEncodesAllButLettersDigitsAndFour)
{
    EXPECT_EQ(GoogleClassroom::formBody({{"refresh_token", "1//0gA+b="}}), "refresh_token=1%2F%2F0gA%2Bb%3D");
    EXPECT_EQ(GoogleClassroom::formBody({{"a", "x y&z~.-_"}, {"b", ""}}), "a=x%20y%26z~.-_&b=");
}

TEST(ClassroomPieces, TokenReplies)
{
    using K = ClassroomFailure::Kind;
    struct Case
    {
        int status;
        QByteArray body;
        std::optional<ClassroomFailure> failure;
    };
    const QList<Case> cases = {
        {400, R"({"error": "invalid_grant"})", ClassroomFailure{K::SignInAgain}},
        {403, R"({"error": "access_denied"})", ClassroomFailure{K::BlockedBySchool}},
        {400, R"({"error": "admin_policy_enforced"})", ClassroomFailure{K::BlockedBySchool}},
        {400, R"({"error": "invalid_client"})", ClassroomFailure::ofStatus(400)},
        {500, "<html><body>Server Error</body></html>", ClassroomFailure::ofStatus(500)},
        {200, "not json", ClassroomFailure{K::Unreadable}},
        {200, R"({"refresh_token": "r"})", ClassroomFailure{K::Unreadable}},
        {200, R"({"access_token": "a"})", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto r = GoogleClassroom::tokenReply(c.status, c.body);
        if (c.failure) {
            ASSERT_FALSE(r.ok()) << c.body.constData();
            EXPECT_EQ(std::get<ClassroomFailure>(r.error), *c.failure) << c.body.constData();
        } else {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(r.value->accessToken, "a");
            EXPECT_EQ(r.value->refreshToken, std::nullopt);
        }
    }
}

TEST(ClassroomPieces, DueMoments)
{
    qputenv("TZ", "America/New_York");
    tzset();
    const auto date = json(R"({"year": 2025, "month": 3, "day": 14})");
    EXPECT_EQ(GoogleClassroom::dueDate(date, std::nullopt), QDateTime(QDate(2025, 3, 14), QTime(23, 59)));
    EXPECT_EQ(GoogleClassroom::dueDate(date, json(R"({"hours": 4})")),
              QDateTime(QDate(2025, 3, 14), QTime(4, 0), QTimeZone::utc()));
    EXPECT_EQ(GoogleClassroom::dueDate(date, json("{}")), QDateTime(QDate(2025, 3, 14), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(GoogleClassroom::dueDate(date, json(R"({"hours": 23, "minutes": 30})")),
              QDateTime(QDate(2025, 3, 14), QTime(23, 30), QTimeZone::utc()));
    EXPECT_EQ(GoogleClassroom::dueDate(json(R"({"year": 2025, "month": 3})"), std::nullopt), std::nullopt);
    EXPECT_EQ(GoogleClassroom::dueDate(json(R"({"year": 2025, "month": 3, "day": "14"})"), std::nullopt), std::nullopt);
    EXPECT_EQ(GoogleClassroom::dueDate(std::nullopt, json(R"({"hours": 4})")), std::nullopt);
    qunsetenv("TZ");
    tzset();
}

TEST(ClassroomPieces, PageParsers)
{
    const auto [courses, next] = GoogleClassroom::parseCourses(json(R"({"courses": [
        {"id": "1", "name": "Bio"}, {"id": "2"}, {"id": 3, "name": "x"}], "nextPageToken": "p2"})"));
    EXPECT_EQ(courses, (QList<GoogleClassroom::Course>{{"1", "Bio"}}));
    EXPECT_EQ(next, QString("p2"));

    const QString longTitle(250, QLatin1Char('t'));
    const auto [work, none] = GoogleClassroom::parseCourseWork(json(QByteArray(R"({"courseWork": [
        {"id": "a", "title": ""}, {"id": "b", "title": ")") + longTitle.toUtf8() +
                                                                    R"(", "alternateLink": "http://c.test/b"},
        {"id": "c", "title": "Lab", "alternateLink": "https://c.test/c", "dueDate": {"year": 2025, "month": 3}}]})"));
    ASSERT_EQ(work.size(), 2);
    EXPECT_EQ(work[0].title.size(), 200);
    EXPECT_EQ(work[0].link, std::nullopt);
    EXPECT_EQ(work[1].link, QString("https://c.test/c"));
    EXPECT_EQ(work[1].due, std::nullopt);
    EXPECT_EQ(none, std::nullopt);

    const auto [handedIn, n2] = GoogleClassroom::parseSubmissions(json(R"({"studentSubmissions": [
        {"courseWorkId": "a", "state": "TURNED_IN"}, {"courseWorkId": "b", "state": "RETURNED"},
        {"courseWorkId": "c", "state": "CREATED"}, {"courseWorkId": "d"}, {"state": "TURNED_IN"}]})"));
    EXPECT_EQ(handedIn, (QSet<QString>{"a", "b"}));
}

TEST_F(ClassroomTest, NotSetUpOpensNoBrowser)
{
    for (const QByteArray &id : {QByteArray(""), QByteArray("1234.example.com")}) {
        qputenv("SARVEL_GOOGLE_CLASSROOM_CLIENT_ID", id);
        const auto r = signInWith("");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(kindOf(r.error), ClassroomFailure::Kind::NotSetUp);
        EXPECT_TRUE(browser.opened.isEmpty());
    }
}

TEST_F(ClassroomTest, SignInExchangesTheCode)
{
    server.on("POST", "/token", {200, R"({"access_token": "at", "refresh_token": "1//0gA+b="})"});
    const auto r = signInWith("state={state}&code=4/abc");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->refreshToken, QString("1//0gA+b="));

    const QUrl opened = browser.opened.last();
    const QUrlQuery q(opened);
    EXPECT_EQ(opened.path(), "/o/oauth2/v2/auth");
    EXPECT_EQ(q.queryItemValue("client_id"), clientId);
    EXPECT_EQ(q.queryItemValue("redirect_uri", QUrl::FullyDecoded), "com.googleusercontent.apps.1234-abcd:/oauth2redirect");
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(q.queryItemValue("access_type"), "offline");
    EXPECT_TRUE(
        opened.query(QUrl::FullyEncoded).contains("scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fclassroom.courses.readonly%20"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto &token = server.requests().first();
    EXPECT_EQ(token.headers.value("content-type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromUtf8(token.body));
    EXPECT_EQ(form.queryItemValue("grant_type"), "authorization_code");
    EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), "4/abc");
    EXPECT_EQ(GoogleClassroom::challenge(form.queryItemValue("code_verifier")), q.queryItemValue("code_challenge"));
    EXPECT_FALSE(GoogleClassroom::isSigningIn());
}

TEST_F(ClassroomTest, CallbackTable)
{
    using K = ClassroomFailure::Kind;
    struct Case
    {
        QString query;
        K kind;
    };
    const QList<Case> cases = {
        {"error=access_denied&state={state}", K::Cancelled},
        {"error=admin_policy_enforced&state={state}", K::BlockedBySchool},
        {"error=server_error&state={state}&code=c", K::SignInFailed},
        {"state=wrong&code=c", K::SignInFailed},
        {"code=c", K::SignInFailed},
        {"state={state}", K::SignInFailed},
    };
    for (const Case &c : cases) {
        const auto r = signInWith(c.query);
        ASSERT_FALSE(r.ok()) << c.query.toStdString();
        EXPECT_EQ(kindOf(r.error), c.kind) << c.query.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ClassroomTest, NoBrowserFailsAndCancelEndsQuietly)
{
    browser.browserOpens = false;
    auto r = signInWith("");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(kindOf(r.error), ClassroomFailure::Kind::SignInFailed);

    browser.browserOpens = true;
    std::optional<Outcome<Tokens>> result;
    GoogleClassroom::signIn(&browser, &context, [&](Outcome<Tokens> t) { result = t; });
    EXPECT_TRUE(GoogleClassroom::isSigningIn());
    GoogleClassroom::cancelSignIn(&browser);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(kindOf(result->error), ClassroomFailure::Kind::Cancelled);
    // A callback after the cancel completes nothing.
    EXPECT_FALSE(browser.handleCallback(QUrl(GoogleClassroom::callbackScheme() + ":/oauth2redirect?code=x")));
}

// An abandoned sign-in ends: by a newer one (as cancelled), and by the browser page's time limit.
TEST_F(ClassroomTest, AbandonedSignInEnds)
{
    std::function<void()> expire;
    browser.setLimitTimer([&](std::chrono::milliseconds, std::function<void()> expired) {
        expire = expired;
        return std::function<void()>([&] { expire = nullptr; });
    });
    std::optional<Outcome<Tokens>> first, second;
    GoogleClassroom::signIn(&browser, &context, [&](Outcome<Tokens> t) { first = t; });
    GoogleClassroom::signIn(&browser, &context, [&](Outcome<Tokens> t) { second = t; });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(kindOf(first->error), ClassroomFailure::Kind::Cancelled);
    EXPECT_FALSE(second.has_value());
    EXPECT_TRUE(GoogleClassroom::isSigningIn());

    ASSERT_TRUE(expire);
    expire();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(kindOf(second->error), ClassroomFailure::Kind::SignInFailed);
    EXPECT_FALSE(GoogleClassroom::isSigningIn());
    browser.setLimitTimer(nullptr);
}

// The student's path: the link sheet starts the sign-in and is closed without Cancel (the
// sheet is simply destroyed); the service stops loading and shows nothing.
TEST_F(ClassroomTest, ClosingTheSheetEndsTheSignIn)
{
    ThreadWorker parsing;
    const auto readers = CourseworkReaders::network(&browser, parsing);
    CanvasAPIManager service({readers.get(), Clock::system(), prefs(), *standInKeychain(), *standInAccount()});
    auto sheet = std::make_unique<LinkSheetModel>(&service, [] { return true; });
    sheet->setMethod(CanvasAPIManager::LinkMethod::Classroom);
    sheet->submit();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(service.isLoading());
    sheet.reset();
    EXPECT_FALSE(browser.hasPendingStep());
    EXPECT_FALSE(service.isLoading());
    EXPECT_EQ(service.errorMessage(), std::nullopt);
}

TEST_F(ClassroomTest, RefreshAndItsFailures)
{
    server.on("POST", "/token", {400, R"({"error": "invalid_grant"})"});
    auto r = await<Outcome<QString>>([&](auto done) { GoogleClassroom::accessToken("1//0gA+b=", &context, done); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(kindOf(r.error), ClassroomFailure::Kind::SignInAgain);
    EXPECT_TRUE(server.requests().last().body.contains("refresh_token=1%2F%2F0gA%2Bb%3D"));

    server.on("POST", "/token", {200, R"({"access_token": "fresh", "refresh_token": "ignored"})"});
    r = await<Outcome<QString>>([&](auto done) { GoogleClassroom::accessToken("rt", &context, done); });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.value, "fresh");
}

TEST_F(ClassroomTest, ReadsThirtyCoursesAndDropsHandedInWork)
{
    int courseListPages = 0;
    server.setFallback([&](const HttpTestServer::Request &req) {
        const QUrlQuery q(QString::fromUtf8(req.query));
        if (req.path == "/v1/courses") {
            ++courseListPages;
            QByteArray courses = R"({"courses": [)";
            for (int i = 0; i < 31; ++i)
                courses += (i ? "," : "") + QByteArray(R"({"id": "c/)") + QByteArray::number(i) + R"(", "name": "Course )" +
                    QByteArray::number(i) + "\"}";
            return HttpTestServer::Reply{200, courses + "]}"};
        }
        if (req.path.endsWith("/studentSubmissions"))
            return HttpTestServer::Reply{200, R"({"studentSubmissions": [{"courseWorkId": "w1", "state": "TURNED_IN"}]})"};
        if (req.path.endsWith("/courseWork")) {
            EXPECT_EQ(q.queryItemValue("orderBy", QUrl::FullyDecoded), "dueDate asc");
            return HttpTestServer::Reply{200, R"({"courseWork": [{"id": "w1", "title": "Done"}, {"id": "w2", "title": "Open",
                "dueDate": {"year": 2026, "month": 3, "day": 20}, "dueTime": {"hours": 15}}]})"};
        }
        return HttpTestServer::Reply{404, "{}"};
    });
    const Records r = await<Records>([&](auto done) { GoogleClassroom::fetchAssignments("at", &context, done); });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(courseListPages, 1);
    EXPECT_EQ(r.value->size(), 30);
    QSet<QString> courses;
    for (const auto &a : *r.value) {
        EXPECT_TRUE(a.id.endsWith(":w2"));
        courses.insert(a.courseName);
    }
    EXPECT_FALSE(courses.contains("Course 30"));
    EXPECT_TRUE(r.value->first().id.startsWith("gc:c/"));
    // Course ids are one path segment each.
    for (const auto &req : server.requests()) {
        EXPECT_EQ(req.headers.value("authorization"), "Bearer at");
        if (req.path != "/v1/courses") {
            EXPECT_TRUE(req.path.startsWith("/v1/courses/c%2F")) << req.path.constData();
        }
    }
}

TEST_F(ClassroomTest, AtMostFivePagesPerList)
{
    server.setFallback([&](const HttpTestServer::Request &req) {
        if (req.path == "/v1/courses")
            return HttpTestServer::Reply{200, R"({"courses": [{"id": "1", "name": "Only"}]})"};
        if (req.path.endsWith("/studentSubmissions"))
            return HttpTestServer::Reply{200, "{}"};
        const QByteArray page = QUrlQuery(QString::fromUtf8(req.query)).queryItemValue("pageToken").toUtf8();
        return HttpTestServer::Reply{200,
                                     R"({"courseWork": [{"id": "w)" + page + R"(", "title": "t"}], "nextPageToken": "n)" + page +
                                         "\"}"};
    });
    const Records r = await<Records>([&](auto done) { GoogleClassroom::fetchAssignments("at", &context, done); });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->size(), 5);
    const auto coursework = std::count_if(server.requests().begin(), server.requests().end(),
                                          [](const auto &q) { return q.path.endsWith("/courseWork"); });
    EXPECT_EQ(coursework, 5);
}

TEST_F(ClassroomTest, SomeCoursesFailingAgainstAllFailing)
{
    auto serve = [&](QSet<QByteArray> failing) {
        server.setFallback([failing](const HttpTestServer::Request &req) {
            if (req.path == "/v1/courses")
                return HttpTestServer::Reply{
                    200, R"({"courses": [{"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "c", "name": "C"}]})"};
            const QByteArray course = req.path.split('/').value(3);
            if (failing.contains(course))
                return HttpTestServer::Reply{403, "{}"};
            if (req.path.endsWith("/studentSubmissions"))
                return HttpTestServer::Reply{200, "{}"};
            return HttpTestServer::Reply{200, R"({"courseWork": [{"id": "w", "title": "t"}]})"};
        });
    };
    serve({"a", "b"});
    Records r = await<Records>([&](auto done) { GoogleClassroom::fetchAssignments("at", &context, done); });
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value->size(), 1);
    EXPECT_EQ(r.value->first().id, "gc:c:w");

    serve({"a", "b", "c"});
    r = await<Records>([&](auto done) { GoogleClassroom::fetchAssignments("at", &context, done); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(std::get<ClassroomFailure>(r.error), ClassroomFailure::ofStatus(403));

    server.setFallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{401, "{}"}; });
    r = await<Records>([&](auto done) { GoogleClassroom::fetchAssignments("at", &context, done); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(std::get<ClassroomFailure>(r.error), ClassroomFailure::ofStatus(401));
}

} // namespace
