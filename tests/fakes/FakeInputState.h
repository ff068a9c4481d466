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
};
