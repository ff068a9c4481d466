#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

// The Permissions card: what the desktop lets Sarvel do, read without ever asking. Three fixed
// rows (calendars, reminders, notifications), then one row per installed application that
// Sarvel drives.
class EventStore;
class Notifier;
class ScriptRunner;
class Worker;
class Workspace;

class PermissionsCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Status { allowed, denied, notAsked, notRunning, notInstalled, unknown };
    Q_ENUM(Status)

    // "allowed" and "denied" pick the row's colours.
    enum Role { TitleRole = Qt::UserRole + 1, DetailRole, LabelRole, StatusRole, IsAppRole, AllowedRole, DeniedRole };

    struct Target
    {
        QString bundleID;
        QString name;
        QString purpose;
        QStringList desktopIDs; // what stands for it on this desktop; none: it never installs
        bool isBrowser = false;
    };
    static const QList<Target> &targets();

    static QString label(Status status);
    // A browser row's detail while its extension is not connected.
    static QString browserPurposeUnconnected();
    // From the calendar store's authorisation (its raw value).
    static Status fromCalendarAuthorization(int raw);
    // The probe's result code.
    static Status fromAutomationCode(int code);

    // What one refresh found; computed off the GUI thread.
    struct Snapshot
    {
        Status calendars = Status::unknown;
        Status reminders = Status::unknown;
        Status notifications = Status::unknown;
        QList<Target> installed;
        QHash<QString, int> codes; // by bundle id
    };
    // Runs on a worker with the ids of the running applications, gathered on the GUI thread
    // (the running applications are read where the Shield reads them, never from a worker).
    using Probe = std::function<Snapshot(const QSet<QString> &running)>;
    // The platform services a check reads.
    struct Platform
    {
        Workspace *workspace = nullptr;
        EventStore *events = nullptr;
        Notifier *notifier = nullptr;
        ScriptRunner *scripts = nullptr;
    };
    // Reads the platform services: the calendar store, the notifier, the installed applications
    // and the script runner's never-prompting check.
    static Snapshot probePlatform(const Platform &platform, const QSet<QString> &running);
    // The ids of the running applications; on the GUI thread.
    static QSet<QString> runningIDs(Workspace *workspace);

    // Checks run on `checks`; `probe`, when given, stands in for reading the platform.
    PermissionsCardModel(Platform platform, Worker &checks, Probe probe = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Reads every status again on a worker; the rows change when it is back.
    Q_INVOKABLE void refresh();
    // Applies a finished check (public for tests).
    void apply(const Snapshot &snapshot);

private:
    Workspace *m_workspace;
    Probe m_probe;
    Worker *m_worker;
    int m_generation = 0; // a check started before a newer one is dropped
    Status m_calendars = Status::unknown;
    Status m_reminders = Status::unknown;
    Status m_notifications = Status::unknown;
    QList<Target> m_installed;
    QHash<QString, Status> m_automation;
};
