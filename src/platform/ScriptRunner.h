#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <optional>

// What a script gave back.
struct ScriptResult
{
    bool failed = false;
    // Set when the script failed.
    std::optional<int> errorNumber;
    std::optional<QString> errorMessage;
    // The reply's text, when it has one.
    std::optional<QString> stringValue;
    // The reply as a list (of texts, dates, numbers and lists), when it is one.
    std::optional<QVariantList> listValue;
};

// One piece of work for another application: a script text, or for the browser and notes work
// what is asked with its values. A runner that hands work on sends only the operation and
// checked values, never text built from pages or lists.
struct ScriptRequest
{
    enum class Op { Opaque, SweepTabs, FrontTabURL, MediaTabs, NotesListing, NotesTexts, NotesShow };
    enum class MediaFn { Read, Pause, Volume };

    QString source; // the script text (`Opaque` only)
    QString appId; // the application it is for
    int timeoutMs = 0; // how long to wait for the reply; 0 for the runner's own limit
    Op op = Op::Opaque;

    // SweepTabs: close every tab on a blocked host (or below it) that is not on an allowed
    // one, sparing the allowed videos.
    QStringList blockedDomains;
    QStringList allowedDomains;
    QStringList allowedVideoIds;

    // MediaTabs: the fixed function run in the tabs whose address holds a fragment.
    MediaFn fn = MediaFn::Read;
    double factor = 1.0;
    int ms = 0;
    QStringList fragments;

    // NotesTexts: the plain text of each note, in the order given, an empty text for a note whose
    // text cannot be read; NotesShow: the one note to bring to the front. NotesListing answers a
    // list of folders, each three lists: the notes' identifiers, names and modification dates
    // (an entry the notes application did not give is an invalid value).
    QStringList noteIds;
    // NotesListing: only the `newestNamed` most recently changed notes need their names (the
    // first of equal dates in the listing's order, undated ones last); 0 names every note.
    int newestNamed = 0;
    // NotesListing, NotesTexts: set (from any thread) once the answer is no longer wanted; the
    // runner then stops waiting and the request fails.
    std::shared_ptr<const std::atomic<bool>> cancelled;

    static ScriptRequest opaque(const QString &source, const QString &appId = {}, int timeoutMs = 0);
    static ScriptRequest sweepTabs(const QString &appId, const QStringList &blocked, const QStringList &allowedDomains,
                                   const QStringList &allowedVideoIds);
    static ScriptRequest frontTabURL(const QString &appId);
    static ScriptRequest mediaTabs(const QString &appId, MediaFn fn, double factor, int ms, const QStringList &fragments);
    static ScriptRequest notesListing(int newestNamed = 0, std::shared_ptr<const std::atomic<bool>> cancelled = {});
    static ScriptRequest notesTexts(const QStringList &ids, std::shared_ptr<const std::atomic<bool>> cancelled = {});
    static ScriptRequest notesShow(const QString &id);

    // Bounds of what a browser extension takes.
    static constexpr int maxHosts = 64;
    static constexpr int maxVideoIds = 50;
    static constexpr int maxFragments = 8;
    static constexpr int maxFragmentLength = 64;
    static constexpr int maxMs = 10000;

    // The operation's name on the browser bridge; empty for `Opaque` and the notes work.
    QString bridgeOp() const;
    // The operation's values as the browser bridge sends them; none when a value is out of
    // bounds (a host that is not a host name, too many entries, a factor outside 0 to 1).
    // Video ids that are not 11 letters, digits, "_" or "-" are left out, as the script does.
    std::optional<QJsonObject> bridgeArgs() const;
};

// Tells that a browser's extension connected or went. Emitted on the thread the object lives
// on, so a view model there hears it there.
class BrowserConnectionNotices : public QObject
{
    Q_OBJECT
signals:
    void changed();
};

// Scripts sent to other applications (browsers, music players, notes). Where no application
// accepts them, every script fails as a refused script does.
class ScriptRunner
{
public:
    // The error number of a script the target application refused to take.
    static constexpr int NotPermitted = -1743;
    // Not asked yet (a permission probe only).
    static constexpr int WouldRequireConsent = -1744;
    static constexpr int NotRunning = -600;
    // The application went away (or is not reachable yet) while asked.
    static constexpr int ConnectionInvalid = -609;
    static constexpr int TimedOut = -1712;
    // The target took the work and reported a failure.
    static constexpr int ScriptError = -2700;
    // The application is not on this computer.
    static constexpr int NotInstalled = -10814;

    virtual ~ScriptRunner() = default;

    // False where no application takes scripts: every script fails as a refused one
    // (`NotPermitted`), so callers show their refusal.
    virtual bool isAvailable() const { return false; }
    // Whether the desktop's notes application can be read: it runs, or the desktop can start it.
    // May ask the desktop and wait for its answer, so call it from a worker. Safe to call from
    // any thread.
    virtual bool readsNotesApp() const { return false; }

    // Runs one script and waits for its reply; blocking, so call it off the main thread.
    // Must be safe to call from any thread.
    virtual ScriptResult run(const QString &source);
    // Runs one request; the base runs its source.
    virtual ScriptResult run(const ScriptRequest &request) { return run(request.source); }

    // Whether scripts to an application would be taken, found without ever asking the person:
    // 0 taken, NotPermitted refused, -600 not running. Music players are reached through the
    // desktop's media controls and need no permission; browsers take no scripts here. Safe to
    // call from any thread.
    virtual int automationPermission(bool isBrowser, bool isRunning) const
    {
        if (!isRunning)
            return NotRunning;
        return isBrowser ? NotPermitted : 0;
    }
    // The same for one application by its id; the base answers as above.
    virtual int automationPermission(const QString &appId, bool isBrowser, bool isRunning) const
    {
        Q_UNUSED(appId);
        return automationPermission(isBrowser, isRunning);
    }

    // Where the runner tells that a browser connected or went, so what shows where a browser
    // stands follows at once; none where that never changes. It lives as long as the runner's
    // connections, which may be longer than the runner.
    virtual BrowserConnectionNotices *connectionNotices() const { return nullptr; }

    // The instance the application installed, for the views' registrations; asserts when none is.
    static ScriptRunner *shared();
    static void setShared(ScriptRunner *instance);
};
