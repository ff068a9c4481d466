#pragma once

#include "platform/SpeechRecognizer.h"

// Test stand-in; grows with what the tests of the service need.
class FakeSpeechRecognizer : public SpeechRecognizer
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
