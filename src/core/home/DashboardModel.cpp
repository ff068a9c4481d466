#include "DashboardModel.h"

#include "account/AccountService.h"
#include "design/SquircleTokens.h"
#include "foundation/Rounding.h"
#include "habits/HabitMath.h"
#include "habits/HabitStore.h"
#include "home/MidnightTimer.h"
#include "session/MeboAppStateManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

QList<DashboardAnnotationsModel::Annotation> DashboardAnnotationsModel::rows()
{
    return {
        {QUuid::createUuid(), QStringLiteral("Focus"), QPointF(0.26, 0.14), Metric::Focus},
        {QUuid::createUuid(), QStringLiteral("Habits"), QPointF(0.74, 0.28), Metric::Habits},
        {QUuid::createUuid(), QStringLiteral("Sessions"), QPointF(0.22, 0.72), Metric::Sessions},
        {QUuid::createUuid(), QStringLiteral("Momentum"), QPointF(0.78, 0.88), Metric::Momentum},
    };
}

QPointF DashboardAnnotationsModel::center(const QPointF &anchor, const QSizeF &size)
{
    return QPointF(size.width() * anchor.x(), size.height() * anchor.y());
}

DashboardAnnotationsModel::DashboardAnnotationsModel(QObject *parent) : QAbstractListModel(parent), m_rows(rows())
{}

int DashboardAnnotationsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DashboardAnnotationsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Annotation &a = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return a.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case LabelRole:
        return a.label;
    case AnchorXRole:
        return a.anchor.x();
    case AnchorYRole:
        return a.anchor.y();
    case KindRole:
        return int(a.kind);
    }
    return {};
}

QString DashboardAnnotationsModel::labelFor(Metric kind) const
{
    for (const Annotation &a : m_rows) {
        if (a.kind == kind)
            return a.label;
    }
    return {};
}

QHash<int, QByteArray> DashboardAnnotationsModel::roleNames() const
{
    return {{IdRole, "annotationId"}, {LabelRole, "label"}, {AnchorXRole, "anchorX"}, {AnchorYRole, "anchorY"}, {KindRole, "kind"}};
}

QString DashboardModel::storageTextFor(bool localOnly)
{
    return localOnly ? QStringLiteral("Saved on this computer") : QStringLiteral("Synced to your account");
}

QString DashboardModel::nameTextFor(const QString &displayName)
{
    return displayName.isEmpty() ? QStringLiteral("today?") : displayName + QLatin1Char('?');
}

int DashboardModel::efficiency(const QList<MeboMilestone> &milestones)
{
    if (milestones.isEmpty())
        return 0;
    const auto done = std::count_if(milestones.begin(), milestones.end(), [](const MeboMilestone &m) { return m.isDone; });
    return int(done * 100 / milestones.size());
}

int DashboardModel::todayColumn(const QDate &today)
{
    // Qt numbers Monday 1 ... Sunday 7; the calendar's 1 = Sunday form plus 5, modulo 7.
    const int sundayFirst = today.dayOfWeek() % 7 + 1;
    return (sundayFirst + 5) % 7;
}

double DashboardModel::barHeight(qint64 seconds, double chartHeight)
{
    const double hours = seconds / 3600.0;
    return std::max(4.0, (chartHeight - 20) * std::min(hours / 4.0, 1.0));
}

DashboardModel::BarFill DashboardModel::barFill(int column, int today, qint64 seconds)
{
    if (column == today)
        return BarFill::Accent;
    return seconds > 0 ? BarFill::Half : BarFill::Empty;
}

QString DashboardModel::orbColorsFor(const QString &tab)
{
    const Color accent = SquircleTokens::accentColor(tab);
    QJsonArray colors;
    for (double f : {0.55, 0.4, 0.15})
        colors.append(accent.darkened(f).hexRGB());
    return QString::fromUtf8(QJsonDocument(colors).toJson(QJsonDocument::Compact));
}

QString DashboardModel::habitsSummaryFor(int habits, int topStreak)
{
    return QString::number(habits) + QStringLiteral(" habits tracked \u2022 top streak ") + QString::number(topStreak) +
        QStringLiteral(" days");
}

QString DashboardModel::momentumExplanationFor(bool hasScore)
{
    return hasScore ? QStringLiteral("Today's focus time (out of an hour), milestones done and habits checked off.")
                    : QStringLiteral("Start a focus session, tick a milestone or check off a habit to see today's momentum.");
}

DashboardModel::DashboardModel(MeboAppStateManager *state, HabitStore *habits, AccountService *auth, Clock *clock, QObject *parent)
    : QObject(parent),
      m_state(state),
      m_habits(habits),
      m_auth(auth),
      m_clock(clock),
      m_annotations(new DashboardAnnotationsModel(this)),
      m_midnight(new MidnightTimer(clock, this))
{
    if (m_state) {
        connect(m_state, &MeboAppStateManager::displayNameChanged, this, &DashboardModel::greetingChanged);
        connect(m_state, &MeboAppStateManager::selectedTabChanged, this, &DashboardModel::accentChanged);
        connect(m_state, &MeboAppStateManager::milestonesChanged, this, &DashboardModel::focusChanged);
        connect(m_state, &MeboAppStateManager::focusWeekChanged, this, &DashboardModel::focusChanged);
        connect(m_state, &MeboAppStateManager::todayFiguresChanged, this, &DashboardModel::sessionsChanged);
        connect(m_state, &MeboAppStateManager::readinessChanged, this, &DashboardModel::momentumChanged);
    }
    if (m_auth)
        connect(m_auth, &AccountService::phaseChanged, this, &DashboardModel::greetingChanged);
    if (m_habits) {
        connect(m_habits, &HabitStore::habitsChanged, this, &DashboardModel::recomputeHabits);
        connect(m_habits, &HabitStore::featuresChanged, this, &DashboardModel::recomputeHabits);
    }
    // The day figures move on at midnight, not with the session clock's every second.
    connect(m_midnight, &MidnightTimer::passed, this, [this] {
        recomputeHabits();
        emit focusChanged();
        emit sessionsChanged();
        emit momentumChanged();
    });
    m_midnight->start();
    recomputeHabits();
}

DashboardModel::~DashboardModel() = default;

void DashboardModel::recomputeHabits()
{
    ++m_habitRecomputes;
    int rate = 0, top = 0, count = 0;
    if (m_habits) {
        rate = percentOf(m_habits->weeklyRates().thisWeek);
        const QList<Habit> active = m_habits->activeHabits();
        count = int(active.size());
        for (const Habit &h : active)
            top = std::max(top, m_habits->currentStreak(h));
    }
    if (rate == m_weekRatePercent && top == m_topStreak && count == m_activeHabits)
        return;
    m_weekRatePercent = rate;
    m_topStreak = top;
    m_activeHabits = count;
    emit habitsChanged();
}

QString DashboardModel::displayName() const
{
    return m_state ? m_state->displayName() : QString();
}

QString DashboardModel::playKey() const
{
    if (m_auth && m_auth->phase().kind() == AuthPhase::SignedIn)
        return m_auth->phase().user().id;
    return QStringLiteral("local");
}

bool DashboardModel::isLocalOnly() const
{
    return !m_state || m_state->isLocalOnlyMode();
}

QString DashboardModel::accent() const
{
    return SquircleTokens::accentColor(m_state ? m_state->selectedTab() : QString()).hexRGB();
}

QString DashboardModel::orbColors() const
{
    return orbColorsFor(m_state ? m_state->selectedTab() : QString());
}

int DashboardModel::milestoneEfficiency() const
{
    return m_state ? efficiency(m_state->milestoneList()) : 0;
}

QVariantList DashboardModel::focusWeek() const
{
    static const char *labels[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const QList<qint64> week = m_state ? m_state->focusSecondsThisWeek() : QList<qint64>();
    const int today = todayColumn(m_clock->now().date());
    QVariantList out;
    for (int i = 0; i < 7; ++i) {
        const qint64 s = week.value(i, 0);
        out.append(QVariantMap{{QStringLiteral("label"), QLatin1String(labels[i])},
                               {QStringLiteral("seconds"), s},
                               {QStringLiteral("fill"), int(barFill(i, today, s))}});
    }
    return out;
}

int DashboardModel::sessionsToday() const
{
    return m_state ? int(m_state->sessionsStartedToday()) : 0;
}

int DashboardModel::sessionsProgress() const
{
    return std::min(sessionsToday(), 5);
}

QString DashboardModel::momentumLabel() const
{
    return m_state ? m_state->readinessStateLabel() : QStringLiteral("No activity yet");
}

int DashboardModel::momentumValue() const
{
    return m_state ? m_state->computedReadinessScore().value_or(0) : 0;
}

QString DashboardModel::momentumExplanation() const
{
    return momentumExplanationFor(m_state && m_state->computedReadinessScore().has_value());
}
