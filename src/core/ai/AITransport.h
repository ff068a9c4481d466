#pragma once

#include "ai/AITaskFormatter.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <variant>

class WebScheduler;

// How a provider's request travels: only to the provider's own host, with a time-out on the
// scheduler, aborted by a cancel. Answers come back while `context` lives.
class AITransport
{
public:
    struct Reply
    {
        QByteArray body;
        int status = 0;
    };
    using Result = std::variant<Reply, AITaskFormatter::FormatterError>;

    AITransport(WebScheduler *scheduler, QObject *context) : m_scheduler(scheduler), m_context(context) {}

    // The most read of a provider's answer (a reply of at most 900 tokens, or the list of
    // models): a body past it ends the request as a network failure with this description.
    static constexpr qint64 kMaxReplyBytes = 2 * 1024 * 1024;
    static QString tooLargeDescription() { return QStringLiteral("the answer was too large to read."); }

    // The provider's base address: its https host, or an override that is https or plain http
    // on this machine.
    static QUrl base(AITaskFormatter::Provider provider);
    static QUrl endpoint(AITaskFormatter::Provider provider, const QString &path);

    void send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, double timeoutSeconds,
              const AIRequest &handle, std::function<void(const Result &)> done) const;
    // As send(), for a request that asks for text: a transport failure goes to `failed`, an
    // answer (any status) to `answered`.
    void sendForText(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body, double timeoutSeconds,
                     const AIRequest &handle, std::function<void(const AITaskFormatter::TextResult &)> failed,
                     std::function<void(const Reply &)> answered) const;

    WebScheduler *scheduler() const { return m_scheduler; }
    QObject *context() const { return m_context; }

private:
    WebScheduler *m_scheduler;
    QPointer<QObject> m_context;
};
