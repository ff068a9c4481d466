#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// One habit: what is tracked, when it is due and the days it was done.
struct Habit
{
    struct Schedule
    {
        enum Kind { Daily, Weekdays, TimesPerWeek };
        Kind kind = Daily;
        QList<int> days; // Weekdays: 1 = Monday ... 7 = Sunday
        int times = 0;   // TimesPerWeek
        bool operator==(const Schedule &) const = default;
    };

    struct AutoTrack
    {
        enum Kind { None, FocusSession, SocialUnder };
        Kind kind = None;
        int minutes = 0; // FocusSession: minimum session minutes; SocialUnder: the limit
        bool operator==(const AutoTrack &) const = default;
    };

    QUuid id = QUuid::createUuid();
    QString name;
    Schedule schedule;
    AutoTrack autoTrack;
    QSet<QString> completions; // day keys
    bool archived = false;

    bool operator==(const Habit &) const = default;
};
