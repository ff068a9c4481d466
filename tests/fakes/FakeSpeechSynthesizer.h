#pragma once

#include "platform/SpeechSynthesizer.h"

// Test stand-in; grows with what the tests of the service need.
class FakeSpeechSynthesizer : public SpeechSynthesizer
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
