#pragma once

#include <QDateTime>

// The time source every service reads, so tests can step time without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The wall clock; process-wide, never null.
    static Clock *system();
    // The clock the application installed for what QML makes; a test installs a manual one.
    static Clock *shared();
    static void setShared(Clock *instance);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that only moves when told to; for tests and previews.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0))) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }
    void advanceSeconds(double s) { advance(qint64(s * 1000.0)); }

private:
    QDateTime m_now;
};
