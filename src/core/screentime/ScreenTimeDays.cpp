/*
 * Converts one day's screen-time figures to JSON and back, and supplies the default answer for a
 * day nobody measured. Reading is all or nothing: the helpers return none at the first bad value,
 * and fromJson passes that on without handing out a partly filled day. The keys written by toJson
 * are the ones fromJson requires, so a key added or renamed on one side needs the same change on
 * the other.
 */
#include "ScreenTimeDays.h"

#include <QJsonArray>
#include <cmath>

namespace {
// Seconds read from a file: finite and not negative, else the file is not ours.
std::optional<double> seconds(const QJsonValue &v)
{
    // A missing key reads as an undefined value, which is not a number, so absent members are
    // refused here too.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0)
        return std::nullopt;
    return d;
}

std::optional<QHash<QString, double>> secondsMap(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    QHash<QString, double> out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto s = seconds(it.value());
        if (!s)
            return std::nullopt;
        // A zero is kept as an entry, so a map reads back with the same keys it was written with.
        out.insert(it.key(), *s);
    }
    return out;
}

std::optional<QList<double>> hours(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    QList<double> out;
    for (const QJsonValue &e : v.toArray()) {
        const auto s = seconds(e);
        if (!s)
            return std::nullopt;
        out.append(*s);
    }
    // Three stored hours become those three followed by 21 zeros; a list longer than 24 keeps its
    // extra entries.
    while (out.size() < 24)
        out.append(0.0);
    return out;
}

QJsonObject secondsObject(const QHash<QString, double> &map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QJsonArray hoursArray(const QList<double> &list)
{
    QJsonArray a;
    for (double d : list)
        a.append(d);
    return a;
}
} // namespace

QJsonObject ScreenTimeDays::Day::toJson() const
{
    QJsonObject appsObject;
    for (auto it = apps.begin(); it != apps.end(); ++it)
        appsObject.insert(it.key(), QJsonObject{{QStringLiteral("name"), it->name}, {QStringLiteral("seconds"), it->seconds}});
    return QJsonObject{
        {QStringLiteral("apps"), appsObject},
        {QStringLiteral("sites"), secondsObject(sites)},
        {QStringLiteral("categories"), secondsObject(categories)},
        {QStringLiteral("hourly"), hoursArray(hourly)},
        {QStringLiteral("hourlySocial"), hoursArray(hourlySocial)},
    };
}

std::optional<ScreenTimeDays::Day> ScreenTimeDays::Day::fromJson(const QJsonObject &o)
{
    Day day;
    const QJsonValue appsValue = o.value(QStringLiteral("apps"));
    // An empty object is fine and means no applications; only a missing or differently typed
    // member is refused.
    if (!appsValue.isObject())
        return std::nullopt;
    const QJsonObject appsObject = appsValue.toObject();
    for (auto it = appsObject.begin(); it != appsObject.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        const QJsonObject app = it.value().toObject();
        const QJsonValue name = app.value(QStringLiteral("name"));
        const auto secs = seconds(app.value(QStringLiteral("seconds")));
        if (!name.isString() || !secs)
            return std::nullopt;
        day.apps.insert(it.key(), AppUsage{name.toString(), *secs});
    }
    const auto sites = secondsMap(o.value(QStringLiteral("sites")));
    const auto categories = secondsMap(o.value(QStringLiteral("categories")));
    const auto hourly = hours(o.value(QStringLiteral("hourly")));
    const auto hourlySocial = hours(o.value(QStringLiteral("hourlySocial")));
    // All four are checked before any is dereferenced below, since reading an empty optional is
    // undefined.
    if (!sites || !categories || !hourly || !hourlySocial)
        return std::nullopt;
    day.sites = *sites;
    day.categories = *categories;
    day.hourly = *hourly;
    day.hourlySocial = *hourlySocial;
    return day;
}

ScreenTimeDays::Day ScreenTimeDays::usage(int) const
{
    // A default day has empty tables and 24 zeros in both hourly lists, so callers can index any
    // hour without checking whether the day was measured.
    return {};
}
