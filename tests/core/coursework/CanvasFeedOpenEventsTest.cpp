#include "TestEnvironment.h"

#include "coursework/CanvasFeed.h"

#include <gtest/gtest.h>

namespace {

QByteArray goodEvent(int n)
{
    return "BEGIN:VEVENT\r\nUID:event-assignment-" + QByteArray::number(n) + "\r\nSUMMARY:Essay " + QByteArray::number(n) +
        " [English]\r\nDTSTART:2026031" + QByteArray::number(n) + "T140000Z\r\nEND:VEVENT\r\n";
}

// An event whose END line never came.
const QByteArray kOpenEvent = "BEGIN:VEVENT\r\nUID:event-assignment-99\r\nSUMMARY:Broken [Math]\r\n"
                              "DTSTART:20260320T140000Z\r\n";

QStringList ids(const QList<CanvasAssignment> &list)
{
    QStringList out;
    for (const CanvasAssignment &a : list)
        out << a.id;
    return out;
}

struct Case
{
    const char *name;
    int brokenAt; // the place of the open event among the five good ones
};

class FeedOpenEvents : public SarvelTest, public ::testing::WithParamInterface<Case>
{};

// A new event starts while one is still open: the open one is dropped, every closed one is kept,
// wherever the broken one stands (at the end of the text it takes the calendar's end with it).
TEST_P(FeedOpenEvents, EveryClosedEventIsKept)
{
    QByteArray events;
    QStringList expected;
    for (int n = 1; n <= 5; ++n) {
        if (n - 1 == GetParam().brokenAt)
            events += kOpenEvent;
        events += goodEvent(n);
        expected << QStringLiteral("event-assignment-%1").arg(n);
    }
    if (GetParam().brokenAt >= 5)
        events += kOpenEvent;
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + events + "END:VCALENDAR\r\n";

    const QList<CanvasAssignment> list = CanvasFeed::parseCalendarFeed(text);
    EXPECT_EQ(ids(list), expected);
    for (const CanvasAssignment &a : list)
        EXPECT_EQ(a.courseName, "English") << qPrintable(a.id);
}

INSTANTIATE_TEST_SUITE_P(BrokenFirstMiddleLast, FeedOpenEvents,
                         ::testing::Values(Case{"first", 0}, Case{"middle", 2}, Case{"last", 5}),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A stray end line and a folded start line are read the way the feed's lines are walked.
TEST(FeedOpenEventsLines, StrayEndsAreIgnoredAndFoldedLinesJoinFirst)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VEVENT\r\n" + goodEvent(1) +
        "BEGIN:VEV\r\n ENT\r\nUID:event-assignment-2\r\nSUMMARY:Folded\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    EXPECT_EQ(ids(CanvasFeed::parseCalendarFeed(text)), (QStringList{"event-assignment-1", "event-assignment-2"}));
}

} // namespace
