#pragma once

#include "foundation/Clock.h"
#include "session/SessionRecords.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class SessionFiles;

// The per-day focus counters of the active account: what the clock, the starts, the blocked
// attempts and the pauses add, the year they keep, their file and the week's figures.
class FocusStatsBook : public QObject
{
    Q_OBJECT

public:
    FocusStatsBook(Clock *clock, const SessionFiles *files, QObject *parent = nullptr);

    const FocusStats &stats() const { return m_stats; }
    // Replaces the whole table and announces it (an account's file, or none).
    void replace(const FocusStats &stats);
    void load();

    // Additions. They reach `statsChanged` when the table is next saved.
    void addFocusSeconds(qint64 seconds);
    void countStart(const QString &workspaceApp);
    void addDistractions(qint64 count);
    // A pause is announced at once.
    void recordPause(const QString &reasonText, const std::optional<QString> &otherNote);

    // Drops days older than a year, announces what changed and writes the file.
    void save();
    // The clock's save: at most every 30 seconds.
    void saveIfDue();

    QString todayKey() const;
    qint64 totalFocusSecondsToday() const;
    qint64 sessionsStartedToday() const;
    QStringList weekKeys() const;
    QList<qint64> focusSecondsThisWeek() const;
    QList<qint64> distractionAttemptsByDay() const;
    qint64 distractionAttemptsThisWeek() const;
    std::optional<QString> mostUsedApp() const;
    static QVariantList forViews(const QList<qint64> &figures);

signals:
    void statsChanged();

private:
    QList<qint64> thisWeek(const FocusStats::Table &table) const;

    Clock *m_clock;
    const SessionFiles *m_files;
    FocusStats m_stats;
    bool m_unpublished = false;
    QDateTime m_lastSave; // invalid: the distant past
};
