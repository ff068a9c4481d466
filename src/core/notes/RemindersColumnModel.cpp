#include "RemindersColumnModel.h"

#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"

#include <QRegularExpression>

#include <algorithm>

RemindersColumnModel::RemindersColumnModel(AppleCalendarBridge *bridge, Clock *clock, QObject *parent)
    : QAbstractListModel(parent), m_bridge(bridge), m_clock(clock)
{
    // A child, so tests find it; it lives and stops with the column.
    m_regroupTimer.setParent(this);
    m_regroupTimer.setObjectName(QStringLiteral("regroupTimer"));
    m_regroupTimer.setSingleShot(true);
    connect(&m_regroupTimer, &QTimer::timeout, this, &RemindersColumnModel::regroup);
    if (m_bridge) {
        for (auto signal : {&AppleCalendarBridge::openRemindersChanged, &AppleCalendarBridge::completedRemindersChanged,
                            &AppleCalendarBridge::reminderListsChanged, &AppleCalendarBridge::defaultReminderListIDChanged})
            connect(m_bridge, signal, this, &RemindersColumnModel::reload);
        connect(m_bridge, &AppleCalendarBridge::hasReminderAccessChanged, this, &RemindersColumnModel::showsDigestChanged);
        reload();
    }
}

void RemindersColumnModel::reload()
{
    if (m_bridge)
        setReminders(m_bridge->openReminders(), m_bridge->completedReminders(), m_bridge->reminderLists(),
                     m_bridge->defaultReminderListID());
}

void RemindersColumnModel::setReminders(const QList<AppleReminder> &open, const QList<AppleReminder> &completed,
                                        const QList<ReminderList> &lists, const std::optional<QString> &defaultListID)
{
    m_open = open;
    m_completed = completed;
    m_lists = lists;
    m_defaultListID = defaultListID;
    regroup();
    emit viewChanged();
    emit showsDigestChanged();
}

void RemindersColumnModel::regroup()
{
    const QDateTime now = m_clock->now();
    const QList<AppleReminder> shown = visible(m_open);
    // Armed from the clock each time, so a shot that comes early only arms again.
    const qint64 wait = now.msecsTo(nextBoundary(shown, now));
    m_regroupTimer.start(int(std::clamp<qint64>(wait, 1, 24LL * 3600 * 1000)));

    const QList<Row> next = rows(shown, visible(m_completed), now);
    if (next == m_rows)
        return;
    beginResetModel();
    m_rows = next;
    endResetModel();
}

QDateTime RemindersColumnModel::nextBoundary(const QList<AppleReminder> &open, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    QDateTime next = today.addDays(1).startOfDay();
    if (!next.isValid() || next <= now)
        next = now.addSecs(3600);
    for (const AppleReminder &r : open) {
        // A timed reminder is overdue once its time has passed, so one millisecond after it.
        if (r.hasDueTime && r.due && r.due->isValid() && *r.due >= now && r.due->addMSecs(1) < next)
            next = r.due->addMSecs(1);
    }
    return next;
}

QList<AppleReminder> RemindersColumnModel::visible(const QList<AppleReminder> &all) const
{
    if (!m_listFilter)
        return all;
    QList<AppleReminder> out;
    for (const AppleReminder &r : all)
        if (r.listID == *m_listFilter)
            out.append(r);
    return out;
}

void RemindersColumnModel::setListFilter(const QString &id)
{
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_listFilter)
        return;
    m_listFilter = next;
    regroup();
    emit viewChanged();
}

bool RemindersColumnModel::showsDigest(bool hasAccess, bool usableKey, std::optional<bool> meetsAIMinimum, bool anyOpen)
{
    return hasAccess && usableKey && meetsAIMinimum != false && anyOpen;
}

bool RemindersColumnModel::showsDigest() const
{
    if (!m_bridge || !m_ai || !m_age)
        return false;
    return showsDigest(m_bridge->hasReminderAccess(), m_ai->hasUsableKey(), m_age->meetsAIMinimum(), !m_open.isEmpty());
}

void RemindersColumnModel::setAI(AITaskFormatter *ai, AgeGate *age)
{
    if (m_ai)
        disconnect(m_ai, nullptr, this, nullptr);
    if (m_age)
        disconnect(m_age, nullptr, this, nullptr);
    m_ai = ai;
    m_age = age;
    if (ai) {
        connect(ai, &AITaskFormatter::isEnabledChanged, this, &RemindersColumnModel::showsDigestChanged);
        connect(ai, &AITaskFormatter::providerChanged, this, &RemindersColumnModel::showsDigestChanged);
    }
    if (age)
        connect(age, &AgeGate::birthChanged, this, &RemindersColumnModel::showsDigestChanged);
    emit showsDigestChanged();
}

QString RemindersColumnModel::filterTitle() const
{
    if (m_listFilter)
        for (const ReminderList &l : m_lists)
            if (l.id == *m_listFilter)
                return l.title;
    return QStringLiteral("All Lists");
}

QString RemindersColumnModel::targetListID() const
{
    if (m_listFilter)
        return *m_listFilter;
    if (m_defaultListID)
        return *m_defaultListID;
    return m_lists.isEmpty() ? QString() : m_lists.first().id;
}

int RemindersColumnModel::headerCount() const
{
    return int(visible(m_open).size());
}

QString RemindersColumnModel::emptyText() const
{
    if (!m_rows.isEmpty())
        return QString();
    if (m_listFilter)
        return QStringLiteral("Nothing in ") + filterTitle() + QLatin1Char('.');
    return QStringLiteral("Nothing left to do. You're all caught up.");
}

QString RemindersColumnModel::groupTitle(Group g)
{
    switch (g) {
    case Group::Overdue:
        return QStringLiteral("Overdue");
    case Group::Today:
        return QStringLiteral("Today");
    case Group::Upcoming:
        return QStringLiteral("Upcoming");
    case Group::NoDate:
        return QStringLiteral("No date");
    case Group::Completed:
        return QStringLiteral("Completed");
    }
    return {};
}

RemindersColumnModel::Group RemindersColumnModel::openGroup(const AppleReminder &r, const QDateTime &now)
{
    if (!r.due || !r.due->isValid())
        return Group::NoDate;
    const QDateTime local = now.toLocalTime();
    const QDateTime startOfDay = local.date().startOfDay();
    QDateTime startOfNextDay = local.date().addDays(1).startOfDay();
    if (!startOfNextDay.isValid())
        startOfNextDay = now;
    const QDateTime due = *r.due;
    if (r.hasDueTime ? due < now : due < startOfDay)
        return Group::Overdue;
    return due < startOfNextDay ? Group::Today : Group::Upcoming;
}

QList<RemindersColumnModel::Row> RemindersColumnModel::rows(const QList<AppleReminder> &open,
                                                            const QList<AppleReminder> &completed, const QDateTime &now)
{
    QList<Row> out;
    for (Group g : {Group::Overdue, Group::Today, Group::Upcoming, Group::NoDate}) {
        bool first = true;
        for (const AppleReminder &r : open)
            if (openGroup(r, now) == g) {
                out.append({r, g, first});
                first = false;
            }
    }
    bool first = true;
    for (const AppleReminder &r : completed) {
        out.append({r, Group::Completed, first});
        first = false;
    }
    return out;
}

QString RemindersColumnModel::subtitle(const AppleReminder &r)
{
    if (!r.due || !r.due->isValid())
        return r.listTitle;
    const QString date = DateText::skeleton(*r.due, r.hasDueTime ? QStringLiteral("EEEMMMdjmm") : QStringLiteral("EEEMMMd"));
    return r.listTitle + QStringLiteral(" \u00B7 ") + date;
}

QString RemindersColumnModel::priorityMarks(ReminderPriority p)
{
    switch (p) {
    case ReminderPriority::None:
        return QString();
    case ReminderPriority::Low:
        return QStringLiteral("!");
    case ReminderPriority::Medium:
        return QStringLiteral("!!");
    case ReminderPriority::High:
        return QStringLiteral("!!!");
    }
    return {};
}

QString RemindersColumnModel::firstLine(const QString &notes)
{
    const qsizetype end = notes.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    return end < 0 ? notes : notes.left(end);
}

bool RemindersColumnModel::canAdd(const QString &text)
{
    return !text.trimmed().isEmpty();
}

int RemindersColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RemindersColumnModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const AppleReminder &r = row.reminder;
    switch (role) {
    case IdRole:
        return r.id;
    case TitleRole:
        return r.title;
    case NotesLineRole:
        return firstLine(r.notes);
    case ColorRole:
        return r.color;
    case PriorityMarksRole:
        return priorityMarks(r.priority);
    case SubtitleRole:
        return subtitle(r);
    case RepeatsRole:
        return r.repeats != ReminderRepeat::Never;
    case HasAlertRole:
        return r.hasAlert;
    case HasLinkRole:
        return !r.url.isEmpty();
    case IsCompletedRole:
        return r.isCompleted;
    case IsOverdueRole:
        return row.group == Group::Overdue;
    case GroupRole:
        return groupTitle(row.group);
    case GroupStartRole:
        return row.groupStart;
    default:
        return {};
    }
}

QHash<int, QByteArray> RemindersColumnModel::roleNames() const
{
    return {{IdRole, "reminderId"},
            {TitleRole, "title"},
            {NotesLineRole, "notesLine"},
            {ColorRole, "listColor"},
            {PriorityMarksRole, "priorityMarks"},
            {SubtitleRole, "subtitle"},
            {RepeatsRole, "repeats"},
            {HasAlertRole, "hasAlert"},
            {HasLinkRole, "hasLink"},
            {IsCompletedRole, "isCompleted"},
            {IsOverdueRole, "isOverdue"},
            {GroupRole, "group"},
            {GroupStartRole, "groupStart"}};
}

void RemindersColumnModel::load()
{
    if (m_bridge)
        m_bridge->refreshReminders();
}

bool RemindersColumnModel::quickAdd(const QString &text)
{
    if (!canAdd(text) || !m_bridge)
        return false;
    ReminderDraft draft = m_bridge->newReminderDraft(targetListID(), text);
    draft.hasDate = false;
    // What was typed stays in the field until it is saved; the reason shows as the error line.
    return m_bridge->saveReminder(draft);
}

ReminderDraft RemindersColumnModel::detailsDraft(const QString &text) const
{
    return m_bridge ? m_bridge->newReminderDraft(targetListID(), text) : ReminderDraft();
}

ReminderDraft RemindersColumnModel::draftFor(const QString &reminderID) const
{
    return m_bridge ? m_bridge->reminderDraft(reminderID) : ReminderDraft();
}

void RemindersColumnModel::createList(const QString &name)
{
    if (!m_bridge)
        return;
    if (const std::optional<QString> id = m_bridge->createReminderList(name))
        setListFilter(*id);
}

void RemindersColumnModel::setCompleted(const QString &id, bool completed)
{
    if (m_bridge)
        m_bridge->setReminderCompleted(id, completed);
}

void RemindersColumnModel::remove(const QString &id)
{
    if (m_bridge)
        m_bridge->deleteReminder(id);
}
