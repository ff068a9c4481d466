#include "AdminData.h"

#include "AdminReader.h"
#include "foundation/Clock.h"

#include <algorithm>

namespace {

bool inRange(const QDateTime &d, const QDateTime &from, const QDateTime &to)
{
    return from <= d && d <= to;
}

} // namespace

// --- Row windows

QList<AdminData::Day> AdminData::days(qint64 n, qint64 offset) const
{
    const qint64 count = daily.size();
    if (n <= 0)
        return {};
    // A window further back than the list reaches is empty, whatever the product's size.
    if (offset > 0 && offset > count / n)
        return {};
    const qint64 end = count - offset * n;
    const qint64 start = std::max<qint64>(0, end - n);
    if (end <= 0 || end <= start)
        return {};
    return daily.mid(start, end - start);
}

qint64 AdminData::signups(qint64 n, qint64 offset) const
{
    qint64 sum = 0;
    for (const Day &d : days(n, offset))
        sum += d.signups;
    return sum;
}

qint64 AdminData::signIns(qint64 n, qint64 offset) const
{
    qint64 sum = 0;
    for (const Day &d : days(n, offset))
        sum += d.signIns;
    return sum;
}

qint64 AdminData::refreshes(qint64 n, qint64 offset) const
{
    qint64 sum = 0;
    for (const Day &d : days(n, offset))
        sum += d.refreshes;
    return sum;
}

qint64 AdminData::activeToday() const
{
    return daily.isEmpty() ? 0 : daily.last().active;
}

double AdminData::averageDailyActive(qint64 n) const
{
    const QList<Day> rows = days(n, 0);
    if (rows.isEmpty())
        return 0;
    double sum = 0;
    for (const Day &d : rows)
        sum += double(d.active);
    return sum / double(rows.size());
}

// --- Calendar windows

qint64 AdminData::activePeople(qint64 n, qint64 offset) const
{
    if (n <= 0)
        return 0;
    const QTimeZone &tz = m_context.zone;
    const QDate todayDate = now().toTimeZone(tz).date();
    const QDate endDate = todayDate.addDays(-(offset * n));
    const QDate startDate = endDate.addDays(1 - n);
    const QDateTime windowEnd = endDate.startOfDay(tz), windowStart = startDate.startOfDay(tz);
    if (!endDate.isValid() || !startDate.isValid() || !windowEnd.isValid() || !windowStart.isValid())
        return 0;
    qint64 count = 0;
    for (const User &u : users) {
        if (!u.usage)
            continue;
        const auto &dates = u.usage->activeDates;
        if (std::any_of(dates.cbegin(), dates.cend(), [&](const QDateTime &d) { return inRange(d, windowStart, windowEnd); }))
            ++count;
    }
    return count;
}

QList<AdminData::DayCount> AdminData::cumulativeAccounts(qint64 n) const
{
    const QTimeZone &tz = m_context.zone;
    QList<DayCount> out;
    for (const Day &row : days(n, 0)) {
        QDateTime next = row.day.toTimeZone(tz).date().addDays(1).startOfDay(tz);
        if (!next.isValid())
            next = row.day;
        qint64 count = 0;
        for (const User &u : users) {
            if (u.created && *u.created < next)
                ++count;
        }
        out.append({row.day, count});
    }
    return out;
}

QList<AdminData::Cohort> AdminData::cohorts(int count, int weeksAfter) const
{
    QList<Cohort> out;
    if (count <= 0 || weeksAfter < 0)
        return out;
    const QTimeZone &tz = m_context.zone;
    const QDateTime current = now();
    const QDate todayDate = current.toTimeZone(tz).date();
    // ISO 8601 weeks begin on Monday.
    const QDate thisMonday = todayDate.addDays(1 - todayDate.dayOfWeek());
    if (!thisMonday.isValid())
        return out;
    for (int i = count - 1; i >= 0; --i) {
        const QDate startDate = thisMonday.addDays(-7 * qint64(i));
        const QDateTime start = startDate.startOfDay(tz), end = startDate.addDays(7).startOfDay(tz);
        if (!start.isValid() || !end.isValid())
            continue;
        QList<const User *> members;
        for (const User &u : users) {
            if (u.created && start <= *u.created && *u.created < end)
                members.append(&u);
        }
        Cohort cohort;
        cohort.id = start;
        cohort.size = members.size();
        for (int k = 0; k <= weeksAfter; ++k) {
            const QDate weekDate = startDate.addDays(7 * qint64(k));
            const QDateTime weekStart = weekDate.startOfDay(tz), weekEnd = weekDate.addDays(7).startOfDay(tz);
            if (!weekStart.isValid() || !weekEnd.isValid() || weekStart > current || members.isEmpty()) {
                cohort.weeks.append(std::nullopt);
                continue;
            }
            qint64 active = 0;
            for (const User *u : members) {
                if (!u->usage)
                    continue;
                const auto &dates = u->usage->activeDates;
                if (std::any_of(dates.cbegin(), dates.cend(), [&](const QDateTime &d) { return weekStart <= d && d < weekEnd; }))
                    ++active;
            }
            cohort.weeks.append(double(active) / double(members.size()));
        }
        out.append(cohort);
    }
    return out;
}

// --- Accounts, ratings and builds

qint64 AdminData::neverSignedIn() const
{
    return std::count_if(users.cbegin(), users.cend(), [](const User &u) { return !u.lastSeen; });
}

qint64 AdminData::google() const
{
    return std::count_if(users.cbegin(), users.cend(), [](const User &u) { return u.provider == u"google"; });
}

QList<qint64> AdminData::ratings() const
{
    QList<qint64> out;
    for (const Feedback &f : feedback) {
        if (f.rating)
            out.append(*f.rating);
    }
    return out;
}

std::optional<double> AdminData::averageRating() const
{
    const QList<qint64> all = ratings();
    if (all.isEmpty())
        return std::nullopt;
    // Summed as doubles: ratings are whatever the reply holds, and a 64-bit sum can overflow.
    double sum = 0;
    for (qint64 r : all)
        sum += double(r);
    return sum / double(all.size());
}

QList<AdminData::StarCount> AdminData::ratingCounts() const
{
    QList<StarCount> out;
    const QList<qint64> all = ratings();
    for (int stars = 1; stars <= 5; ++stars)
        out.append({stars, qint64(std::count(all.cbegin(), all.cend(), qint64(stars)))});
    return out;
}

qint64 AdminData::usersOnLiveBuild() const
{
    if (!liveBuild)
        return 0;
    const QString live = QString::number(*liveBuild);
    qint64 sum = 0;
    for (const Build &b : builds) {
        if (b.build == live)
            sum += b.users;
    }
    return sum;
}

QList<AdminData::User> AdminData::usersOnOldBuilds() const
{
    QList<User> out;
    if (!liveBuild)
        return out;
    for (const User &u : users) {
        if (!u.usage || !u.usage->build)
            continue;
        const std::optional<qint64> build = AdminReader::decimal(*u.usage->build);
        if (build && *build < *liveBuild)
            out.append(u);
    }
    return out;
}

QList<AdminData::User> AdminData::manySessionUsers() const
{
    QList<User> out;
    for (const User &u : users) {
        if (u.usage && u.usage->liveSessions > 5)
            out.append(u);
    }
    return out;
}

QList<AdminData::User> AdminData::newUsers(qint64 n) const
{
    const QDateTime cutoff = now().addMSecs(-qint64(double(n) * 86400.0 * 1000.0));
    QList<User> out;
    for (const User &u : users) {
        if (u.created && *u.created > cutoff)
            out.append(u);
    }
    std::stable_sort(out.begin(), out.end(), [](const User &a, const User &b) { return *a.created > *b.created; });
    return out;
}

QList<AdminData::User> AdminData::mostActive(qint64 limit) const
{
    QList<std::pair<qint64, const User *>> ranked;
    for (const User &u : users) {
        if (u.usage && u.usage->activeDays > 0)
            ranked.append({u.usage->activeDays, &u});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<User> out;
    for (const auto &[days, u] : ranked) {
        if (limit >= 0 && out.size() >= limit)
            break;
        out.append(*u);
    }
    return out;
}

QList<AdminData::Bucket> AdminData::recency() const
{
    const QDateTime current = now();
    qint64 today = 0, week = 0, month = 0, longer = 0;
    for (const User &u : users) {
        if (!u.lastSeen)
            continue;
        // Whole milliseconds, so a moment one second past a boundary is past it.
        const qint64 elapsedMs = u.lastSeen->msecsTo(current);
        if (elapsedMs <= 86400LL * 1000)
            ++today;
        else if (elapsedMs <= 604800LL * 1000)
            ++week;
        else if (elapsedMs <= 2592000LL * 1000)
            ++month;
        else
            ++longer;
    }
    return {{QStringLiteral("Today"), today},
            {QStringLiteral("This week"), week},
            {QStringLiteral("This month"), month},
            {QStringLiteral("Longer ago"), longer},
            {QStringLiteral("Never"), neverSignedIn()}};
}

QList<AdminData::Bucket> AdminData::activeDayGroups() const
{
    qint64 never = 0, one = 0, few = 0, some = 0, many = 0;
    for (const User &u : users) {
        const qint64 d = u.usage ? u.usage->activeDays : 0;
        if (d == 0)
            ++never;
        else if (d == 1)
            ++one;
        else if (d >= 2 && d <= 4)
            ++few;
        else if (d >= 5 && d <= 9)
            ++some;
        else if (d >= 10)
            ++many;
    }
    return {{QStringLiteral("Never used"), never},
            {QStringLiteral("1 day"), one},
            {QStringLiteral("2\u20134 days"), few},
            {QStringLiteral("5\u20139 days"), some},
            {QStringLiteral("10+ days"), many}};
}

QList<AdminData::User> AdminData::recentSignups() const
{
    constexpr qint64 kShown = 4;
    QList<User> out = users;
    // An account without a creation date counts as made at the earliest moment.
    std::stable_sort(out.begin(), out.end(), [](const User &a, const User &b) {
        if (!b.created)
            return a.created.has_value();
        return a.created && *a.created > *b.created;
    });
    if (out.size() > kShown)
        out.resize(kShown);
    return out;
}
