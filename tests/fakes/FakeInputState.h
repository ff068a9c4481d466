#pragma once

#include "platform/InputState.h"

// Test stand-in; the test sets the idle time.
class FakeInputState : public InputState
{
public:
    bool isAvailable() const override { return available; }
    std::optional<double> secondsSinceLastInput() override { return idle; }
    bool available = true;
    std::optional<double> idle = 0.0;
};
