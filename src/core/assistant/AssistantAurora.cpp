#include "AssistantAurora.h"

#include "foundation/PrintfFigure.h"

#include <cmath>

namespace AssistantAurora {

QString levelText(double level)
{
    const double stepped = std::round(level * 20.0) / 20.0;
    return printfFixed(stepped, 2);
}

QVariantMap props(VoiceAssistant::Phase phase, float level)
{
    switch (phase) {
    case VoiceAssistant::Phase::idle:
        return {};
    case VoiceAssistant::Phase::listening:
        return {{QStringLiteral("level"), levelText(double(level))}};
    case VoiceAssistant::Phase::thinking:
        return {{QStringLiteral("level"), QStringLiteral("0.45")}};
    case VoiceAssistant::Phase::speaking:
        return {{QStringLiteral("speaking"), QStringLiteral("1")}};
    }
    return {};
}

double opacity(VoiceAssistant::Phase phase)
{
    return phase == VoiceAssistant::Phase::idle ? 0.55 : 1.0;
}

int fadeMilliseconds(bool reduceMotion)
{
    return reduceMotion ? 0 : 300;
}

} // namespace AssistantAurora
