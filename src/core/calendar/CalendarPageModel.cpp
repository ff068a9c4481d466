/*
 * Feeds the calendar page by pulling from the bridge, the Canvas manager and the clock, and
 * pushing the results into two week graphs and a reminder tile list. Every data change and every
 * minute tick ends in one refresh that hands on the new data and then emits a single shared change
 * signal, on which the page's texts and flags are computed afresh from the sources. The open
 * assignment follows its own path: opening builds a detail object, closing parks it for the
 * fade-out, and the end of the fade releases it. Bridge, manager and clock must be set before
 * construction, because the constructor already uses them.
 */
#include "CalendarPageModel.h"

#include "AppleCalendarBridge.h"
#include "coursework/AssignmentDetailModel.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"

// --- Reminder tiles ----------------------------------------------------------------------------

int ReminderTilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReminderTilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppleReminder &r = m_rows.at(index.row());
    switch (role) {
    case ReminderIDRole:
        return r.id;
    case Qt::DisplayRole:
    case TitleRole:
        return r.title;
    case ListTitleRole:
        return r.listTitle;
    case ColorRole:
        return r.color;
    case DueTextRole:
        // Due text and overdue state are judged against the time stored by the last set(), so they
        // move on only when the page refreshes.
        return dueText(r, m_now);
    case OverdueRole:
        return isOverdue(r, m_now);
    }
    return {};
}

QHash<int, QByteArray> ReminderTilesModel::roleNames() const
{
    // This replaces the base class's names, so QML delegates see just these six.
    return {{ReminderIDRole, "reminderID"}, {TitleRole, "title"},     {ListTitleRole, "listTitle"},
            {ColorRole, "listColor"},       {DueTextRole, "dueText"}, {OverdueRole, "isOverdue"}};
}

void ReminderTilesModel::set(const QList<AppleReminder> &reminders, const QDateTime &now)
{
    beginResetModel();
    // Rows and their reference time change inside the same reset, so no view reads new reminders
    // against an old time. A list shorter than the limit is taken whole.
    m_rows = reminders.mid(0, maxTiles);
    m_now = now;
    endResetModel();
}

bool ReminderTilesModel::isOverdue(const AppleReminder &r, const QDateTime &now)
{
    // A reminder due exactly now is not overdue yet, and one without a due date can't be.
    return r.due && *r.due < now;
}

QString ReminderTilesModel::dueText(const AppleReminder &r, const QDateTime &now)
{
    if (!r.due)
        return QStringLiteral("No due date");
    return (isOverdue(r, now) ? QStringLiteral("Overdue · ") : QStringLiteral("Due ")) +
        DateText::skeleton(*r.due, QStringLiteral("EEEMMMdjmm"));
}

// --- Page --------------------------------------------------------------------------------------

CalendarPageModel::CalendarPageModel(Services services, QObject *parent)
    : QObject(parent),
      m_s(std::move(services)),
      m_reminders(this),
      m_appleWeek(new WeekGraphModel({52, 7, 17, 46, 22}, false, this)),
      m_canvasWeek(new WeekGraphModel({52, 7, 17, 46, 40}, true, this))
{
    if (!m_s.usableKey)
        m_s.usableKey = [] { return false; };
    if (!m_s.meetsAIMinimum)
        m_s.meetsAIMinimum = [] { return std::optional<bool>(); };
    if (!m_s.reduceMotion)
        m_s.reduceMotion = [] { return false; };
    m_minute.setInterval(60 * 1000);
    connect(&m_minute, &QTimer::timeout, this, &CalendarPageModel::tick);

    auto data = [this] { refreshData(); };
    connect(m_s.bridge, &AppleCalendarBridge::appleCalendarStatusChanged, this, data);
    connect(m_s.bridge, &AppleCalendarBridge::upcomingEventsChanged, this, data);
    connect(m_s.bridge, &AppleCalendarBridge::openRemindersChanged, this, data);
    connect(m_s.bridge, &AppleCalendarBridge::hasReminderAccessChanged, this, data);
    connect(m_s.canvas, &CanvasAPIManager::assignmentsChanged, this, data);
    connect(m_s.canvas, &CanvasAPIManager::linkMethodChanged, this, data);
    // Loading affects only the empty text, so it emits the change signal without rebuilding the
    // graphs and tiles.
    connect(m_s.canvas, &CanvasAPIManager::isLoadingChanged, this, &CalendarPageModel::changed);
    refreshData();
}

CalendarPageModel::~CalendarPageModel() = default;

void CalendarPageModel::refreshData()
{
    // The clock is read once, so both graphs, the due window and the tiles agree on the same
    // moment, even around midnight.
    const QDateTime now = m_s.clock->now();
    m_appleWeek->setNow(now);
    m_canvasWeek->setNow(now);
    m_appleWeek->setEvents(m_s.bridge->upcomingEvents());
    m_canvasWeek->setAssignments(canvasDueThisWeek(m_s.canvas->assignments(), now));
    m_reminders.set(m_s.bridge->openReminders(), now);
    emit changed();
}

void CalendarPageModel::tick()
{
    refreshData();
}

void CalendarPageModel::setShown(bool on)
{
    if (on == m_shown)
        return;
    m_shown = on;
    // No timer runs while the page is away.
    if (on) {
        // Minutes may have passed unseen while the timer was stopped, so the page catches up at
        // once instead of waiting up to a minute for the first tick.
        refreshData();
        m_minute.start();
    } else {
        m_minute.stop();
    }
    emit shownChanged();
}

void CalendarPageModel::setCalendarSource(const QString &source)
{
    // Anything but the two known names is ignored, and the current source stays.
    if (source == m_source || (source != QLatin1String("Calendar") && source != QLatin1String("Canvas")))
        return;
    m_source = source;
    emit changed();
}

bool CalendarPageModel::isLinked() const
{
    return m_s.canvas->isLinked();
}

bool CalendarPageModel::calendarConnected() const
{
    return m_s.bridge->appleCalendarStatus() == AppleCalendarBridge::AppleCalendarStatus::Connected;
}

bool CalendarPageModel::showsCanvasWeek() const
{
    // The chosen source survives an unlink: with "Canvas" chosen and no link the calendar week
    // shows, and linking again brings the Canvas week back.
    return isLinked() && m_source == QLatin1String("Canvas");
}

QString CalendarPageModel::weekTitle() const
{
    return showsCanvasWeek() ? QStringLiteral("CANVAS · THIS WEEK") : QStringLiteral("THIS WEEK");
}

QString CalendarPageModel::countLine() const
{
    if (!showsCanvasWeek())
        return QString();
    // Counts through the same filter that fills the Canvas graph, but with the clock's current
    // time.
    return QString::number(canvasDueThisWeek(m_s.canvas->assignments(), m_s.clock->now()).size()) +
        QStringLiteral(" due in the next 7 days");
}

bool CalendarPageModel::hasEvents() const
{
    return !m_s.bridge->upcomingEvents().isEmpty();
}

bool CalendarPageModel::hasCanvasDue() const
{
    return !canvasDueThisWeek(m_s.canvas->assignments(), m_s.clock->now()).isEmpty();
}

QString CalendarPageModel::canvasEmptyText() const
{
    return m_s.canvas->isLoading() ? loadingCanvasText : nothingDueText;
}

bool CalendarPageModel::showsWeekDigest() const
{
    return showsWeekDigest(m_s.usableKey(), m_s.meetsAIMinimum(), calendarConnected(), isLinked());
}

QString CalendarPageModel::remindersText() const
{
    // Access is tested first, so a list that is empty for lack of access isn't reported as having
    // no open reminders. An empty result means there are tiles to show.
    if (!m_s.bridge->hasReminderAccess())
        return remindersOffText;
    if (m_s.bridge->openReminders().isEmpty())
        return noRemindersText;
    return QString();
}

QObject *CalendarPageModel::detailObject() const
{
    return m_detail;
}

QObject *CalendarPageModel::shownDetailObject() const
{
    // An open detail wins over a fading one.
    return m_detail ? m_detail : m_closing;
}

QList<CanvasAssignment> CalendarPageModel::canvasDueThisWeek(const QList<CanvasAssignment> &list, const QDateTime &now)
{
    // The window follows local calendar days, not 168 hours, so a clock change doesn't shift its
    // end. At 15:00 on March 16 it runs from the start of March 16 to the start of March 23: an
    // assignment due at 08:00 that morning still counts, one due at midnight on the 23rd does not.
    const QDate today = now.toLocalTime().date();
    const QDateTime start = today.startOfDay();
    QDateTime end = today.addDays(7).startOfDay();
    // With no valid end the window closes to nothing, and the result is an empty list.
    if (!end.isValid())
        end = start;
    QList<CanvasAssignment> out;
    for (const CanvasAssignment &a : list) {
        if (a.dueDate && *a.dueDate >= start && *a.dueDate < end)
            out.append(a);
    }
    return out;
}

bool CalendarPageModel::showsWeekDigest(bool usableKey, std::optional<bool> meetsAIMinimum, bool calendarConnected, bool linked)
{
    // An unknown age check passes, since an empty optional differs from false; only a definite
    // false hides the digest. One of the two sources is enough.
    return usableKey && meetsAIMinimum != false && (calendarConnected || linked);
}

void CalendarPageModel::appear()
{
    m_s.bridge->refreshAppleCalendarStatus();
    // Assignments are fetched here only while linked and never synced, so coming back to the page
    // doesn't fetch again after a sync.
    if (m_s.canvas->isLinked() && !m_s.canvas->lastSynced())
        m_s.canvas->refresh();
}

void CalendarPageModel::openSettings()
{
    // This callback has no default and may be empty.
    if (m_s.selectTab)
        m_s.selectTab(QStringLiteral("customize"));
}

void CalendarPageModel::openAssignment(const QString &id)
{
    // The first assignment with this id is opened; an unknown id changes nothing and emits
    // nothing.
    for (const CanvasAssignment &a : m_s.canvas->assignments()) {
        if (a.id != id)
            continue;
        // A detail still open is replaced at once, without a fade, and a fading one is dropped
        // too, so the new detail is the only one left to show.
        delete m_detail;
        if (m_closing)
            std::exchange(m_closing, nullptr)->deleteLater();
        AssignmentDetailModel::Services s;
        s.canvas = m_s.canvas;
        s.clock = m_s.clock;
        // Handed on as received, so it may be empty; reduceMotion was given a default in the
        // constructor.
        s.startFocus = m_s.startFocus;
        s.reduceMotion = m_s.reduceMotion;
        m_detail = new AssignmentDetailModel(a, s, this);
        connect(m_detail, &AssignmentDetailModel::closeRequested, this, &CalendarPageModel::closeAssignment);
        emit openAssignmentChanged();
        emit shownDetailChanged();
        return;
    }
}

void CalendarPageModel::closeAssignment()
{
    if (!m_detail)
        return;
    // Kept for the overlay's fade-out; a close asked by the detail itself returns into it.
    if (m_closing)
        m_closing->deleteLater();
    // The overlay's object is still the same one, so only the open assignment is announced as
    // changed.
    m_closing = std::exchange(m_detail, nullptr);
    emit openAssignmentChanged();
}

void CalendarPageModel::detailFaded()
{
    // A late call, after another assignment has opened, must not touch the new detail.
    if (!m_closing || m_detail)
        return;
    std::exchange(m_closing, nullptr)->deleteLater();
    // Only what the overlay shows changed: the view calls this as its overlay ends, and a change
    // of the open assignment there would re-run the binding that ended it.
    emit shownDetailChanged();
}
