#pragma once

#include "ai/AIProvider.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <variant>

class AIKeyStore;
class AgeGate;
class WebScheduler;

// The way of every request to the student's AI: redaction, the gates in their order (the
// switch, the age, the key), the provider of the stored key, one retry a second later for a
// failure worth retrying, and answers that come later on the main thread, never inside the
// call and never after a cancel.
class AIAskPipeline
{
public:
    using TextResult = AITaskFormatter::TextResult;
    using FormatterError = AITaskFormatter::FormatterError;
    using TextDone = std::function<void(const TextResult &)>;

    struct Services
    {
        AgeGate *ageGate = nullptr;
        const AIKeyStore *keys = nullptr;
        WebScheduler *scheduler = nullptr; // the retry's wait
        QObject *context = nullptr; // answers are dropped once it is gone
        // By AITaskFormatter::Provider.
        std::array<AIProvider *, AIProviders::count> providers{};
    };

    explicit AIAskPipeline(const Services &services);

    AIRequest ask(bool enabled, const QString &system, const QString &user, int maxTokens, bool quick, TextDone done);

    // A typed request on top of ask(): `read` turns the provider's text into the answer.
    template <class R>
    AIRequest askFor(bool enabled, const QString &system, const QString &user, int maxTokens, bool quick,
                     std::function<std::variant<R, FormatterError>(const QString &)> read,
                     std::function<void(const std::variant<R, FormatterError> &)> done)
    {
        return ask(enabled, system, user, maxTokens, quick, [read = std::move(read), done = std::move(done)](const TextResult &r) {
            if (!done)
                return;
            if (const auto *e = std::get_if<FormatterError>(&r))
                done(*e);
            else
                done(read(std::get<QString>(r)));
        });
    }

    // Whether a failure is worth one more try.
    static bool isRetried(const FormatterError &error);

private:
    void retryingOnce(std::function<void(TextDone)> operation, const AIRequest &handle, TextDone done);
    void finishLater(const AIRequest &handle, TextDone done, TextResult result);

    AgeGate *m_ageGate;
    const AIKeyStore *m_keys;
    WebScheduler *m_scheduler;
    QPointer<QObject> m_context;
    std::array<AIProvider *, AIProviders::count> m_providers;
};
