#pragma once

// The clock that dates every record: the wall clock, or for tests one that started at a given
// instant and runs on from it.

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <optional>

class Clock
{
public:
    // From now on the clock reads `start` plus the time since this call.
    void startAt(const QDateTime &start);

    QDateTime now() const;
    qint64 nowSecs() const { return now().toSecsSinceEpoch(); }
    QString isoNow() const { return now().toString(Qt::ISODateWithMs); }

private:
    std::optional<QDateTime> m_start;
    QElapsedTimer m_sinceStart;
};
