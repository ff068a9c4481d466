#pragma once

#include "foundation/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "coursework/CanvasAPIManager.h"
#include "habits/Habit.h"
#include "session/SessionRecords.h"

class CanvasAPIManager;
class HabitStore;
class MeboAppStateManager;
class MidnightTimer;
struct CanvasAssignment;
struct FocusStats;
struct Habit;

// The home's daily summary: one day at a time of the 13 days before today, today and tomorrow.
class DailySummaryModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    Q_PROPERTY(QString dayKey READ dayKey NOTIFY changed)
    Q_PROPERTY(bool isTomorrow READ isTomorrow NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool noteIsBest READ noteIsBest NOTIFY changed)
    Q_PROPERTY(QVariantList tomorrowStats READ tomorrowStats NOTIFY changed)
    Q_PROPERTY(QString tomorrowLine READ tomorrowLine NOTIFY changed)
    Q_PROPERTY(bool tomorrowLineHasItems READ tomorrowLineHasItems NOTIFY changed)
public:
    struct Figures
    {
        int index = 0;
        int minutes = 0;
        qint64 sessions = 0;
        qint64 blocked = 0;
        int scheduledHabits = 0;
        int doneHabits = 0;
        int best = 0;
    };

    // Today's start plus -13 ... +1 calendar days, oldest first.
    static QList<QDateTime> window(const QDateTime &now);
    static int minutes(const FocusStats &stats, const QDateTime &day);
    static QString sessionsCaption(qint64 sessions);
    static QString habitsValue(int done, int scheduled);
    // The note under a day's figures; `isBest` says it is drawn in the accent.
    static QString noteFor(int minutes, int best, bool isToday, bool *isBest = nullptr);
    // Assignments due from the day's start (included) to the next day's start (excluded).
    static QList<CanvasAssignment> dueOn(const QList<CanvasAssignment> &assignments, const QDateTime &dayStart);
    static QString tomorrowLineFor(const QList<CanvasAssignment> &due);
    // The habits that count on a day: scheduled then, and made no later than the next day's start.
    static QList<Habit> scheduledOn(const QList<Habit> &habits, const QDateTime &dayStart);

    DailySummaryModel(MeboAppStateManager *state, HabitStore *habits, CanvasAPIManager *canvas, Clock *clock,
                      QObject *parent = nullptr);
    ~DailySummaryModel() override;

    // The day shown: the selection, or today.
    QDateTime displayedDay() const;
    Figures figures(const QDateTime &day) const;

    QString title() const;
    QString dateLine() const;
    QString dayKey() const;
    bool isTomorrow() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QVariantList stats() const;
    QString note() const;
    bool noteIsBest() const;
    QVariantList tomorrowStats() const;
    QString tomorrowLine() const;
    bool tomorrowLineHasItems() const;

    // The carousel came on screen: it opens on today.
    Q_INVOKABLE void shown();
    // One day back (-1) or on (+1) from the displayed day; nothing past either end.
    Q_INVOKABLE void move(int step);

    MidnightTimer *midnight() const { return m_midnight; }

signals:
    void changed();

private:
    QPointer<MeboAppStateManager> m_state;
    QPointer<HabitStore> m_habits;
    QPointer<CanvasAPIManager> m_canvas;
    Clock *m_clock;
    MidnightTimer *m_midnight;
    std::optional<QDateTime> m_selected;
};
