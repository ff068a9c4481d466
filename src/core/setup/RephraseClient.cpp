#include "RephraseClient.h"

#include <type_traits>

namespace {
RephraseClient *g_shared = nullptr;
}

RephraseClient::RephraseClient(AITaskFormatter *formatter, QObject *parent)
    : QObject(parent), m_formatter(formatter ? formatter : AITaskFormatter::shared())
{
    connect(m_formatter, &AITaskFormatter::isEnabledChanged, this, &RephraseClient::isEnabledChanged);
}

RephraseClient *RephraseClient::shared()
{
    if (!g_shared)
        g_shared = new RephraseClient();
    return g_shared;
}

void RephraseClient::setShared(RephraseClient *instance)
{
    g_shared = instance;
}

AITaskFormatter *RephraseClient::formatter() const
{
    // A client that outlived its formatter (one test's shared instance) asks the current one.
    return m_formatter ? m_formatter.data() : AITaskFormatter::shared();
}

bool RephraseClient::isEnabled() const
{
    return formatter()->isEnabled();
}

RephraseClient::Cancel RephraseClient::rephrase(const QString &goal, const AITaskFormatter::Context &context, Done done)
{
    static_assert(std::is_same_v<Result, AITaskFormatter::TextResult>);
    const AIRequest request = formatter()->rephrase(goal, context, std::move(done));
    return [request] {
        if (request)
            request->cancel();
    };
}
