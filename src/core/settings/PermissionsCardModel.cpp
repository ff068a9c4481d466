/*
 * Lists what the desktop allows: three fixed rows, then one for each installed application from
 * targets(). refresh() gathers the running ids on the calling thread and hands them to the probe
 * on the worker. The probe returns a Snapshot, and apply() puts it into the rows if no newer
 * refresh has started. The probe carries raw automation codes, which become a Status only in
 * apply(). Until the first snapshot lands, the fixed rows are there with an unknown status and no
 * application is listed.
 */
#include "PermissionsCardModel.h"

#include "platform/Worker.h"
#include "platform/EventStore.h"
#include "platform/Notifier.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"

#include <QSet>
#include <algorithm>

// An entry with no desktop ids can never match an installed application, so it gets no row.
// `bundleID` is the key under which codes and statuses are kept; the script runner is asked by one
// of the desktop ids instead.
const QList<PermissionsCardModel::Target> &PermissionsCardModel::targets()
{
    static const QString browsers = QStringLiteral("Closes blocked tabs, counts site time");
    static const QString players = QStringLiteral("Shows the song playing");
    static const QList<Target> list{
        {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), browsers, {}, true},
        {QStringLiteral("com.google.Chrome"),
         QStringLiteral("Google Chrome"),
         browsers,
         {QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
         true},
        {QStringLiteral("org.chromium.Chromium"),
         QStringLiteral("Chromium"),
         browsers,
         {QStringLiteral("chromium"), QStringLiteral("org.chromium.Chromium")},
         true},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc"), browsers, {}, true},
        {QStringLiteral("ai.perplexity.comet"), QStringLiteral("Comet"), browsers, {}, true},
        {QStringLiteral("com.apple.Music"), QStringLiteral("Music"), players, {}, false},
        {QStringLiteral("com.spotify.client"),
         QStringLiteral("Spotify"),
         players,
         {QStringLiteral("spotify"), QStringLiteral("com.spotify.Client")},
         false},
        {QStringLiteral("com.apple.Notes"),
         QStringLiteral("Notes"),
         QStringLiteral("Lists your notes app's notes, if connected"),
         {},
         false},
    };
    return list;
}

QString PermissionsCardModel::browserPurposeUnconnected()
{
    return QStringLiteral("Closes blocked tabs, counts site time once the Sarvel extension is connected");
}

QString PermissionsCardModel::label(Status status)
{
    switch (status) {
    case Status::allowed:
        return QStringLiteral("Allowed");
    case Status::denied:
        return QStringLiteral("Not allowed");
    case Status::notAsked:
        return QStringLiteral("Not asked yet");
    case Status::notRunning:
        return QStringLiteral("Checked when the app is open");
    case Status::notInstalled:
        return QStringLiteral("Not installed");
    case Status::unknown:
        return QStringLiteral("Checking") + QChar(0x2026);
    }
    return {};
}

// Restricted counts as denied, and write-only access counts as allowed just like full access. A
// raw value outside the enum becomes unknown, which the row shows as "Checking…".
PermissionsCardModel::Status PermissionsCardModel::fromCalendarAuthorization(int raw)
{
    switch (raw) {
    case int(EventStore::Authorization::NotDetermined):
        return Status::notAsked;
    case int(EventStore::Authorization::Restricted):
    case int(EventStore::Authorization::Denied):
        return Status::denied;
    case int(EventStore::Authorization::FullAccess):
    case int(EventStore::Authorization::WriteOnly):
        return Status::allowed;
    default:
        return Status::unknown;
    }
}

// Takes the codes that automationPermission() returns, 0 being the only one that means allowed. A
// code not listed here leaves the row at "Checking…".
PermissionsCardModel::Status PermissionsCardModel::fromAutomationCode(int code)
{
    switch (code) {
    case 0:
        return Status::allowed;
    case -1743:
        return Status::denied;
    case -1744:
        return Status::notAsked;
    case -600:
        return Status::notRunning;
    default:
        return Status::unknown;
    }
}

// Without a workspace the set is empty, and the probe then treats every installed target as not
// running.
QSet<QString> PermissionsCardModel::runningIDs(Workspace *workspace)
{
    QSet<QString> running;
    if (!workspace)
        return running;
    for (const RunningApp &a : workspace->runningApplications())
        running.insert(a.bundleID);
    return running;
}

// Runs on the worker, so it takes the running ids as an argument instead of asking the workspace
// for them. All four services must be set: they are used without a check.
PermissionsCardModel::Snapshot PermissionsCardModel::probePlatform(const Platform &platform, const QSet<QString> &running)
{
    Snapshot s;
    EventStore *store = platform.events;
    s.calendars = fromCalendarAuthorization(int(store->authorizationStatus(EventStore::EntityType::Event)));
    s.reminders = fromCalendarAuthorization(int(store->authorizationStatus(EventStore::EntityType::Reminder)));
    s.notifications = platform.notifier->isAvailable() ? Status::allowed : Status::denied;

    QSet<QString> installed;
    for (const InstalledAppEntry &e : platform.workspace->installedApplications())
        installed.insert(e.bundleID);
    for (const Target &t : targets()) {
        const auto hit = [&](const QSet<QString> &set) {
            return std::any_of(t.desktopIDs.begin(), t.desktopIDs.end(), [&](const QString &id) { return set.contains(id); });
        };
        // An application that is not installed gets neither a row nor a permission check.
        if (!hit(installed))
            continue;
        s.installed.append(t);
        // Asked by the id the application runs under here, the one its extension names.
        const auto first = [&](const QSet<QString> &set) {
            // Searches in the order of `desktopIDs`, so the earlier id wins when the set holds
            // several.
            const auto it = std::find_if(t.desktopIDs.begin(), t.desktopIDs.end(),
                                         [&](const QString &id) { return set.contains(id); });
            return it == t.desktopIDs.end() ? QString() : *it;
        };
        // The running id comes first because an application can be installed under two ids. With
        // both "chromium" and "org.chromium.Chromium" installed and only the second running, the
        // second is asked; with neither running, "chromium" is.
        const QString appId = hit(running) ? first(running) : first(installed);
        // Stored under the target's own id, not `appId`, since data() looks the status up by
        // `bundleID`.
        s.codes.insert(t.bundleID, platform.scripts->automationPermission(appId, t.isBrowser, hit(running)));
    }
    return s;
}

// The default probe holds its own copy of `platform`, as it runs after the constructor has
// returned; the services it points to must outlive the checks. Nothing is read here: the statuses
// stay unknown until refresh() is called.
PermissionsCardModel::PermissionsCardModel(Platform platform, Worker &checks, Probe probe, QObject *parent)
    : QAbstractListModel(parent),
      m_workspace(platform.workspace),
      m_probe(probe ? std::move(probe)
                    : Probe([platform](const QSet<QString> &running) { return probePlatform(platform, running); })),
      m_worker(&checks)
{
    // A browser's extension that connects or goes changes its row at once.
    if (BrowserConnectionNotices *notices = platform.scripts ? platform.scripts->connectionNotices() : nullptr)
        connect(notices, &BrowserConnectionNotices::changed, this, &PermissionsCardModel::refresh);
}

int PermissionsCardModel::rowCount(const QModelIndex &parent) const
{
    // The 3 is the number of fixed rows. data() subtracts the same 3 to index `m_installed`, so a
    // new fixed row means changing both, and the IsAppRole test too.
    return parent.isValid() ? 0 : 3 + int(m_installed.size());
}

QVariant PermissionsCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Title, detail and status are settled by row first, then the role picks one, so the label and
    // the colour flags always agree on the status.
    QString title;
    QString detail;
    Status status = Status::unknown;
    const int row = index.row();
    if (row == 0) {
        title = QStringLiteral("Calendars");
        detail = QStringLiteral("Shows your week in Calendar");
        status = m_calendars;
    } else if (row == 1) {
        title = QStringLiteral("Reminders");
        detail = QStringLiteral("Shows and edits your reminders");
        status = m_reminders;
    } else if (row == 2) {
        title = QStringLiteral("Notifications");
        detail = QStringLiteral("Habit and session reminders");
        status = m_notifications;
    } else {
        const Target &t = m_installed.at(row - 3);
        title = t.name;
        // An application without a code in any snapshot so far reads as unknown.
        status = m_automation.value(t.bundleID, Status::unknown);
        // Tabs close only through a connected extension: a row promises it only then.
        detail = t.isBrowser && status != Status::allowed ? browserPurposeUnconnected() : t.purpose;
    }
    switch (role) {
    case TitleRole:
        return title;
    case DetailRole:
        return detail;
    case LabelRole:
        return label(status);
    case StatusRole:
        return QVariant::fromValue(status);
    case IsAppRole:
        return row >= 3;
    case AllowedRole:
        return status == Status::allowed;
    case DeniedRole:
        return status == Status::denied;
    default:
        return {};
    }
}

QHash<int, QByteArray> PermissionsCardModel::roleNames() const
{
    return {{TitleRole, "title"}, {DetailRole, "detail"},   {LabelRole, "label"},  {StatusRole, "status"},
            {IsAppRole, "isApp"}, {AllowedRole, "allowed"}, {DeniedRole, "denied"}};
}

void PermissionsCardModel::refresh()
{
    // The job takes a copy, so the worker does not reach into the model for its probe.
    Probe probe = m_probe;
    // Numbers each check so a late one cannot overwrite a newer one. Two quick calls get 1 and 2;
    // when the result of 1 comes back the counter stands at 2, and it is dropped.
    const int generation = ++m_generation;
    // The workspace is not for two threads at once: only the probes go to the worker.
    const QSet<QString> running = runningIDs(m_workspace);
    m_worker->run(
        this, [probe, running] { return probe(running); },
        [this, generation](const Snapshot &snapshot) {
            if (m_generation == generation)
                apply(snapshot);
        });
}

// A full reset, because the installed applications, and with them the number of rows, can differ
// from the last check.
void PermissionsCardModel::apply(const Snapshot &s)
{
    beginResetModel();
    m_calendars = s.calendars;
    m_reminders = s.reminders;
    m_notifications = s.notifications;
    m_installed = s.installed;
    // Statuses of applications since removed stay in the hash but are not shown, as the rows come
    // from `m_installed`.
    for (auto it = s.codes.begin(); it != s.codes.end(); ++it)
        m_automation.insert(it.key(), fromAutomationCode(it.value()));
    endResetModel();
}
