#include "SpeechSynthesizer.h"

namespace {
SpeechSynthesizer *g_instance = nullptr;
}

SpeechSynthesizer *SpeechSynthesizer::shared()
{
    static SpeechSynthesizer unavailable;
    return g_instance ? g_instance : &unavailable;
}

void SpeechSynthesizer::setShared(SpeechSynthesizer *instance)
{
    g_instance = instance;
}
