#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <optional>

// One focus step of a session goal.
struct MeboMilestone
{
    QUuid id = QUuid::createUuid();
    QString text;
    bool isDone = false;

    QJsonObject toJson() const;
    static std::optional<MeboMilestone> fromJson(const QJsonValue &v);
    QVariantMap toVariantMap() const;
    bool operator==(const MeboMilestone &) const = default;
};

// One note of the user's own.
struct MeboProjectNote
{
    QUuid id = QUuid::createUuid();
    QString title;
    QString body;
    QDateTime updatedAt;

    QJsonObject toJson() const;
    static std::optional<MeboProjectNote> fromJson(const QJsonValue &v);
    QVariantMap toVariantMap() const;
    bool operator==(const MeboProjectNote &o) const
    {
        return id == o.id && title == o.title && body == o.body && updatedAt == o.updatedAt;
    }
};

// Per-day focus counters of one account.
struct FocusStats
{
    using Table = QMap<QString, qint64>;
    Table focusSecondsByDay;
    Table sessionsByDay;
    Table appUsageCounts;
    Table distractionsByDay;
    std::optional<Table> pauseReasons;
    std::optional<QStringList> otherPauseNotes;

    QJsonObject toJson() const;
    static std::optional<FocusStats> fromJson(const QJsonValue &v);
    QVariantMap toVariantMap() const;
    bool operator==(const FocusStats &) const = default;
};

// The running session as kept on disk, so it survives an update or a power-off.
struct SavedSession
{
    QString goal;
    QDateTime endDate;
    qint64 totalSeconds = 0;
    qint64 plannedSeconds = 0;
    bool shieldOn = true;
    qint64 distractions = 0;

    QJsonObject toJson() const;
    static std::optional<SavedSession> fromJson(const QJsonValue &v);
};

// What the celebration card shows about the last session.
struct CompletedSession
{
    QUuid id = QUuid::createUuid();
    QString goal;
    qint64 minutes = 0;
    qint64 stepsDone = 0;
    qint64 stepsTotal = 0;
    qint64 distractionsBlocked = 0;
    bool endedEarly = false;

    QVariantMap toVariantMap() const;
    bool operator==(const CompletedSession &) const = default;
};

namespace SessionJson {
// A JSON number that holds a whole number, else nothing.
std::optional<qint64> wholeNumber(const QJsonValue &v);
QString uuidText(const QUuid &id);
std::optional<QUuid> uuid(const QJsonValue &v);
} // namespace SessionJson
