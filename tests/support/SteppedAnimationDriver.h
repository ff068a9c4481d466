#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

// A stepped animation clock for tests: once installed, animations move only when a test calls
// stepBy(), by exactly the milliseconds it asks for.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return m_now - m_startedAt; }
    void stepBy(int ms)
    {
        // Animations begin through queued calls; let them register before time moves.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        m_now += ms;
        advance();
    }

protected:
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};
