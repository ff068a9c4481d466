#include "WallTime.h"

#include <optional>

namespace WallTime {

namespace {

constexpr qint64 kMsPerDay = 24 * 3600 * 1000LL;

// `moment(ms)` gives the moment `ms` after the epoch in the zone wanted.
template <typename Moment>
QDateTime resolve(const QDate &day, const QTime &time, Moment moment)
{
    if (!day.isValid() || !time.isValid())
        return {};
    // The wall reading as a count, as if it were UTC; a moment's reading is its count plus its
    // offset.
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch();
    const auto reading = [&](qint64 ms) { return ms + qint64(moment(ms).offsetFromUtc()) * 1000; };
    // Clocks change at most once in two days: the offsets a day either side are the two that
    // can hold here.
    const qint64 offsetBefore = qint64(moment(wall - kMsPerDay).offsetFromUtc()) * 1000;
    const qint64 offsetAfter = qint64(moment(wall + kMsPerDay).offsetFromUtc()) * 1000;
    std::optional<qint64> first;
    for (const qint64 offset : {offsetBefore, offsetAfter}) {
        const qint64 ms = wall - offset;
        if (reading(ms) == wall && (!first || ms < *first))
            first = ms;
    }
    if (first)
        return moment(*first);
    // Skipped (the clocks jumped over it): read with the offset before the jump, as iCalendar
    // reads it, so 02:30 on the night the clocks go forward an hour is 03:30.
    return moment(wall - offsetBefore);
}

} // namespace

QDateTime at(const QDate &day, const QTime &time)
{
    return resolve(day, time, [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); });
}

QDateTime at(const QDate &day, const QTime &time, const QTimeZone &zone)
{
    if (!zone.isValid())
        return {};
    return resolve(day, time, [&zone](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, zone); });
}

} // namespace WallTime
