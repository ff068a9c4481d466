#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QObject>

// A stepped animation clock for QML tests: once installed, animations move only when a test
// calls step(), by exactly the milliseconds it asks for.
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

class AnimationClock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void install()
    {
        if (m_driver)
            return;
        m_driver = new SteppedAnimationDriver;
        m_driver->install();
    }
    Q_INVOKABLE void uninstall()
    {
        if (!m_driver)
            return;
        m_driver->uninstall();
        delete m_driver;
        m_driver = nullptr;
    }
    Q_INVOKABLE void step(int ms)
    {
        if (m_driver)
            m_driver->stepBy(ms);
    }

private:
    SteppedAnimationDriver *m_driver = nullptr;
};
