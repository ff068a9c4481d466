#pragma once

#include "Habit.h"
#include "foundation/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

// The habit editor's form: plain choices derived once from the habit, and the mapping that
// turns them back into a habit. The sheet only binds to it; it writes nothing to the store.
class HabitForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString primaryLabel READ primaryLabel CONSTANT)
    Q_PROPERTY(bool showsTrackingSection READ showsTrackingSection CONSTANT)
    Q_PROPERTY(bool showsReminderSection READ showsReminderSection CONSTANT)
    Q_PROPERTY(QStringList symbols READ symbols CONSTANT)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QStringList scheduleOptions READ scheduleOptions CONSTANT)
    Q_PROPERTY(QStringList trackingOptions READ trackingOptions CONSTANT)
    Q_PROPERTY(QStringList goalOptions READ goalOptions CONSTANT)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString scheduleChoice READ scheduleChoice WRITE setScheduleChoice NOTIFY changed)
    Q_PROPERTY(QVariantList dayChips READ dayChips NOTIFY changed)
    Q_PROPERTY(int timesPerWeek READ timesPerWeek NOTIFY changed)
    Q_PROPERTY(QString timesLabel READ timesLabel NOTIFY changed)
    Q_PROPERTY(QString trackingChoice READ trackingChoice WRITE setTrackingChoice NOTIFY changed)
    Q_PROPERTY(int focusMinutes READ focusMinutes NOTIFY changed)
    Q_PROPERTY(QString focusLabel READ focusLabel NOTIFY changed)
    Q_PROPERTY(int socialMinutes READ socialMinutes NOTIFY changed)
    Q_PROPERTY(QString socialLabel READ socialLabel NOTIFY changed)
    Q_PROPERTY(QString goalChoice READ goalChoice WRITE setGoalChoice NOTIFY changed)
    Q_PROPERTY(int goalAmount READ goalAmount NOTIFY changed)
    Q_PROPERTY(QString goalLabel READ goalLabel NOTIFY changed)
    Q_PROPERTY(QString goalUnit READ goalUnit WRITE setGoalUnit NOTIFY changed)
    Q_PROPERTY(bool remind READ remind WRITE setRemind NOTIFY changed)
    Q_PROPERTY(QDateTime reminderTime READ reminderTime NOTIFY changed)
    Q_PROPERTY(int reminderHour READ reminderHour NOTIFY changed)
    Q_PROPERTY(int reminderMinute READ reminderMinute NOTIFY changed)
    Q_PROPERTY(QString reminderTimeText READ reminderTimeText NOTIFY changed)

    Q_PROPERTY(bool showsPickDays READ showsPickDays NOTIFY changed)
    Q_PROPERTY(bool showsTimesStepper READ showsTimesStepper NOTIFY changed)
    Q_PROPERTY(bool showsGoalSection READ showsGoalSection NOTIFY changed)
    Q_PROPERTY(bool showsAmountRow READ showsAmountRow NOTIFY changed)
    Q_PROPERTY(bool showsFocusStepper READ showsFocusStepper NOTIFY changed)
    Q_PROPERTY(bool showsSocialStepper READ showsSocialStepper NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    // A stepper's range and step.
    struct Range
    {
        int from;
        int to;
        int step;
    };
    static constexpr Range kTimesRange{1, 6, 1};
    static constexpr Range kGoalRange{1, 1000, 1};
    static constexpr Range kFocusRange{15, 180, 15};
    static constexpr Range kSocialRange{5, 180, 5};

    HabitForm(const Habit &habit, const HabitFeatures &features, Clock *clock, QObject *parent = nullptr);

    bool isNew() const { return m_isNew; }
    QString title() const;
    QString primaryLabel() const;
    bool showsTrackingSection() const { return m_features.autoTracking; }
    bool showsReminderSection() const { return m_features.reminders; }
    static QStringList symbols();
    static QStringList categories();
    static QStringList scheduleOptions();
    static QStringList trackingOptions();
    static QStringList goalOptions();

    QString name() const { return m_habit.name; }
    void setName(const QString &name);
    QString symbol() const { return m_habit.symbol; }
    void setSymbol(const QString &symbol);
    QString category() const { return m_habit.category; }
    void setCategory(const QString &category);

    QString scheduleChoice() const { return m_scheduleChoice; }
    void setScheduleChoice(const QString &choice);
    QSet<int> pickedDays() const { return m_pickedDays; }
    // Seven chips, Monday first: {day, label, picked}.
    QVariantList dayChips() const;
    // Adds the day when it is not picked, else removes it.
    Q_INVOKABLE void toggleDay(int day);
    int timesPerWeek() const { return m_timesPerWeek; }
    QString timesLabel() const;

    QString trackingChoice() const { return m_trackingChoice; }
    void setTrackingChoice(const QString &choice);
    int focusMinutes() const { return m_focusMinutes; }
    QString focusLabel() const;
    int socialMinutes() const { return m_socialMinutes; }
    QString socialLabel() const;

    QString goalChoice() const { return m_goalChoice; }
    void setGoalChoice(const QString &choice);
    int goalAmount() const { return m_goalAmount; }
    QString goalLabel() const;
    QString goalUnit() const { return m_goalUnit; }
    void setGoalUnit(const QString &unit);

    bool remind() const { return m_remind; }
    void setRemind(bool on);
    // Today at the reminder's hour and minute, as `timeToday` reads it.
    QDateTime reminderTime() const { return timeToday(m_clock->now(), m_reminderHour, m_reminderMinute); }
    // The wall-clock time as the student set it: a daily time, kept as given even on a day the
    // clocks skip it (only that day's reminder moves).
    int reminderHour() const { return m_reminderHour; }
    int reminderMinute() const { return m_reminderMinute; }
    // Nothing changes for an hour or minute no clock shows.
    Q_INVOKABLE void setReminderTime(int hour, int minute);
    // The reminder time as its field shows it, in the computer's language.
    QString reminderTimeText() const;
    // A typed time of day (what `TypedTime` reads); false, and nothing changed, when it names none.
    Q_INVOKABLE bool enterReminderTime(const QString &text);
    // Up or Down in the field: the hour when the cursor stands in its digits, else the minute, by
    // `delta`, round the clock.
    Q_INVOKABLE void stepReminderTime(int cursorPosition, int delta);

    // One step up (+1) or down (-1), kept within the stepper's range.
    Q_INVOKABLE void stepTimesPerWeek(int direction);
    Q_INVOKABLE void stepGoalAmount(int direction);
    Q_INVOKABLE void stepFocusMinutes(int direction);
    Q_INVOKABLE void stepSocialMinutes(int direction);
    bool canStep(const QString &stepper, int direction) const;
    static int stepped(int value, int direction, const Range &range);

    bool showsPickDays() const { return m_scheduleChoice == QLatin1String("Pick days"); }
    bool showsTimesStepper() const { return m_scheduleChoice == QLatin1String("Times a week"); }
    bool showsGoalSection() const;
    bool showsAmountRow() const { return showsGoalSection() && m_goalChoice == QLatin1String("Reach an amount"); }
    bool showsFocusStepper() const;
    bool showsSocialStepper() const;

    bool canSave() const;
    // The habit the form describes now; the form itself is unchanged.
    Habit result() const;

    // Today at hour:minute in the local zone as `WallTime` reads it (a skipped time with the
    // offset before the jump, a repeated one its first pass); the current moment for no time.
    static QDateTime timeToday(const QDateTime &now, int hour, int minute);
    // An hour 0 to 23 and a minute 0 to 59.
    static bool isClockTime(int hour, int minute);

signals:
    void changed();

private:
    void setValue(int &field, int value);
    int stepperValue(const QString &stepper, Range *range) const;

    Habit m_habit;
    HabitFeatures m_features;
    Clock *m_clock;
    bool m_isNew = false;
    QString m_scheduleChoice;
    QSet<int> m_pickedDays;
    int m_timesPerWeek = 3;
    QString m_trackingChoice;
    int m_focusMinutes = 60;
    int m_socialMinutes = 30;
    QString m_goalChoice;
    int m_goalAmount = 10;
    QString m_goalUnit;
    bool m_remind = false;
    int m_reminderHour = 20;
    int m_reminderMinute = 0;
};
