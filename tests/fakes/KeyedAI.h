#pragma once

#include "StandInServices.h"

#include "ai/AITaskFormatter.h"

// The AI client on the stand-in services, with a key the test stores or forgets at once (as a
// Claude key); nothing reaches the keyring and nothing is sent.
class KeyedAI : public AITaskFormatter
{
public:
    explicit KeyedAI(AgeGate *gate) : AITaskFormatter(standInAIServices(gate)) {}
    void setKey(bool stored)
    {
        m_provider = stored ? std::optional(Provider::Claude) : std::nullopt;
        emit providerChanged();
    }
};
