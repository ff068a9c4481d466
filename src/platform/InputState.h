#pragma once

#include <functional>
#include <optional>

// Time since the last input event and the state of a held key.
class InputState
{
public:
    virtual ~InputState() = default;

    // False where the display server cannot be asked: the idle time reads as unknown (none) and
    // watching for input is refused.
    virtual bool isAvailable() const { return false; }

    // Seconds since the last keyboard, pointer or other input event of the session; none when
    // it cannot be told. A quick call to the display server.
    virtual std::optional<double> secondsSinceLastInput() { return std::nullopt; }

    // Calls `onInput` once, later and on the calling (main) thread, at the user's next input
    // event: when the idle time falls below what it is now, or soon when there was input in the
    // last second. Also called when the watch breaks down, so the caller reads the idle time to
    // tell. Replaces a watch not yet fired. False when this desktop cannot tell; the caller then
    // keeps reading the idle time.
    virtual bool watchForInput(std::function<void()> /*onInput*/) { return false; }
    // Drops a watch that has not fired.
    virtual void stopWatchingForInput() {}

    // The instance the process uses; until one is installed, an unavailable one.
    static InputState *shared();
    static void setShared(InputState *instance);
};
