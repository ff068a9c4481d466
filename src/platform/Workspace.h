#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One running application as the desktop knows it.
struct RunningApp
{
    enum class Policy { Regular, Accessory, Prohibited };

    qint64 pid = 0;
    // Process start time in clock ticks since boot; together with `pid` it names one process, so a
    // reused process id is never mistaken for the application seen earlier.
    quint64 startTime = 0;
    QString bundleID; // the desktop file id (without ".desktop"); empty when none matched
    QString localizedName; // empty when unknown
    QString bundlePath; // where the application lies (its executable); empty when unknown
    QString category; // application category type, empty when none
    // Set for an application that lives as windows of another program's process (a browser's
    // web app): it is these windows, closed through the window manager; the process is never
    // signalled on its behalf.
    QString windowClass;
    // Regular: shows windows the user works in; Accessory: a helper or tray agent of an app;
    // Prohibited: a background process.
    Policy policy = Policy::Prohibited;
    // Never quit by the Shield: a browser, file manager, terminal or this program. A fact apart
    // from the policy (a browser in front is a regular application all the same) and from
    // `inferred`.
    bool neverQuit = false;
    // The entry is only inferred (from the program a launcher script starts, or from a window's
    // class) and nothing makes it certain: its time counts for the entry, but it is never closed.
    bool inferred = false;
};

// One installed application entry (a desktop entry on Linux).
struct InstalledAppEntry
{
    QString bundleID;
    QString name; // may be empty
    QString path; // the entry's file
    QString category; // application category type, empty when none
};

// Running and installed applications: launch and activation events, quitting an application.
class Workspace
{
public:
    // The window role of this program's panels that float over the application in front (the
    // check-in prompt, the video check). Such a panel in front activates this program as an
    // accessory: the time and the site stay with the application beneath.
    static constexpr const char *panelWindowRole = "sarvel-panel";

    enum class Event { Launched, Activated };
    using Observer = std::function<void(const std::optional<RunningApp> &)>;

    virtual ~Workspace() = default;

    // False where running applications cannot be read: none are listed, quitting sends nothing,
    // no launch or activation is observed and no installed application is found.
    virtual bool isAvailable() const { return false; }

    // Applications of this user that are running now, in a stable order.
    virtual QList<RunningApp> runningApplications() { return {}; }
    // Whether the process named by `app` has ended.
    virtual bool isTerminated(const RunningApp &app)
    {
        Q_UNUSED(app);
        return true;
    }
    // Asks the application to quit; false when the request could not be sent.
    virtual bool terminate(const RunningApp &app)
    {
        Q_UNUSED(app);
        return false;
    }
    // Ends the application at once; a process that already ended is left alone.
    virtual void forceTerminate(const RunningApp &app) { Q_UNUSED(app); }

    // Observers run on the main thread. Returns a token for removeObserver(), 0 when events are
    // not available. `Activated` carries the application of the new active window; when no
    // window is active, or the active one belongs to no application, it carries a regular
    // application without an id (nothing to count the time for); when it is one of this
    // program's panels, this program as an accessory.
    virtual int addObserver(Event event, Observer observer)
    {
        Q_UNUSED(event);
        Q_UNUSED(observer);
        return 0;
    }
    virtual void removeObserver(int token) { Q_UNUSED(token); }

    // The application of the active window; none when no window is active or it cannot be told.
    virtual std::optional<RunningApp> frontmostApplication() { return std::nullopt; }
    // Whether activeWindowTitle() can tell anything here.
    virtual bool canReadWindowTitles() const { return false; }
    // The title of the active window, none when no window is active. Blocking, so call it off
    // the main thread; safe to call from any thread.
    virtual std::optional<QString> activeWindowTitle() { return std::nullopt; }
    // Ids of installed entries kept out of menus (helpers, not applications one opens);
    // blocking, so call it off the main thread.
    virtual QStringList hiddenApplicationIDs() const { return {}; }

    // The folders that hold installed application entries, searched in order (the first entry
    // of an id wins).
    virtual QStringList applicationFolders() const { return {}; }
    // Reads every installed entry; blocking, so call it off the main thread.
    virtual QList<InstalledAppEntry> installedApplications() const { return {}; }

    // The instance the application installed, for the views' registrations; asserts when none is.
    static Workspace *shared();
    static void setShared(Workspace *instance);
};
