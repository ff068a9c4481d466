#pragma once

#include "platform/InputState.h"

#include <utility>

// Test stand-in; the test sets the idle time. With `watches` set, a watch for input is kept
// until the test plays the user's input (`userInput()`) or fires it as it is (`fireWatch()`).
class FakeInputState : public InputState
{
public:
    bool isAvailable() const override { return available; }
    std::optional<double> secondsSinceLastInput() override { return idle; }
    bool watchForInput(std::function<void()> onInput) override
    {
        ++watchCalls;
        if (!watches)
            return false;
        watcher = std::move(onInput);
        return true;
    }
    void stopWatchingForInput() override { watcher = nullptr; }

    std::optional<quint32> modifierFlags() override { return flags; }
    std::optional<double> secondsSinceOtherInput() override { return otherInput; }
    bool watchKeyEvents(std::function<void()> onEvent) override
    {
        if (!reportsKeyEvents)
            return false;
        keyWatcher = std::move(onEvent);
        return true;
    }
    void stopWatchingKeyEvents() override { keyWatcher = nullptr; }
    // A modifier goes down or up: the flag word changes and a raw event is reported.
    void setFlags(std::optional<quint32> word)
    {
        flags = word;
        if (keyWatcher)
            keyWatcher();
    }

    bool isWatched() const { return bool(watcher); }
    // The user touches a key: the idle time restarts and a watch fires.
    void userInput()
    {
        idle = 0.0;
        fireWatch();
    }
    void fireWatch()
    {
        if (auto w = std::exchange(watcher, nullptr))
            w();
    }

    bool available = true;
    std::optional<double> idle = 0.0;
    bool watches = false;
    int watchCalls = 0;
    std::function<void()> watcher;

    std::optional<quint32> flags = 0u;
    std::optional<double> otherInput;
    bool reportsKeyEvents = true;
    std::function<void()> keyWatcher;
};
