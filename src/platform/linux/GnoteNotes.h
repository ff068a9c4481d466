#pragma once

#include "platform/ScriptRunner.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>

#include <atomic>
#include <memory>
#include <optional>

// Gnote's notes, through its remote-control object on the session bus: the listing (each note's
// address, title and change date, Gnote's templates left out), the texts of given notes, and a
// note shown in Gnote's window. The bus starts Gnote when it is not running. Only Gnote's reading
// methods and its showing of a note are called: nothing is ever written to Gnote.
//
// Every call blocks until Gnote answers or its bound passes, so call these from a worker, never
// from the thread that shows windows; a read ends soon after it is cancelled. A read goes on as
// long as Gnote keeps answering, however slowly (a busy machine): it fails as unanswered only
// when Gnote has answered nothing for `quietMs` while calls wait for it. Failures carry the
// numbers of a refused or unanswered script: `NotInstalled` (neither running nor startable),
// `NotPermitted` (the bus refused), `TimedOut` (Gnote stopped answering), `ConnectionInvalid` (no
// session bus, or the read was cancelled), `ScriptError` (Gnote reported a failure).
class GnoteNotes
{
public:
    struct Limits
    {
        int startMs = 30000; // a Gnote started by the bus loads every note before it answers
        // Gnote answering nothing this long while calls wait for it has stopped answering.
        int quietMs = 5000;
        // A whole read (it ends sooner when cancelled). Gnote answers one call after another,
        // one a note and 60 more: 3,000 notes from a Gnote that takes 60 ms a call are 3 minutes,
        // the most read (`maxNotes`) at 30 ms a call 5; a Gnote slower still is too slow to read.
        int readMs = 300000;
    };
    // Set from any thread once a read is no longer wanted: it stops waiting and fails.
    using Cancelled = std::shared_ptr<const std::atomic<bool>>;

    explicit GnoteNotes(const QDBusConnection &bus, Limits limits);
    explicit GnoteNotes(const QDBusConnection &bus) : GnoteNotes(bus, Limits()) {}

    // Gnote runs, or the bus can start it. Asks the bus, with a short bound.
    bool isReachable() const;

    // One folder: the notes' addresses, titles and change dates, in Gnote's order; titles only
    // of the `newestNamed` most recently changed (the first of equal dates, undated last) when
    // not 0.
    ScriptResult listing(int newestNamed = 0, const Cancelled &cancelled = {}) const;
    // The text of each note, in the order given; an empty text where one cannot be read.
    ScriptResult texts(const QStringList &ids, const Cancelled &cancelled = {}) const;
    ScriptResult show(const QString &id) const;

    static inline const QString service = QStringLiteral("org.gnome.Gnote");
    static inline const QString path = QStringLiteral("/org/gnome/Gnote/RemoteControl");
    static inline const QString interface = QStringLiteral("org.gnome.Gnote.RemoteControl");
    // The tag Gnote gives its note templates (the new-note template and each notebook's).
    static inline const QString templateTag = QStringLiteral("system:template");

    // Bounds on what Gnote hands back: notes looked at, and the lengths kept.
    static constexpr int maxNotes = 10000;
    static constexpr int maxIdLength = 512;
    static constexpr int maxTitleLength = 1000;
    static constexpr int maxTextLength = 65536;
    // Calls waiting for Gnote at once: Gnote answers one after another, so a few keep it busy,
    // and a read that ends leaves no more than these in its queue.
    static constexpr int maxInFlight = 8;
    // How often one call is sent when the bus gives up waiting for it while Gnote still answers.
    static constexpr int maxTries = 3;

    // The number a failed call reports, by the bus's error name.
    static int errorNumber(const QString &errorName);

private:
    // One read: stopped when cancelled or past its bound.
    struct Read
    {
        Cancelled cancelled;
        QDeadlineTimer deadline;
        bool isCancelled() const { return cancelled && cancelled->load(); }
    };

    QDBusMessage method(const QString &name, const QVariantList &args = {}) const;
    // Calls `message`, waiting while the bus starts Gnote and Gnote sets up its object, up to
    // the start's bound.
    QDBusMessage callWhenReady(const QDBusMessage &message, const Read &read) const;
    // Sends the messages, at most `maxInFlight` waiting at a time, and collects the replies in
    // order, every one already read kept. A call waits as long as Gnote answers others (it
    // answers in turn); one the bus gives up on meanwhile is sent again. Gnote answering nothing
    // for `quietMs` while calls wait, a reply that fails the whole request, a cancel or the
    // read's bound ends the sending; a message left without a reply gets an error reply that
    // says why (a cancelled read's fails as a lost connection, an unanswered one as no answer).
    QList<QDBusMessage> callAll(const QList<QDBusMessage> &messages, const Read &read, int quietMs) const;

    QDBusConnection m_bus;
    Limits m_limits;
};
