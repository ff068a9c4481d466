#pragma once

#include "ai/AIProvider.h"

// ChatGPT: chat completions with a bearer key, trying the models of openAIModels() in order
// while the key may not use one.
class OpenAIProvider final : public AIProvider
{
public:
    using AIProvider::AIProvider;

    void ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done) override;

private:
    void askModel(const AIPrompt &prompt, const QString &key, int modelIndex, const AIRequest &handle, TextDone done);
};
