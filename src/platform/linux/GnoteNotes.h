#pragma once

#include "platform/ScriptRunner.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>

// Gnote's notes, through its remote-control object on the session bus: the listing (each note's
// address, title and change date, Gnote's templates left out), the texts of given notes, and a
// note shown in Gnote's window. The bus starts Gnote when it is not running. Only Gnote's reading
// methods and its showing of a note are called: nothing is ever written to Gnote.
//
// Every call blocks until Gnote answers or its bound passes, so call these from a worker, never
// from the thread that shows windows. Failures carry the numbers of a refused or unanswered
// script: `NotInstalled` (neither running nor startable), `NotPermitted` (the bus refused),
// `TimedOut` (no answer in time), `ConnectionInvalid` (no session bus), `ScriptError` (Gnote
// reported a failure).
class GnoteNotes
{
public:
    struct Limits
    {
        int startMs = 30000; // a Gnote started by the bus loads every note before it answers
        int callMs = 5000;   // each call once it runs
    };

    explicit GnoteNotes(const QDBusConnection &bus, Limits limits);
    explicit GnoteNotes(const QDBusConnection &bus) : GnoteNotes(bus, Limits()) {}

    // Gnote runs, or the bus can start it. Asks the bus, with a short bound.
    bool isReachable() const;

    // One folder: the notes' addresses, titles and change dates, in Gnote's order.
    ScriptResult listing() const;
    // The text of each note, in the order given; an empty text where one cannot be read.
    ScriptResult texts(const QStringList &ids) const;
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

    // The number a failed call reports, by the bus's error name.
    static int errorNumber(const QString &errorName);

private:
    QDBusMessage method(const QString &name, const QVariantList &args = {}) const;
    // Calls `message`, waiting while the bus starts Gnote and Gnote sets up its object, up to
    // `deadline`.
    QDBusMessage callWhenReady(const QDBusMessage &message, const QDeadlineTimer &deadline) const;
    // Sends every message at once and collects the replies in order.
    QList<QDBusMessage> callAll(const QList<QDBusMessage> &messages) const;

    QDBusConnection m_bus;
    Limits m_limits;
};
