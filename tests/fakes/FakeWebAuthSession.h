#pragma once

#include "platform/WebAuthSession.h"

// Test stand-in; grows with what the tests of the service need.
class FakeWebAuthSession : public WebAuthSession
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
