#pragma once

#include "platform/ScriptRunner.h"

// Test stand-in; grows with what the tests of the service need.
class FakeScriptRunner : public ScriptRunner
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
