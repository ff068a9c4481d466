/*
 * Lists, reads and shows Gnote's notes over D-Bus, blocking the caller until the answer or a time
 * limit. Before any call about notes, callWhenReady sends Version, which lets the bus start Gnote
 * and waits until its object is there. listing and texts then send their calls in batches through
 * callAll, which limits how many are in flight and repeats those that time out. An error of Gnote
 * or the bus ends the whole request, while an error about one note leaves only that note's value
 * empty. callAll runs a local event loop, so other events of the calling thread are handled during
 * the wait.
 */
#include "GnoteNotes.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Ends in the dot so that errorNumber can cut it off and look up the rest as a key.
const QString kBusErrors = QStringLiteral("org.freedesktop.DBus.Error.");
// The bus's own questions (is a name owned, which names can it start) are answered at once.
constexpr int kBusQuestionMs = 2000;
// How often a read waiting for Gnote looks whether it was cancelled or ran out of time.
constexpr int kStopCheckMs = 50;
// The last second a change date may name (the end of the year 9999).
constexpr qint64 kLastSecond = 253402300799;

ScriptResult failure(int code, const QString &message)
{
    ScriptResult r;
    r.failed = true;
    r.errorNumber = code;
    r.errorMessage = message;
    return r;
}

ScriptResult failureOf(const QDBusMessage &reply)
{
    return failure(GnoteNotes::errorNumber(reply.errorName()), reply.errorMessage());
}

bool isReply(const QDBusMessage &m)
{
    return m.type() == QDBusMessage::ReplyMessage;
}

// A failure of Gnote or of the bus, not of one note: the whole request fails with it.
bool failsTheRequest(const QDBusMessage &reply)
{
    // Errors that errorNumber maps to ScriptError count as being about a single note, so adding a
    // name to its table also makes that error end whole requests.
    return !isReply(reply) && GnoteNotes::errorNumber(reply.errorName()) != ScriptRunner::ScriptError;
}

// The reply's first value, when it is of `type`.
QVariant first(const QDBusMessage &reply, QMetaType::Type type)
{
    // An error, an empty reply and a value of another type all give an invalid QVariant, so
    // callers can go straight on to toBool() or toString() and get false or an empty string.
    if (!isReply(reply) || reply.arguments().isEmpty() || reply.arguments().constFirst().typeId() != type)
        return {};
    return reply.arguments().constFirst();
}

// At most `length` UTF-16 units, never half of a pair.
QString bounded(QString text, int length)
{
    if (text.size() <= length)
        return text;
    // `cut` is the first unit to be dropped. If it is the second half of a pair, the first half
    // must go too: with length 3 and a pair at 2 and 3, the text is cut to 2. The size check above
    // keeps at(cut) in range.
    qsizetype cut = length;
    if (text.at(cut).isLowSurrogate())
        --cut;
    text.truncate(cut);
    return text;
}

bool isNoteId(const QString &id)
{
    return !id.isEmpty() && id.size() <= GnoteNotes::maxIdLength;
}

} // namespace

GnoteNotes::GnoteNotes(const QDBusConnection &bus, Limits limits) : m_bus(bus), m_limits(limits) {}

// "org.freedesktop.DBus.Error.NoReply" loses its prefix and is found as "NoReply", giving
// TimedOut. Names without the prefix, an empty name and bus errors not in the table all give
// ScriptError.
int GnoteNotes::errorNumber(const QString &errorName)
{
    static const QHash<QString, int> numbers{
        {QStringLiteral("ServiceUnknown"), ScriptRunner::NotInstalled},
        {QStringLiteral("NameHasNoOwner"), ScriptRunner::NotInstalled},
        {QStringLiteral("Spawn.ExecFailed"), ScriptRunner::NotInstalled},
        {QStringLiteral("Spawn.FileInvalid"), ScriptRunner::NotInstalled},
        {QStringLiteral("Spawn.ServiceNotFound"), ScriptRunner::NotInstalled},
        {QStringLiteral("AccessDenied"), ScriptRunner::NotPermitted},
        {QStringLiteral("Spawn.PermissionsInvalid"), ScriptRunner::NotPermitted},
        {QStringLiteral("NoReply"), ScriptRunner::TimedOut},
        {QStringLiteral("Timeout"), ScriptRunner::TimedOut},
        {QStringLiteral("TimedOut"), ScriptRunner::TimedOut},
        {QStringLiteral("Disconnected"), ScriptRunner::ConnectionInvalid},
        {QStringLiteral("NoServer"), ScriptRunner::ConnectionInvalid},
    };
    if (!errorName.startsWith(kBusErrors))
        return ScriptRunner::ScriptError;
    return numbers.value(errorName.mid(kBusErrors.size()), ScriptRunner::ScriptError);
}

// True when Gnote is running or the bus could start it; asking does not start it. Both questions
// go to the bus itself, and one that fails counts as a no.
bool GnoteNotes::isReachable() const
{
    if (!m_bus.isConnected())
        return false;
    const auto ask = [&](const QString &question, const QVariantList &args) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), question);
        m.setArguments(args);
        return m_bus.call(m, QDBus::Block, kBusQuestionMs);
    };
    if (first(ask(QStringLiteral("NameHasOwner"), {service}), QMetaType::Bool).toBool())
        return true;
    return first(ask(QStringLiteral("ListActivatableNames"), {}), QMetaType::QStringList).toStringList().contains(service);
}

QDBusMessage GnoteNotes::method(const QString &name, const QVariantList &args) const
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, name);
    m.setArguments(args);
    return m;
}

// Repeats `message` until the reply is anything but an unknown method or object; other errors go
// back to the caller as they are. The message may be sent many times, so it must be one that is
// harmless to repeat, like Version. The wait ends at the read's deadline or after startMs,
// whichever comes first.
QDBusMessage GnoteNotes::callWhenReady(const QDBusMessage &message, const Read &read) const
{
    Read starting = read;
    starting.deadline = std::min(read.deadline, QDeadlineTimer(m_limits.startMs));
    for (;;) {
        // The bus holds the call while it starts Gnote: this one may take the start's whole bound.
        const QDBusMessage reply = callAll({message}, starting, m_limits.startMs).value(0);
        // Just started, Gnote holds its name a moment before its object is there.
        const bool notYet = reply.errorName() == kBusErrors + QStringLiteral("UnknownMethod") ||
            reply.errorName() == kBusErrors + QStringLiteral("UnknownObject");
        if (!notYet)
            return reply;
        // With less than one pause left, another try is pointless. NoReply becomes TimedOut in
        // errorNumber, and a cancelled wait is reported the same way here.
        if (starting.deadline.remainingTime() < 100 || starting.isCancelled())
            return message.createErrorReply(QDBusError::NoReply, QStringLiteral("Gnote's notes did not come up in time."));
        QThread::msleep(100);
    }
}

// Returns one reply per message in the same order, whatever order the answers came in. `send`
// fills the window up to maxInFlight, and each finished call runs it again, so a new call goes out
// as soon as a place is free. Messages left without an answer get an error reply made here. An
// empty list returns at once.
QList<QDBusMessage> GnoteNotes::callAll(const QList<QDBusMessage> &messages, const Read &read, int quietMs) const
{
    QList<QDBusMessage> replies(messages.size());
    QList<bool> answered(messages.size(), false);
    QList<int> tries(messages.size(), 0);
    // Calls the bus gave up on while Gnote was still answering: sent again before the rest.
    QList<qsizetype> again;
    qsizetype next = 0;
    int waiting = 0;
    bool failed = false;
    // When Gnote last answered, or when a call went out with none waiting before it.
    QElapsedTimer clock;
    clock.start();
    qint64 heard = 0;
    QEventLoop loop;
    // Asked anew at each use, so a cancel or a passed deadline also holds back further sends and
    // repeats.
    const auto stopped = [&] { return failed || read.isCancelled() || read.deadline.hasExpired(); };
    std::function<void()> send = [&] {
        while (!stopped() && waiting < maxInFlight && (!again.isEmpty() || next < messages.size())) {
            const qsizetype i = again.isEmpty() ? next++ : again.takeFirst();
            // A call waits behind the ones Gnote answers before it, however long that takes on a
            // busy machine; what ends a wait sooner than the read is Gnote's silence, watched below.
            const int timeout = int(std::clamp<qint64>(read.deadline.remainingTime(), 1, std::numeric_limits<int>::max()));
            // A call sent again keeps the silence it was sent into.
            if (waiting == 0 && tries[i] == 0)
                heard = clock.elapsed();
            // Counted at the send, so maxTries includes the first attempt.
            ++tries[i];
            // The timeout is at least 1 ms because Qt reads a negative one as its own default. The
            // watcher is a child of `loop`: one still pending at the return is destroyed with it,
            // so its handler, which holds references to locals, cannot run later.
            auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(messages.at(i), timeout), &loop);
            ++waiting;
            QObject::connect(call, &QDBusPendingCallWatcher::finished, &loop, [&, i, call] {
                const QDBusMessage reply = call->reply();
                call->deleteLater();
                --waiting;
                // Only a time-out counts as silence. Any other error is an outcome too: it moves
                // `heard` forward and is not tried again.
                const bool unanswered = GnoteNotes::errorNumber(reply.errorName()) == ScriptRunner::TimedOut;
                if (!unanswered)
                    heard = clock.elapsed();
                if (unanswered && tries[i] < maxTries && !stopped()) {
                    again << i;
                } else {
                    replies[i] = reply;
                    answered[i] = true;
                    // Gnote went away or stopped answering: the rest would wait for nothing.
                    failed = failed || failsTheRequest(reply);
                }
                // Must come before the test below: if this was the last call in flight but
                // messages remain, `send` raises `waiting` again and the loop goes on. The other
                // way round, the loop would end with messages unsent.
                send();
                if (waiting == 0 || failed)
                    loop.quit();
            });
        }
    };
    send();
    // With nothing in flight no handler would end the loop, so it is not entered.
    if (waiting > 0) {
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            // This timer is what ends the wait when no reply arrives to run a handler. With
            // quietMs at 5000 and the last answer at 4000, the loop ends at the first check after
            // 9000.
            if (stopped() || clock.elapsed() - heard > quietMs)
                loop.quit();
        });
        check.start(kStopCheckMs);
        loop.exec();
    }
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (answered.at(i))
            continue;
        // Disconnected maps to ConnectionInvalid and NoReply to TimedOut. failsTheRequest holds
        // for both, so a batch that was cut short is not taken for a complete one.
        replies[i] = read.isCancelled()
            ? messages.at(i).createErrorReply(QDBusError::Disconnected, QStringLiteral("The read of Gnote's notes was cancelled."))
            : messages.at(i).createErrorReply(QDBusError::NoReply, QStringLiteral("Gnote stopped answering."));
    }
    return replies;
}

// Works in rounds: the addresses and the templates among them, then the change dates, then the
// titles. All share one `read`, so readMs bounds the whole, including Gnote's start. The result is
// a single element holding three lists of equal length: addresses, titles and dates.
ScriptResult GnoteNotes::listing(int newestNamed, const Cancelled &cancelled) const
{
    if (!m_bus.isConnected())
        return failure(ScriptRunner::ConnectionInvalid, QStringLiteral("There is no session bus."));
    const Read read{cancelled, QDeadlineTimer(m_limits.readMs)};
    const QDBusMessage ready = callWhenReady(method(QStringLiteral("Version")), read);
    if (!isReply(ready))
        return failureOf(ready);
    const QList<QDBusMessage> lists = callAll({method(QStringLiteral("ListAllNotes")),
                                               method(QStringLiteral("GetAllNotesWithTag"), {templateTag})},
                                              read, m_limits.quietMs);
    for (const QDBusMessage &reply : lists) {
        // Unlike the calls for single notes, any error here ends the request, as nothing can be
        // listed without both replies.
        if (!isReply(reply))
            return failureOf(reply);
    }
    const QVariant listed = first(lists.at(0), QMetaType::QStringList);
    const QVariant tagged = first(lists.at(1), QMetaType::QStringList);
    if (!listed.isValid() || !tagged.isValid())
        return failure(ScriptRunner::ScriptError, QStringLiteral("Gnote's reply is not a list of notes."));
    const QStringList tagList = tagged.toStringList();
    const QSet<QString> skipped(tagList.begin(), tagList.end());

    QStringList ids;
    // The limit is applied before templates are left out, so fewer than maxNotes may remain even
    // when Gnote has more.
    for (const QString &id : listed.toStringList().mid(0, maxNotes)) {
        if (!skipped.contains(id))
            ids << id;
    }
    // Each note once (a repeated address is the same note): its change date first.
    QList<qsizetype> asked; // places in `ids`
    QSet<QString> seen;
    QList<QDBusMessage> dateAsks;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // The place stays in `ids`, so the three lists keep lining up. A repeated address keeps
        // its address but gets no date or title; an unusable one is empty in all three.
        if (!isNoteId(ids.at(i)) || seen.contains(ids.at(i)))
            continue;
        seen.insert(ids.at(i));
        dateAsks << method(QStringLiteral("GetNoteChangeDateUnix"), {ids.at(i)});
        asked << i;
    }
    const QList<QDBusMessage> dateReplies = callAll(dateAsks, read, m_limits.quietMs);
    for (const QDBusMessage &reply : dateReplies) {
        if (failsTheRequest(reply))
            return failureOf(reply);
    }
    QVariantList idValues(ids.size()), titles(ids.size()), dates(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (isNoteId(ids.at(i)))
            idValues[i] = ids.at(i);
    }
    // Reply k belongs to place asked[k]. For the addresses a, a, b, `asked` holds 0 and 2, so the
    // second reply fills place 2.
    for (qsizetype k = 0; k < asked.size(); ++k) {
        // Gnote answers -1 for a note it does not know.
        const QVariant seconds = first(dateReplies.value(k), QMetaType::LongLong);
        if (seconds.isValid() && seconds.toLongLong() >= 0 && seconds.toLongLong() <= kLastSecond)
            dates[asked.at(k)] = QDateTime::fromSecsSinceEpoch(seconds.toLongLong(), Qt::UTC);
    }

    // Then the titles, of the newest only when that is all that is shown.
    QList<qsizetype> named = asked;
    // A newestNamed of zero or less asks for all titles.
    if (newestNamed > 0 && named.size() > newestNamed) {
        // Notes without a date go last, and two of them compare as equal, which keeps the ordering
        // valid for the sort. Being stable, it leaves ties in Gnote's order.
        std::stable_sort(named.begin(), named.end(), [&dates](qsizetype a, qsizetype b) {
            const QDateTime da = dates.at(a).toDateTime(), db = dates.at(b).toDateTime();
            return da.isValid() && (!db.isValid() || da > db);
        });
        named.resize(newestNamed);
        // Back to list order after the cut, so titles are asked in the order of the list.
        std::sort(named.begin(), named.end());
    }
    QList<QDBusMessage> titleAsks;
    for (const qsizetype i : std::as_const(named))
        titleAsks << method(QStringLiteral("GetNoteTitle"), {ids.at(i)});
    const QList<QDBusMessage> titleReplies = callAll(titleAsks, read, m_limits.quietMs);
    for (qsizetype k = 0; k < named.size(); ++k) {
        if (failsTheRequest(titleReplies.at(k)))
            return failureOf(titleReplies.at(k));
        // A note without an answer keeps an invalid value, which differs from an empty title.
        const QVariant title = first(titleReplies.at(k), QMetaType::QString);
        if (title.isValid())
            titles[named.at(k)] = bounded(title.toString(), maxTitleLength);
    }
    ScriptResult r;
    // The explicit QVariant keeps the nesting: without it, the braces could be read as a copy of
    // the inner list, and the outer level would be lost.
    r.listValue = QVariantList{QVariant(QVariantList{QVariant(idValues), QVariant(titles), QVariant(dates)})};
    return r;
}

// Gives one text for each requested address, in order and up to maxNotes. An unusable address or a
// note that Gnote answered with an error of its own gets an empty text.
ScriptResult GnoteNotes::texts(const QStringList &ids, const Cancelled &cancelled) const
{
    if (!m_bus.isConnected())
        return failure(ScriptRunner::ConnectionInvalid, QStringLiteral("There is no session bus."));
    const Read read{cancelled, QDeadlineTimer(m_limits.readMs)};
    const QStringList wanted = ids.mid(0, maxNotes);
    QList<QDBusMessage> asks;
    for (const QString &id : wanted) {
        if (isNoteId(id))
            asks << method(QStringLiteral("GetNoteContents"), {id});
    }
    // With no usable address Gnote is neither asked nor started, and the result is just empty
    // texts.
    if (!asks.isEmpty()) {
        const QDBusMessage ready = callWhenReady(method(QStringLiteral("Version")), read);
        if (!isReply(ready))
            return failureOf(ready);
    }
    const QList<QDBusMessage> replies = callAll(asks, read, m_limits.quietMs);
    for (const QDBusMessage &reply : replies) {
        if (failsTheRequest(reply))
            return failureOf(reply);
    }
    QVariantList out;
    // Moves on only for usable addresses, so the test below must match the one that built `asks`.
    // For a, an empty address and b there are two replies: the first goes to a, the second to b,
    // and the middle text stays empty.
    qsizetype next = 0;
    for (const QString &id : wanted) {
        QString text;
        if (isNoteId(id))
            text = bounded(first(replies.value(next++), QMetaType::QString).toString(), maxTextLength);
        out << text;
    }
    ScriptResult r;
    r.listValue = out;
    return r;
}

// Cannot be cancelled. It may block for the start's bound and then for quietMs more.
ScriptResult GnoteNotes::show(const QString &id) const
{
    if (!m_bus.isConnected())
        return failure(ScriptRunner::ConnectionInvalid, QStringLiteral("There is no session bus."));
    if (!isNoteId(id))
        return failure(ScriptRunner::ScriptError, QStringLiteral("Not a note's address."));
    const QDBusMessage ready = callWhenReady(method(QStringLiteral("Version")), Read{{}, QDeadlineTimer(m_limits.startMs)});
    if (!isReply(ready))
        return failureOf(ready);
    // Sent once and directly, not through callAll, so a slow answer does not lead to a second
    // request to open the window.
    const QDBusMessage shown = m_bus.call(method(QStringLiteral("DisplayNote"), {id}), QDBus::Block, m_limits.quietMs);
    if (!isReply(shown))
        return failureOf(shown);
    // A reply whose first value is not a boolean also ends here, as `first` then gives an invalid
    // value that reads as false.
    if (!first(shown, QMetaType::Bool).toBool())
        return failure(ScriptRunner::ScriptError, QStringLiteral("Gnote has no such note."));
    return {};
}
