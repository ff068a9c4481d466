#pragma once

#include "ai/AITaskFormatter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

// One request to an AI service as the student's words and the system prompt make it.
struct AIPrompt
{
    QString system;
    QString user; // already redacted
    int maxTokens = 0;
    bool quick = false; // someone is waiting on the answer (the assistant)
};

class AITransport;

// One AI service behind the ask pipeline: builds the service's request, sends it with the
// student's key through the transport and reads the answer or the service's error.
class AIProvider
{
public:
    using TextDone = std::function<void(const AITaskFormatter::TextResult &)>;

    explicit AIProvider(const AITransport *transport) : m_transport(transport) {}
    virtual ~AIProvider() = default;

    // Asks once (a provider may walk its own models). `done` runs on the main thread, at most
    // once, and never after `handle` was cancelled.
    virtual void ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done) = 0;
    // Whether the pipeline tries a failed ask once more a second later.
    virtual bool retriesOnce() const { return true; }

protected:
    const AITransport *m_transport;
};

// Readers shared by the providers' replies.
namespace AIReply {
// The body as a JSON object; none when it is not one.
inline std::optional<QJsonObject> object(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

inline QString string(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}
} // namespace AIReply
