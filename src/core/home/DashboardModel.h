#pragma once

#include "foundation/Clock.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QVariantList>

class AccountService;
class HabitStore;
class MeboAppStateManager;
class MidnightTimer;
struct MeboMilestone;

// The four metric boxes on the dashboard's orbital stage.
class DashboardAnnotationsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Which metric a box opens; Empty stands for no open card. The kind role carries it as an int.
    enum class Metric { Empty, Focus, Habits, Sessions, Momentum };
    Q_ENUM(Metric)

    enum Role { IdRole = Qt::UserRole + 1, LabelRole, AnchorXRole, AnchorYRole, KindRole };
    struct Annotation
    {
        QUuid id;
        QString label;
        QPointF anchor; // fractions of the stage, origin top-left
        Metric kind = Metric::Empty;
    };
    // The four rows, each with a new id.
    static QList<Annotation> rows();
    // Where a box's centre stands on a stage of `size`.
    static QPointF center(const QPointF &anchor, const QSizeF &size);

    explicit DashboardAnnotationsModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The shown title of the box of `kind`; empty for no box.
    Q_INVOKABLE QString labelFor(DashboardAnnotationsModel::Metric kind) const;

private:
    QList<Annotation> m_rows;
};

// The dashboard page: the greeting, the orb's colours, the metric boxes and the four metric
// cards' figures.
class DashboardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString displayName READ displayName NOTIFY greetingChanged)
    Q_PROPERTY(QString nameText READ nameText NOTIFY greetingChanged)
    Q_PROPERTY(QString playKey READ playKey NOTIFY greetingChanged)
    Q_PROPERTY(bool isLocalOnly READ isLocalOnly CONSTANT)
    Q_PROPERTY(QString storageText READ storageText CONSTANT)
    Q_PROPERTY(QString accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(QString orbColors READ orbColors NOTIFY accentChanged)
    Q_PROPERTY(QObject *annotations READ annotations CONSTANT)
    // Focus card.
    Q_PROPERTY(int milestoneEfficiency READ milestoneEfficiency NOTIFY focusChanged)
    Q_PROPERTY(QVariantList focusWeek READ focusWeek NOTIFY focusChanged)
    // Habits card.
    Q_PROPERTY(int weekRatePercent READ weekRatePercent NOTIFY habitsChanged)
    Q_PROPERTY(int topStreak READ topStreak NOTIFY habitsChanged)
    Q_PROPERTY(QString habitsSummary READ habitsSummary NOTIFY habitsChanged)
    // Sessions card.
    Q_PROPERTY(int sessionsToday READ sessionsToday NOTIFY sessionsChanged)
    Q_PROPERTY(int sessionsProgress READ sessionsProgress NOTIFY sessionsChanged)
    // Momentum card.
    Q_PROPERTY(QString momentumLabel READ momentumLabel NOTIFY momentumChanged)
    Q_PROPERTY(int momentumValue READ momentumValue NOTIFY momentumChanged)
    Q_PROPERTY(QString momentumExplanation READ momentumExplanation NOTIFY momentumChanged)
public:
    // A day's bar in the focus card; the week's maps carry it as an int.
    enum class BarFill { Empty, Half, Accent };
    Q_ENUM(BarFill)

    static QString storageTextFor(bool localOnly);
    static QString nameTextFor(const QString &displayName);
    // Done milestones over all, times 100, cut toward zero; 0 without milestones.
    static int efficiency(const QList<MeboMilestone> &milestones);
    // Monday is column 0 and Sunday 6, whatever the calendar's first weekday.
    static int todayColumn(const QDate &today);
    // A day's bar: four hours fill the bar area (the chart less 20), never below 4 points.
    Q_INVOKABLE static double barHeight(qint64 seconds, double chartHeight);
    // The accent for today, half of it for another day with focus time, else empty.
    static BarFill barFill(int column, int todayColumn, qint64 seconds);
    // The three darkened accents as a compact JSON array, darkest first.
    static QString orbColorsFor(const QString &tab);
    static QString habitsSummaryFor(int habits, int topStreak);
    static QString momentumExplanationFor(bool hasScore);

    DashboardModel(MeboAppStateManager *state, HabitStore *habits, AccountService *auth, Clock *clock, QObject *parent = nullptr);
    ~DashboardModel() override;

    QString displayName() const;
    QString nameText() const { return nameTextFor(displayName()); }
    QString playKey() const;
    bool isLocalOnly() const;
    QString storageText() const { return storageTextFor(isLocalOnly()); }
    QString accent() const;
    QString orbColors() const;
    QObject *annotations() const { return m_annotations; }
    int milestoneEfficiency() const;
    QVariantList focusWeek() const;
    int weekRatePercent() const { return m_weekRatePercent; }
    int topStreak() const { return m_topStreak; }
    int activeHabitCount() const { return m_activeHabits; }
    QString habitsSummary() const { return habitsSummaryFor(m_activeHabits, m_topStreak); }
    int sessionsToday() const;
    int sessionsProgress() const;
    QString momentumLabel() const;
    int momentumValue() const;
    QString momentumExplanation() const;

    MidnightTimer *midnight() const { return m_midnight; }
    // How often the habit figures were worked out (they are kept between changes).
    int habitRecomputeCount() const { return m_habitRecomputes; }

signals:
    void greetingChanged();
    void accentChanged();
    void focusChanged();
    void habitsChanged();
    void sessionsChanged();
    void momentumChanged();

private:
    void recomputeHabits();

    QPointer<MeboAppStateManager> m_state;
    QPointer<HabitStore> m_habits;
    QPointer<AccountService> m_auth;
    Clock *m_clock;
    DashboardAnnotationsModel *m_annotations;
    MidnightTimer *m_midnight;
    int m_weekRatePercent = 0;
    int m_topStreak = 0;
    int m_activeHabits = 0;
    int m_habitRecomputes = 0;
};
