#pragma once

#include "TestEnvironment.h"
#include "habits/Habit.h"
#include "habits/HabitStore.h"
#include "screentime/ScreenTimeDays.h"
#include "FakeNotifier.h"
#include "foundation/Clock.h"

#include <QDateTime>
#include <QHash>

#include <ctime>
#include <ostream>

// Readable values in failure messages.
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}
inline std::ostream &operator<<(std::ostream &os, const QDate &d)
{
    return os << d.toString(Qt::ISODate).toStdString();
}
inline std::ostream &operator<<(std::ostream &os, const QDateTime &t)
{
    return os << t.toString(Qt::ISODateWithMs).toStdString();
}

// Every habit test runs in one fixed zone with daylight saving (clocks go forward on
// 29 March 2026 and back on 25 October 2026).
inline const bool kHabitTestZone = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

inline QDateTime at(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

inline QString dayKey(int y, int m, int d)
{
    return QString::asprintf("%04d-%02d-%02d", y, m, d);
}

// Screen time by days back from today; days not listed are unmeasured.
class FakeScreenTime : public ScreenTimeDays
{
public:
    Day usage(int daysBack) const override
    {
        asked.append(daysBack);
        return days.value(daysBack, Day());
    }
    // A measured day with this much social time (seconds).
    void setSocial(int daysBack, double socialSeconds)
    {
        Day d;
        d.hourly[10] = 3600;
        d.categories.insert(QStringLiteral("social"), socialSeconds);
        days.insert(daysBack, d);
    }
    QHash<int, Day> days;
    mutable QList<int> asked;
};

// A store on a fixed clock, a fake notification centre and fake screen time, in fresh folders.
class HabitStoreTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        Notifier::setShared(&notifier);
    }
    void TearDown() override
    {
        Notifier::setShared(nullptr);
        SarvelTest::TearDown();
    }

    Habit habit(const QString &name, Habit::Schedule schedule = Habit::Schedule::daily(),
                Habit::AutoTrack autoTrack = Habit::AutoTrack::manual()) const
    {
        Habit h;
        h.name = name;
        h.symbol = QStringLiteral("star");
        h.category = QStringLiteral("Focus");
        h.schedule = schedule;
        h.autoTrack = autoTrack;
        h.createdAt = clock.now().addDays(-60);
        return h;
    }
    Habit stored(const Habit &h) const
    {
        for (const Habit &s : store.habits()) {
            if (s.id == h.id)
                return s;
        }
        return {};
    }

    ManualClock clock{at(2026, 1, 7, 9, 0)}; // a Wednesday
    FakeNotifier notifier;
    FakeScreenTime screen;
    HabitStore store{{&clock, &notifier, &screen}};
};
