#include "SessionRecords.h"

#include "foundation/ReferenceDate.h"

#include <cmath>

namespace SessionJson {

std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        return std::nullopt;
    if (d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        return std::nullopt;
    return v.toInteger(qint64(d));
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuid(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QString s = v.toString();
    // Only the plain 36-character form is a UUID text.
    if (s.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(s);
    if (id.isNull() && s != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace SessionJson

namespace {

QJsonObject tableToJson(const FocusStats::Table &t)
{
    QJsonObject o;
    for (auto it = t.begin(); it != t.end(); ++it)
        o.insert(it.key(), QJsonValue(it.value()));
    return o;
}

std::optional<FocusStats::Table> tableFromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    FocusStats::Table t;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto n = SessionJson::wholeNumber(it.value());
        if (!n)
            return std::nullopt;
        t.insert(it.key(), *n);
    }
    return t;
}

QVariantMap tableToVariant(const FocusStats::Table &t)
{
    QVariantMap m;
    for (auto it = t.begin(); it != t.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

} // namespace

QJsonObject MeboMilestone::toJson() const
{
    return {{QStringLiteral("id"), SessionJson::uuidText(id)}, {QStringLiteral("text"), text}, {QStringLiteral("isDone"), isDone}};
}

std::optional<MeboMilestone> MeboMilestone::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const auto id = SessionJson::uuid(o.value(QStringLiteral("id")));
    const QJsonValue text = o.value(QStringLiteral("text"));
    const QJsonValue done = o.value(QStringLiteral("isDone"));
    if (!id || !text.isString() || !done.isBool())
        return std::nullopt;
    MeboMilestone m;
    m.id = *id;
    m.text = text.toString();
    m.isDone = done.toBool();
    return m;
}

QVariantMap MeboMilestone::toVariantMap() const
{
    return {{QStringLiteral("id"), SessionJson::uuidText(id)}, {QStringLiteral("text"), text}, {QStringLiteral("isDone"), isDone}};
}

QJsonObject MeboProjectNote::toJson() const
{
    return {{QStringLiteral("id"), SessionJson::uuidText(id)},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("updatedAt"), ReferenceDate::toSeconds(updatedAt)}};
}

std::optional<MeboProjectNote> MeboProjectNote::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const auto id = SessionJson::uuid(o.value(QStringLiteral("id")));
    const QJsonValue title = o.value(QStringLiteral("title"));
    const QJsonValue body = o.value(QStringLiteral("body"));
    const QJsonValue updated = o.value(QStringLiteral("updatedAt"));
    if (!id || !title.isString() || !body.isString() || !updated.isDouble())
        return std::nullopt;
    const auto updatedAt = ReferenceDate::checkedFromSeconds(updated.toDouble());
    if (!updatedAt)
        return std::nullopt;
    MeboProjectNote n;
    n.id = *id;
    n.title = title.toString();
    n.body = body.toString();
    n.updatedAt = *updatedAt;
    return n;
}

QVariantMap MeboProjectNote::toVariantMap() const
{
    return {{QStringLiteral("id"), SessionJson::uuidText(id)},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("updatedAt"), updatedAt}};
}

QJsonObject FocusStats::toJson() const
{
    QJsonObject o{{QStringLiteral("focusSecondsByDay"), tableToJson(focusSecondsByDay)},
                  {QStringLiteral("sessionsByDay"), tableToJson(sessionsByDay)},
                  {QStringLiteral("appUsageCounts"), tableToJson(appUsageCounts)},
                  {QStringLiteral("distractionsByDay"), tableToJson(distractionsByDay)}};
    if (pauseReasons)
        o.insert(QStringLiteral("pauseReasons"), tableToJson(*pauseReasons));
    if (otherPauseNotes)
        o.insert(QStringLiteral("otherPauseNotes"), QJsonArray::fromStringList(*otherPauseNotes));
    return o;
}

std::optional<FocusStats> FocusStats::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    FocusStats s;
    const auto focus = tableFromJson(o.value(QStringLiteral("focusSecondsByDay")));
    const auto sessions = tableFromJson(o.value(QStringLiteral("sessionsByDay")));
    const auto apps = tableFromJson(o.value(QStringLiteral("appUsageCounts")));
    const auto distractions = tableFromJson(o.value(QStringLiteral("distractionsByDay")));
    if (!focus || !sessions || !apps || !distractions)
        return std::nullopt;
    s.focusSecondsByDay = *focus;
    s.sessionsByDay = *sessions;
    s.appUsageCounts = *apps;
    s.distractionsByDay = *distractions;

    const QJsonValue reasons = o.value(QStringLiteral("pauseReasons"));
    if (!reasons.isUndefined() && !reasons.isNull()) {
        const auto t = tableFromJson(reasons);
        if (!t)
            return std::nullopt;
        s.pauseReasons = *t;
    }
    const QJsonValue notes = o.value(QStringLiteral("otherPauseNotes"));
    if (!notes.isUndefined() && !notes.isNull()) {
        if (!notes.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue &e : notes.toArray()) {
            if (!e.isString())
                return std::nullopt;
            list.append(e.toString());
        }
        s.otherPauseNotes = list;
    }
    return s;
}

QVariantMap FocusStats::toVariantMap() const
{
    QVariantMap m{{QStringLiteral("focusSecondsByDay"), tableToVariant(focusSecondsByDay)},
                  {QStringLiteral("sessionsByDay"), tableToVariant(sessionsByDay)},
                  {QStringLiteral("appUsageCounts"), tableToVariant(appUsageCounts)},
                  {QStringLiteral("distractionsByDay"), tableToVariant(distractionsByDay)}};
    if (pauseReasons)
        m.insert(QStringLiteral("pauseReasons"), tableToVariant(*pauseReasons));
    if (otherPauseNotes)
        m.insert(QStringLiteral("otherPauseNotes"), *otherPauseNotes);
    return m;
}

QJsonObject SavedSession::toJson() const
{
    return {{QStringLiteral("goal"), goal},
            {QStringLiteral("endDate"), ReferenceDate::toSeconds(endDate)},
            {QStringLiteral("totalSeconds"), QJsonValue(totalSeconds)},
            {QStringLiteral("plannedSeconds"), QJsonValue(plannedSeconds)},
            {QStringLiteral("shieldOn"), shieldOn},
            {QStringLiteral("distractions"), QJsonValue(distractions)}};
}

std::optional<SavedSession> SavedSession::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue goal = o.value(QStringLiteral("goal"));
    const QJsonValue end = o.value(QStringLiteral("endDate"));
    const auto total = SessionJson::wholeNumber(o.value(QStringLiteral("totalSeconds")));
    const auto planned = SessionJson::wholeNumber(o.value(QStringLiteral("plannedSeconds")));
    const QJsonValue shield = o.value(QStringLiteral("shieldOn"));
    const auto distractions = SessionJson::wholeNumber(o.value(QStringLiteral("distractions")));
    if (!goal.isString() || !end.isDouble() || !total || !planned || !shield.isBool() || !distractions)
        return std::nullopt;
    const auto endDate = ReferenceDate::checkedFromSeconds(end.toDouble());
    if (!endDate)
        return std::nullopt;
    SavedSession s;
    s.goal = goal.toString();
    s.endDate = *endDate;
    s.totalSeconds = *total;
    s.plannedSeconds = *planned;
    s.shieldOn = shield.toBool();
    s.distractions = *distractions;
    return s;
}

QVariantMap CompletedSession::toVariantMap() const
{
    return {{QStringLiteral("id"), SessionJson::uuidText(id)},
            {QStringLiteral("goal"), goal},
            {QStringLiteral("minutes"), minutes},
            {QStringLiteral("stepsDone"), stepsDone},
            {QStringLiteral("stepsTotal"), stepsTotal},
            {QStringLiteral("distractionsBlocked"), distractionsBlocked},
            {QStringLiteral("endedEarly"), endedEarly}};
}
