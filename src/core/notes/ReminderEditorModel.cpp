#include "ReminderEditorModel.h"

#include "ai/AIDateText.h"
#include "calendar/AppleCalendarBridge.h"

ReminderEditorModel::ReminderEditorModel(AppleCalendarBridge *bridge, QObject *parent) : QObject(parent), m_bridge(bridge)
{}

void ReminderEditorModel::setDraft(const ReminderDraft &d)
{
    if (d == m_draft)
        return;
    m_draft = d;
    emit draftChanged();
}

void ReminderEditorModel::change(const std::function<void(ReminderDraft &)> &edit)
{
    ReminderDraft next = m_draft;
    edit(next);
    setDraft(next);
}

QString ReminderEditorModel::header() const
{
    return isExisting() ? QStringLiteral("Reminder Details") : QStringLiteral("New Reminder");
}

void ReminderEditorModel::setTitle(const QString &v)
{
    change([&](ReminderDraft &d) { d.title = v; });
}
void ReminderEditorModel::setNotes(const QString &v)
{
    change([&](ReminderDraft &d) { d.notes = v; });
}
void ReminderEditorModel::setListID(const QString &v)
{
    change([&](ReminderDraft &d) { d.listID = v; });
}
void ReminderEditorModel::setHasDate(bool v)
{
    change([&](ReminderDraft &d) { d.hasDate = v; });
}
void ReminderEditorModel::setHasTime(bool v)
{
    change([&](ReminderDraft &d) { d.hasTime = v; });
}
void ReminderEditorModel::setHasAlert(bool v)
{
    change([&](ReminderDraft &d) { d.hasAlert = v; });
}
void ReminderEditorModel::setUrl(const QString &v)
{
    change([&](ReminderDraft &d) { d.url = v; });
}

void ReminderEditorModel::setRepeats(const QString &raw)
{
    change([&](ReminderDraft &d) { d.repeats = ReminderValues::repeatFromRawValue(raw).value_or(ReminderRepeat::Never); });
}

void ReminderEditorModel::setPriority(const QString &raw)
{
    change([&](ReminderDraft &d) { d.priority = ReminderValues::priorityFromRawValue(raw).value_or(ReminderPriority::None); });
}

QString ReminderEditorModel::dayText() const
{
    return AIDateText::skeleton(m_draft.date, QStringLiteral("yMMMEd"));
}

// A wall time a clock change skips becomes the first one after it, and the boxes show that.
void ReminderEditorModel::setHour(int h)
{
    if (h < 0 || h > 23)
        return;
    change([&](ReminderDraft &d) { d.date = EventStore::wallTime(d.date.date(), QTime(h, d.date.time().minute())); });
}

void ReminderEditorModel::setMinute(int m)
{
    if (m < 0 || m > 59)
        return;
    change([&](ReminderDraft &d) { d.date = EventStore::wallTime(d.date.date(), QTime(d.date.time().hour(), m)); });
}

void ReminderEditorModel::stepDay(int days)
{
    change([&](ReminderDraft &d) { d.date = EventStore::wallTime(d.date.date().addDays(days), d.date.time()); });
}

QString ReminderEditorModel::alertHint() const
{
    if (!m_draft.hasDate)
        return QStringLiteral("Set a date for an alert");
    return m_draft.hasTime ? QStringLiteral("Notify at the due time") : QStringLiteral("Notify at 9:00 AM that day");
}

QStringList ReminderEditorModel::repeatItems() const
{
    QStringList out;
    for (ReminderRepeat r : ReminderValues::allRepeats())
        out << ReminderValues::rawValue(r);
    return out;
}

QStringList ReminderEditorModel::priorityItems() const
{
    QStringList out;
    for (ReminderPriority p : ReminderValues::allPriorities())
        out << ReminderValues::rawValue(p);
    return out;
}

void ReminderEditorModel::appear()
{
    if (m_bridge)
        m_bridge->clearReminderError();
}

bool ReminderEditorModel::save()
{
    return m_bridge && canSave() && m_bridge->saveReminder(m_draft);
}

void ReminderEditorModel::deleteReminder()
{
    if (m_bridge && m_draft.reminderID)
        m_bridge->deleteReminder(*m_draft.reminderID);
}
