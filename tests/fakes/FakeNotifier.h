#pragma once

#include "platform/Notifier.h"

// Test stand-in; grows with what the tests of the service need.
class FakeNotifier : public Notifier
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
