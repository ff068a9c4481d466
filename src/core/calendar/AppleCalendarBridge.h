#pragma once

#include "CalendarRecords.h"
#include "foundation/Clock.h"
#include "platform/EventStore.h"

#include <QObject>
#include <QVariantList>

#include <optional>

class Preferences;

// The application's bridge to the desktop's calendars and reminders: whether the calendar is
// linked, this week's events, the reminder lists, open and recently completed reminders, and the
// reminder and event writes. Main thread only; the reminder fetches answer from a worker.
class AppleCalendarBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AppleCalendarStatus appleCalendarStatus READ appleCalendarStatus NOTIFY appleCalendarStatusChanged)
    Q_PROPERTY(QVariantList upcomingEvents READ upcomingEventsVariant NOTIFY upcomingEventsChanged)
    Q_PROPERTY(QVariantList openReminders READ openRemindersVariant NOTIFY openRemindersChanged)
    Q_PROPERTY(bool hasReminderAccess READ hasReminderAccess NOTIFY hasReminderAccessChanged)
    Q_PROPERTY(bool isReminderAccessDenied READ isReminderAccessDenied NOTIFY isReminderAccessDeniedChanged)
    Q_PROPERTY(QVariantList completedReminders READ completedRemindersVariant NOTIFY completedRemindersChanged)
    Q_PROPERTY(bool showsCompletedReminders READ showsCompletedReminders WRITE setShowsCompletedReminders NOTIFY
                   showsCompletedRemindersChanged)
    Q_PROPERTY(QVariantList reminderLists READ reminderListsVariant NOTIFY reminderListsChanged)
    Q_PROPERTY(QString defaultReminderListID READ defaultReminderListIDText NOTIFY defaultReminderListIDChanged)
    Q_PROPERTY(QString reminderError READ reminderErrorText NOTIFY reminderErrorChanged)

public:
    enum class AppleCalendarStatus { Disconnected, Connected, Denied };
    Q_ENUM(AppleCalendarStatus)

    // The preference key of the calendar link: one for the whole computer, no account suffix.
    static inline const QString appleCalendarLinkedKey = QStringLiteral("appleCalendar.linked");

    static inline const QString reminderGoneText = QStringLiteral("That reminder no longer exists.");
    static inline const QString noListText = QStringLiteral(
        "There's no Reminders list to save into. Create one with New List… first.");
    // The list the first reminder on a computer without any makes.
    static inline const QString firstListTitle = QStringLiteral("Reminders");
    static inline const QString saveFailedPrefix = QStringLiteral("Couldn't save the reminder: ");
    static inline const QString deleteFailedPrefix = QStringLiteral("Couldn't delete the reminder: ");
    static inline const QString noAccountText = QStringLiteral("Couldn't find a Reminders account to add the list to.");
    static inline const QString createListFailedPrefix = QStringLiteral("Couldn't create the list: ");

    // What `addCalendarEvent` fails with when the calendar is not linked or has nowhere to put it.
    static constexpr int noCalendarErrorCode = 16;

    // Reads the status once and follows every change of the store from then on.
    AppleCalendarBridge(EventStore *store, Clock *clock, Preferences *prefs, QObject *parent = nullptr);

    static AppleCalendarBridge *shared();
    static void setShared(AppleCalendarBridge *instance);

    AppleCalendarStatus appleCalendarStatus() const { return m_appleCalendarStatus; }
    QList<AppleCalendarEvent> upcomingEvents() const { return m_upcomingEvents; }
    QList<AppleReminder> openReminders() const { return m_openReminders; }
    bool hasReminderAccess() const { return m_hasReminderAccess; }
    bool isReminderAccessDenied() const { return m_isReminderAccessDenied; }
    QList<AppleReminder> completedReminders() const { return m_completedReminders; }
    bool showsCompletedReminders() const { return m_showsCompletedReminders; }
    void setShowsCompletedReminders(bool on);
    // A form that opens afresh drops a message left by an earlier operation.
    void clearReminderError() { setReminderError(std::nullopt); }
    QList<ReminderList> reminderLists() const { return m_reminderLists; }
    std::optional<QString> defaultReminderListID() const { return m_defaultReminderListID; }
    std::optional<QString> reminderError() const { return m_reminderError; }
    // The lists as the views read them.
    QVariantList upcomingEventsVariant() const;
    QVariantList openRemindersVariant() const;

    // Asks for events and then reminders, remembers the link and refreshes. Never fails.
    void connectAppleCalendar();
    // Forgets a refusal this application remembered, then connects (asking again).
    void allowCalendarAccess();
    void disconnectAppleCalendar();
    void refreshAppleCalendarStatus();

    Q_INVOKABLE void connectReminders();
    void refreshReminders();

    void setReminderCompleted(const QString &id, bool completed);
    void addReminder(const QString &title, const std::optional<QString> &listID = std::nullopt);
    bool saveReminder(const ReminderDraft &draft);
    Q_INVOKABLE void deleteReminder(const QString &id);
    std::optional<QString> createReminderList(const QString &title);
    // Absent on success.
    std::optional<EventStore::Error> addCalendarEvent(const QString &title, const QDateTime &start, int minutes);

    // The list a reminder goes to when the form names none that exists.
    std::optional<EventStore::Calendar> writableDefaultList() const;

    // Forms for the editor.
    ReminderDraft newReminderDraft(const QString &listID, const QString &title) const;
    ReminderDraft reminderDraft(const QString &reminderID) const;

signals:
    void appleCalendarStatusChanged();
    void upcomingEventsChanged();
    void openRemindersChanged();
    void hasReminderAccessChanged();
    void isReminderAccessDeniedChanged();
    void completedRemindersChanged();
    void showsCompletedRemindersChanged();
    void reminderListsChanged();
    void defaultReminderListIDChanged();
    void reminderErrorChanged();

private:
    void loadAppleCalendarData();
    void applyEvents(QList<EventStore::Event> events);
    void loadReminders();
    bool commit(EventStore::Reminder &reminder);
    // The account a new list goes into: the default list's, else the first CalDAV one, else
    // the first on this computer.
    std::optional<QString> listSourceId() const;
    std::optional<EventStore::Calendar> makeFirstList();

    void setAppleCalendarStatus(AppleCalendarStatus s);
    void setUpcomingEvents(const QList<AppleCalendarEvent> &v);
    void setOpenReminders(const QList<AppleReminder> &v);
    void setCompletedReminders(const QList<AppleReminder> &v);
    void setHasReminderAccess(bool v);
    void setIsReminderAccessDenied(bool v);
    void setReminderLists(const QList<ReminderList> &v);
    void setDefaultReminderListID(const std::optional<QString> &v);
    void setReminderError(const std::optional<QString> &v);

    QVariantList completedRemindersVariant() const;
    QVariantList reminderListsVariant() const;
    QString defaultReminderListIDText() const { return m_defaultReminderListID.value_or(QString()); }
    QString reminderErrorText() const { return m_reminderError.value_or(QString()); }

    EventStore *m_store;
    Clock *m_clock;
    Preferences *m_prefs;
    AppleCalendarStatus m_appleCalendarStatus = AppleCalendarStatus::Disconnected;
    QList<AppleCalendarEvent> m_upcomingEvents;
    QList<AppleReminder> m_openReminders;
    bool m_hasReminderAccess = false;
    bool m_isReminderAccessDenied = false;
    QList<AppleReminder> m_completedReminders;
    bool m_showsCompletedReminders = false;
    QList<ReminderList> m_reminderLists;
    std::optional<QString> m_defaultReminderListID;
    std::optional<QString> m_reminderError;
    // Each load bumps it; a fetch answer from an older load is dropped, so a late answer never
    // overwrites a newer one (or refills a list that was just emptied).
    quint64 m_reminderLoadGeneration = 0;
    quint64 m_eventLoadGeneration = 0;
};
