#pragma once

#include "ai/AIProvider.h"

// Claude: the Messages API with the key in "x-api-key".
class ClaudeProvider final : public AIProvider
{
public:
    using AIProvider::AIProvider;

    void ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done) override;
};
