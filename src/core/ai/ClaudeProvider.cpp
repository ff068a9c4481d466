#include "ClaudeProvider.h"

#include "AITransport.h"

#include <QJsonArray>

namespace {
using FE = AITaskFormatter::FormatterError;
using Provider = AITaskFormatter::Provider;
} // namespace

void ClaudeProvider::ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done)
{
    QNetworkRequest request(AITransport::endpoint(Provider::Claude, QStringLiteral("/v1/messages")));
    request.setRawHeader("x-api-key", key.toUtf8());
    request.setRawHeader("anthropic-version", "2023-06-01");
    request.setRawHeader("content-type", "application/json");
    const QJsonObject body{
        {QStringLiteral("model"), QStringLiteral("claude-sonnet-5")},
        {QStringLiteral("max_tokens"), prompt.maxTokens},
        {QStringLiteral("system"), prompt.system},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt.user}}}},
    };
    m_transport->sendForText("POST", request, QJsonDocument(body).toJson(QJsonDocument::Compact),
                             AITaskFormatter::requestTimeout(prompt.maxTokens, prompt.quick), handle, done,
                             [done](const AITransport::Reply &reply) {
                                 const QJsonObject json = AIReply::object(reply.body).value_or(QJsonObject());
                                 if (reply.status == 200) {
                                     QString text;
                                     for (const QJsonValue &part : json.value(QStringLiteral("content")).toArray()) {
                                         const QJsonObject o = part.toObject();
                                         if (AIReply::string(o.value(QStringLiteral("type"))) == QLatin1String("text") &&
                                             o.value(QStringLiteral("text")).isString())
                                             text += o.value(QStringLiteral("text")).toString();
                                     }
                                     if (text.trimmed().isEmpty())
                                         done(FE::of(FE::EmptyResponse));
                                     else
                                         done(text);
                                     return;
                                 }
                                 const QString message = AIReply::string(
                                     json.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")));
                                 if (reply.status == 401 || reply.status == 403)
                                     done(FE::of(FE::InvalidKey, Provider::Claude));
                                 else if (reply.status == 429)
                                     done(FE::of(FE::RateLimited, Provider::Claude));
                                 else
                                     done(FE::of(FE::Server, Provider::Claude, reply.status, message));
                             });
}
