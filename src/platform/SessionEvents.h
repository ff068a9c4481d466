#pragma once

#include <functional>

// Screen lock, sleep and power-off of the login session.
class SessionEvents
{
public:
    virtual ~SessionEvents() = default;

    // False where the login session cannot be watched: the watches are refused (false), so no
    // power-off, lock or sleep is ever reported, and no power-off is held back.
    virtual bool isAvailable() const { return false; }

    // Calls `handler` on the main thread each time the system is about to power off or
    // restart, before it asks the applications to quit. False (and `handler` is never called)
    // when the signal cannot be watched.
    virtual bool watchPowerOff(std::function<void()> handler)
    {
        (void)handler;
        return false;
    }

    // While `hold` is true, asks the system to hold back power-off and sleep for a moment, so
    // the power-off handlers have run before the applications are asked to quit. The hold is
    // let go as soon as they have run, and taken again if the power-off is called off.
    virtual void holdShutdown(bool hold) { (void)hold; }

    // Changes of the login session that stop the measuring of screen time.
    enum class SessionChange {
        Locked,
        Unlocked, // the screen lock
        WillSleep,
        DidWake, // the system's sleep
        ScreensOff,
        ScreensOn, // the screen saver / screens off
        ResignedActive,
        BecameActive, // the session switched away and back
    };
    // Calls `handler` on the main thread for each change. False (and `handler` is never called)
    // when nothing can be watched.
    virtual bool watchSessionChanges(std::function<void(SessionChange)> handler)
    {
        (void)handler;
        return false;
    }
};
