#include "ScopedTimeZone.h"
#include "platform/EventStore.h"
#include "platform/IcalCodec.h"
#include "platform/WallTime.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct WallCase
{
    const char *zone;
    QDate day;
    QTime wanted;
    QTime shown; // the wall time of the moment given
    int offsetMinutes; // its offset from UTC
    int dayLater = 0; // the moment given falls on a later day
};

// Clocks going forward (a gap), back (a fold), a half-hour change and a whole day skipped.
const WallCase kWallCases[] = {
    // Skipped: read with the offset before the jump, as iCalendar reads it.
    {"America/New_York", {2026, 3, 8}, {2, 30}, {3, 30}, -4 * 60},
    {"America/New_York", {2026, 3, 8}, {2, 0}, {3, 0}, -4 * 60},
    {"America/New_York", {2026, 3, 8}, {1, 59}, {1, 59}, -5 * 60},
    {"America/New_York", {2026, 3, 8}, {3, 0}, {3, 0}, -4 * 60},
    {"America/New_York", {2026, 11, 1}, {1, 30}, {1, 30}, -4 * 60}, // twice: the first time
    {"America/New_York", {2026, 11, 1}, {2, 0}, {2, 0}, -5 * 60},
    {"Europe/Berlin", {2026, 3, 29}, {2, 45}, {3, 45}, 2 * 60},
    {"Europe/Berlin", {2026, 3, 29}, {2, 0}, {3, 0}, 2 * 60},
    {"Europe/Berlin", {2026, 10, 25}, {2, 30}, {2, 30}, 2 * 60},
    {"Europe/Berlin", {2026, 7, 1}, {23, 59}, {23, 59}, 2 * 60},
    {"Australia/Lord_Howe", {2026, 10, 4}, {2, 15}, {2, 45}, 11 * 60}, // a half-hour change
    {"Australia/Lord_Howe", {2026, 10, 4}, {2, 29}, {2, 59}, 11 * 60},
    {"Australia/Lord_Howe", {2026, 4, 5}, {1, 45}, {1, 45}, 11 * 60},
    {"Pacific/Apia", {2011, 12, 30}, {12, 0}, {12, 0}, 14 * 60, 1}, // the whole day skipped
};

} // namespace

// One reading of a wall time everywhere, in the computer's zone and in a named one.
TEST(WallTime, GapsFoldsAndOrdinaryTimes)
{
    for (const WallCase &c : kWallCases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString() + " " +
                     c.wanted.toString().toStdString());
        ScopedTimeZone zone(c.zone);
        for (const QDateTime &at : {WallTime::at(c.day, c.wanted), WallTime::at(c.day, c.wanted, QTimeZone(c.zone))}) {
            ASSERT_TRUE(at.isValid());
            EXPECT_EQ(at.time(), c.shown);
            EXPECT_EQ(at.date(), c.day.addDays(c.dayLater));
            EXPECT_EQ(at.offsetFromUtc(), c.offsetMinutes * 60);
        }
    }
    EXPECT_FALSE(WallTime::at(QDate(2026, 2, 30), QTime(9, 0)).isValid());
    EXPECT_FALSE(WallTime::at(QDate(2026, 2, 3), QTime(25, 0)).isValid());
    EXPECT_FALSE(WallTime::at(QDate(2026, 2, 3), QTime(9, 0), QTimeZone()).isValid());
}

// The zone is read at each call: moving the computer to another zone while running moves the
// reading with it, and a wall time a clock change skips in the new zone is read there.
TEST(WallTime, AZoneChangeWhileRunningIsFollowed)
{
    ScopedTimeZone zone("America/New_York");
    const QDateTime there = WallTime::at(QDate(2026, 3, 29), QTime(2, 30));
    EXPECT_EQ(there.time(), QTime(2, 30));
    EXPECT_EQ(there.offsetFromUtc(), -4 * 3600);
    zone.set("Europe/Berlin");
    const QDateTime here = WallTime::at(QDate(2026, 3, 29), QTime(2, 30));
    EXPECT_EQ(here.time(), QTime(3, 30));
    EXPECT_EQ(here.offsetFromUtc(), 2 * 3600);
    // A due date the calendar names by its parts reads the same way.
    EventStore::DateComponents due;
    due.year = 2026;
    due.month = 3;
    due.day = 29;
    due.hour = 2;
    due.minute = 30;
    EXPECT_EQ(due.localDateTime(), here);
}

// The calendar files meet the same nights: an event written at a wall time the clocks skip
// (floating, or in a named zone) starts as iCalendar reads it, with the offset before the jump,
// and one in the repeated hour at its first pass; none is lost.
TEST(WallTime, CalendarFilesReadThroughIt)
{
    ScopedTimeZone zone("America/New_York");
    const auto event = [](const QByteArray &start, const QByteArray &end) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:Study\r\n"
                          "DTSTART") +
            start + "\r\nDTEND" + end + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    const QDateTime from(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2026, 11, 30), QTime(0, 0), QTimeZone::utc());
    const struct
    {
        QByteArray start, end;
        QDateTime wanted;
    } cases[] = {
        {":20260308T023000", ":20260308T040000", QDateTime(QDate(2026, 3, 8), QTime(7, 30), QTimeZone::utc())},
        {";TZID=Europe/Berlin:20260329T023000", ";TZID=Europe/Berlin:20260329T040000",
         QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc())},
        {":20261101T013000", ":20261101T030000", QDateTime(QDate(2026, 11, 1), QTime(5, 30), QTimeZone::utc())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        const QList<EventStore::Event> events = IcalCodec::events(event(c.start, c.end), from, to);
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(events[0].start.isValid());
        EXPECT_EQ(events[0].start.toUTC(), c.wanted);
    }
}
