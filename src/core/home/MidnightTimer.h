#pragma once

#include "foundation/Clock.h"

#include <QObject>
#include <QTimer>

// One single shot at the next local midnight, armed again each time it fires, so day figures
// move on when the day does. It lives only as long as the view that needs it.
class MidnightTimer : public QObject
{
    Q_OBJECT
public:
    explicit MidnightTimer(Clock *clock, QObject *parent = nullptr);

    // Milliseconds from `now` to the start of the next local day (at least 1).
    static qint64 msecsToNextMidnight(const QDateTime &now);

    void start();
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // The shot's work; public so tests can step past midnight.
    void fire();

signals:
    void passed();

private:
    Clock *m_clock;
    QTimer m_timer;
};
