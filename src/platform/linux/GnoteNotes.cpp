#include "GnoteNotes.h"

#include <QDBusPendingCall>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>

namespace {

const QString kBusErrors = QStringLiteral("org.freedesktop.DBus.Error.");
// The bus's own questions (is a name owned, which names can it start) are answered at once.
constexpr int kBusQuestionMs = 2000;
// Calls sent before the first of them is waited for.
constexpr int kInFlight = 128;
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
    return !isReply(reply) && GnoteNotes::errorNumber(reply.errorName()) != ScriptRunner::ScriptError;
}

// The reply's first value, when it is of `type`.
QVariant first(const QDBusMessage &reply, QMetaType::Type type)
{
    if (!isReply(reply) || reply.arguments().isEmpty() || reply.arguments().constFirst().typeId() != type)
        return {};
    return reply.arguments().constFirst();
}

// At most `length` UTF-16 units, never half of a pair.
QString bounded(QString text, int length)
{
    if (text.size() <= length)
        return text;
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

QDBusMessage GnoteNotes::callWhenReady(const QDBusMessage &message, const QDeadlineTimer &deadline) const
{
    for (;;) {
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, int(std::max<qint64>(deadline.remainingTime(), 1)));
        // Just started, Gnote holds its name a moment before its object is there.
        const bool notYet = reply.errorName() == kBusErrors + QStringLiteral("UnknownMethod") ||
            reply.errorName() == kBusErrors + QStringLiteral("UnknownObject");
        if (!notYet)
            return reply;
        if (deadline.remainingTime() < 100)
            return message.createErrorReply(QDBusError::NoReply, QStringLiteral("Gnote's notes did not come up in time."));
        QThread::msleep(100);
    }
}

QList<QDBusMessage> GnoteNotes::callAll(const QList<QDBusMessage> &messages) const
{
    QList<QDBusMessage> replies;
    replies.reserve(messages.size());
    for (qsizetype start = 0; start < messages.size(); start += kInFlight) {
        QList<QDBusPendingCall> calls;
        for (qsizetype i = start; i < std::min(messages.size(), start + kInFlight); ++i)
            calls << m_bus.asyncCall(messages.at(i), m_limits.callMs);
        bool stop = false;
        for (QDBusPendingCall &call : calls) {
            call.waitForFinished();
            replies << call.reply();
            stop = stop || failsTheRequest(replies.constLast());
        }
        // Gnote went away or stopped answering: the rest would wait for nothing.
        if (stop)
            break;
    }
    return replies;
}

ScriptResult GnoteNotes::listing() const
{
    if (!m_bus.isConnected())
        return failure(ScriptRunner::ConnectionInvalid, QStringLiteral("There is no session bus."));
    const QDeadlineTimer deadline(m_limits.startMs);
    const QDBusMessage ready = callWhenReady(method(QStringLiteral("Version")), deadline);
    if (!isReply(ready))
        return failureOf(ready);
    const QDBusMessage all = m_bus.call(method(QStringLiteral("ListAllNotes")), QDBus::Block, m_limits.callMs);
    const QDBusMessage templates =
        m_bus.call(method(QStringLiteral("GetAllNotesWithTag"), {templateTag}), QDBus::Block, m_limits.callMs);
    for (const QDBusMessage &reply : {all, templates}) {
        if (!isReply(reply))
            return failureOf(reply);
    }
    const QVariant listed = first(all, QMetaType::QStringList);
    const QVariant tagged = first(templates, QMetaType::QStringList);
    if (!listed.isValid() || !tagged.isValid())
        return failure(ScriptRunner::ScriptError, QStringLiteral("Gnote's reply is not a list of notes."));
    const QStringList tagList = tagged.toStringList();
    const QSet<QString> skipped(tagList.begin(), tagList.end());

    QStringList ids;
    for (const QString &id : listed.toStringList().mid(0, maxNotes)) {
        if (!skipped.contains(id))
            ids << id;
    }
    QList<QDBusMessage> asks;
    QList<qsizetype> asked; // the place in `ids` of each pair of questions
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!isNoteId(ids.at(i)))
            continue;
        asks << method(QStringLiteral("GetNoteTitle"), {ids.at(i)}) << method(QStringLiteral("GetNoteChangeDateUnix"), {ids.at(i)});
        asked << i;
    }
    const QList<QDBusMessage> replies = callAll(asks);
    for (const QDBusMessage &reply : replies) {
        if (failsTheRequest(reply))
            return failureOf(reply);
    }

    QVariantList idValues(ids.size()), titles(ids.size()), dates(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (isNoteId(ids.at(i)))
            idValues[i] = ids.at(i);
    }
    for (qsizetype k = 0; k < asked.size(); ++k) {
        const qsizetype i = asked.at(k);
        const QVariant title = first(replies.value(2 * k), QMetaType::QString);
        if (title.isValid())
            titles[i] = bounded(title.toString(), maxTitleLength);
        // Gnote answers -1 for a note it does not know.
        const QVariant seconds = first(replies.value(2 * k + 1), QMetaType::LongLong);
        if (seconds.isValid() && seconds.toLongLong() >= 0 && seconds.toLongLong() <= kLastSecond)
            dates[i] = QDateTime::fromSecsSinceEpoch(seconds.toLongLong(), Qt::UTC);
    }
    ScriptResult r;
    r.listValue = QVariantList{QVariant(QVariantList{QVariant(idValues), QVariant(titles), QVariant(dates)})};
    return r;
}

ScriptResult GnoteNotes::texts(const QStringList &ids) const
{
    if (!m_bus.isConnected())
        return failure(ScriptRunner::ConnectionInvalid, QStringLiteral("There is no session bus."));
    const QStringList wanted = ids.mid(0, maxNotes);
    QList<QDBusMessage> asks;
    for (const QString &id : wanted) {
        if (isNoteId(id))
            asks << method(QStringLiteral("GetNoteContents"), {id});
    }
    if (!asks.isEmpty()) {
        const QDBusMessage ready = callWhenReady(method(QStringLiteral("Version")), QDeadlineTimer(m_limits.startMs));
        if (!isReply(ready))
            return failureOf(ready);
    }
    const QList<QDBusMessage> replies = callAll(asks);
    for (const QDBusMessage &reply : replies) {
        if (failsTheRequest(reply))
            return failureOf(reply);
    }
    QVariantList out;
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

ScriptResult GnoteNotes::show(const QString &id) const
{
    if (!m_bus.isConnected())
        return failure(ScriptRunner::ConnectionInvalid, QStringLiteral("There is no session bus."));
    if (!isNoteId(id))
        return failure(ScriptRunner::ScriptError, QStringLiteral("Not a note's address."));
    const QDeadlineTimer deadline(m_limits.startMs);
    const QDBusMessage ready = callWhenReady(method(QStringLiteral("Version")), deadline);
    if (!isReply(ready))
        return failureOf(ready);
    const QDBusMessage shown = m_bus.call(method(QStringLiteral("DisplayNote"), {id}), QDBus::Block, m_limits.callMs);
    if (!isReply(shown))
        return failureOf(shown);
    if (!first(shown, QMetaType::Bool).toBool())
        return failure(ScriptRunner::ScriptError, QStringLiteral("Gnote has no such note."));
    return {};
}
