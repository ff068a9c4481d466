#include "CourseworkFixture.h"

#include "coursework/CanvasRest.h"
#include "platform/Worker.h"
#include "foundation/WebScheduler.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrlQuery>
#include <gtest/gtest.h>

using CanvasRest::CanvasClient;

namespace {

using Records = Outcome<QList<CanvasAssignment>>;

class RestTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_TRUE(server.start());
        override = std::make_unique<EndpointOverride>("SARVEL_CANVAS_URL", server.baseUrl());
    }
    void TearDown() override
    {
        override.reset();
        SarvelTest::TearDown();
    }

    Records fetch(WebScheduler *scheduler = nullptr)
    {
        return await<Records>([&](auto done) { CanvasRest::fetchPendingAssignments(client, &context, done, parsing, scheduler); });
    }
    // The server's origin, without a trailing slash.
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(server.baseUrl().port()); }
    int count(const QByteArray &path) const
    {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [&](const HttpTestServer::Request &r) { return r.path == path; }));
    }

    HttpTestServer server;
    std::unique_ptr<EndpointOverride> override;
    CanvasClient client{"school.instructure.com", "secret-token"};
    ThreadWorker parsing; // where the pages are parsed
    QObject context;
};

QList<QString> sortedIds(const QList<CanvasAssignment> &list)
{
    QList<QString> out;
    for (const auto &a : list)
        out << a.id;
    std::sort(out.begin(), out.end());
    return out;
}

const CanvasAssignment *find(const QList<CanvasAssignment> &list, const QString &id)
{
    for (const auto &a : list) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

TEST(CanvasRestParsing, LinkHeaderNextPage)
{
    struct Case
    {
        QString header;
        QString next;
    };
    const QString a = "https://s.instructure.com/api/v1/x?page=2";
    const QString b = "https://s.instructure.com/api/v1/x?page=1";
    const QList<Case> cases = {
        {"<" + a + ">; rel=\"next\",<" + b + ">; rel=\"first\"", a},
        {"<" + b + ">; rel=\"first\",<" + a + ">; rel=\"next\"", a},
        {"<" + a + ">; rel=next", ""},
        {"<" + a + ">; REL=\"NEXT\"", ""},
        {"rel=\"next\"; >" + a + "<", ""},
        {",,<" + a + ">; rel=\"next\",,", a},
        {"", ""},
    };
    for (const Case &c : cases) {
        const auto url = CanvasRest::nextPageURL(c.header);
        EXPECT_EQ(url ? url->toString() : QString(), c.next) << c.header.toStdString();
    }
}

TEST(CanvasRestParsing, DueDateForms)
{
    const QDateTime utc(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc());
    struct Case
    {
        QString text;
        std::optional<QDateTime> due;
    };
    const QList<Case> cases = {
        {"2026-03-04T15:00:00Z", utc},          {"2026-03-04T15:00:00.123Z", utc.addMSecs(123)},
        {"2026-03-04T17:00:00+02:00", utc},     {"2026-03-04T10:00:00-05:00", utc},
        {"2026-03-04", std::nullopt},           {"2026-03-04T15:00:00", std::nullopt},
        {"2026-02-30T15:00:00Z", std::nullopt}, {"next week", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasRest::parseDueAt(c.text), c.due) << c.text.toStdString();
}

TEST(CanvasRestParsing, TodoPages)
{
    const QByteArray page = R"([
        {"context_name": "Math", "assignment": {"id": 42, "name": "Worksheet", "due_at": "2026-03-04T15:00:00Z",
          "html_url": "https://s.instructure.com/a/42", "points_possible": 10,
          "description": "<p>See <a href=\"https://youtu.be/dQw4w9WgXcQ\">this</a></p>"}},
        {"context_name": "Math", "assignment": {"id": 42, "name": "Second copy"}},
        {"type": "grading"},
        {"assignment": {"id": 9007199254740993, "name": "Huge id"}}
    ])";
    const auto records = CanvasRest::parseTodo(page);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2);
    const CanvasAssignment &a = records->at(0);
    EXPECT_EQ(a.id, "api-42");
    EXPECT_EQ(a.title, "Worksheet");
    EXPECT_EQ(a.courseName, "Math");
    EXPECT_EQ(a.points, 10.0);
    EXPECT_EQ(a.videoIDs, QStringList{"dQw4w9WgXcQ"});
    EXPECT_EQ(a.details, "See this");
    EXPECT_EQ(records->at(1).id, "api-9007199254740993");
    EXPECT_EQ(records->at(1).courseName, "");
    EXPECT_EQ(records->at(1).dueDate, std::nullopt);

    for (const QByteArray &bad :
         {QByteArray("{\"items\": []}"), QByteArray("[{\"assignment\": {\"id\": 1}}]"),
          QByteArray("[{\"assignment\": {\"id\": \"1\", \"name\": \"x\"}}]"),
          QByteArray("[{\"assignment\": {\"id\": 1, \"name\": \"x\", \"due_at\": 5}}]"), QByteArray("not json")})
        EXPECT_FALSE(CanvasRest::parseTodo(bad).has_value()) << bad.constData();
}

TEST(CanvasRestParsing, CourseAssignmentsDropWhatIsHandedIn)
{
    struct Case
    {
        const char *name;
        QByteArray submission; // JSON, or empty for none
        bool pending;
    };
    const QList<Case> cases = {
        {"no submission", "", true},
        {"submitted_at present", R"({"workflow_state": "unsubmitted", "submitted_at": "2026-03-01T10:00:00Z"})", false},
        {"state absent", R"({})", true},
        {"unsubmitted", R"({"workflow_state": "unsubmitted"})", true},
        {"submitted", R"({"workflow_state": "submitted"})", false},
        {"graded", R"({"workflow_state": "graded"})", false},
        {"capital U", R"({"workflow_state": "Unsubmitted"})", false},
    };
    for (const Case &c : cases) {
        QByteArray item = R"({"id": 7, "name": "Essay", "due_at": "2026-03-20T15:00:00Z")";
        if (!c.submission.isEmpty())
            item += ", \"submission\": " + c.submission;
        item += "}";
        const auto records = CanvasRest::parseCourseAssignments("[" + item + "]", "History");
        EXPECT_EQ(records.size(), c.pending ? 1 : 0) << c.name;
        if (!records.isEmpty()) {
            EXPECT_EQ(records[0].courseName, "History");
        }
    }
    const auto undated = CanvasRest::parseCourseAssignments(
        R"([{"id": 1, "name": "a"}, {"id": 2, "name": "b", "due_at": "2026-03-20"}, {"id": 3, "name": "c", "due_at": "2026-03-20T15:00:00.5Z"}])",
        "X");
    ASSERT_EQ(undated.size(), 1);
    EXPECT_EQ(undated[0].id, "api-3");
}

TEST(CanvasRestParsing, CourseNames)
{
    const auto courses = CanvasRest::parseCourses(
        R"([{"id": 1, "name": "Biology"}, {"id": 2, "course_code": "CHEM-101"}, {"id": 3}, {"id": 4, "name": "", "course_code": "X"}])");
    const QList<CanvasRest::CourseRef> expected = {{1, "Biology"}, {2, "CHEM-101"}, {4, ""}};
    EXPECT_EQ(courses, expected);
    EXPECT_TRUE(CanvasRest::parseCourses(R"([{"name": "no id"}])").isEmpty());
}

TEST_F(RestTest, SendsTheTokenAndMergesTodoOverCourses)
{
    server.on("GET", "/api/v1/users/self/todo",
              {200,
               R"([{"context_name": "From todo", "assignment": {"id": 1, "name": "Todo copy", "due_at": "2026-03-20T15:00:00Z"}}])"});
    server.on("GET", "/api/v1/courses", {200, R"([{"id": 10, "name": "Math"}, {"id": 11, "name": "Art"}])"});
    server.on("GET", "/api/v1/courses/10/assignments", {200, R"([{"id": 1, "name": "Course copy", "due_at": "2026-03-20T15:00:00Z"},
                        {"id": 2, "name": "Only in course", "due_at": "2026-03-21T15:00:00Z"}])"});
    server.on("GET", "/api/v1/courses/11/assignments", {401, R"({"errors": []})"});
    const Records r = fetch();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(sortedIds(*r.value), (QList<QString>{"api-1", "api-2"}));
    EXPECT_EQ(find(*r.value, "api-1")->title, "Todo copy");
    EXPECT_EQ(find(*r.value, "api-1")->courseName, "From todo");
    EXPECT_EQ(find(*r.value, "api-2")->courseName, "Math");

    for (const auto &req : server.requests()) {
        EXPECT_EQ(req.headers.value("authorization"), "Bearer secret-token");
        EXPECT_EQ(req.headers.value("accept"), "application/json");
    }
    const auto todo = server.requests().first();
    EXPECT_EQ(todo.query, "per_page=50");
    const auto course = std::find_if(server.requests().begin(), server.requests().end(),
                                     [](const auto &q) { return q.path == "/api/v1/courses/10/assignments"; });
    ASSERT_NE(course, server.requests().end());
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(course->query)).queryItemValue("include[]"), "submission");
    EXPECT_TRUE(course->query.startsWith("bucket=future&"));
}

TEST_F(RestTest, LaterTodoPageWinsAndPagesStopAtTen)
{
    server.setFallback([this](const HttpTestServer::Request &req) {
        HttpTestServer::Reply reply;
        if (req.path != "/api/v1/users/self/todo")
            return HttpTestServer::Reply{200, "[]"};
        const int page = QUrlQuery(QString::fromUtf8(req.query)).queryItemValue("page").toInt();
        reply.body = QByteArray(R"([{"assignment": {"id": 5, "name": "page )") + QByteArray::number(page) + "\"}}]";
        reply.headers.append(
            {"Link", "<" + base() + "/api/v1/users/self/todo?page=" + QByteArray::number(page + 1) + ">; rel=\"next\""});
        return reply;
    });
    const Records r = fetch();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(count("/api/v1/users/self/todo"), 10);
    ASSERT_EQ(r.value->size(), 1);
    EXPECT_EQ(r.value->first().title, "page 9");
}

TEST_F(RestTest, NextPageOnlyOnTheFirstPagesOrigin)
{
    const QByteArray port = QByteArray::number(server.baseUrl().port());
    const QList<QByteArray> elsewhere = {
        "http://localhost:" + port + "/api/v1/users/self/todo?page=2", // another host
        "https://127.0.0.1:" + port + "/api/v1/users/self/todo?page=2", // another scheme
        "http://127.0.0.1:1/api/v1/users/self/todo?page=2", // another port
    };
    for (const QByteArray &next : elsewhere) {
        server.clearRequests();
        server.on("GET", "/api/v1/users/self/todo",
                  {200, R"([{"assignment": {"id": 1, "name": "a"}}])", {{"Link", "<" + next + ">; rel=\"next\""}}});
        server.on("GET", "/api/v1/courses", {200, "[]"});
        const Records r = fetch();
        ASSERT_TRUE(r.ok()) << next.constData();
        EXPECT_EQ(r.value->size(), 1);
        EXPECT_EQ(count("/api/v1/users/self/todo"), 1) << next.constData();
    }
}

TEST_F(RestTest, OnlyTheTodoReadFailsTheLoad)
{
    struct Case
    {
        int status;
        QByteArray body;
        CanvasError error;
    };
    const QList<Case> cases = {
        {401, "{}", CanvasError::ofStatus(401)},
        {204, "", CanvasError::ofStatus(204)},
        {200, R"({"not": "an array"})", {CanvasError::Kind::Unreadable}},
    };
    for (const Case &c : cases) {
        server.on("GET", "/api/v1/users/self/todo", {c.status, c.body});
        const Records r = fetch();
        ASSERT_FALSE(r.ok()) << c.status;
        EXPECT_EQ(std::get<CanvasError>(r.error), c.error) << c.status;
    }

    server.on("GET", "/api/v1/users/self/todo", {200, "[]"});
    server.on("GET", "/api/v1/courses", {500, "oops"});
    const Records empty = fetch();
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value->isEmpty());
}

TEST_F(RestTest, BadHostFailsBeforeAnyRequest)
{
    client.host = "bad host";
    const Records r = fetch();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(std::get<CanvasError>(r.error).kind, CanvasError::Kind::BadAddress);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RestTest, TimeOutIsItsOwnError)
{
    ManualWebScheduler scheduler;
    server.on("GET", "/api/v1/users/self/todo", {200, "[]", {}, 0, false, true});
    std::optional<Records> result;
    CanvasRest::fetchPendingAssignments(
        client, &context, [&](Records r) { result = r; }, parsing, &scheduler);
    ASSERT_TRUE(server.waitForRequests(1));
    scheduler.advance(14.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.has_value());
    scheduler.advance(0.2);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(std::get<TransportError>(result->error), TransportError::TimedOut);
}

TEST_F(RestTest, RedirectElsewhereGetsNoToken)
{
    HttpTestServer other;
    ASSERT_TRUE(other.start());
    other.setFallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "[]"}; });
    const QByteArray target = "http://localhost:" + QByteArray::number(other.baseUrl().port()) + "/api/v1/users/self/todo";
    server.on("GET", "/api/v1/users/self/todo", {302, "", {{"Location", target}}});
    const Records r = fetch();
    EXPECT_FALSE(r.ok());
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST(CanvasRestTls, HttpsToAPlainServerIsNotSecure)
{
    // A server that answers in plain HTTP at once, whatever it is sent.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
        while (QTcpSocket *s = plain.nextPendingConnection()) {
            s->setParent(&plain);
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]");
        }
    });
    EndpointOverride canvas("SARVEL_CANVAS_URL", QUrl(QStringLiteral("https://127.0.0.1:%1").arg(plain.serverPort())));
    QObject context;
    ThreadWorker parsing;
    const Records r = await<Records>([&](auto done) {
        CanvasRest::fetchPendingAssignments({"school.instructure.com", "t"}, &context, done, parsing);
    });
    ASSERT_FALSE(r.ok());
    ASSERT_TRUE(std::holds_alternative<TransportError>(r.error));
    EXPECT_EQ(std::get<TransportError>(r.error), TransportError::Insecure);
}

} // namespace
