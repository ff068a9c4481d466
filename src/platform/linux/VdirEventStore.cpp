/*
 * Serves a folder of collection folders holding .ics files as calendars and reminder lists. Reads
 * are answered from m_cache, a snapshot that scan() builds, and item files are parsed when their
 * contents are needed. A change on disk passes through changedOnDisk(), a settle timer and a
 * background scan, and changed() goes out once no further scan is due. The store's own writes go
 * to disk first, then patch the cache and raise m_cacheGeneration, which makes a scan begun
 * earlier count as stale and run again.
 */
#include "VdirEventStore.h"

#include "platform/AtomicFile.h"
#include "platform/IcalCodec.h"
#include "platform/SettingsStore.h"
#include "platform/Worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QSet>
#include <QUuid>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPlatform, "sarvel.platform")
} // namespace

namespace {

// Limits the item files only: the root and the collection folders are added first, without a
// check, and count towards it.
constexpr int kMaxWatchedPaths = 2000;
// Each change restarts the single-shot timer, so a burst of writes leads to one reading, 200 ms
// after the last of them.
constexpr int kSettleMs = 200;

// Guards g_scanHook, which scan() reads on the worker while another thread may be setting it.
QMutex g_scanHookLock;
std::function<void()> g_scanHook;

// Gives the trimmed first line, from at most 4096 bytes. A file that can't be opened and one with
// a blank first line both give an empty string, which the callers take as "not set".
QString readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<EventStore::Rgba> parseColor(const QString &text)
{
    QString hex = text.trimmed();
    if (!hex.startsWith(QLatin1Char('#')))
        return std::nullopt;
    hex = hex.mid(1);
    if (hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // "#FF8000" parses to 0xff8000 and gives 255, 128, 0 with full alpha, 255.
    if (hex.size() == 6)
        return EventStore::Rgba{int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff), 255};
    // With eight digits the alpha is the lowest byte, so every colour shifts up by eight bits:
    // "#FF800080" gives 255, 128, 0 with alpha 128.
    return EventStore::Rgba{int((value >> 24) & 0xff), int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff)};
}

// The order by name matters: wroteItem() finds the place for a new file by binary search in this
// list.
QStringList itemFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name);
}

// A file that can't be opened reads as empty, the same as an empty file, so callers get no
// separate error.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A random UUID, used for item file names, for item UIDs and for the folder names of new lists.
QString newFileStem()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

EventStore::Error error(const QString &description)
{
    return {0, description};
}

QString accessKey(EventStore::EntityType type)
{
    return type == EventStore::EntityType::Event ? VdirEventStore::eventsAccessKey : VdirEventStore::remindersAccessKey;
}

} // namespace

VdirEventStore::VdirEventStore(SettingsStore *settings, Worker *worker, QObject *parent)
    : EventStore(parent), m_settings(settings), m_worker(worker)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &VdirEventStore::checkForChanges);
    // With access already given, the first reading of the folder runs on a worker from the
    // start, so the window's first frame never waits for it.
    const bool linked = authorizationStatus(EntityType::Event) == Authorization::FullAccess ||
        authorizationStatus(EntityType::Reminder) == Authorization::FullAccess;
    // If the folder doesn't exist yet, no scan starts here, and the first call that needs the
    // snapshot makes it instead.
    if (linked && !folder().isEmpty() && QFileInfo(folder()).isDir()) {
        m_initialScanPending = true;
        startBackgroundScan();
    }
}

VdirEventStore::~VdirEventStore() = default;

QString VdirEventStore::defaultFolder()
{
    // Empty when the system names no data location; callers test folder().isEmpty() before they
    // make anything in it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("calendars"));
}

QString VdirEventStore::folder() const
{
    // The setting is read at each call, so a changed folder takes effect at the next reading
    // without any call to this class.
    const QString set = m_settings->stringValue(folderKey);
    return set.isEmpty() ? defaultFolder() : QDir::cleanPath(set);
}

// --- Access

EventStore::Authorization VdirEventStore::authorizationStatus(EntityType type) const
{
    const qint64 v = m_settings->intValue(accessKey(type), 0);
    // The number comes from the settings and is cast to the enum below, so one outside 0 to 4,
    // such as 7, counts as never answered.
    if (v < 0 || v > 4)
        return Authorization::NotDetermined;
    return Authorization(v);
}

void VdirEventStore::setAuthorization(EntityType type, Authorization value)
{
    m_settings->setValue(accessKey(type), int(value));
}

// Removes a stored refusal only; a granted access or any other answer stays as it is.
void VdirEventStore::forgetRefusal(EntityType type)
{
    if (authorizationStatus(type) == Authorization::Denied)
        m_settings->remove(accessKey(type));
}

void VdirEventStore::requestFullAccess(EntityType type, AccessCompletion completion)
{
    const Authorization now = authorizationStatus(type);
    // An answer already stored is final here: the completion is called at once with it, and the
    // user isn't asked again.
    if (now != Authorization::NotDetermined) {
        if (completion)
            completion(now == Authorization::FullAccess, std::nullopt);
        return;
    }
    auto answer = [this, type, completion](bool granted) {
        setAuthorization(type, granted ? Authorization::FullAccess : Authorization::Denied);
        if (granted) {
            // Made now, so there is a folder to watch and to sync into.
            if (!folder().isEmpty())
                QDir().mkpath(folder());
            // The folder may have just been made or never read, so no single collection can be
            // named as changed. If a scan is already running, the mark stays set for the one that
            // follows it.
            m_allDirty = true;
            startBackgroundScan();
        }
        if (completion)
            completion(granted, std::nullopt);
    };
    // With no prompt installed, access is granted on the spot, and the completion runs before this
    // call returns.
    if (m_prompt)
        m_prompt(type, answer);
    else
        answer(true);
}

// --- Collections

VdirEventStore::Snapshot VdirEventStore::scan(const QString &root, const Snapshot &previous, const QSet<QString> &dirty,
                                              bool everything)
{
    // Works from its arguments alone, apart from the locked test hook, so the worker can run it
    // while the store goes on changing its own cache. A root that is empty or missing gives an
    // empty snapshot.
    Snapshot out;
    const QDir rootDir(root);
    if (root.isEmpty() || !rootDir.exists())
        return out;
    const auto dirs = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : dirs) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        out.order.append(name);
        const auto kept = previous.byFolder.constFind(name);
        // A collection is taken over unread only if it is known and not marked. A folder that is
        // new since the last reading is missing from `previous`, so it is read even though nothing
        // marked it dirty.
        if (!everything && !dirty.contains(name) && kept != previous.byFolder.constEnd()) {
            out.byFolder.insert(name, *kept);
            // `out.kinds` starts empty, so the entries of a reused collection must be carried over
            // with it, or eventsOf() would have nothing recorded for its files.
            for (const QString &file : kept->files) {
                const QString path = QDir(kept->path).filePath(file);
                out.kinds.insert(path, previous.kinds.value(path));
            }
            continue;
        }
        Collection c;
        c.path = rootDir.filePath(name);
        c.calendar.id = name;
        const QString title = readSmallFile(QDir(c.path).filePath(QStringLiteral("displayname")));
        c.calendar.title = title.isEmpty() ? name : title;
        c.calendar.color = parseColor(readSmallFile(QDir(c.path).filePath(QStringLiteral("color"))));
        // Asks about the folder, not the files in it, since new items are created there.
        c.calendar.allowsContentModifications = QFileInfo(c.path).isWritable();
        c.calendar.sourceId = localSourceId;
        c.files = itemFiles(c.path);
        for (const QString &file : std::as_const(c.files)) {
            const QString path = QDir(c.path).filePath(file);
            const QFileInfo info(path);
            KindsCache cached = previous.kinds.value(path);
            // An item is parsed again only when its time or size differs from the last reading, so
            // even a scan of everything parses just the changed files if `previous` is filled. An
            // entry left by wroteItem() has size -1, which no file matches.
            if (cached.modified != info.lastModified() || cached.size != info.size())
                cached = {info.lastModified(), info.size(), IcalCodec::kinds(readAll(path))};
            c.hasEvents = c.hasEvents || cached.kinds.events;
            c.hasTodos = c.hasTodos || cached.kinds.todos;
            out.kinds.insert(path, cached);
        }
        out.byFolder.insert(name, c);
    }
    std::function<void()> hook;
    {
        // The hook is copied under the lock and called after its release, so a hook that waits, or
        // that sets another hook, doesn't block on this mutex.
        const QMutexLocker lock(&g_scanHookLock);
        hook = g_scanHook;
    }
    if (hook)
        hook();
    return out;
}

const VdirEventStore::Snapshot &VdirEventStore::snapshot() const
{
    // Only a store that has never read the folder reads it here. Later changes are read again
    // on the worker (the settle timer is running for them); our own writes are in the reading
    // already.
    if (!m_cache) {
        m_cache = scan(folder(), Snapshot(), {}, true);
        // This reading covers every folder, so the marks gathered so far are settled by it. The
        // raised generation makes a scan already running count as stale.
        m_dirty.clear();
        m_allDirty = false;
        ++m_cacheGeneration;
        updateWatches(*m_cache);
    }
    return *m_cache;
}

void VdirEventStore::setScanHookForTesting(std::function<void()> hook)
{
    const QMutexLocker lock(&g_scanHookLock);
    g_scanHook = std::move(hook);
}

// The pointer leads into m_cache and holds only until byFolder is changed or the cache is
// replaced, so use it at once and don't keep it. Null means no reading yet, or an unknown name.
VdirEventStore::Collection *VdirEventStore::cachedCollection(const QString &name)
{
    if (!m_cache)
        return nullptr;
    auto it = m_cache->byFolder.find(name);
    return it == m_cache->byFolder.end() ? nullptr : &*it;
}

void VdirEventStore::recountKinds(Collection &c) const
{
    c.hasEvents = false;
    c.hasTodos = false;
    for (const QString &file : std::as_const(c.files)) {
        const IcalCodec::Kinds kinds = m_cache->kinds.value(QDir(c.path).filePath(file)).kinds;
        c.hasEvents = c.hasEvents || kinds.events;
        c.hasTodos = c.hasTodos || kinds.todos;
    }
}

// Call after the file is on disk: it puts the store's own write into the cache, so the next read
// sees it without waiting for a scan. With no cache yet there is nothing to patch, as the first
// reading will find the file.
void VdirEventStore::wroteItem(const QString &collectionName, const QString &fileName, bool isEvent)
{
    Collection *c = cachedCollection(collectionName);
    if (!c)
        return;
    // Nothing is parsed here: an event counts as unbounded, so readers expand it for any window,
    // and without a file time the worker's reading parses the item again from the disk.
    KindsCache &cached = m_cache->kinds[QDir(c->path).filePath(fileName)];
    cached.modified = QDateTime();
    cached.size = -1;
    if (isEvent) {
        cached.kinds.events = true;
        cached.kinds.bounded = false;
    } else {
        cached.kinds.todos = true;
    }
    // Rewriting an item must not list it twice, and a new name must keep the sorted order: "b.ics"
    // goes between "a.ics" and "c.ics".
    if (!c->files.contains(fileName))
        c->files.insert(std::lower_bound(c->files.begin(), c->files.end(), fileName), fileName);
    recountKinds(*c);
    ++m_cacheGeneration;
}

void VdirEventStore::removedItem(const QString &collectionName, const QString &fileName)
{
    Collection *c = cachedCollection(collectionName);
    if (!c)
        return;
    // The name has to leave the list before the recount, which goes through the files still
    // listed.
    c->files.removeAll(fileName);
    m_cache->kinds.remove(QDir(c->path).filePath(fileName));
    recountKinds(*c);
    ++m_cacheGeneration;
}

// Adds a collection whose folder was just made, with no files in it. One already in the cache is
// left alone, so its files and flags aren't lost.
void VdirEventStore::madeCollection(const QString &name, const QString &title)
{
    if (!m_cache || m_cache->byFolder.contains(name))
        return;
    Collection c;
    c.path = QDir(folder()).filePath(name);
    c.calendar.id = name;
    // Cut to the first line just as scan() reads "displayname", so the title doesn't change at the
    // next reading: "Work\nHome" is shown as "Work" both times.
    const QString shown = title.section(QLatin1Char('\n'), 0, 0).trimmed();
    c.calendar.title = shown.isEmpty() ? name : shown;
    c.calendar.allowsContentModifications = true;
    c.calendar.sourceId = localSourceId;
    m_cache->order.insert(std::lower_bound(m_cache->order.begin(), m_cache->order.end(), name), name);
    m_cache->byFolder.insert(name, c);
    ++m_cacheGeneration;
}

// Returns copies, which stay valid over later changes to the cache but don't show them; look a
// collection up again after adding one.
QList<VdirEventStore::Collection> VdirEventStore::collections() const
{
    const Snapshot &snap = snapshot();
    QList<Collection> out;
    for (const QString &name : snap.order)
        out.append(snap.byFolder.value(name));
    return out;
}

void VdirEventStore::startBackgroundScan()
{
    // One scan runs at a time. Requests that come meanwhile, however many, become a single further
    // scan when it ends.
    if (m_scanning) {
        m_rescanAfter = true;
        return;
    }
    m_scanning = true;
    const QString root = folder();
    // The worker gets copies of the snapshot and the marks, so later patches to the cache don't
    // reach the running scan.
    const Snapshot previous = m_cache.value_or(Snapshot());
    const QSet<QString> dirty = m_dirty;
    const bool everything = m_allDirty || !m_cache;
    // This scan takes the marks with it. Changes that arrive while it runs are marked afresh for
    // the next one, and finishBackgroundScan() puts these back if the result is dropped.
    m_dirty.clear();
    m_allDirty = false;
    const quint64 generation = m_cacheGeneration;
    m_worker->run(
        this, [root, previous, dirty, everything] { return scan(root, previous, dirty, everything); },
        [this, dirty, everything, generation](const Snapshot &result) {
            finishBackgroundScan(result, dirty, everything, generation);
        });
}

void VdirEventStore::finishBackgroundScan(const Snapshot &result, const QSet<QString> &dirty, bool everything, quint64 generation)
{
    m_scanning = false;
    m_initialScanPending = false;
    // An equal number means nothing touched the cache since the scan began. If it began at 5 and
    // saveEvent() raised the number to 6, storing the result could make the new event vanish for a
    // while.
    if (generation == m_cacheGeneration) {
        m_cache = result;
        ++m_cacheGeneration;
        updateWatches(*m_cache);
    } else {
        // Our own write (or a first reading) changed the reading meanwhile, and this one may
        // predate it: read the same folders again.
        m_dirty.unite(dirty);
        m_allDirty = m_allDirty || everything;
        m_rescanAfter = true;
    }
    if (m_rescanAfter) {
        // Cleared before the new scan starts, or each scan would ask for another without end.
        // Returning here holds changed() back until the last scan of the chain.
        m_rescanAfter = false;
        startBackgroundScan();
        return;
    }
    emit changed();
}

std::optional<VdirEventStore::Collection> VdirEventStore::collection(const QString &id) const
{
    for (const auto &c : collections())
        if (c.calendar.id == id)
            return c;
    return std::nullopt;
}

QList<EventStore::Calendar> VdirEventStore::calendars(EntityType type) const
{
    QList<Calendar> out;
    for (const auto &c : collections())
        if (type == EntityType::Event ? c.isCalendar() : c.isList())
            out.append(c.calendar);
    return out;
}

std::optional<EventStore::Calendar> VdirEventStore::defaultCalendarForNewReminders() const
{
    const QString id = m_settings->stringValue(defaultReminderListKey);
    if (id.isEmpty())
        return std::nullopt;
    // The setting can outlive its list, so a stored id that is gone or no longer a list gives no
    // default rather than a wrong one.
    const auto c = collection(id);
    if (!c || !c->isList())
        return std::nullopt;
    return c->calendar;
}

std::optional<EventStore::Calendar> VdirEventStore::defaultCalendarForNewEvents() const
{
    // Tried in order: the calendar chosen in the settings, the first writable one that already
    // holds events, then the first writable one that counts as a calendar.
    const auto all = collections();
    const QString id = m_settings->stringValue(defaultCalendarKey);
    for (const auto &c : all)
        if (!id.isEmpty() && c.calendar.id == id && c.isCalendar())
            return c.calendar;
    for (const auto &c : all)
        if (c.hasEvents && c.calendar.allowsContentModifications)
            return c.calendar;
    for (const auto &c : all)
        if (c.isCalendar() && c.calendar.allowsContentModifications)
            return c.calendar;
    // Nothing is on disk for this one yet; saveEvent() knows its id and makes the folder when the
    // first event is saved.
    if (all.isEmpty() && !folder().isEmpty())
        return Calendar{personalCollectionId, QStringLiteral("Personal"), std::nullopt, true, localSourceId};
    return std::nullopt;
}

QList<EventStore::Source> VdirEventStore::sources() const
{
    return {Source{localSourceId, QStringLiteral("On this computer"), SourceKind::Local}};
}

std::optional<VdirEventStore::Located> VdirEventStore::locate(const QString &identifier) const
{
    const int slash = identifier.indexOf(QLatin1Char('/'));
    // An identifier is "collection/file.ics". This turns down one with no slash and one with
    // nothing before it.
    if (slash <= 0)
        return std::nullopt;
    const QString collectionId = identifier.left(slash);
    const QString fileName = identifier.mid(slash + 1);
    // The name must be a plain .ics file directly in the collection folder. "work/../x.ics" fails
    // because the part after the first slash, "../x.ics", holds another slash.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(QStringLiteral(".ics")))
        return std::nullopt;
    const auto c = collection(collectionId);
    if (!c)
        return std::nullopt;
    const QString path = QDir(c->path).filePath(fileName);
    // Asked of the disk and not the cache, so an item deleted by another program counts as gone
    // before the next scan notices.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return Located{*c, fileName, path};
}

// --- Events

namespace {
// The events of a reading, with only the item files that can touch the window parsed.
template <class Snapshot> QList<EventStore::Event> eventsOf(const Snapshot &snap, const QDateTime &start, const QDateTime &end)
{
    QList<EventStore::Event> out;
    for (const QString &name : snap.order) {
        const auto c = snap.byFolder.value(name);
        if (!c.hasEvents)
            continue;
        for (const QString &file : c.files) {
            const QString path = QDir(c.path).filePath(file);
            // The recorded span decides whether the file is opened at all. For a window from 10:00
            // to 12:00, an item ending at 10:00 or starting at 12:00 is skipped, and one ending at
            // 10:01 is parsed. An unbounded item is always parsed.
            const auto kinds = snap.kinds.value(path).kinds;
            if (!kinds.events)
                continue;
            // Most items are single events far from the window; skip them without parsing.
            if (kinds.bounded && (!kinds.earliest.isValid() || kinds.latest <= start || kinds.earliest >= end))
                continue;
            auto found = IcalCodec::events(readAll(path), start, end);
            for (auto &e : found) {
                // The form that locate() takes apart. Events found in the same file share one
                // identifier.
                e.identifier = c.calendar.id + QLatin1Char('/') + file;
                e.calendar = c.calendar;
                out.append(e);
            }
        }
    }
    return out;
}
} // namespace

QList<EventStore::Event> VdirEventStore::events(const QDateTime &start, const QDateTime &end) const
{
    return eventsOf(snapshot(), start, end);
}

void VdirEventStore::fetchEvents(const QDateTime &start, const QDateTime &end, EventsCompletion completion)
{
    // Before the first reading, the worker makes one of its own rather than this thread.
    const bool read = m_cache.has_value();
    // The copy keeps the worker's view steady if a scan replaces the cache before the post runs.
    const Snapshot snap = read ? snapshot() : Snapshot();
    const QString root = folder();
    // The completion is called inside the posted work, so it runs on the worker and must pass its
    // result on to reach another thread. A reading made here serves this call only and isn't put
    // in the cache.
    m_worker->post([read, snap, root, start, end, completion = std::move(completion)] {
        completion(eventsOf(read ? snap : scan(root, Snapshot(), {}, true), start, end));
    });
}

std::optional<EventStore::Error> VdirEventStore::saveEvent(const NewEvent &event)
{
    auto target = collection(event.calendarId);
    if (!target && event.calendarId == personalCollectionId && collections().isEmpty()) {
        const QString path = QDir(folder()).filePath(personalCollectionId);
        QString why;
        if (!QDir().mkpath(path) || !AtomicFile::write(QDir(path).filePath(QStringLiteral("displayname")), "Personal\n", &why))
            return error(QStringLiteral("the calendar folder couldn't be made."));
        // Must come before the second lookup: collection() reads the cache, which wouldn't know
        // the new folder until a later scan.
        madeCollection(personalCollectionId, QStringLiteral("Personal"));
        changedOnDisk(path);
        target = collection(personalCollectionId);
    }
    if (!target)
        return error(QStringLiteral("that calendar no longer exists."));
    if (!target->calendar.allowsContentModifications)
        return error(QStringLiteral("that calendar can't be changed."));
    const QString stem = newFileStem();
    const QByteArray text = IcalCodec::writeEvent(event, stem, QDateTime::currentDateTimeUtc());
    QString why;
    if (!AtomicFile::write(QDir(target->path).filePath(stem + QStringLiteral(".ics")), text, &why))
        return error(QStringLiteral("the event couldn't be written (%1).").arg(why));
    // The patch makes the event visible at once, and the mark on the next line has the worker read
    // the real file afterwards.
    wroteItem(target->calendar.id, stem + QStringLiteral(".ics"), true);
    changedOnDisk(target->path);
    return std::nullopt;
}

// --- Reminders

void VdirEventStore::fetch(std::function<bool(const Reminder &)> keep, RemindersCompletion completion)
{
    // The lists are collected on the calling thread, since the cache belongs to it; the worker
    // then needs only these copies and the files.
    QList<Collection> lists;
    for (const auto &c : collections())
        if (c.hasTodos)
            lists.append(c);
    m_worker->post([lists, keep = std::move(keep), completion = std::move(completion)] {
        QList<Reminder> out;
        for (const auto &c : lists) {
            for (const QString &file : c.files) {
                auto r = IcalCodec::reminder(readAll(QDir(c.path).filePath(file)));
                if (!r)
                    continue;
                r->identifier = c.calendar.id + QLatin1Char('/') + file;
                r->calendarId = c.calendar.id;
                r->calendar = c.calendar;
                // The filter runs on the worker, after the identifier and calendar are filled in,
                // so it may use them.
                if (keep(*r))
                    out.append(*r);
            }
        }
        // Called once on the worker, with an empty list if nothing matched.
        completion(out);
    });
}

void VdirEventStore::fetchIncompleteReminders(RemindersCompletion completion)
{
    fetch([](const Reminder &r) { return !r.isCompleted; }, std::move(completion));
}

void VdirEventStore::fetchCompletedReminders(const QDateTime &since, RemindersCompletion completion)
{
    // `since` itself is included. A completed reminder without a completion date can't be placed
    // in time and is left out.
    fetch([since](const Reminder &r) { return r.isCompleted && r.completionDate.isValid() && r.completionDate >= since; },
          std::move(completion));
}

std::optional<EventStore::Reminder> VdirEventStore::reminder(const QString &identifier) const
{
    const auto at = locate(identifier);
    if (!at)
        return std::nullopt;
    // Parsed from the file at each call, so it shows the present contents even where the cache is
    // behind.
    auto r = IcalCodec::reminder(readAll(at->path));
    if (!r)
        return std::nullopt;
    r->identifier = identifier;
    r->calendarId = at->collection.calendar.id;
    r->calendar = at->collection.calendar;
    return r;
}

std::optional<EventStore::Error> VdirEventStore::saveReminder(Reminder &reminder)
{
    const auto target = collection(reminder.calendarId);
    if (!target)
        return error(QStringLiteral("that list no longer exists."));
    if (!target->calendar.allowsContentModifications)
        return error(QStringLiteral("that list can't be changed."));

    // An empty identifier means a new reminder. One that is set must still lead to a file; a
    // vanished reminder is reported and not silently created again.
    std::optional<Located> current;
    if (!reminder.identifier.isEmpty()) {
        current = locate(reminder.identifier);
        if (!current)
            return error(QStringLiteral("that reminder no longer exists."));
    }
    const QByteArray existing = current ? readAll(current->path) : QByteArray();
    // An edited or moved reminder keeps the UID in its file, so it stays the same item to other
    // programs that read the folder.
    const QString uid = current ? IcalCodec::uid(existing) : newFileStem();

    QString fileName = current ? current->fileName : uid + QStringLiteral(".ics");
    const bool moving = current && current->collection.calendar.id != target->calendar.id;
    // A file of the same name in the target list is another item and must not be overwritten, so
    // the moved one gets a new file name. Its UID stays.
    if (moving && QFileInfo::exists(QDir(target->path).filePath(fileName)))
        fileName = newFileStem() + QStringLiteral(".ics");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A completion date that is already set is kept; only a missing one becomes the present time.
    // An open reminder carries none.
    if (reminder.isCompleted && !reminder.completionDate.isValid())
        reminder.completionDate = now;
    if (!reminder.isCompleted)
        reminder.completionDate = {};

    QString why;
    // Empty text is how a failure shows here, with the reason in `why`. An existing item without a
    // UID gets a new one.
    const QByteArray text = IcalCodec::writeReminder(existing, reminder, uid.isEmpty() ? newFileStem() : uid, now, &why);
    if (text.isEmpty())
        return error(QStringLiteral("the reminder couldn't be written: %1").arg(why));
    if (!AtomicFile::write(QDir(target->path).filePath(fileName), text, &why))
        return error(QStringLiteral("the reminder couldn't be written (%1).").arg(why));
    // The old file goes only after the new one is written, so a failed write leaves the reminder
    // where it was. Failing to remove it is logged and doesn't fail the save.
    if (moving && !QFile::remove(current->path))
        qCWarning(lcPlatform, "VdirEventStore: couldn't remove the moved reminder's old file %s", qPrintable(current->path));

    reminder.identifier = target->calendar.id + QLatin1Char('/') + fileName;
    reminder.calendarId = target->calendar.id;
    reminder.calendar = target->calendar;
    wroteItem(target->calendar.id, fileName, false);
    changedOnDisk(target->path);
    if (moving) {
        // A move changes two collections, so both are patched in the cache and both are marked for
        // the next reading.
        removedItem(current->collection.calendar.id, current->fileName);
        changedOnDisk(current->collection.path);
    }
    return std::nullopt;
}

std::optional<EventStore::Error> VdirEventStore::removeReminder(const QString &identifier)
{
    const auto at = locate(identifier);
    if (!at)
        return error(QStringLiteral("that reminder no longer exists."));
    QFile file(at->path);
    if (!file.remove())
        return error(QStringLiteral("the file couldn't be removed (%1).").arg(file.errorString()));
    // Reached only once the file is gone, so a failed removal leaves the reminder in the cache.
    removedItem(at->collection.calendar.id, at->fileName);
    changedOnDisk(at->collection.path);
    return std::nullopt;
}

EventStore::ListResult VdirEventStore::createReminderList(const QString &title, const QString &sourceId)
{
    if (sourceId != localSourceId)
        return {std::nullopt, error(QStringLiteral("that account isn't on this computer."))};
    if (folder().isEmpty())
        return {std::nullopt, error(QStringLiteral("there's no folder to keep lists in."))};
    // The folder name is ours; the title the user typed only goes into "displayname".
    const QString id = newFileStem();
    const QString path = QDir(folder()).filePath(id);
    QString why;
    if (!QDir().mkpath(path))
        return {std::nullopt, error(QStringLiteral("the list's folder couldn't be made."))};
    if (!AtomicFile::write(QDir(path).filePath(QStringLiteral("displayname")), title.toUtf8() + '\n', &why)) {
        // Without this the folder would turn up at the next scan as a list titled with its UUID,
        // although the caller was told that making it failed.
        QDir(path).removeRecursively();
        return {std::nullopt, error(QStringLiteral("the list couldn't be written (%1).").arg(why))};
    }
    madeCollection(id, title);
    changedOnDisk(path);
    return {id, std::nullopt};
}

// --- Change notification

void VdirEventStore::ensureWatching() const
{
    // The first reading sets up the watches as a side effect; with a cache in place this call does
    // nothing more.
    snapshot();
}

void VdirEventStore::updateWatches(const Snapshot &snap) const
{
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        // snapshot() is const and leads here, while the slots need an object they may change.
        auto *self = const_cast<VdirEventStore *>(this);
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, self,
                [self](const QString &path) { self->changedOnDisk(path); });
        connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, self,
                [self](const QString &path) { self->changedOnDisk(path); });
    }
    const QString rootPath = folder();
    if (rootPath.isEmpty())
        return;
    QStringList wanted;
    // If the folder is gone, `wanted` stays empty and every old watch is removed below.
    if (QFileInfo(rootPath).isDir()) {
        wanted << rootPath;
        for (const QString &name : snap.order)
            wanted << snap.byFolder.value(name).path;
        // In-place edits change no folder entry; watch the items too, within reason.
        for (const QString &name : snap.order) {
            const Collection c = snap.byFolder.value(name);
            for (const QString &file : c.files) {
                // With 50 collections, the root and folders take 51 places and leave 1949 for
                // items. The break leaves only the inner loop, but each later folder stops at once
                // on the same test.
                if (wanted.size() >= kMaxWatchedPaths)
                    break;
                wanted << QDir(c.path).filePath(file);
            }
        }
    }
    // Only the difference is applied. Qt stops watching a file that was removed or replaced, so
    // such a path is missing from this list and is added again below.
    const QStringList haveList = m_watcher->files() + m_watcher->directories();
    const QSet<QString> have(haveList.begin(), haveList.end());
    const QSet<QString> want(wanted.begin(), wanted.end());
    QStringList gone;
    for (const QString &p : haveList)
        if (!want.contains(p))
            gone << p;
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &p : wanted)
        if (!have.contains(p))
            added << p;
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void VdirEventStore::changedOnDisk(const QString &path)
{
    // Only the collection the path lies in is read again; the folder of collections itself is
    // listed on every reading anyway.
    const QString root = QDir::cleanPath(folder());
    const QString cleaned = QDir::cleanPath(path);
    if (path.isEmpty()) {
        m_allDirty = true;
    } else if (cleaned != root && cleaned.startsWith(root + QLatin1Char('/'))) {
        // With the root "/data/calendars", the path "/data/calendars/work/a.ics" leaves
        // "work/a.ics" and marks "work". The slash in the test above keeps "/data/calendars2" from
        // matching.
        const QString rest = cleaned.mid(root.size() + 1);
        m_dirty.insert(rest.section(QLatin1Char('/'), 0, 0));
    } else if (cleaned != root) {
        // A path outside the present root can't be tied to a collection, so everything is read
        // again.
        m_allDirty = true;
    }
    m_settle.start();
}

void VdirEventStore::checkForChanges()
{
    // Called directly, this stands in for a pending timeout, which would otherwise start a second
    // scan for the same changes.
    m_settle.stop();
    startBackgroundScan();
}
