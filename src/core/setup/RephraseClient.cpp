#include "RephraseClient.h"
#include "platform/Installed.h"

#include <type_traits>

namespace {
RephraseClient *g_shared = nullptr;
}

RephraseClient::RephraseClient(AITaskFormatter *formatter, QObject *parent) : QObject(parent), m_formatter(formatter)
{
    if (formatter)
        connect(formatter, &AITaskFormatter::isEnabledChanged, this, &RephraseClient::isEnabledChanged);
}

RephraseClient *RephraseClient::shared()
{
    return installedInstance(g_shared, "RephraseClient");
}

void RephraseClient::setShared(RephraseClient *instance)
{
    g_shared = instance;
}

bool RephraseClient::isEnabled() const
{
    return m_formatter && m_formatter->isEnabled();
}

RephraseClient::Cancel RephraseClient::rephrase(const QString &goal, const AITaskFormatter::Context &context, Done done)
{
    static_assert(std::is_same_v<Result, AITaskFormatter::TextResult>);
    // Without a formatter (gone at quit) nobody answers.
    if (!m_formatter)
        return [] {};
    const AIRequest request = m_formatter->rephrase(goal, context, std::move(done));
    return [request] {
        if (request)
            request->cancel();
    };
}
