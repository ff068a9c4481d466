#include "SpeechRecognizer.h"

namespace {
SpeechRecognizer *g_instance = nullptr;
}

SpeechRecognizer *SpeechRecognizer::shared()
{
    static SpeechRecognizer unavailable;
    return g_instance ? g_instance : &unavailable;
}

void SpeechRecognizer::setShared(SpeechRecognizer *instance)
{
    g_instance = instance;
}
