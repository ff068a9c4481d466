#include "HabitTrackerModel.h"

#include "HabitDetailModel.h"
#include "HabitForm.h"
#include "HabitStore.h"
#include "HabitTexts.h"
#include "HabitTodayModel.h"
#include "HabitWeekModel.h"
#include "platform/Notifier.h"

#include <QPointer>
#include <QTimer>

HabitTrackerModel::HabitTrackerModel(HabitStore *store, Notifier *notifier, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_notifier(notifier),
      m_today(new HabitTodayModel(m_store, this)),
      m_week(new HabitWeekModel(m_store, this)),
      m_detail(new HabitDetailModel(m_store, this)),
      m_foldingDetail(new HabitDetailModel(m_store, this))
{
    connect(m_store, &HabitStore::habitsChanged, this, &HabitTrackerModel::storeChanged);
    connect(m_store, &HabitStore::featuresChanged, this, &HabitTrackerModel::storeChanged);
    connect(m_store, &HabitStore::userIDChanged, this, &HabitTrackerModel::storeChanged);
}

HabitTrackerModel::~HabitTrackerModel() = default;

QString HabitTrackerModel::summaryLine() const
{
    const bool hasActive = !m_store->activeHabits().isEmpty();
    return HabitTexts::summaryLine(hasActive, hasActive ? m_store->weeklyRates() : HabitStore::WeeklyRates{});
}

bool HabitTrackerModel::hasOnboarded() const
{
    return m_store->features().hasOnboarded;
}

HabitTrackerModel::Body HabitTrackerModel::body() const
{
    if (!hasOnboarded())
        return Body::Setup;
    return m_store->activeHabits().isEmpty() ? Body::Empty : Body::Cards;
}

bool HabitTrackerModel::showsTodayCard() const
{
    return body() == Body::Cards && m_store->features().today;
}

bool HabitTrackerModel::historyOn() const
{
    return m_store->features().history;
}

void HabitTrackerModel::setWeekOffset(int offset)
{
    if (m_weekOffset == offset)
        return;
    m_weekOffset = offset;
    m_week->setWeekOffset(offset);
    emit weekOffsetChanged();
}

void HabitTrackerModel::previousWeek()
{
    if (historyOn())
        setWeekOffset(m_weekOffset - 1);
}

void HabitTrackerModel::nextWeek()
{
    if (historyOn() && m_weekOffset < 0)
        setWeekOffset(m_weekOffset + 1);
}

void HabitTrackerModel::showThisWeek()
{
    if (historyOn())
        setWeekOffset(0);
}

QString HabitTrackerModel::expandedIDText() const
{
    return m_expanded.isNull() ? QString() : m_expanded.toString(QUuid::WithoutBraces);
}

void HabitTrackerModel::toggleExpanded(const QString &habitId)
{
    if (!historyOn())
        return;
    const QUuid id = QUuid::fromString(habitId);
    const QUuid before = m_expanded;
    m_expanded = m_expanded == id ? QUuid() : id;
    // Both panels hold their habits before the rows hear which one is open.
    if (!before.isNull())
        m_foldingDetail->setHabitID(before);
    m_detail->setHabitID(m_expanded);
    m_week->setExpandedID(m_expanded);
    emit expandedIDChanged();
}

std::optional<Habit> HabitTrackerModel::find(const QString &habitId) const
{
    const QUuid id = QUuid::fromString(habitId);
    if (id.isNull())
        return std::nullopt;
    for (const Habit &h : m_store->habits()) {
        if (h.id == id)
            return h;
    }
    return std::nullopt;
}

void HabitTrackerModel::openEditor(const Habit &habit)
{
    closeEditor();
    m_editing = new HabitForm(habit, m_store->features(), m_store->clock(), this);
    emit editingChanged();
}

void HabitTrackerModel::closeEditor()
{
    if (!m_editing)
        return;
    HabitForm *old = m_editing;
    m_editing = nullptr;
    emit editingChanged();
    old->deleteLater(); // the sheet may still be bound to it while it closes
}

void HabitTrackerModel::newHabit()
{
    Habit h;
    h.id = QUuid::createUuid();
    h.symbol = QStringLiteral("sparkles");
    h.category = QStringLiteral("Focus");
    h.createdAt = m_store->clock()->now();
    openEditor(h);
}

void HabitTrackerModel::edit(const QString &habitId)
{
    if (const auto h = find(habitId))
        openEditor(*h);
}

void HabitTrackerModel::cancelEditing()
{
    closeEditor();
}

void HabitTrackerModel::saveEditing()
{
    if (!m_editing || !m_editing->canSave())
        return;
    const Habit h = m_editing->result();
    closeEditor();
    save(h);
}

void HabitTrackerModel::save(const Habit &habit)
{
    bool stored = false;
    for (const Habit &h : m_store->habits())
        stored = stored || h.id == habit.id;
    if (stored)
        m_store->update(habit);
    else
        m_store->add(habit);

    if (habit.hasReminder() && m_store->features().reminders) {
        // Asked after the save returns, so the page is never held up by it.
        QTimer::singleShot(0, this, &HabitTrackerModel::askPermission);
    }
}

void HabitTrackerModel::askPermission()
{
    Notifier *n = m_notifier;
    if (!n)
        return;
    if (n->authorizationStatus() != Notifier::Authorization::NotDetermined)
        return;
    // The answer changes nothing here: the reminders stand as the save left them.
    n->requestAuthorization(Notifier::AuthorizeAlert | Notifier::AuthorizeSound, [](bool) {});
}

void HabitTrackerModel::archive(const QString &habitId)
{
    if (const auto h = find(habitId))
        m_store->archive(*h);
}

QString HabitTrackerModel::deleteTitle() const
{
    return m_pendingDelete ? QStringLiteral("Delete \u201C%1\u201D?").arg(m_pendingDelete->name) : QString();
}

QString HabitTrackerModel::deleteMessage()
{
    return QStringLiteral("This removes its streaks and history from this computer. To keep the history, "
                          "archive it instead.");
}

void HabitTrackerModel::requestDelete(const QString &habitId)
{
    const auto h = find(habitId);
    if (!h)
        return;
    m_pendingDelete = h;
    emit pendingDeleteChanged();
}

void HabitTrackerModel::confirmDelete()
{
    if (!m_pendingDelete)
        return;
    const Habit h = *m_pendingDelete;
    m_store->remove(h);
    m_pendingDelete.reset();
    emit pendingDeleteChanged();
}

void HabitTrackerModel::cancelDelete()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    emit pendingDeleteChanged();
}
