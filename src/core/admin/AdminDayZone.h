#pragma once

#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>
#include <optional>

// The time zone whose calendar days the admin overview counts in. The console names its own
// zone in the request under `key`; the backend cuts every day of the overview in that zone (in
// its own when the request names none, as older consoles do) and names the zone it used under
// `key` in "analytics", so the console's "today" is the reply's today.
namespace AdminDayZone {

inline const QLatin1String key("timeZone");

// A zone a peer named: an IANA name ("America/Los_Angeles") or a UTC offset form ("UTC+05:30"),
// at most 64 characters and without a dot, so it never names a file outside the zone folder.
// None when it is not such a name or this computer does not know the zone.
inline std::optional<QTimeZone> fromName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_+:-]+(/[A-Za-z0-9_+:-]+)*$"));
    if (name.isEmpty() || name.size() > 64 || !form.match(name).hasMatch())
        return std::nullopt;
    const QTimeZone zone(name.toLatin1());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

} // namespace AdminDayZone
