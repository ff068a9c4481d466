/*
 * Tests the bridge's list of upcoming events and the adding of new ones. Events placed in the
 * fixture's store pass through a load that filters, sorts, caps and converts them, and the tests
 * compare the records that come out. Access and store contents are set before make() or a refresh,
 * since a load takes what it finds then. Times are mostly built from the fixture's clock, so the
 * expected order depends on its noon setting on 5 January 2026.
 */
#include "CalendarFixture.h"

class UpcomingEventsTest : public CalendarFixture
{
protected:
    // Builds a store event that lasts the given minutes. An empty title leaves the field unset,
    // which is how a test gets the "Untitled" fallback.
    EventStore::Event event(const QString &id, const QDateTime &start, qint64 minutes, const QString &title = {})
    {
        EventStore::Event e;
        e.identifier = id;
        if (!title.isEmpty())
            e.title = title;
        e.start = start;
        e.end = start.addSecs(minutes * 60);
        e.calendar = {"c1", "Uni", EventStore::Rgba{0, 128, 255, 255}, true, "local"};
        return e;
    }
    QDateTime today(int h, int m = 0) const { return QDateTime(clock.now().date(), QTime(h, m)); }
};

TEST_F(UpcomingEventsTest, WindowIsTodayAndTheNextSixDays)
{
    grantAll();
    make();
    EXPECT_EQ(store.lastWindow.first, QDate(2026, 1, 5).startOfDay());
    // The end is the midnight after 11 January, so the sixth day after today is covered in full.
    EXPECT_EQ(store.lastWindow.second, QDate(2026, 1, 12).startOfDay());
}

// What counts is the end, not the start. "ended" runs from 10:59 to 11:59 and is dropped at noon,
// while "running" began the evening before and lasts 18 hours, until 14:00, so it stays and comes
// first. The all-day event sorts by its midnight start.
TEST_F(UpcomingEventsTest, KeepsOnlyEventsNotYetOverInStartOrder)
{
    grantAll();
    auto allDay = event("allday", QDate(2026, 1, 5).startOfDay(), 24 * 60, "Exam day");
    allDay.isAllDay = true;
    store.eventList = {
        event("later", today(15), 60, "Later"),
        event("ended", today(10, 59), 60, "Ended a minute ago"),
        event("running", QDateTime(QDate(2026, 1, 4), QTime(20, 0)), 18 * 60, "Overnight"),
        allDay,
        event("tomorrow", today(9).addDays(1), 30, "Tomorrow"),
    };
    auto &b = make();
    QStringList titles;
    for (const auto &e : b.upcomingEvents())
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{"Overnight", "Exam day", "Later", "Tomorrow"}));
    EXPECT_TRUE(b.upcomingEvents()[1].isAllDay);
}

TEST_F(UpcomingEventsTest, CapsAtTwoHundredEarliestAndKeepsStoreOrderForTies)
{
    grantAll();
    // Start times fall as i rises: e249 is at 13:00 and e0 is 249 steps of ten minutes later. With
    // the two ties at 12:30 in front, position k holds e(251 - k), so the last one kept, at 199,
    // is e52. Cutting before sorting would keep the wrong ones.
    for (int i = 0; i < 250; ++i)
        store.eventList.append(event(QStringLiteral("e%1").arg(i), today(13).addSecs((249 - i) * 600), 5));
    // Two at the same moment, in the store's order.
    store.eventList.append(event("tieA", today(12, 30), 5));
    store.eventList.append(event("tieB", today(12, 30), 5));
    auto &b = make();
    const auto events = b.upcomingEvents();
    ASSERT_EQ(events.size(), 200);
    EXPECT_TRUE(events[0].id.startsWith("tieA-"));
    EXPECT_TRUE(events[1].id.startsWith("tieB-"));
    EXPECT_TRUE(events[2].id.startsWith("e249-"));
    EXPECT_TRUE(events[199].id.startsWith("e52-"));
    for (int i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].start, events[i].start);
}

TEST_F(UpcomingEventsTest, RecordFieldsAndIdentifiers)
{
    grantAll();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1767621600500); // a half second
    auto noTitle = event("x", start, 30);
    noTitle.calendar.color.reset();
    auto whole = event("y", QDateTime::fromSecsSinceEpoch(1767625200), 30, "Whole");
    store.eventList = {noTitle, whole};
    auto &b = make();
    const auto events = b.upcomingEvents();
    ASSERT_EQ(events.size(), 2);
    // The id joins the store's identifier and the start in epoch seconds. The fraction is kept,
    // and a whole second still gets ".0".
    EXPECT_EQ(events[0].id, "x-1767621600.5");
    EXPECT_EQ(events[0].title, "Untitled");
    EXPECT_EQ(events[0].color, ReminderValues::systemGray);
    EXPECT_EQ(events[0].calendarTitle, "Uni");
    EXPECT_EQ(events[1].id, "y-1767625200.0");
    EXPECT_EQ(events[1].color, "#0080ff");
}

// The store gives the occurrences one identifier, so the start time in the id is what keeps them
// apart.
TEST_F(UpcomingEventsTest, OccurrencesOfOneRepeatingEventShareTheIdentifierPart)
{
    grantAll();
    store.eventList = {event("series", today(14), 60), event("series", today(14).addDays(2), 60),
                       event("series", today(14).addDays(4), 60)};
    auto &b = make();
    const auto events = b.upcomingEvents();
    ASSERT_EQ(events.size(), 3);
    QSet<QString> idSet;
    for (const auto &e : events) {
        EXPECT_TRUE(e.id.startsWith("series-"));
        idSet.insert(e.id);
    }
    EXPECT_EQ(idSet.size(), 3);
}

TEST_F(UpcomingEventsTest, AnEventWithoutIdentifierGetsANewIdAtEveryLoad)
{
    grantAll();
    store.eventList = {event("", today(16), 30)};
    auto &b = make();
    const QString first = b.upcomingEvents().value(0).id;
    b.refreshAppleCalendarStatus();
    const QString second = b.upcomingEvents().value(0).id;
    EXPECT_NE(first, second);
    // A generated UUID, 36 upper-case characters without braces, takes the place of the
    // identifier; the start follows as usual. Such an id cannot be used to find the event again
    // after a reload.
    EXPECT_TRUE(first.endsWith("-" + AppleCalendarEvent::startText(today(16))));
    EXPECT_FALSE(QUuid::fromString(first.left(36)).isNull());
    EXPECT_EQ(first.left(36), first.left(36).toUpper());
}

TEST_F(UpcomingEventsTest, AddingAnEventNeedsALinkedCalendar)
{
    store.defaultEventCalendar = EventStore::Calendar{"c1", "Uni", std::nullopt, true, "local"};
    auto &b = make();
    auto error = b.addCalendarEvent("Study", today(18), 45);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, AppleCalendarBridge::noCalendarErrorCode);
    EXPECT_TRUE(store.savedEvents.isEmpty());

    grantAll();
    b.refreshAppleCalendarStatus();
    // Access alone is not enough: without a default calendar the same error code comes back.
    store.defaultEventCalendar.reset();
    EXPECT_EQ(b.addCalendarEvent("Study", today(18), 45)->code, AppleCalendarBridge::noCalendarErrorCode);
}

TEST_F(UpcomingEventsTest, AddedEventRunsItsMinutesAndIsReloaded)
{
    grantAll();
    store.eventCalendars = {{"c1", "Uni", std::nullopt, true, "local"}};
    store.defaultEventCalendar = store.eventCalendars[0];
    auto &b = make();
    EXPECT_FALSE(b.addCalendarEvent("  Study  ", today(18), 45).has_value());
    ASSERT_EQ(store.savedEvents.size(), 1);
    EXPECT_EQ(store.savedEvents[0].title, "  Study  ");
    EXPECT_EQ(store.savedEvents[0].start.secsTo(store.savedEvents[0].end), 2700);
    EXPECT_EQ(store.savedEvents[0].calendarId, "c1");
    // No settle() is needed, as the list is up to date when addCalendarEvent() returns.
    ASSERT_EQ(b.upcomingEvents().size(), 1);

    store.saveEventError = EventStore::Error{7, "disk full"};
    const auto error = b.addCalendarEvent("Again", today(19), 10);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, (EventStore::Error{7, "disk full"}));
    // A failed save is reported through the return value and leaves the reminder error untouched.
    EXPECT_FALSE(b.reminderError().has_value());
}
