#pragma once

#include "VoiceAssistant.h"

#include <QString>
#include <QVariantMap>

// The moving band above the assistant's status line: what its web page is told in each phase,
// and how bright it stands.
namespace AssistantAurora {

// Idle: nothing; listening: the microphone level; thinking: a fixed level; speaking: a flag.
QVariantMap props(VoiceAssistant::Phase phase, float level);
// The level in steps of 0.05 (halves away from zero), written with two decimals and a point,
// so the page hears of it only when it crosses a step. Not clamped.
QString levelText(double level);
// Dim while idle.
double opacity(VoiceAssistant::Phase phase);
// How long a change of phase fades; none with reduced motion.
int fadeMilliseconds(bool reduceMotion);

} // namespace AssistantAurora
