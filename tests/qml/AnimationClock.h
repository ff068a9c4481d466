/*
 * Lets QML tests put in a stepped animation driver, advance it by given milliseconds and take it
 * out again.
 */
#pragma once

#include "SteppedAnimationDriver.h"

#include <QObject>

// The stepped animation clock for QML tests (AnimationClock.install(), step(ms)).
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
    // Null while no driver is installed, which makes a second install(), a stray uninstall() or an
    // early step() do nothing.
    SteppedAnimationDriver *m_driver = nullptr;
};
