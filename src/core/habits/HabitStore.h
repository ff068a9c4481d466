#pragma once

#include "Habit.h"
#include "foundation/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>

#include <optional>

class Notifier;
class ScreenTimeDays;

// The one owner of the signed-in account's habits and habit-feature switches. Every change
// is written to the account's habits file at once, and every save rebuilds the habit reminders.
class HabitStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant userID READ userIDValue NOTIFY userIDChanged)
    Q_PROPERTY(HabitFeatures features READ features NOTIFY featuresChanged)
    Q_PROPERTY(int habitCount READ habitCount NOTIFY habitsChanged)

public:
    // The content of the habits file.
    struct StoredFile
    {
        HabitFeatures features;
        QList<Habit> habits;

        QByteArray encode() const; // compact JSON
        static std::optional<StoredFile> decode(const QByteArray &bytes, HabitDecodingError *error = nullptr);
    };

    struct WeeklyRates
    {
        double thisWeek = 0.0;
        double lastWeek = 0.0;
    };

    static constexpr int kLargestAmount = 99999;
    static constexpr double kSecondsPerMinute = 60.0;
    static inline const QString kSocialCategory = QStringLiteral("social");

    struct Services
    {
        Clock *clock = nullptr;
        // Where the habit reminders are scheduled; none: no reminders.
        Notifier *notifier = nullptr;
        // Where social-media minutes come from; none: nothing measured.
        ScreenTimeDays *screenTime = nullptr;
    };

    explicit HabitStore(const Services &services, QObject *parent = nullptr);

    static HabitStore *shared();
    static void setShared(HabitStore *instance);

    Clock *clock() const { return m_clock; }
    Notifier *notifier() const { return m_notifier; }
    // Where social-media minutes come from; tests point it at their own days.
    void setScreenTime(ScreenTimeDays *source) { m_screenTime = source; }

    std::optional<QString> userID() const { return m_userID; }
    QList<Habit> habits() const { return m_habits; }
    HabitFeatures features() const { return m_features; }
    int habitCount() const { return int(m_habits.size()); }
    // Habits that are not archived, in stored order.
    QList<Habit> activeHabits() const;

    // Loads the account's file (or starts empty) and rebuilds the reminders; nothing when that
    // account is already loaded.
    void activate(const QString &userID);
    // Forgets the account without saving or rebuilding anything.
    void deactivate();

    // Whether the habit counts as done on the day of `day`.
    bool isDone(const Habit &habit, const QDateTime &day) const;
    void toggle(const Habit &habit, const QDateTime &day);
    int amount(const Habit &habit, const QDateTime &day) const;
    void setAmount(const Habit &habit, const QDateTime &day, int value);

    void add(const Habit &habit);
    void update(const Habit &habit);
    void remove(const Habit &habit); // "delete": every habit of that id, then save
    void archive(const Habit &habit);

    void completeOnboarding(const HabitFeatures &features, bool seedExamples);

    // Ticks today for the focus-session habits a session of this many whole minutes satisfies.
    void recordFocusSession(int minutes);

    // The day's social-media minutes; absent when the day has no measured screen time.
    std::optional<double> socialMinutes(const QDateTime &day) const;

    WeeklyRates weeklyRates() const;
    int currentStreak(const Habit &habit) const;
    int bestStreak(const Habit &habit) const;
    double completionRate(const Habit &habit, int days) const;

    // Writes `path` again from memory when it is the loaded account's habits file (its last save
    // failed); false when the store holds another account's habits, or none.
    bool saveAgain(const QString &path);

    // The file an account's habits live in; empty when there is no data folder.
    static QString filePath(const QString &userID);

    // The five habits offered at onboarding, made fresh for the current week.
    QList<Habit> examples() const;

signals:
    void userIDChanged();
    void featuresChanged();
    void habitsChanged();
    // The file at `path` was written (`failure` empty) or not, with the reason.
    void saveFinished(const QString &path, const QString &failure);

protected:
    QList<Habit> m_habits;

private:
    QVariant userIDValue() const { return m_userID ? QVariant(*m_userID) : QVariant(); }
    void setUserID(const std::optional<QString> &id);
    void setFeatures(const HabitFeatures &features);
    void setHabits(const QList<Habit> &habits);
    qsizetype indexOf(const QUuid &id) const;
    bool isAfterToday(const QDateTime &day) const;
    void save();
    void write(const QString &path);

    Clock *m_clock;
    Notifier *m_notifier;
    ScreenTimeDays *m_screenTime;
    std::optional<QString> m_userID;
    HabitFeatures m_features;
};
