/*
 * Converts habits and their feature switches to JSON and back, refusing bad input with a path and
 * a description of the first problem. Small readers check one value each and report through the
 * optional error pointer; the fromJson() methods chain them and stop at the first failure, so no
 * half-read object is returned. The schedule and the auto-tracking rule are stored as an object
 * whose one member names the alternative and holds its values. Writers and readers share literal
 * key names, so a change on one side needs the same change on the other.
 */
#include "Habit.h"

#include "foundation/ReferenceDate.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kTaggedChoiceError = QStringLiteral("Invalid number of keys found, expected one.");

// Returns false in every case so that a reader can report and leave in one statement; callers that
// return an optional ignore the result. A null error pointer means the caller wants only success
// or failure.
bool fail(HabitDecodingError *error, const QString &path, const QString &description)
{
    if (error)
        *error = {path, description};
    return false;
}

// An empty path is the document root: "schedule" stands alone there, while "habits[0]" with "name"
// gives "habits[0].name".
QString member(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // Undefined is what Qt's JSON classes hand out for a missing member or index, hence
        // "nothing".
        break;
    }
    return QStringLiteral("nothing");
}

bool mismatch(HabitDecodingError *error, const QString &path, const char *expected, const QJsonValue &v)
{
    return fail(error, path,
                QStringLiteral("Expected to decode %1 but found %2 instead.").arg(QLatin1String(expected), typeName(v)));
}

// A required member: present and not null.
bool required(const QJsonObject &o, const QString &path, const QString &key, QJsonValue *out, HabitDecodingError *error)
{
    const auto it = o.constFind(key);
    // A missing key is reported at the enclosing object's path, because the member does not exist,
    // while a null one is reported at the member's own path.
    if (it == o.constEnd())
        return fail(error, path, QStringLiteral("No value associated with key \"%1\".").arg(key));
    if (it->isNull())
        return fail(error, member(path, key), QStringLiteral("Expected a value but found null instead."));
    *out = *it;
    return true;
}

// Writes *out only once the value has passed; on failure the caller's variable keeps what it held.
bool readInt(const QJsonValue &v, const QString &path, int *out, HabitDecodingError *error)
{
    if (!v.isDouble())
        return mismatch(error, path, "an integer", v);
    const double d = v.toDouble();
    // JSON numbers are read as doubles, so 30.0 passes as 30 while 30.5 is refused. The range test
    // has to come before the cast, because converting a double outside the range of int is
    // undefined behaviour.
    if (std::floor(d) != d || d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        return fail(error, path, QStringLiteral("Parsed JSON number <%1> does not fit in an integer.").arg(d));
    *out = int(d);
    return true;
}

bool readBool(const QJsonValue &v, const QString &path, bool *out, HabitDecodingError *error)
{
    // Nothing is converted: the numbers 0 and 1 are refused, as is the string "true".
    if (!v.isBool())
        return mismatch(error, path, "a boolean", v);
    *out = v.toBool();
    return true;
}

bool readString(const QJsonValue &v, const QString &path, QString *out, HabitDecodingError *error)
{
    if (!v.isString())
        return mismatch(error, path, "a string", v);
    *out = v.toString();
    return true;
}

bool requiredInt(const QJsonObject &o, const QString &path, const QString &key, int *out, HabitDecodingError *error)
{
    QJsonValue v;
    // The order around && matters: readInt() runs only when required() has filled v, so a missing
    // key keeps its own message instead of being overwritten by a type mismatch.
    return required(o, path, key, &v, error) && readInt(v, member(path, key), out, error);
}

bool requiredBool(const QJsonObject &o, const QString &path, const QString &key, bool *out, HabitDecodingError *error)
{
    QJsonValue v;
    return required(o, path, key, &v, error) && readBool(v, member(path, key), out, error);
}

bool requiredString(const QJsonObject &o, const QString &path, const QString &key, QString *out, HabitDecodingError *error)
{
    QJsonValue v;
    return required(o, path, key, &v, error) && readString(v, member(path, key), out, error);
}

// An optional member: missing or null reads as absent; any other value must have the type.
bool optionalInt(const QJsonObject &o, const QString &path, const QString &key, std::optional<int> *out, HabitDecodingError *error)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        // Clears any earlier value, so the result reflects the JSON alone.
        out->reset();
        return true;
    }
    int n = 0;
    if (!readInt(v, member(path, key), &n, error))
        return false;
    *out = n;
    return true;
}

// The one alternative named by the object's members; other members are ignored.
bool taggedChoice(const QJsonValue &value, const QString &path, const QStringList &alternatives, QString *chosen,
                  QJsonObject *payload, HabitDecodingError *error)
{
    if (!value.isObject())
        return mismatch(error, path, "an object", value);
    const QJsonObject o = value.toObject();
    QStringList found;
    for (const QString &name : alternatives) {
        if (o.contains(name))
            found.append(name);
    }
    // Exactly one alternative may be named: {"daily":{},"weekdays":{"_0":[2]}} names two and is
    // refused, as is an object with only unknown members.
    if (found.size() != 1)
        return fail(error, path, kTaggedChoiceError);
    const QJsonValue inner = o.value(found.first());
    // The payload must be an object even where it carries nothing, so {"daily":null} fails while
    // {"daily":{}} passes.
    if (!inner.isObject())
        return mismatch(error, member(path, found.first()), "an object", inner);
    *chosen = found.first();
    *payload = inner.toObject();
    return true;
}

// Canonical UUID text only (36 characters, hyphens at 8, 13, 18 and 23), either letter case.
std::optional<QUuid> parseUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The pattern decides, not the parser: QUuid::fromString() also takes text in braces and
    // reports bad text as a null id rather than as a failure.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QString uuidText(const QUuid &id)
{
    // Upper case on the way out, though parseUuid() takes both; an id read in lower case is
    // therefore written back in upper case.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Dates far outside any calendar Qt can hold would overflow on the way in; such a value is
// kept at the nearest date Qt can represent (about 290 thousand years either way).
QDateTime dateFromSeconds(double s)
{
    constexpr double limit = 9.0e12; // seconds
    return ReferenceDate::fromSeconds(std::clamp(s, -limit, limit));
}

} // namespace

// --- Habit.Schedule

QJsonObject Habit::Schedule::toJson() const
{
    // The kinds become, for example, {"weekdays":{"_0":[2,4]}}, {"timesPerWeek":{"_0":3}} and
    // {"daily":{}}. The key "_0" must stay as fromJson() expects it.
    switch (kind) {
    case Weekdays: {
        QJsonArray list;
        for (int d : days)
            list.append(d);
        return {{QStringLiteral("weekdays"), QJsonObject{{QStringLiteral("_0"), list}}}};
    }
    case TimesPerWeek:
        return {{QStringLiteral("timesPerWeek"), QJsonObject{{QStringLiteral("_0"), times}}}};
    case Daily:
        // Daily leaves the switch, so the return below serves it and also gives the function a
        // result on all paths.
        break;
    }
    return {{QStringLiteral("daily"), QJsonObject()}};
}

std::optional<Habit::Schedule> Habit::Schedule::fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error)
{
    QString chosen;
    QJsonObject payload;
    if (!taggedChoice(value, path, {QStringLiteral("daily"), QStringLiteral("weekdays"), QStringLiteral("timesPerWeek")}, &chosen,
                      &payload, error))
        return std::nullopt;
    const QString at = member(path, chosen);
    if (chosen == QLatin1String("daily"))
        return Schedule::daily();
    if (chosen == QLatin1String("timesPerWeek")) {
        int n = 0;
        if (!requiredInt(payload, at, QStringLiteral("_0"), &n, error))
            return std::nullopt;
        return Schedule::timesPerWeek(n);
    }
    // Only "weekdays" is left here, as taggedChoice() has returned one of the three names.
    QJsonValue listValue;
    if (!required(payload, at, QStringLiteral("_0"), &listValue, error))
        return std::nullopt;
    const QString listPath = member(at, QStringLiteral("_0"));
    if (!listValue.isArray()) {
        mismatch(error, listPath, "an array", listValue);
        return std::nullopt;
    }
    QList<int> days;
    const QJsonArray list = listValue.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        int d = 0;
        // A bad second entry is reported at a path such as "schedule.weekdays._0[1]", the index
        // counting from 0; one bad entry refuses the whole schedule.
        if (!readInt(list.at(i), QStringLiteral("%1[%2]").arg(listPath).arg(i), &d, error))
            return std::nullopt;
        days.append(d);
    }
    return Schedule::weekdays(days);
}

// --- Habit.AutoTrack

QJsonObject Habit::AutoTrack::toJson() const
{
    // The two kinds name their payload differently, "minMinutes" and "minutes", and fromJson()
    // looks for those exact keys. None is written under the name "manual".
    switch (kind) {
    case FocusSession:
        return {{QStringLiteral("focusSession"), QJsonObject{{QStringLiteral("minMinutes"), minutes}}}};
    case SocialUnder:
        return {{QStringLiteral("socialUnder"), QJsonObject{{QStringLiteral("minutes"), minutes}}}};
    case None:
        break;
    }
    return {{QStringLiteral("manual"), QJsonObject()}};
}

std::optional<Habit::AutoTrack> Habit::AutoTrack::fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error)
{
    QString chosen;
    QJsonObject payload;
    if (!taggedChoice(value, path, {QStringLiteral("manual"), QStringLiteral("focusSession"), QStringLiteral("socialUnder")},
                      &chosen, &payload, error))
        return std::nullopt;
    const QString at = member(path, chosen);
    int n = 0;
    if (chosen == QLatin1String("focusSession")) {
        if (!requiredInt(payload, at, QStringLiteral("minMinutes"), &n, error))
            return std::nullopt;
        return AutoTrack::focusSession(n);
    }
    if (chosen == QLatin1String("socialUnder")) {
        if (!requiredInt(payload, at, QStringLiteral("minutes"), &n, error))
            return std::nullopt;
        return AutoTrack::socialUnder(n);
    }
    // "manual" needs nothing from its payload, so members inside it are ignored.
    return AutoTrack::manual();
}

// --- Habit

QJsonObject Habit::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), uuidText(id));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("symbol"), symbol);
    o.insert(QStringLiteral("category"), category);
    o.insert(QStringLiteral("schedule"), schedule.toJson());
    o.insert(QStringLiteral("autoTrack"), autoTrack.toJson());
    // An unset optional is left out rather than written as null; fromJson() accepts either form as
    // absent.
    if (reminderHour)
        o.insert(QStringLiteral("reminderHour"), *reminderHour);
    if (reminderMinute)
        o.insert(QStringLiteral("reminderMinute"), *reminderMinute);
    QStringList keys(completions.cbegin(), completions.cend());
    // Sorted so that equal sets of completions give the same array, whatever order the container
    // iterates in.
    keys.sort();
    o.insert(QStringLiteral("completions"), QJsonArray::fromStringList(keys));
    o.insert(QStringLiteral("createdAt"), ReferenceDate::toSeconds(createdAt));
    o.insert(QStringLiteral("archived"), archived);
    if (goalAmount)
        o.insert(QStringLiteral("goalAmount"), *goalAmount);
    if (goalUnit)
        o.insert(QStringLiteral("goalUnit"), *goalUnit);
    // An empty map is still written, as {}, and reads back as present but empty, which is distinct
    // from no progress at all.
    if (progress) {
        QJsonObject p;
        for (auto it = progress->cbegin(); it != progress->cend(); ++it)
            p.insert(it.key(), it.value());
        o.insert(QStringLiteral("progress"), p);
    }
    return o;
}

std::optional<Habit> Habit::fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error)
{
    if (!value.isObject()) {
        mismatch(error, path, "an object", value);
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    // Filled member by member; every failure below returns nullopt, so the partly filled object is
    // dropped. The order of the checks decides which problem is reported when there are several.
    Habit h;
    QJsonValue v;

    QString idText;
    if (!requiredString(o, path, QStringLiteral("id"), &idText, error))
        return std::nullopt;
    const auto id = parseUuid(idText);
    if (!id) {
        fail(error, member(path, QStringLiteral("id")), QStringLiteral("Attempted to decode UUID from invalid UUID string."));
        return std::nullopt;
    }
    h.id = *id;

    // The || chain stops at the first member that fails, so later members are not read and cannot
    // overwrite its message.
    if (!requiredString(o, path, QStringLiteral("name"), &h.name, error) ||
        !requiredString(o, path, QStringLiteral("symbol"), &h.symbol, error) ||
        !requiredString(o, path, QStringLiteral("category"), &h.category, error))
        return std::nullopt;

    if (!required(o, path, QStringLiteral("schedule"), &v, error))
        return std::nullopt;
    // The member's path is handed down so that nested errors name the full way from the root.
    const auto schedule = Schedule::fromJson(v, member(path, QStringLiteral("schedule")), error);
    if (!schedule)
        return std::nullopt;
    h.schedule = *schedule;

    if (!required(o, path, QStringLiteral("autoTrack"), &v, error))
        return std::nullopt;
    const auto autoTrack = AutoTrack::fromJson(v, member(path, QStringLiteral("autoTrack")), error);
    if (!autoTrack)
        return std::nullopt;
    h.autoTrack = *autoTrack;

    if (!optionalInt(o, path, QStringLiteral("reminderHour"), &h.reminderHour, error) ||
        !optionalInt(o, path, QStringLiteral("reminderMinute"), &h.reminderMinute, error))
        return std::nullopt;

    if (!required(o, path, QStringLiteral("completions"), &v, error))
        return std::nullopt;
    const QString completionsPath = member(path, QStringLiteral("completions"));
    if (!v.isArray()) {
        mismatch(error, completionsPath, "an array", v);
        return std::nullopt;
    }
    const QJsonArray keys = v.toArray();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QString key;
        if (!readString(keys.at(i), QStringLiteral("%1[%2]").arg(completionsPath).arg(i), &key, error))
            return std::nullopt;
        h.completions.insert(key);
    }

    if (!required(o, path, QStringLiteral("createdAt"), &v, error))
        return std::nullopt;
    // Fractions are accepted here, unlike in readInt(), because the value is a count of seconds;
    // dateFromSeconds() then limits its size.
    if (!v.isDouble()) {
        mismatch(error, member(path, QStringLiteral("createdAt")), "a number", v);
        return std::nullopt;
    }
    h.createdAt = dateFromSeconds(v.toDouble());

    if (!requiredBool(o, path, QStringLiteral("archived"), &h.archived, error))
        return std::nullopt;

    if (!optionalInt(o, path, QStringLiteral("goalAmount"), &h.goalAmount, error))
        return std::nullopt;

    // o.value() gives Undefined for a missing key, so absent and null both skip the block and
    // leave goalUnit as constructed.
    v = o.value(QStringLiteral("goalUnit"));
    if (!v.isUndefined() && !v.isNull()) {
        QString unit;
        if (!readString(v, member(path, QStringLiteral("goalUnit")), &unit, error))
            return std::nullopt;
        h.goalUnit = unit;
    }

    v = o.value(QStringLiteral("progress"));
    if (!v.isUndefined() && !v.isNull()) {
        const QString progressPath = member(path, QStringLiteral("progress"));
        if (!v.isObject()) {
            mismatch(error, progressPath, "an object", v);
            return std::nullopt;
        }
        QMap<QString, int> amounts;
        const QJsonObject p = v.toObject();
        for (auto it = p.constBegin(); it != p.constEnd(); ++it) {
            int n = 0;
            if (!readInt(it.value(), member(progressPath, it.key()), &n, error))
                return std::nullopt;
            amounts.insert(it.key(), n);
        }
        h.progress = amounts;
    }
    return h;
}

// --- HabitFeatures

QJsonObject HabitFeatures::toJson() const
{
    // All five members are written even when false, because fromJson() treats each as required.
    return {
        {QStringLiteral("today"), today},
        {QStringLiteral("history"), history},
        {QStringLiteral("autoTracking"), autoTracking},
        {QStringLiteral("reminders"), reminders},
        {QStringLiteral("hasOnboarded"), hasOnboarded},
    };
}

std::optional<HabitFeatures> HabitFeatures::fromJson(const QJsonValue &value, const QString &path, HabitDecodingError *error)
{
    if (!value.isObject()) {
        mismatch(error, path, "an object", value);
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    HabitFeatures f;
    // A missing switch is an error, not a default: an object without "reminders" is refused even
    // if the other four are fine.
    if (!requiredBool(o, path, QStringLiteral("today"), &f.today, error) ||
        !requiredBool(o, path, QStringLiteral("history"), &f.history, error) ||
        !requiredBool(o, path, QStringLiteral("autoTracking"), &f.autoTracking, error) ||
        !requiredBool(o, path, QStringLiteral("reminders"), &f.reminders, error) ||
        !requiredBool(o, path, QStringLiteral("hasOnboarded"), &f.hasOnboarded, error))
        return std::nullopt;
    return f;
}
