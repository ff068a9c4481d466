#pragma once

#include "foundation/Clock.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include "habits/Habit.h"

class CanvasAPIManager;
class HabitStore;
class MeboAppStateManager;
class MotionPreference;
struct CanvasAssignment;
struct Habit;

// Today's habits as chips: the active habits scheduled today, in stored order.
class HabitChipsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, SymbolRole, IsDoneRole, ToolTipRole, AccessibleValueRole };

    HabitChipsModel(HabitStore *store, Clock *clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_habits.size()); }

    // Ticks the chip's habit for today, or unticks it.
    Q_INVOKABLE void toggle(int row);
    // Reads the store again (habits, completions, the day).
    void refresh();

signals:
    void countChanged();

private:
    QPointer<HabitStore> m_store;
    Clock *m_clock;
    QList<Habit> m_habits;
    QList<bool> m_done;
};

// The home under the dashboard's stage: the session card with the next assignment due, and
// today's habits.
class SimpleHomeModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSessionRunning READ isSessionRunning NOTIFY sessionChanged)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY sessionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sessionChanged)
    Q_PROPERTY(QString mainButton READ mainButton NOTIFY sessionChanged)
    Q_PROPERTY(bool showsNextDue READ showsNextDue NOTIFY nextDueChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY nextDueChanged)
    Q_PROPERTY(QString nextDueText READ nextDueText NOTIFY nextDueChanged)
    Q_PROPERTY(QString startOnThisTip READ startOnThisTip NOTIFY nextDueChanged)
    Q_PROPERTY(bool showsHabitRow READ showsHabitRow NOTIFY habitsChanged)
    Q_PROPERTY(QObject *chips READ chips CONSTANT)
public:
    // The first assignment, in list order, due strictly after `now`; an undated one counts as
    // due in the distant future.
    static std::optional<int> nextAssignmentIndex(const QList<CanvasAssignment> &assignments, const QDateTime &now);

    SimpleHomeModel(MeboAppStateManager *state, HabitStore *habits, CanvasAPIManager *canvas, MotionPreference *motion,
                    Clock *clock, QObject *parent = nullptr);

    bool isSessionRunning() const;
    QString eyebrow() const;
    QString title() const;
    QString mainButton() const;
    std::optional<CanvasAssignment> nextAssignment() const;
    bool showsNextDue() const;
    QString nextTitle() const;
    QString nextDueText() const;
    QString startOnThisTip() const;
    bool showsHabitRow() const;
    QObject *chips() const { return m_chips; }

    // The main button (and Return): the set-up modal, or the running session's page.
    Q_INVOKABLE void mainAction();
    // A 25-minute session on the next assignment, with the intro unless motion is reduced.
    Q_INVOKABLE void startOnNext();
    Q_INVOKABLE void openHabitTracker();

signals:
    void sessionChanged();
    void nextDueChanged();
    void habitsChanged();

private:
    QPointer<MeboAppStateManager> m_state;
    QPointer<HabitStore> m_habits;
    QPointer<CanvasAPIManager> m_canvas;
    QPointer<MotionPreference> m_motion;
    Clock *m_clock;
    HabitChipsModel *m_chips;
};
