/*
 * Holds one account's habits and feature switches in memory, mirrors them to a JSON file and
 * answers whether a day is done. `activate` loads an account; while no user ID is set, edits stay
 * in memory only. An edit changes a copy of the list, passes it to `setHabits`, which signals only
 * a real difference, and then calls `save`, which rebuilds the reminders and writes the file.
 * Streaks and rates come from `HabitMath`, with `isDone` handed in as the test for a day.
 */
#include "HabitStore.h"
#include "platform/Installed.h"

#include "HabitMath.h"
#include "HabitReminders.h"
#include "account/AccountScope.h"
#include "foundation/DataFolder.h"
#include "foundation/DayKey.h"
#include "foundation/JsonFile.h"
#include "platform/AtomicFile.h"
#include "screentime/ScreenTimeDays.h"
#include "foundation/LogCategories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {
// Only a pointer is kept here: `setShared` deletes nothing, so the instance it replaces stays with
// its owner.
HabitStore *g_shared = nullptr;

QDate localDay(const QDateTime &t)
{
    return t.toLocalTime().date();
}
} // namespace

// --- StoredFile

QByteArray HabitStore::StoredFile::encode() const
{
    QJsonArray list;
    for (const Habit &h : habits)
        list.append(h.toJson());
    const QJsonObject root{{QStringLiteral("features"), features.toJson()}, {QStringLiteral("habits"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Decoding is all or nothing: one unreadable habit rejects the whole file, so a partly read list
// can never be saved over the full one. The error path names the spot, as in "habits[2]" for the
// third habit.
std::optional<HabitStore::StoredFile> HabitStore::StoredFile::decode(const QByteArray &bytes, HabitDecodingError *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = {QString(), QStringLiteral("The given data was not valid JSON: %1.").arg(parseError.errorString())};
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = {QString(), QStringLiteral("Expected to decode an object but found something else instead.")};
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    StoredFile file;

    const QJsonValue features = root.value(QStringLiteral("features"));
    // An explicit null is treated like a missing key.
    if (features.isUndefined() || features.isNull()) {
        if (error)
            *error = {QString(), QStringLiteral("No value associated with key \"features\".")};
        return std::nullopt;
    }
    const auto f = HabitFeatures::fromJson(features, QStringLiteral("features"), error);
    if (!f)
        return std::nullopt;
    file.features = *f;

    const QJsonValue habits = root.value(QStringLiteral("habits"));
    if (habits.isUndefined() || habits.isNull()) {
        if (error)
            *error = {QString(), QStringLiteral("No value associated with key \"habits\".")};
        return std::nullopt;
    }
    if (!habits.isArray()) {
        if (error)
            *error = {QStringLiteral("habits"), QStringLiteral("Expected to decode an array but found something else instead.")};
        return std::nullopt;
    }
    const QJsonArray list = habits.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto h = Habit::fromJson(list.at(i), QStringLiteral("habits[%1]").arg(i), error);
        if (!h)
            return std::nullopt;
        file.habits.append(*h);
    }
    return file;
}

// --- HabitStore

HabitStore::HabitStore(const Services &services, QObject *parent)
    : QObject(parent), m_clock(services.clock), m_notifier(services.notifier), m_screenTime(services.screenTime)
{}

HabitStore *HabitStore::shared()
{
    return installedInstance(g_shared, "HabitStore");
}

void HabitStore::setShared(HabitStore *instance)
{
    g_shared = instance;
}

QList<Habit> HabitStore::activeHabits() const
{
    QList<Habit> out;
    for (const Habit &h : m_habits) {
        if (!h.archived)
            out.append(h);
    }
    return out;
}

QString HabitStore::filePath(const QString &userID)
{
    // The account's scope is part of the file name. Callers take an empty path to mean there is
    // nowhere to read or write.
    return DataFolder::file(QStringLiteral("habits") + AccountScope::scope(userID) + QStringLiteral(".json"));
}

void HabitStore::setUserID(const std::optional<QString> &id)
{
    if (m_userID == id)
        return;
    m_userID = id;
    emit userIDChanged();
}

void HabitStore::setFeatures(const HabitFeatures &features)
{
    // Equal values raise no signal, so listeners are not refreshed for nothing. The member is set
    // before the signal, so a slot already reads the new value.
    if (m_features == features)
        return;
    m_features = features;
    emit featuresChanged();
}

void HabitStore::setHabits(const QList<Habit> &habits)
{
    if (m_habits == habits)
        return;
    m_habits = habits;
    emit habitsChanged();
}

// Edits look habits up by id because callers hold copies, which may be older than the stored
// habit.
qsizetype HabitStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_habits.size(); ++i) {
        if (m_habits.at(i).id == id)
            return i;
    }
    return -1;
}

bool HabitStore::isAfterToday(const QDateTime &day) const
{
    return localDay(day) > localDay(m_clock->now());
}

// Activating the account already in use does nothing, so its habits in memory are not read from
// disk again. `userIDChanged` goes out before the file is read, so its listeners still see the
// previous habits and features.
void HabitStore::activate(const QString &userID)
{
    if (m_userID && *m_userID == userID)
        return;
    setUserID(userID);

    std::optional<StoredFile> file;
    const QString path = filePath(userID);
    if (!path.isEmpty()) {
        const JsonFile::ReadResult read = JsonFile::read(path);
        if (read.status == JsonFile::ReadStatus::Ok) {
            HabitDecodingError error;
            file = StoredFile::decode(read.bytes, &error);
            if (!file) {
                // Keep what the student had: the next save would overwrite it otherwise.
                const QString aside = JsonFile::setAsideUnreadable(path);
                qCWarning(lcHabits, "HabitStore: couldn't read habits: %s%s%s; moved aside as %s", qPrintable(error.path),
                          error.path.isEmpty() ? "" : ": ", qPrintable(error.description), qPrintable(aside));
            }
        } else if (read.status == JsonFile::ReadStatus::Unreadable) {
            // A file that cannot be opened is moved aside as well, since saving the empty list
            // would replace it. Any other status, such as no file yet, just starts with defaults.
            const QString aside = JsonFile::setAsideUnreadable(path);
            qCWarning(lcHabits, "HabitStore: couldn't open habits; moved aside as %s", qPrintable(aside));
        }
    }

    if (file) {
        // Features go first, so slots on `habitsChanged` already see the new account's switches.
        setFeatures(file->features);
        setHabits(file->habits);
    } else {
        setFeatures(HabitFeatures());
        setHabits({});
    }
    // Loading changes nothing worth writing, so only the reminders are rebuilt, not the file.
    HabitReminders::reschedule(this);
}

void HabitStore::deactivate()
{
    // The ID goes first: if a listener saves while the lists are being emptied, `save` finds no
    // account and leaves the file as it was.
    setUserID(std::nullopt);
    setHabits({});
    setFeatures(HabitFeatures());
}

void HabitStore::save()
{
    // Reminders follow the habits in memory, so they are rebuilt even when there is no account to
    // write for.
    HabitReminders::reschedule(this);
    if (!m_userID)
        return;
    const QString path = filePath(*m_userID);
    if (!path.isEmpty())
        write(path);
}

bool HabitStore::saveAgain(const QString &path)
{
    // The path must still belong to the current account. After a switch, a retry for the old file
    // returns false, because it would put the new account's habits there. True means only that a
    // write was tried; `saveFinished` carries the outcome.
    if (!m_userID || path.isEmpty() || filePath(*m_userID) != path)
        return false;
    write(path);
    return true;
}

void HabitStore::write(const QString &path)
{
    QString error;
    if (!AtomicFile::writePrivate(path, StoredFile{m_features, m_habits}.encode(), &error))
        qCWarning(lcHabits, "HabitStore: couldn't save habits: %s", qPrintable(error));
    // Sent after success and failure alike, with whatever error text the write left.
    emit saveFinished(path, error);
}

bool HabitStore::isDone(const Habit &habit, const QDateTime &day) const
{
    // A stored tick counts whatever the tracking settings say, so switching automatic tracking off
    // keeps days already ticked.
    if (habit.completions.contains(DayKey::key(day)))
        return true;
    if (!m_features.autoTracking || habit.autoTrack.kind != Habit::AutoTrack::SocialUnder)
        return false;
    // Today and later are still open, however little social time they have so far.
    if (localDay(day) >= localDay(m_clock->now()))
        return false;
    const auto minutes = socialMinutes(day);
    // A day without a measurement is not done, and the limit itself is already too much: with 30
    // minutes allowed, 29.5 passes and 30 does not.
    return minutes && *minutes < double(habit.autoTrack.minutes);
}

void HabitStore::toggle(const Habit &habit, const QDateTime &day)
{
    const qsizetype i = indexOf(habit.id);
    if (i < 0 || isAfterToday(day))
        return;
    const Habit &stored = m_habits.at(i);
    // While automatic tracking is on, a tracked habit cannot be ticked by hand.
    if (m_features.autoTracking && stored.autoTrack.kind != Habit::AutoTrack::None)
        return;
    const QString key = DayKey::key(day);
    if (stored.goalAmount && *stored.goalAmount > 0) {
        // A tick on a goal habit means the full amount, and removing it means 0. With a goal of 20
        // and 5 logged, the first toggle sets 20 and the next sets 0.
        setAmount(stored, day, stored.completions.contains(key) ? 0 : *stored.goalAmount);
        return;
    }
    QList<Habit> habits = m_habits;
    Habit &h = habits[i];
    // `remove` returns false when the key was absent, which makes this one step a toggle.
    if (!h.completions.remove(key))
        h.completions.insert(key);
    setHabits(habits);
    save();
}

int HabitStore::amount(const Habit &habit, const QDateTime &day) const
{
    const QString key = DayKey::key(day);
    if (habit.progress && habit.progress->contains(key))
        return habit.progress->value(key);
    // A ticked day without a recorded amount reads as the full goal, or 0 when the habit has no
    // goal.
    if (habit.completions.contains(key))
        return habit.goalAmount.value_or(0);
    return 0;
}

// `toggle` passes a reference into `m_habits`, so `habit` must not be read after `setHabits` has
// replaced that list.
void HabitStore::setAmount(const Habit &habit, const QDateTime &day, int value)
{
    const qsizetype i = indexOf(habit.id);
    if (i < 0 || !m_habits.at(i).goalAmount || isAfterToday(day))
        return;
    const int clamped = std::clamp(value, 0, kLargestAmount);
    const QString key = DayKey::key(day);

    QList<Habit> habits = m_habits;
    Habit &h = habits[i];
    QMap<QString, int> progress = h.progress.value_or(QMap<QString, int>());
    // Zero is stored as no entry at all, so the progress map holds only amounts above 0.
    if (value <= 0)
        progress.remove(key);
    else
        progress.insert(key, clamped);
    h.progress = progress;
    // The tick follows the amount in both directions. With a goal of 20, setting 20 ticks the day,
    // and lowering it to 19 takes the tick away.
    if (clamped < *h.goalAmount)
        h.completions.remove(key);
    else
        h.completions.insert(key);
    setHabits(habits);
    save();
}

// The id must not be in the list yet: nothing here checks for it, and `indexOf` finds only the
// first match.
void HabitStore::add(const Habit &habit)
{
    QList<Habit> habits = m_habits;
    habits.append(habit);
    // A habit handed in without its time of making was made now.
    if (!habits.last().createdAt.isValid())
        habits.last().createdAt = clock()->now();
    setHabits(habits);
    save();
}

void HabitStore::update(const Habit &habit)
{
    const qsizetype i = indexOf(habit.id);
    if (i < 0)
        return;
    QList<Habit> habits = m_habits;
    // The whole habit is replaced, ticks and progress included, so the caller must start from the
    // current one; an older copy would bring back its old ticks.
    habits[i] = habit;
    setHabits(habits);
    save();
}

void HabitStore::remove(const Habit &habit)
{
    QList<Habit> habits = m_habits;
    // An unknown id leaves the list equal, so no signal goes out, though the save still runs.
    habits.removeIf([&](const Habit &h) { return h.id == habit.id; });
    setHabits(habits);
    save();
}

void HabitStore::archive(const Habit &habit)
{
    const qsizetype i = indexOf(habit.id);
    if (i < 0)
        return;
    QList<Habit> habits = m_habits;
    // The habit keeps its ticks and its place in the file, but leaves `activeHabits` and with it
    // the reminders and weekly rates.
    habits[i].archived = true;
    setHabits(habits);
    save();
}

void HabitStore::completeOnboarding(const HabitFeatures &features, bool seedExamples)
{
    HabitFeatures f = features;
    f.hasOnboarded = true;
    setFeatures(f);
    // Examples are added only to an empty list, so finishing onboarding again never mixes them
    // with the student's own habits.
    if (seedExamples && m_habits.isEmpty())
        setHabits(examples());
    save();
}

void HabitStore::recordFocusSession(int minutes)
{
    if (!m_features.autoTracking)
        return;
    const QString today = DayKey::key(m_clock->now());
    QList<Habit> habits = m_habits;
    bool changed = false;
    for (Habit &h : habits) {
        // Each session is judged alone and sessions are not added up: for a 90-minute habit, two
        // of 60 minutes tick nothing. A day already ticked is no change, so it causes no save.
        if (h.autoTrack.kind == Habit::AutoTrack::FocusSession && minutes >= h.autoTrack.minutes && !h.completions.contains(today)) {
            h.completions.insert(today);
            changed = true;
        }
    }
    if (!changed)
        return;
    setHabits(habits);
    save();
}

std::optional<double> HabitStore::socialMinutes(const QDateTime &day) const
{
    const qint64 back = localDay(day).daysTo(localDay(m_clock->now()));
    // 0 is today, 1 is yesterday and a day to come is negative. Clamping first keeps the narrowing
    // to int from wrapping round.
    const int daysBack = int(std::clamp<qint64>(back, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (!m_screenTime)
        return std::nullopt;
    const ScreenTimeDays::Day usage = m_screenTime->usage(daysBack);
    double measured = 0.0;
    for (double s : usage.hourly)
        measured += s;
    // A day with no recorded use at all counts as unmeasured, not as 0 minutes. Otherwise it would
    // pass as a day under the social limit.
    if (usage.hourly.isEmpty() || measured <= 0.0)
        return std::nullopt;
    return usage.categories.value(kSocialCategory, 0.0) / kSecondsPerMinute;
}

HabitStore::WeeklyRates HabitStore::weeklyRates() const
{
    const QDateTime now = m_clock->now();
    const QDate thisStart = localDay(HabitMath::weekStart(now));
    const QDate lastStart = thisStart.addDays(-7);
    const QDate lastEnd = lastStart.addDays(6);
    const QList<Habit> active = activeHabits();

    // Due and done days of all active habits are pooled before dividing. On a Wednesday, a daily
    // habit done on Monday and Tuesday gives 2 of 3, since today already counts as due. A habit
    // with a target of 4 and 2 done adds its full week's target, making 4 of 7.
    const auto rate = [&](const QDate &start, const QDate &end) {
        int due = 0;
        int done = 0;
        const QDate last = std::min(end, start.addDays(6));
        for (const Habit &h : active) {
            if (h.schedule.kind == Habit::Schedule::TimesPerWeek) {
                int count = 0;
                for (QDate d = start; d <= last; d = d.addDays(1)) {
                    if (isDone(h, d.startOfDay()))
                        ++count;
                }
                due += h.schedule.times;
                // Extra days are cut off at the target, so 5 done out of 3 cannot make up for
                // another habit.
                done += std::min(count, h.schedule.times);
                continue;
            }
            for (QDate d = start; d <= last; d = d.addDays(1)) {
                if (!HabitMath::isScheduled(h, d))
                    continue;
                ++due;
                if (isDone(h, d.startOfDay()))
                    ++done;
            }
        }
        return due == 0 ? 0.0 : double(done) / double(due);
    };

    return {rate(thisStart, localDay(now)), rate(lastStart, lastEnd)};
}

int HabitStore::currentStreak(const Habit &habit) const
{
    // Passing the store's own `isDone` lets days met through screen time count as well as stored
    // ticks. The lambda holds `habit` by reference, which is enough because it is used only during
    // this call.
    return HabitMath::currentStreak(habit, m_clock->now(), [this, &habit](const QDateTime &d) { return isDone(habit, d); });
}

int HabitStore::bestStreak(const Habit &habit) const
{
    return HabitMath::bestStreak(habit, m_clock->now(), [this, &habit](const QDateTime &d) { return isDone(habit, d); });
}

double HabitStore::completionRate(const Habit &habit, int days) const
{
    return HabitMath::completionRate(habit, days, m_clock->now(), [this, &habit](const QDateTime &d) { return isDone(habit, d); });
}

QList<Habit> HabitStore::examples() const
{
    const QDateTime now = m_clock->now();
    const QDateTime monday = HabitMath::weekStart(now);
    // This week's marked days (0 = Monday) up to and including today, never one still to come.
    const auto days = [&](std::initializer_list<int> marked) {
        QSet<QString> keys;
        for (int i : marked) {
            const QDateTime day = localDay(monday).addDays(i).startOfDay();
            if (day <= now)
                keys.insert(DayKey::key(day));
        }
        return keys;
    };
    const auto make = [&](const char *name, const char *symbol, const char *category, Habit::Schedule schedule,
                          Habit::AutoTrack autoTrack, QSet<QString> completions) {
        Habit h;
        h.name = QString::fromUtf8(name);
        h.symbol = QString::fromUtf8(symbol);
        h.category = QString::fromUtf8(category);
        h.schedule = std::move(schedule);
        h.autoTrack = autoTrack;
        h.completions = std::move(completions);
        // Created on this week's Monday, the examples have no due days before it in
        // `completionRate`.
        h.createdAt = monday;
        return h;
    };

    QList<Habit> list;
    list.append(make("Deep Focus Block (90m)", "brain.head.profile", "Focus", Habit::Schedule::daily(),
                     Habit::AutoTrack::focusSession(90), days({0, 1, 2, 3, 4, 5, 6})));
    list.append(make("Phone in Another Room", "iphone.slash", "Discipline", Habit::Schedule::daily(), Habit::AutoTrack::manual(),
                     days({0, 1, 2, 3, 4, 5, 6})));
    list.append(make("Review Lecture Flashcards", "rectangle.stack.fill", "Academics", Habit::Schedule::weekdays({1, 2, 3, 4, 5}),
                     Habit::AutoTrack::manual(), days({0, 1, 3, 4})));
    Habit evening = make("Evening Review by 10 PM", "moon.stars.fill", "Recovery", Habit::Schedule::daily(),
                         Habit::AutoTrack::manual(), days({1, 2, 3, 4, 5}));
    // 21:30 leaves half an hour before the 10 PM in the habit's name.
    evening.reminderHour = 21;
    evening.reminderMinute = 30;
    list.append(evening);
    // No ticks are seeded here, because `isDone` works out past days from the measured screen
    // time.
    list.append(make("Social Media Under 30 Min", "hand.raised.fill", "Discipline", Habit::Schedule::daily(),
                     Habit::AutoTrack::socialUnder(30), {}));
    return list;
}
