#include "ElevenLabsVoice.h"

const QString ElevenLabsVoice::kService = QStringLiteral("com.sarvel.SarvelMeboApp.elevenlabs");

namespace {
ElevenLabsVoice *g_shared = nullptr;
}

ElevenLabsVoice::ElevenLabsVoice(QObject *parent) : QObject(parent) {}

ElevenLabsVoice::~ElevenLabsVoice()
{
    if (g_shared == this)
        g_shared = nullptr;
}

ElevenLabsVoice *ElevenLabsVoice::shared()
{
    if (!g_shared)
        g_shared = new ElevenLabsVoice();
    return g_shared;
}

void ElevenLabsVoice::setShared(ElevenLabsVoice *instance)
{
    g_shared = instance;
}

void ElevenLabsVoice::setHasKey(bool value)
{
    if (m_hasKey == value)
        return;
    m_hasKey = value;
    emit hasKeyChanged();
}
