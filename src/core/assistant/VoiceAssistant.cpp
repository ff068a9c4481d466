#include "VoiceAssistant.h"

namespace {
VoiceAssistant *g_shared = nullptr;
}

VoiceAssistant::VoiceAssistant(QObject *parent) : QObject(parent) {}

VoiceAssistant::~VoiceAssistant()
{
    if (g_shared == this)
        g_shared = nullptr;
}

VoiceAssistant *VoiceAssistant::shared()
{
    if (!g_shared)
        g_shared = new VoiceAssistant();
    return g_shared;
}

void VoiceAssistant::setShared(VoiceAssistant *instance)
{
    g_shared = instance;
}
