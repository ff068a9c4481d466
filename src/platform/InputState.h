#pragma once

#include <QtGlobal>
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

    // --- Hold-to-talk key

    // The keyboard's modifier-flag word as the hold key reads it: device-independent flags in
    // the high bits and side-specific bits in the low ones. The keys of a PC keyboard sit in the
    // places the hold key's settings name them: Alt is Option, Left Ctrl is Control, Right Ctrl
    // plays Command's part (reported as `command | rightCommand`), Super is Function (no side).
    // Shift and Caps Lock are what they say.
    enum ModifierFlag : quint32 {
        leftControl = 0x01,
        leftShift = 0x02,
        rightShift = 0x04,
        leftCommand = 0x08,
        rightCommand = 0x10,
        leftOption = 0x20,
        rightOption = 0x40,
        rightControl = 0x2000,
        sideBits = 0x207F,
        capsLock = 1u << 16,
        shift = 1u << 17,
        control = 1u << 18,
        option = 1u << 19,
        command = 1u << 20,
        numericPad = 1u << 21,
        function = 1u << 23,
    };

    // The modifier-flag word now; none when the display server cannot be asked. A quick call.
    virtual std::optional<quint32> modifierFlags() { return std::nullopt; }

    // Seconds since the last press of a key that is not a modifier (Shift, Ctrl, Alt, Super, Caps
    // Lock), or of the left or right mouse button, in the session; none when it cannot be told.
    // No key codes are kept.
    virtual std::optional<double> secondsSinceOtherInput() { return std::nullopt; }

    // Calls `onEvent` on the main thread soon after each raw key or button press or release, so
    // a poller can sleep while nothing is held. Replaces an earlier watch. False when this
    // desktop cannot report them; the hold key then does nothing (no poller runs without it).
    virtual bool watchKeyEvents(std::function<void()> /*onEvent*/) { return false; }
    virtual void stopWatchingKeyEvents() {}

    // The instance the application installed, for the views' registrations; asserts when none is.
    static InputState *shared();
    static void setShared(InputState *instance);
};
