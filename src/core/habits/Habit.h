#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Why a stored habit value could not be read: where in the document, and what was wrong.
struct HabitDecodingError
{
    QString path; // e.g. "habits[2].schedule"
    QString description; // e.g. "Invalid number of keys found, expected one."
};

// One habit: what is tracked, when it is due, how it is ticked and the days it was done.
struct Habit
{
    // On which days the habit is due.
    struct Schedule
    {
        enum Kind { Daily, Weekdays, TimesPerWeek };
        Kind kind = Daily;
        QList<int> days; // Weekdays: 1 = Monday ... 7 = Sunday, in stored order
        int times = 0; // TimesPerWeek: done days wanted per Monday-to-Sunday week

        static Schedule daily() { return {}; }
        static Schedule weekdays(QList<int> list) { return {Weekdays, std::move(list), 0}; }
        static Schedule timesPerWeek(int n) { return {TimesPerWeek, {}, n}; }

        // Only the payload of the chosen alternative takes part.
        bool operator==(const Schedule &o) const
        {
            if (kind != o.kind)
                return false;
            if (kind == Weekdays)
                return days == o.days;
            if (kind == TimesPerWeek)
                return times == o.times;
            return true;
        }

        QJsonObject toJson() const;
        static std::optional<Schedule> fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error = nullptr);
    };

    // How the habit is ticked.
    struct AutoTrack
    {
        enum Kind { None, Manual = None, FocusSession, SocialUnder };
        Kind kind = None;
        int minutes = 0; // FocusSession: least session minutes; SocialUnder: the daily limit

        static AutoTrack manual() { return {}; }
        static AutoTrack focusSession(int minMinutes) { return {FocusSession, minMinutes}; }
        static AutoTrack socialUnder(int limit) { return {SocialUnder, limit}; }
        int minMinutes() const { return minutes; }

        bool operator==(const AutoTrack &o) const { return kind == o.kind && (kind == None || minutes == o.minutes); }

        QJsonObject toJson() const;
        static std::optional<AutoTrack> fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error = nullptr);
    };

    QUuid id = QUuid::createUuid();
    QString name;
    QString symbol;
    QString category;
    Schedule schedule;
    AutoTrack autoTrack;
    std::optional<int> reminderHour;
    std::optional<int> reminderMinute;
    QSet<QString> completions; // day keys
    QDateTime createdAt; // stamped by whoever makes the habit, from the habit store's clock
    bool archived = false;
    std::optional<int> goalAmount;
    std::optional<QString> goalUnit;
    std::optional<QMap<QString, int>> progress; // day key -> amount logged that day

    // A reminder exists only when both parts of its time are set.
    bool hasReminder() const { return reminderHour.has_value() && reminderMinute.has_value(); }

    bool operator==(const Habit &) const = default;

    QJsonObject toJson() const;
    static std::optional<Habit> fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error = nullptr);
};

// The habit tracker's optional parts, switched by the student.
struct HabitFeatures
{
    Q_GADGET
    Q_PROPERTY(bool today MEMBER today)
    Q_PROPERTY(bool history MEMBER history)
    Q_PROPERTY(bool autoTracking MEMBER autoTracking)
    Q_PROPERTY(bool reminders MEMBER reminders)
    Q_PROPERTY(bool hasOnboarded MEMBER hasOnboarded)
public:
    bool today = true;
    bool history = true;
    bool autoTracking = true;
    bool reminders = true;
    bool hasOnboarded = false;

    bool operator==(const HabitFeatures &) const = default;

    QJsonObject toJson() const;
    static std::optional<HabitFeatures> fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error = nullptr);
};

Q_DECLARE_METATYPE(HabitFeatures)
