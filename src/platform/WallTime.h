#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// The one reading of a wall-clock time ("the 8th at 02:30") as a moment. Every place that turns
// a day and a time of day into a moment goes through here, so a change of the clocks reads the
// same everywhere:
// - a time the clocks skip (the hour they go forward) is read with the offset before the jump,
//   as iCalendar reads it: 02:30 on the night New York goes from 02:00 to 03:00 is 03:30;
// - a time the clocks show twice (the hour they go back) is its first occurrence;
// - the zone is read at the call, so a change of zone while running is followed.
// Invalid only for an impossible day or time.
namespace WallTime {

// In the computer's zone (a local-time QDateTime).
QDateTime at(const QDate &day, const QTime &time);
// In `zone`.
QDateTime at(const QDate &day, const QTime &time, const QTimeZone &zone);

} // namespace WallTime
