/*
 * Turns the carried state into JSON and back, and hands its pieces out. On the way out, write
 * stores what toJson builds; on the way in, take reads and deletes the file and fromJson checks it
 * strictly, so one malformed piece rejects the whole. A piece that is not known is left out of the
 * JSON and comes back as an empty optional. The take methods for single pieces then move each one
 * out, so a second call finds nothing.
 */
#include "RestCarry.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
// fromJson accepts this number alone, so changing it makes files written with the old one be
// dropped.
constexpr int kVersion = 1;
// Far more than a real file; a bigger one is not ours.
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

// Written in UTC with milliseconds, so a change of time zone does not shift the moment: 10:00 at
// UTC+2 becomes 08:00Z. No date and an invalid date both become null, which readDate reads as
// none.
QJsonValue dateValue(const std::optional<QDateTime> &d)
{
    return d && d->isValid() ? QJsonValue(d->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

// The result tells whether the value was acceptable, not whether there was a date: missing and
// null succeed with none. Only a present value that is no valid date string fails, and then `out`
// is untouched.
bool readDate(const QJsonValue &v, std::optional<QDateTime> *out)
{
    if (v.isUndefined() || v.isNull()) {
        out->reset();
        return true;
    }
    if (!v.isString())
        return false;
    const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

QJsonValue digestValue(const std::optional<AIDigestStore::Digest> &d)
{
    if (!d)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("text"), d->text}, {QStringLiteral("written"), dateValue(d->written)}};
}

// Follows readDate: missing or null is a success with no digest. The text is required, but the
// written time may be absent; it then becomes an invalid QDateTime, which digestValue writes as
// null again.
bool readDigest(const QJsonValue &v, std::optional<AIDigestStore::Digest> *out)
{
    if (v.isUndefined() || v.isNull()) {
        out->reset();
        return true;
    }
    if (!v.isObject() || !v[QStringLiteral("text")].isString())
        return false;
    std::optional<QDateTime> written;
    if (!readDate(v[QStringLiteral("written")], &written))
        return false;
    *out = AIDigestStore::Digest{v[QStringLiteral("text")].toString(), written.value_or(QDateTime())};
    return true;
}

// Must stay in step with readAssignment. The first five keys are required there; the due date,
// link and points are inserted only when set.
QJsonObject assignmentValue(const CanvasAssignment &a)
{
    QJsonObject o{{QStringLiteral("id"), a.id},
                  {QStringLiteral("title"), a.title},
                  {QStringLiteral("courseName"), a.courseName},
                  {QStringLiteral("videoIDs"), QJsonArray::fromStringList(a.videoIDs)},
                  {QStringLiteral("details"), a.details}};
    if (a.dueDate)
        o.insert(QStringLiteral("dueDate"), dateValue(a.dueDate));
    if (a.htmlURL)
        o.insert(QStringLiteral("htmlURL"), *a.htmlURL);
    if (a.points)
        o.insert(QStringLiteral("points"), *a.points);
    return o;
}

// Fills `a` while checking, so after false it may be half filled and the caller has to discard it.
bool readAssignment(const QJsonValue &v, CanvasAssignment *a)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    for (const char *key : {"id", "title", "courseName", "details"}) {
        if (!o.value(QLatin1String(key)).isString())
            return false;
    }
    if (!o.value(QStringLiteral("videoIDs")).isArray())
        return false;
    a->id = o.value(QStringLiteral("id")).toString();
    a->title = o.value(QStringLiteral("title")).toString();
    a->courseName = o.value(QStringLiteral("courseName")).toString();
    a->details = o.value(QStringLiteral("details")).toString();
    for (const QJsonValue &id : o.value(QStringLiteral("videoIDs")).toArray()) {
        if (!id.isString())
            return false;
        a->videoIDs.append(id.toString());
    }
    if (!readDate(o.value(QStringLiteral("dueDate")), &a->dueDate))
        return false;
    // Unlike a date, a null link or null points is refused: with no value the key has to be
    // absent.
    const QJsonValue url = o.value(QStringLiteral("htmlURL"));
    if (url.isString())
        a->htmlURL = url.toString();
    else if (!url.isUndefined())
        return false;
    const QJsonValue points = o.value(QStringLiteral("points"));
    if (points.isDouble())
        a->points = points.toDouble();
    else if (!points.isUndefined())
        return false;
    return true;
}
} // namespace

QJsonObject RestCarry::toJson() const
{
    QJsonObject o{{QStringLiteral("version"), kVersion}, {QStringLiteral("userID"), userID}};
    if (updateChecked)
        o.insert(QStringLiteral("updateChecked"), dateValue(updateChecked));
    if (isAdmin)
        o.insert(QStringLiteral("isAdmin"), *isAdmin);
    // A known but empty list is still written, as [], so it stays distinct from a list that was
    // never fetched. The sync time travels only with the list.
    if (assignments) {
        QJsonArray list;
        for (const CanvasAssignment &a : *assignments)
            list.append(assignmentValue(a));
        o.insert(QStringLiteral("assignments"), list);
        o.insert(QStringLiteral("assignmentsSynced"), dateValue(assignmentsSynced));
    }
    if (remindersDigest)
        o.insert(QStringLiteral("remindersDigest"), digestValue(remindersDigest));
    if (weekDigest)
        o.insert(QStringLiteral("weekDigest"), digestValue(weekDigest));
    return o;
}

std::optional<RestCarry> RestCarry::fromJson(const QJsonObject &json)
{
    const QJsonValue version = json.value(QStringLiteral("version"));
    // Compared as a double, so 1.5 is refused instead of being cut down to 1.
    if (!version.isDouble() || version.toDouble() != kVersion)
        return std::nullopt;
    RestCarry c;
    if (!json.value(QStringLiteral("userID")).isString())
        return std::nullopt;
    c.userID = json.value(QStringLiteral("userID")).toString();
    if (!readDate(json.value(QStringLiteral("updateChecked")), &c.updateChecked))
        return std::nullopt;
    const QJsonValue admin = json.value(QStringLiteral("isAdmin"));
    if (admin.isBool())
        c.isAdmin = admin.toBool();
    else if (!admin.isUndefined())
        return std::nullopt;
    const QJsonValue list = json.value(QStringLiteral("assignments"));
    if (list.isArray()) {
        // Collected apart, so the carry gets the list only once every element has been read.
        QList<CanvasAssignment> read;
        for (const QJsonValue &v : list.toArray()) {
            CanvasAssignment a;
            if (!readAssignment(v, &a))
                return std::nullopt;
            read.append(a);
        }
        c.assignments = read;
        if (!readDate(json.value(QStringLiteral("assignmentsSynced")), &c.assignmentsSynced))
            return std::nullopt;
    } else if (!list.isUndefined()) {
        return std::nullopt;
    }
    if (!readDigest(json.value(QStringLiteral("remindersDigest")), &c.remindersDigest) ||
        !readDigest(json.value(QStringLiteral("weekDigest")), &c.weekDigest))
        return std::nullopt;
    return c;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so an early return
// here leaves a file already at `path` as it was.
bool RestCarry::write(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Private before anything is written into it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return AtomicFile::finish(file, QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

std::optional<RestCarry> RestCarry::take(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An oversized file is not read at all: the empty bytes fail to parse below and give nothing.
    // The limit on the read also holds if the file grows after its size was checked.
    const QByteArray bytes = file.size() <= kMaxBytes ? file.read(kMaxBytes) : QByteArray();
    file.close();
    // Removed before parsing, so a damaged file is not met again at the next start.
    QFile::remove(path);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

std::optional<bool> RestCarry::takeAdmin(const QString &id)
{
    // An empty id never matches, even though userID is empty when nobody was signed in. For
    // another account the piece stays in place.
    if (id.isEmpty() || id != userID)
        return std::nullopt;
    return std::exchange(isAdmin, std::nullopt);
}

// False leaves both outputs untouched. On true the sync time may still be none.
bool RestCarry::takeAssignments(const QString &id, QList<CanvasAssignment> *list, std::optional<QDateTime> *synced)
{
    if (id.isEmpty() || id != userID || !assignments)
        return false;
    *list = *std::exchange(assignments, std::nullopt);
    *synced = std::exchange(assignmentsSynced, std::nullopt);
    return true;
}

bool RestCarry::takeDigests(const QString &id, std::optional<AIDigestStore::Digest> *reminders,
                            std::optional<AIDigestStore::Digest> *week)
{
    // One digest is enough for success. Both outputs are then overwritten, the missing one with
    // none.
    if (id.isEmpty() || id != userID || (!remindersDigest && !weekDigest))
        return false;
    *reminders = std::exchange(remindersDigest, std::nullopt);
    *week = std::exchange(weekDigest, std::nullopt);
    return true;
}
