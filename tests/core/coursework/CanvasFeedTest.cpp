#include "CourseworkFixture.h"

#include "coursework/CanvasAPIManager.h"
#include "coursework/CanvasFeed.h"
#include "coursework/CanvasRest.h"
#include "platform/IcalCodec.h"
#include "platform/Worker.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

// Every test here runs in a zone that changes its clocks (on 8 March 2026).
class FeedTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
    }
    void TearDown() override
    {
        if (m_oldTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
        SarvelTest::TearDown();
    }

private:
    QByteArray m_oldTz;
};

QByteArray feed(const QByteArray &events)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nX-WR-CALNAME:Student\r\n" + events +
        "END:VCALENDAR\r\n";
    return text;
}

QByteArray event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

const CanvasAssignment *byId(const QList<CanvasAssignment> &list, const QString &id)
{
    for (const CanvasAssignment &a : list) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

TEST_F(FeedTest, PastedAddressesBecomeHttps)
{
    struct Case
    {
        QString pasted;
        QString url; // empty: none
    };
    const QList<Case> cases = {
        {"webcal://school.instructure.com/feeds/calendars/user_Ab.ics",
         "https://school.instructure.com/feeds/calendars/user_Ab.ics"},
        {"  WEBCAL://school.instructure.com/feeds/Cal.ics\n", "https://school.instructure.com/feeds/Cal.ics"},
        {"http://school.instructure.com/f.ics", "https://school.instructure.com/f.ics"},
        {"HTTP://school.instructure.com/f.ics", "https://school.instructure.com/f.ics"},
        {"https://school.instructure.com/f.ics", "https://school.instructure.com/f.ics"},
        {"ftp://school.instructure.com/f.ics", ""},
        {"school.instructure.com/f.ics", ""},
        {"https:///nohost", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const auto url = CanvasFeed::normalizedFeedURL(c.pasted);
        EXPECT_EQ(url ? url->toString() : QString(), c.url) << c.pasted.toStdString();
    }
}

TEST_F(FeedTest, ReadsAssignmentEventsAndTheirFields)
{
    const QByteArray text = feed(
        event("UID:event-assignment-101\r\n"
              "SUMMARY:Essay draft [English 10]\r\n"
              "DTSTART;VALUE=DATE:20260314\r\n"
              "URL:https://school.instructure.com/courses/1/assignments/101\r\n"
              "DESCRIPTION:<p>Watch https://www.youtube.com/watch?v=dQw4w9WgXcQ</p>\\nthen write\\, please\\; ok\r\n") +
        event("UID:event-calendar-event-7\r\nSUMMARY:Assembly\r\nDTSTART:20260314T090000Z\r\n") +
        event("UID:event-assignment-102\r\n"
              "SUMMARY:Lab report o\r\n n cells [Bio]\r\n"
              "DTSTART:20260316T170000Z\r\n") +
        event("UID:event-assignment-103\r\nSUMMARY:Read [ch 3] notes [History]\r\nDTSTART:20260317\r\n") +
        event("UID:event-assignment-104\r\nSUMMARY:Missing bracket [History\r\n") +
        event("UID:event-assignment-105\r\nDTSTART:20260317T100000Z\r\n"));
    const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].id, "event-assignment-101");
    EXPECT_EQ(list[1].id, "event-assignment-102");

    const CanvasAssignment &essay = list[0];
    EXPECT_EQ(essay.title, "Essay draft");
    EXPECT_EQ(essay.courseName, "English 10");
    EXPECT_EQ(essay.dueDate, QDateTime(QDate(2026, 3, 14), QTime(23, 59)));
    EXPECT_EQ(essay.htmlURL, QString("https://school.instructure.com/courses/1/assignments/101"));
    EXPECT_EQ(essay.videoIDs, QStringList{"dQw4w9WgXcQ"});
    EXPECT_EQ(essay.details, "Watch https://www.youtube.com/watch?v=dQw4w9WgXcQ\nthen write, please; ok");
    EXPECT_EQ(essay.points, std::nullopt);

    EXPECT_EQ(list[1].title, "Lab report on cells");
    EXPECT_EQ(list[1].dueDate, QDateTime(QDate(2026, 3, 16), QTime(17, 0), QTimeZone::utc()));
    EXPECT_EQ(list[2].title, "Read [ch 3] notes");
    EXPECT_EQ(list[2].courseName, "History");
    // Eight digits without a parameter are a day, too.
    EXPECT_EQ(list[2].dueDate, QDateTime(QDate(2026, 3, 17), QTime(23, 59)));
    EXPECT_EQ(list[3].title, "Missing bracket [History");
    EXPECT_EQ(list[3].courseName, "");
    EXPECT_EQ(list[3].dueDate, std::nullopt);
}

TEST_F(FeedTest, TimeZonesOfTimedValues)
{
    const QByteArray text = feed(event("UID:assignment-quoted\r\nSUMMARY:A\r\nDTSTART;TZID=\"Europe/Berlin\":20260315T090000\r\n") +
                                 event("UID:assignment-bare\r\nSUMMARY:B\r\nDTSTART;TZID=Europe/Berlin:20260315T090000\r\n") +
                                 event("UID:assignment-unknown\r\nSUMMARY:C\r\nDTSTART;TZID=Mars/Olympus:20260315T090000\r\n") +
                                 event("UID:assignment-floating\r\nSUMMARY:D\r\nDTSTART:20260308T120000\r\n") +
                                 event("UID:assignment-end-only\r\nSUMMARY:E\r\nDTEND:20260320T150000Z\r\n") +
                                 event("UID:assignment-bad-start\r\nSUMMARY:F\r\nDTSTART:2026031\r\nDTEND:20260320T150000Z\r\n"));
    const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
    const QDateTime berlin(QDate(2026, 3, 15), QTime(8, 0), QTimeZone::utc());
    ASSERT_TRUE(byId(list, "assignment-quoted"));
    EXPECT_EQ(byId(list, "assignment-quoted")->dueDate, berlin);
    EXPECT_EQ(byId(list, "assignment-bare")->dueDate, berlin);
    // An unknown zone reads in the current one (New York, on daylight time from 8 March).
    EXPECT_EQ(byId(list, "assignment-unknown")->dueDate, QDateTime(QDate(2026, 3, 15), QTime(13, 0), QTimeZone::utc()));
    EXPECT_EQ(byId(list, "assignment-floating")->dueDate, QDateTime(QDate(2026, 3, 8), QTime(16, 0), QTimeZone::utc()));
    EXPECT_EQ(byId(list, "assignment-end-only")->dueDate, QDateTime(QDate(2026, 3, 20), QTime(15, 0), QTimeZone::utc()));
    ASSERT_TRUE(byId(list, "assignment-bad-start"));
    EXPECT_EQ(byId(list, "assignment-bad-start")->dueDate, std::nullopt);
}

// Due in the hour the clocks skip (New York, 8 March 2026, 02:00 to 03:00): read with the offset
// before the jump, as iCalendar reads it (02:30 is 03:30), and kept among the upcoming ones; in
// the repeated hour of 1 November, its first pass.
TEST_F(FeedTest, AssignmentsDueWhileTheClocksChangeAreKept)
{
    const QByteArray text = feed(event("UID:assignment-gap\r\nSUMMARY:A\r\nDTSTART:20260308T023000\r\n") +
                                 event("UID:assignment-gap-zoned\r\nSUMMARY:B\r\nDTSTART;TZID=America/New_York:20260308T021500\r\n") +
                                 event("UID:assignment-fold\r\nSUMMARY:C\r\nDTSTART:20261101T013000\r\n"));
    const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
    ASSERT_TRUE(byId(list, "assignment-gap") && byId(list, "assignment-gap-zoned") && byId(list, "assignment-fold"));
    EXPECT_EQ(byId(list, "assignment-gap")->dueDate, QDateTime(QDate(2026, 3, 8), QTime(7, 30), QTimeZone::utc()));
    EXPECT_EQ(byId(list, "assignment-gap-zoned")->dueDate, QDateTime(QDate(2026, 3, 8), QTime(7, 15), QTimeZone::utc()));
    EXPECT_EQ(byId(list, "assignment-fold")->dueDate, QDateTime(QDate(2026, 11, 1), QTime(5, 30), QTimeZone::utc()));
    const QDateTime evening(QDate(2026, 3, 7), QTime(20, 0));
    EXPECT_EQ(CanvasAPIManager::upcoming(list, evening).size(), 3);
}

// One assignment due at a time the clocks skip reads the same through the calendar feed (its
// wall time and zone) and through the access token (the instant Canvas keeps): no student sees
// two due times for it.
TEST_F(FeedTest, ADueTimeInTheGapIsTheSameThroughTheFeedAndTheToken)
{
    const struct
    {
        const char *feedStart; // the feed's DTSTART line, after the name
        const char *dueAt; // the REST interface's due_at
        QTime shownHere; // the due time in New York
    } cases[] = {
        {":20260308T023000", "2026-03-08T07:30:00Z", {3, 30}},
        {";TZID=America/New_York:20260308T023000", "2026-03-08T07:30:00Z", {3, 30}},
        {";TZID=Europe/Berlin:20260329T023000", "2026-03-29T01:30:00Z", {21, 30}},
        {";TZID=Australia/Lord_Howe:20261004T021500", "2026-10-03T15:45:00Z", {11, 45}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feedStart);
        const QList<CanvasAssignment> fromFeed = CanvasFeed::parseCalendarFeed(
            feed(event(QByteArray("UID:event-assignment-7\r\nSUMMARY:Lab report [Chemistry]\r\nDTSTART") + c.feedStart + "\r\n")));
        const auto fromToken = CanvasRest::parseTodo(QByteArray(R"([{"context_name": "Chemistry", "assignment": {"id": 7, )"
                                                                 R"("name": "Lab report", "due_at": ")") +
                                                      c.dueAt + "\"}}]");
        ASSERT_EQ(fromFeed.size(), 1);
        ASSERT_TRUE(fromToken && fromToken->size() == 1);
        ASSERT_TRUE(fromFeed[0].dueDate && fromToken->at(0).dueDate);
        EXPECT_EQ(*fromFeed[0].dueDate, *fromToken->at(0).dueDate);
        EXPECT_EQ(fromFeed[0].dueDate->toLocalTime().time(), c.shownHere);
    }
}

TEST_F(FeedTest, NestedPartsAndQuotedParametersDoNotLeakIntoTheEvent)
{
    const QByteArray text = feed(
        event("UID:event-assignment-9\r\n"
              "SUMMARY;ALTREP=\"http://x.test/a\":Quiz 1 [Math]\r\n"
              "DTSTART:20260318T140000Z\r\n"
              "RRULE:FREQ=WEEKLY;COUNT=5\r\n"
              "DESCRIPTION:The real one\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Alarm text\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
    const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
    ASSERT_EQ(list.size(), 1); // a repeating event is one record, at its start
    EXPECT_EQ(list[0].title, "Quiz 1");
    EXPECT_EQ(list[0].courseName, "Math");
    EXPECT_EQ(list[0].details, "The real one");
    EXPECT_EQ(list[0].dueDate, QDateTime(QDate(2026, 3, 18), QTime(14, 0), QTimeZone::utc()));
}

TEST_F(FeedTest, DamagedTextGivesWhatCanBeRead)
{
    EXPECT_TRUE(CanvasFeed::parseCalendarFeed("").isEmpty());
    EXPECT_TRUE(CanvasFeed::parseCalendarFeed("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:assignment-1\r\nSUMMARY:x").isEmpty());
    const QByteArray odd = feed(event("UID:assignment-2\r\nno colon here\r\n;;:x\r\nSUMMARY:Kept\r\n"));
    const auto list = CanvasFeed::parseCalendarFeed(odd);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].title, "Kept");
}

TEST_F(FeedTest, FetchSucceedsOnlyWithACalendar)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    EndpointOverride canvas("SARVEL_CANVAS_URL", server.baseUrl());
    const QUrl url("https://school.instructure.com/feeds/calendars/user_x.ics");
    QObject context;
    ThreadWorker parsing;
    auto fetch = [&] {
        return await<Outcome<QList<CanvasAssignment>>>([&](auto done) { CanvasFeed::fetchCalendarFeed(url, &context, done, parsing); });
    };

    server.on("GET", "/feeds/calendars/user_x.ics",
              {200,
               feed(event("UID:assignment-1\r\nSUMMARY:One [C]\r\nDTSTART:20260320T150000Z\r\n")),
               {{"Content-Type", "text/calendar"}}});
    auto ok = fetch();
    ASSERT_TRUE(ok.ok());
    ASSERT_EQ(ok.value->size(), 1);
    EXPECT_EQ(server.requests().last().path, "/feeds/calendars/user_x.ics");

    struct Case
    {
        int status;
        QByteArray body;
        CanvasError error;
    };
    const QList<Case> cases = {
        {404, "not here", CanvasError::ofStatus(404)},
        {204, "", CanvasError::ofStatus(204)},
        {200, "<!doctype html><html><body>Sign in</body></html>", {CanvasError::Kind::NotACalendarFeed}},
        {200, QByteArray("BEGIN:VCALENDAR\xff\xfe"), {CanvasError::Kind::NotACalendarFeed}},
        {200, "begin:vcalendar\r\nend:vcalendar\r\n", {CanvasError::Kind::NotACalendarFeed}},
        // Past the feed's cap: not read, and said to be unreadable.
        {200, feed(event("UID:assignment-1\r\nSUMMARY:" + QByteArray(CanvasFeed::maxFeedBytes, 'a') + "\r\n")),
         {CanvasError::Kind::Unreadable}},
    };
    for (const Case &c : cases) {
        server.on("GET", "/feeds/calendars/user_x.ics", {c.status, c.body, {{"Content-Type", "text/plain"}}});
        const auto r = fetch();
        ASSERT_FALSE(r.ok()) << c.status;
        ASSERT_TRUE(std::holds_alternative<CanvasError>(r.error)) << c.status;
        EXPECT_EQ(std::get<CanvasError>(r.error), c.error) << c.status;
    }

    // A feed address that streams for ever ends at the cap, with the same error.
    HttpTestServer::Reply endless;
    endless.streams = true;
    endless.body = "BEGIN:VCALENDAR\r\n" + event("UID:assignment-1\r\nSUMMARY:Again\r\n").repeated(200);
    server.on("GET", "/feeds/calendars/user_x.ics", endless);
    const auto r = fetch();
    ASSERT_FALSE(r.ok());
    ASSERT_TRUE(std::holds_alternative<CanvasError>(r.error));
    EXPECT_EQ(std::get<CanvasError>(r.error), CanvasError{CanvasError::Kind::Unreadable});
}

// Text from outside that would stop libical or hold it for seconds: a NUL byte no longer ends
// the feed there, and a line of megabytes is cut (at a character's edge) before libical sees it.
TEST_F(FeedTest, ANulByteOrAHugeLineLosesNoOtherAssignment)
{
    const QByteArray after = event("UID:assignment-3\r\nSUMMARY:After [Bio]\r\nDTSTART:20260320T150000Z\r\n");
    struct Case
    {
        const char *what;
        QByteArray first; // the first event's lines
        QString title;    // its title as read; empty: only its length is checked
    };
    const QByteArray nul(1, '\0');
    const QByteArray huge(2 * 1024 * 1024, 'A');
    const QByteArray wide = QByteArray("\xc3\xa9").repeated(1024 * 1024); // "é", two bytes each
    const QList<Case> cases = {
        {"a NUL byte in a title", "UID:assignment-1\r\nSUMMARY:Lab" + nul + " report [Chem]\r\n", "Lab report"},
        {"a NUL byte in the details", "UID:assignment-1\r\nSUMMARY:Lab [Chem]\r\nDESCRIPTION:a" + nul + "b\r\n", "Lab"},
        {"a 2 MB title", "UID:assignment-1\r\nSUMMARY:" + huge + " [Chem]\r\n", {}},
        {"a 2 MB description", "UID:assignment-1\r\nSUMMARY:Lab [Chem]\r\nDESCRIPTION:" + huge + "\r\n", "Lab"},
        {"a 2 MB title of two-byte letters", "UID:assignment-1\r\nSUMMARY:" + wide + "\r\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray text =
            feed(event(c.first) + event("UID:assignment-2\r\nSUMMARY:Essay [Eng]\r\n") + after);
        QElapsedTimer took;
        took.start();
        const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
        EXPECT_LT(took.elapsed(), 3000);
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(list[0].id, "assignment-1");
        if (!c.title.isEmpty())
            EXPECT_EQ(list[0].title, c.title);
        EXPECT_GT(list[0].title.size(), 0);
        EXPECT_LE(list[0].title.toUtf8().size(), 64 * 1024);
        EXPECT_FALSE(list[0].title.contains(QChar::ReplacementCharacter)) << "a letter was cut in half";
        EXPECT_EQ(list[1].title, "Essay");
        EXPECT_EQ(list[2].title, "After");
        EXPECT_EQ(list[2].courseName, "Bio");
        EXPECT_TRUE(list[2].dueDate.has_value());
    }
}

// Feeds built to hold a calendar reader for seconds, under the feed's cap: one event of 1.5
// million short lines, one of lines packed with parameters. Each is left out as unreadable and
// the others are read; and the feed is read without the lock every reader of this computer's
// calendars takes, so a reminder saved meanwhile gets that lock at once.
TEST_F(FeedTest, AnEventPastItsBoundsIsLeftOutAndHoldsUpNoReminderBeingSaved)
{
    const QByteArray manyLines = "UID:assignment-lines\r\nSUMMARY:Lines [X]\r\n" + QByteArray("X:\n").repeated(1500000);
    const QByteArray packed = "UID:assignment-params\r\nSUMMARY:Params [X]\r\n" +
        ("X-P" + QByteArray(";A=1").repeated(6000) + ":v\r\n").repeated(120);
    const auto good = [](int n) {
        return event("UID:assignment-" + QByteArray::number(n) + "\r\nSUMMARY:Essay " + QByteArray::number(n) +
                     " [Eng]\r\nDTSTART:20260320T150000Z\r\n");
    };
    // Bounds that only just hold, beside them, are read.
    const QByteArray fullLines = "UID:assignment-full-lines\r\nSUMMARY:Full [X]\r\n" +
        QByteArray("X:\n").repeated(CanvasFeed::maxEventLines - 2);
    const QByteArray fullParams = "UID:assignment-full-params\r\nSUMMARY:Full [X]\r\nX-P" +
        QByteArray(";A=1").repeated(CanvasFeed::maxLineParameters) + ":v\r\n";
    const QByteArray text = feed(good(1) + event(manyLines) + good(2) + event(packed) + event(fullLines) + event(fullParams) +
                                 good(3));
    ASSERT_LT(text.size(), CanvasFeed::maxFeedBytes);

    std::atomic<bool> reading = false;
    std::atomic<bool> done = false;
    QList<CanvasAssignment> list;
    std::thread reader([&] {
        reading = true;
        list = CanvasFeed::parseCalendarFeed(text);
        done = true;
    });
    while (!reading)
        std::this_thread::yield();
    // A reminder saved while the feed is read, and the calendar lock asked for again and again:
    // the longest wait from asking to holding it.
    EventStore::Reminder reminder;
    reminder.title = QStringLiteral("Hand in the essay");
    QElapsedTimer saving;
    saving.start();
    const QByteArray saved = IcalCodec::writeReminder({}, reminder, QStringLiteral("uid-1"), QDateTime::currentDateTimeUtc());
    const qint64 saveMs = saving.elapsed();
    qint64 longestNs = 0;
    int askedWhileReading = 0;
    while (!done) {
        QElapsedTimer waited;
        waited.start();
        const IcalCodec::Lock lock;
        longestNs = std::max(longestNs, waited.nsecsElapsed());
        if (!done)
            ++askedWhileReading;
    }
    reader.join();
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_LT(saveMs, 50);
    ASSERT_GT(askedWhileReading, 0) << "the feed was read before the lock was asked for";
    EXPECT_LT(longestNs, 50LL * 1000 * 1000);

    QStringList ids;
    for (const CanvasAssignment &a : list)
        ids << a.id;
    EXPECT_EQ(ids,
              (QStringList{"assignment-1", "assignment-2", "assignment-full-lines", "assignment-full-params", "assignment-3"}));
}

// Lines of a part nested in an event count towards its bounds; a stray or nested end keeps the
// event open until its own end.
TEST_F(FeedTest, TheBoundsCountEveryLineOfAnEvent)
{
    const QByteArray alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
    int skipped = -1;
    const auto events =
        CanvasFeed::closedEvents(feed(event("UID:assignment-1\r\nSUMMARY:A\r\n" + alarm.repeated(CanvasFeed::maxEventLines / 4 + 1)) +
                                      event("UID:assignment-2\r\nEND:VALARM\r\nSUMMARY:B\r\n" + alarm + "DESCRIPTION:after\r\n")),
                                 &skipped);
    EXPECT_EQ(skipped, 1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], (QList<QByteArray>{"UID:assignment-2", "SUMMARY:B", "DESCRIPTION:after"}));
}

TEST_F(FeedTest, DetailsKeepTheFeedsDoubledBackslashesWhileTheTitleUndoesThem)
{
    struct Case
    {
        QByteArray description; // as written in the feed
        QString details;
    };
    const QList<Case> cases = {
        {"Save it under C:\\\\Users\\\\me", "Save it under C:\\\\Users\\\\me"},
        {"one\\Ntwo\\nthree", "one\ntwo\nthree"},
        {"a\\, b\\; c \\\\\\, d", "a, b; c \\\\, d"},
        {"plain, unescaped; text", "plain, unescaped; text"},
    };
    for (const Case &c : cases) {
        const QByteArray text = feed(
            event("UID:assignment-1\r\nSUMMARY:Path C:\\\\tmp [CS]\r\nDESCRIPTION:" + c.description + "\r\n"));
        const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
        ASSERT_EQ(list.size(), 1) << c.description.constData();
        EXPECT_EQ(list[0].details, c.details) << c.description.constData();
        EXPECT_EQ(list[0].title, "Path C:\\tmp");
    }
}

} // namespace
