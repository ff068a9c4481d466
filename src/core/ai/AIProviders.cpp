#include "AIProviders.h"

#include "ClaudeProvider.h"
#include "GeminiProvider.h"
#include "OpenAIProvider.h"

#include "foundation/Graphemes.h"

namespace AIProviders {

namespace {
using L = QLatin1String;

bool hasKeyShape(const QString &key)
{
    if (Graphemes::count(key) < 20)
        return false;
    for (const QChar c : key) {
        if (c.isSpace())
            return false;
    }
    return true;
}
} // namespace

const std::array<Description, count> &all()
{
    static const std::array<Description, count> table = {{
        {Provider::Claude, L("Claude"), L("claude"), L("sk-ant-"), KeyForm::Prefix, L("anthropic"),
         L("https://api.anthropic.com"), L("claude-sonnet-5"),
         [](const Services &s) -> std::unique_ptr<AIProvider> { return std::make_unique<ClaudeProvider>(s.transport); }},
        {Provider::OpenAI, L("ChatGPT"), L("openAI"), L("sk-"), KeyForm::PrefixAndShape, L("openai"),
         L("https://api.openai.com"), L("gpt-4.1-mini"),
         [](const Services &s) -> std::unique_ptr<AIProvider> { return std::make_unique<OpenAIProvider>(s.transport); }},
        {Provider::Gemini, L("Gemini"), L("gemini"), L(), KeyForm::Shape, L("gemini"),
         L("https://generativelanguage.googleapis.com"), L("newest Flash model your key can use"),
         [](const Services &s) -> std::unique_ptr<AIProvider> {
             return std::make_unique<GeminiProvider>(GeminiProvider::Services{s.transport, s.keys, s.prefs, s.clock});
         }},
    }};
    return table;
}

const Description &of(Provider p)
{
    const Description &d = all().at(std::size_t(p));
    Q_ASSERT(d.provider == p);
    return d;
}

std::optional<Provider> fromRawValue(const QString &raw)
{
    for (const Description &d : all()) {
        if (d.rawValue == raw)
            return d.provider;
    }
    return std::nullopt;
}

std::optional<Provider> detect(const QString &key)
{
    const bool shaped = hasKeyShape(key);
    for (const Description &d : all()) {
        const bool prefixed = !d.keyPrefix.isEmpty() && key.startsWith(d.keyPrefix);
        switch (d.keyForm) {
        case KeyForm::Prefix:
            if (prefixed)
                return d.provider;
            break;
        case KeyForm::PrefixAndShape:
            if (prefixed && shaped)
                return d.provider;
            break;
        case KeyForm::Shape:
            if (shaped)
                return d.provider;
            break;
        }
    }
    return std::nullopt;
}

} // namespace AIProviders
