#include "AIAskPipeline.h"

#include "AIKeyStore.h"

#include "account/AgeGate.h"
#include "foundation/WebScheduler.h"

#include <QTimer>

namespace {
using FE = AITaskFormatter::FormatterError;
} // namespace

AIAskPipeline::AIAskPipeline(const Services &services)
    : m_ageGate(services.ageGate),
      m_keys(services.keys),
      m_scheduler(services.scheduler),
      m_context(services.context),
      m_providers(services.providers)
{}

void AIAskPipeline::finishLater(const AIRequest &handle, TextDone done, TextResult result)
{
    AIRequest keep = handle; // held until the request ends
    QTimer::singleShot(0, m_context, [keep, done = std::move(done), result = std::move(result)] {
        const auto h = keep;
        if (!h || h->isCancelled() || !done)
            return;
        done(result);
    });
}

AIRequest AIAskPipeline::ask(bool enabled, const QString &system, const QString &user, int maxTokens, bool quick, TextDone done)
{
    auto handle = std::make_shared<AIRequestHandle>();
    // Nothing reaches the caller after a cancel.
    TextDone guarded = [keep = handle, done = std::move(done)](const TextResult &r) {
        const auto h = keep;
        if (!h || h->isCancelled() || !done)
            return;
        done(r);
    };
    const AIPrompt prompt{system, AITaskFormatter::redact(user), maxTokens, quick};

    if (!enabled) {
        finishLater(handle, guarded, FE::of(FE::Disabled));
        return handle;
    }
    const auto adult = m_ageGate->meetsAIMinimum();
    if (!adult) {
        finishLater(handle, guarded, FE::of(FE::AgeUnknown));
        return handle;
    }
    if (!*adult) {
        finishLater(handle, guarded, FE::of(FE::AgeRestricted));
        return handle;
    }

    AIRequest keep = handle; // held until the request ends
    m_keys->read([this, keep, prompt, guarded](std::optional<QString> key) {
        const AIRequest handle = keep;
        if (!handle || handle->isCancelled())
            return;
        if (!key || key->isEmpty()) {
            guarded(FE::of(FE::MissingAPIKey));
            return;
        }
        const auto provider = AITaskFormatter::detect(*key);
        if (!provider) {
            guarded(FE::of(FE::UnrecognizedKey));
            return;
        }
        AIProvider *service = m_providers.at(size_t(*provider));
        const QString k = *key;
        if (!service->retriesOnce()) {
            service->ask(prompt, k, handle, guarded);
            return;
        }
        retryingOnce([service, prompt, k,
                      handle](TextDone attemptDone) { service->ask(prompt, k, handle, std::move(attemptDone)); },
                     handle, guarded);
    });
    return handle;
}

bool AIAskPipeline::isRetried(const FE &e)
{
    switch (e.kind) {
    case FE::RateLimited:
    case FE::Network:
    case FE::EmptyResponse:
    case FE::TimedOut:
        return true;
    case FE::Server:
        return e.status == 408 || (e.status >= 500 && e.status <= 599);
    default:
        return false;
    }
}

void AIAskPipeline::retryingOnce(std::function<void(TextDone)> operation, const AIRequest &handle, TextDone done)
{
    QPointer<QObject> context = m_context;
    WebScheduler *scheduler = m_scheduler;
    AIRequest keep = handle; // held until the request ends
    operation([context, scheduler, keep, operation, done](const TextResult &r) {
        const AIRequest h = keep;
        if (!context || !h || h->isCancelled())
            return;
        const auto *e = std::get_if<FE>(&r);
        if (!e || !isRetried(*e)) {
            done(r);
            return;
        }
        auto cancelId = std::make_shared<int>(0);
        const WebScheduler::Handle timer = scheduler->after(1.0, context, [keep, operation, done, cancelId] {
            const AIRequest h = keep;
            if (!h || h->isCancelled())
                return;
            h->forget(*cancelId);
            operation(done);
        });
        *cancelId = h->onCancel([context, scheduler, timer] {
            if (context)
                scheduler->cancel(timer);
        });
    });
}
