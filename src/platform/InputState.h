#pragma once

#include <optional>

// Time since the last input event and the state of a held key.
class InputState
{
public:
    virtual ~InputState() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // Seconds since the last keyboard, pointer or other input event of the session; none when
    // it cannot be told. A quick call to the display server.
    virtual std::optional<double> secondsSinceLastInput() { return std::nullopt; }

    // The instance the process uses; until one is installed, an unavailable one.
    static InputState *shared();
    static void setShared(InputState *instance);
};
