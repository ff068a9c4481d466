#pragma once

#include "platform/InputState.h"

// Test stand-in; grows with what the tests of the service need.
class FakeInputState : public InputState
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
