#pragma once

#include "platform/EventStore.h"
#include "platform/IcalCodec.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <memory>

class SettingsStore;
class Worker;

// Calendars and reminder lists as vdir folders: one folder per collection with a "displayname"
// and a "color" file, one ".ics" file per item. Calendar sync tools and the desktop's calendar
// and to-do programs share this layout, so what they write shows up here and what we write
// shows up there. A collection holding events is a calendar, one holding to-dos is a reminder
// list, an empty one is both. Access is our own consent, asked once and remembered.
class VdirEventStore final : public EventStore
{
    Q_OBJECT
public:
    // Keys of its choices in `settings`.
    static inline const QString folderKey = QStringLiteral("eventStore.folder");
    static inline const QString eventsAccessKey = QStringLiteral("eventStore.eventsAccess");
    static inline const QString remindersAccessKey = QStringLiteral("eventStore.remindersAccess");
    static inline const QString defaultCalendarKey = QStringLiteral("eventStore.defaultCalendar");
    static inline const QString defaultReminderListKey = QStringLiteral("eventStore.defaultReminderList");

    static inline const QString localSourceId = QStringLiteral("local");
    // Made on first use when there is no calendar at all to add an event to.
    static inline const QString personalCollectionId = QStringLiteral("personal");

    // The folder, the access given and the default collections are kept in `settings`; folder
    // readings run on `worker`.
    VdirEventStore(SettingsStore *settings, Worker *worker, QObject *parent = nullptr);
    ~VdirEventStore() override;

    // The folder of collections: the "eventStore.folder" setting, else "calendars" in the user's
    // data location.
    static QString defaultFolder();
    QString folder() const;

    // Asks the user; calls back once with the answer. Without one, asking counts as consent: the
    // request only ever follows the user's own "connect".
    using ConsentPrompt = std::function<void(EntityType, std::function<void(bool granted)>)>;
    void setConsentPrompt(ConsentPrompt prompt) { m_prompt = std::move(prompt); }
    // Remembers an answer (the settings page can withdraw access this way).
    void setAuthorization(EntityType type, Authorization value);

    bool isAvailable() const override { return true; }
    Authorization authorizationStatus(EntityType type) const override;
    void requestFullAccess(EntityType type, AccessCompletion completion) override;
    void forgetRefusal(EntityType type) override;
    QList<Calendar> calendars(EntityType type) const override;
    std::optional<Calendar> defaultCalendarForNewReminders() const override;
    std::optional<Calendar> defaultCalendarForNewEvents() const override;
    QList<Source> sources() const override;
    QList<Event> events(const QDateTime &start, const QDateTime &end) const override;
    // The item files are read and expanded on a worker.
    void fetchEvents(const QDateTime &start, const QDateTime &end, EventsCompletion completion) override;
    bool isReady() const override { return !m_initialScanPending; }
    void fetchIncompleteReminders(RemindersCompletion completion) override;
    void fetchCompletedReminders(const QDateTime &since, RemindersCompletion completion) override;
    std::optional<Reminder> reminder(const QString &identifier) const override;
    std::optional<Error> saveReminder(Reminder &reminder) override;
    std::optional<Error> removeReminder(const QString &identifier) override;
    ListResult createReminderList(const QString &title, const QString &sourceId) override;
    std::optional<Error> saveEvent(const NewEvent &event) override;

    // Reads again, on a worker, the folders that changed, then announces the change; the
    // watcher's settle timer calls it.
    void checkForChanges();

    // Called on the reading thread at the end of every reading of the folder (tests see where
    // it ran and can hold it there).
    static void setScanHookForTesting(std::function<void()> hook);

    struct Collection
    {
        QString path;
        Calendar calendar;
        QStringList files; // the item files, by name
        bool hasEvents = false;
        bool hasTodos = false;
        bool isCalendar() const { return hasEvents || !hasTodos; }
        bool isList() const { return hasTodos || !hasEvents; }
    };

private:
    QList<Collection> collections() const;
    std::optional<Collection> collection(const QString &id) const;
    // The item file an identifier names, only when it is an ".ics" file directly inside a known
    // collection: identifiers never reach outside the folder.
    struct Located
    {
        Collection collection;
        QString fileName;
        QString path;
    };
    std::optional<Located> locate(const QString &identifier) const;
    void ensureWatching() const;
    // A folder, an item or the whole folder of collections changed on disk (empty: anything).
    void changedOnDisk(const QString &path = QString());
    void fetch(std::function<bool(const Reminder &)> keep, RemindersCompletion completion);

    ConsentPrompt m_prompt;
    SettingsStore *m_settings;
    Worker *m_worker;
    mutable std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settle;
    struct KindsCache
    {
        QDateTime modified;
        qint64 size = -1;
        IcalCodec::Kinds kinds;
    };
    // One reading of the folder of collections. Each collection is read again only when it
    // changed, and each item only when its file did.
    struct Snapshot
    {
        QStringList order;
        QHash<QString, Collection> byFolder;
        QHash<QString, KindsCache> kinds; // by item path
    };
    static Snapshot scan(const QString &root, const Snapshot &previous, const QSet<QString> &dirty, bool everything);
    // The current reading; what changed since is read here and now.
    const Snapshot &snapshot() const;
    void startBackgroundScan();
    void finishBackgroundScan(const Snapshot &result, const QSet<QString> &dirty, bool everything, quint64 generation);
    // Our own writes, put into the current reading at once; the worker reads the collection
    // again afterwards (the change on disk starts that reading).
    Collection *cachedCollection(const QString &name);
    void recountKinds(Collection &c) const;
    void wroteItem(const QString &collectionName, const QString &fileName, bool isEvent);
    void removedItem(const QString &collectionName, const QString &fileName);
    void madeCollection(const QString &name, const QString &title);
    void updateWatches(const Snapshot &snapshot) const;

    mutable std::optional<Snapshot> m_cache;
    mutable QSet<QString> m_dirty; // collection folder names
    mutable bool m_allDirty = true;
    mutable quint64 m_cacheGeneration = 0;
    bool m_scanning = false;
    bool m_rescanAfter = false;
    bool m_initialScanPending = false;
};
