#include "RephraseClient.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
RephraseClient *g_shared = nullptr;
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

bool RephraseClient::isEnabled() const
{
    return AITaskFormatter::shared()->isEnabled();
}

RephraseClient::Cancel RephraseClient::rephrase(const QString &, const AITaskFormatter::Context &, Done done)
{
    // The gates in their order: the switch, then the birth date. No birth date can be stored on
    // this build yet, so an enabled request stops at the age gate.
    AITaskFormatter::FormatterError error;
    error.kind = isEnabled() ? AITaskFormatter::FormatterError::AgeUnknown : AITaskFormatter::FormatterError::Disabled;
    auto cancelled = std::make_shared<bool>(false);
    QTimer::singleShot(0, this, [done = std::move(done), error, cancelled] {
        if (!*cancelled && done)
            done(error);
    });
    return [cancelled] { *cancelled = true; };
}
