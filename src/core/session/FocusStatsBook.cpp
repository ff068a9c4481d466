/*
 * Keeps the focus counters in memory, keyed by day text, and works out today's and the week's
 * figures from them. The add and count methods change the table and set m_unpublished; save() then
 * drops old days, emits statsChanged if something is pending and writes the file. replace() and
 * recordPause() announce at once but leave the writing to a later save(). Sums go through
 * Saturating::add, and a day without an entry reads as 0.
 */
#include "FocusStatsBook.h"

#include "foundation/DayKey.h"
#include "foundation/Graphemes.h"
#include "habits/HabitMath.h"
#include "session/Saturating.h"
#include "session/SessionFiles.h"

namespace {
const QString kKind = QStringLiteral("stats");
}

FocusStatsBook::FocusStatsBook(Clock *clock, const SessionFiles *files, QObject *parent)
    : QObject(parent), m_clock(clock), m_files(files)
{}

void FocusStatsBook::replace(const FocusStats &stats)
{
    m_stats = stats;
    // Cleared before the signal, since this announcement also covers additions that were still
    // waiting; the next save does not announce them again.
    m_unpublished = false;
    emit statsChanged();
}

void FocusStatsBook::load()
{
    FocusStats stats;
    // With no file the book starts empty. A file that is not an object, or that fromJson refuses,
    // is set aside and the book starts empty too, so an earlier account's figures do not stay.
    if (const auto doc = m_files->read(kKind)) {
        const auto s = doc->isObject() ? FocusStats::fromJson(doc->object()) : std::nullopt;
        if (s)
            stats = *s;
        else
            m_files->setAside(kKind);
    }
    replace(stats);
}

void FocusStatsBook::addFocusSeconds(qint64 seconds)
{
    const QString today = todayKey();
    m_stats.focusSecondsByDay[today] = Saturating::add(m_stats.focusSecondsByDay.value(today, 0), seconds);
    // Only today's figures change each second; the whole table is announced when saved.
    m_unpublished = true;
}

void FocusStatsBook::countStart(const QString &workspaceApp)
{
    const QString today = todayKey();
    m_stats.sessionsByDay[today] = Saturating::add(m_stats.sessionsByDay.value(today, 0), 1);
    if (!workspaceApp.isEmpty())
        m_stats.appUsageCounts[workspaceApp] = Saturating::add(m_stats.appUsageCounts.value(workspaceApp, 0), 1);
    m_unpublished = true;
}

void FocusStatsBook::addDistractions(qint64 count)
{
    const QString today = todayKey();
    m_stats.distractionsByDay[today] = Saturating::add(m_stats.distractionsByDay.value(today, 0), count);
    m_unpublished = true;
}

void FocusStatsBook::recordPause(const QString &reasonText, const std::optional<QString> &otherNote)
{
    // The pause is added to a copy that goes through replace(), which announces it at once.
    // Nothing is written here, so the caller has to save.
    FocusStats stats = m_stats;
    FocusStats::Table reasons = stats.pauseReasons.value_or(FocusStats::Table());
    reasons[reasonText] = Saturating::add(reasons.value(reasonText, 0), 1);
    stats.pauseReasons = reasons;
    if (otherNote) {
        QStringList notes = stats.otherPauseNotes.value_or(QStringList());
        notes.append(Graphemes::left(otherNote->trimmed(), 200));
        // Keeps the newest 50 notes: when a 51st is appended, the oldest at the front goes.
        if (notes.size() > 50)
            notes = notes.mid(notes.size() - 50);
        stats.otherPauseNotes = notes;
    }
    replace(stats);
}

void FocusStatsBook::save()
{
    const QDateTime now = m_clock->now();
    // Noted before the write, so saveIfDue waits the full 30 seconds whether or not the write
    // succeeds.
    m_lastSave = now;
    // On 10 March 2025 the cutoff is 9 March 2024. That day itself stays, as entries go only when
    // their key is smaller. Keys are compared as text, so this relies on them sorting in date
    // order.
    const QDate cutoff = now.toLocalTime().date().addDays(-366);
    if (cutoff.isValid()) {
        const QString cutoffKey = DayKey::key(cutoff);
        bool pruned = false;
        for (FocusStats::Table *table : {&m_stats.focusSecondsByDay, &m_stats.sessionsByDay, &m_stats.distractionsByDay}) {
            pruned |= table->removeIf([&](const auto &entry) { return entry.key() < cutoffKey; }) > 0;
        }
        m_unpublished |= pruned;
    }
    if (m_unpublished) {
        m_unpublished = false;
        emit statsChanged();
    }
    m_files->save(m_stats.toJson(), kKind);
}

void FocusStatsBook::saveIfDue()
{
    // No save has happened yet while m_lastSave is invalid, so the first call saves at once.
    if (!m_lastSave.isValid() || m_lastSave.msecsTo(m_clock->now()) >= 30000)
        save();
}

QString FocusStatsBook::todayKey() const
{
    return DayKey::key(m_clock->now());
}

qint64 FocusStatsBook::totalFocusSecondsToday() const
{
    return m_stats.focusSecondsByDay.value(todayKey(), 0);
}

qint64 FocusStatsBook::sessionsStartedToday() const
{
    return m_stats.sessionsByDay.value(todayKey(), 0);
}

QStringList FocusStatsBook::weekKeys() const
{
    // Seven consecutive days from the start of the week. thisWeek() follows this order, so its
    // figures line up with these keys, and days without an entry give 0.
    const QDate start = HabitMath::weekStart(m_clock->now()).date();
    QStringList keys;
    for (int offset = 0; offset < 7; ++offset) {
        const QDate d = start.addDays(offset);
        if (d.isValid())
            keys.append(DayKey::key(d));
    }
    return keys;
}

QList<qint64> FocusStatsBook::thisWeek(const FocusStats::Table &table) const
{
    QList<qint64> out;
    for (const QString &k : weekKeys())
        out.append(table.value(k, 0));
    return out;
}

QList<qint64> FocusStatsBook::focusSecondsThisWeek() const
{
    return thisWeek(m_stats.focusSecondsByDay);
}

QList<qint64> FocusStatsBook::distractionAttemptsByDay() const
{
    return thisWeek(m_stats.distractionsByDay);
}

qint64 FocusStatsBook::distractionAttemptsThisWeek() const
{
    qint64 sum = 0;
    for (qint64 v : distractionAttemptsByDay())
        sum = Saturating::add(sum, v);
    return sum;
}

std::optional<QString> FocusStatsBook::mostUsedApp() const
{
    std::optional<QString> best;
    qint64 bestCount = 0;
    for (auto it = m_stats.appUsageCounts.begin(); it != m_stats.appUsageCounts.end(); ++it) {
        // The first entry is taken whatever its count; after that only a higher count wins, so on
        // a tie the one met first stays. An empty table gives no app.
        if (!best || it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

QVariantList FocusStatsBook::forViews(const QList<qint64> &figures)
{
    QVariantList out;
    for (qint64 v : figures)
        out.append(v);
    return out;
}
