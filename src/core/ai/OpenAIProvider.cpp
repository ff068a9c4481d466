#include "OpenAIProvider.h"

#include "AITransport.h"

#include <QJsonArray>

namespace {
using FE = AITaskFormatter::FormatterError;
using Provider = AITaskFormatter::Provider;

const QString kOpenAIPlatform = QStringLiteral("platform.openai.com");
} // namespace

void OpenAIProvider::ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done)
{
    askModel(prompt, key, 0, handle, std::move(done));
}

void OpenAIProvider::askModel(const AIPrompt &prompt, const QString &key, int modelIndex, const AIRequest &handle, TextDone done)
{
    const QStringList &models = AITaskFormatter::openAIModels();
    QNetworkRequest request(AITransport::endpoint(Provider::OpenAI, QStringLiteral("/v1/chat/completions")));
    request.setRawHeader("authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("content-type", "application/json");
    const QJsonObject body{
        {QStringLiteral("model"), models.at(modelIndex)},
        {QStringLiteral("max_completion_tokens"), prompt.maxTokens},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), prompt.system}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt.user}}}},
    };
    AIRequest keep = handle; // held until the request ends
    // Replies arrive only while the transport's owner, which owns this provider, lives.
    m_transport->sendForText(
        "POST", request, QJsonDocument(body).toJson(QJsonDocument::Compact),
        AITaskFormatter::requestTimeout(prompt.maxTokens, prompt.quick), handle, done,
        [this, keep, prompt, key, modelIndex, done](const AITransport::Reply &reply) {
            const QJsonObject json = AIReply::object(reply.body).value_or(QJsonObject());
            if (reply.status == 200) {
                const QJsonArray choices = json.value(QStringLiteral("choices")).toArray();
                const QString text = choices.isEmpty()
                    ? QString()
                    : AIReply::string(
                          choices.at(0).toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content")));
                if (text.trimmed().isEmpty())
                    done(FE::of(FE::EmptyResponse));
                else
                    done(text);
                return;
            }
            const QJsonObject error = json.value(QStringLiteral("error")).toObject();
            const QString message = AIReply::string(error.value(QStringLiteral("message")));
            const QString code = AIReply::string(error.value(QStringLiteral("code")));
            const bool last = modelIndex + 1 >= AITaskFormatter::openAIModels().size();
            switch (reply.status) {
            case 401:
                done(FE::of(FE::InvalidKey, Provider::OpenAI));
                return;
            case 403:
            case 404:
                if (!last) {
                    if (const AIRequest h = keep)
                        askModel(prompt, key, modelIndex + 1, h, done);
                    return;
                }
                if (reply.status == 403)
                    done(FE::of(FE::KeyBlocked, Provider::OpenAI, 0,
                                QStringLiteral(
                                    "ChatGPT didn't allow this key to use a model Sarvel can use. Check the key's project and permissions at ") +
                                    kOpenAIPlatform + QStringLiteral(", or create a new key there.")));
                else
                    done(FE::of(FE::KeyBlocked, Provider::OpenAI, 0,
                                QStringLiteral("ChatGPT has no model Sarvel can use for this key. Check the key's project at ") +
                                    kOpenAIPlatform + QStringLiteral(", or create a new key there.")));
                return;
            case 429:
                if (code == QLatin1String("insufficient_quota"))
                    done(FE::of(
                        FE::KeyBlocked, Provider::OpenAI, 0,
                        QStringLiteral("This ChatGPT key has no credit left. Add credit at ") + kOpenAIPlatform +
                            QStringLiteral(
                                "/settings/organization/billing, or paste a different key. A ChatGPT Plus subscription doesn't include API credit.")));
                else
                    done(FE::of(FE::RateLimited, Provider::OpenAI));
                return;
            default:
                done(FE::of(FE::Server, Provider::OpenAI, reply.status, message));
            }
        });
}
