#include "AITransport.h"

#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "foundation/LogCategories.h"

#include <QNetworkReply>

namespace {
using FE = AITaskFormatter::FormatterError;

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}
} // namespace

QUrl AITransport::base(AITaskFormatter::Provider provider)
{
    const AIProviders::Description &d = AIProviders::of(provider);
    const QString fallback = d.fallbackURL;
    QUrl base = Endpoints::base(d.host, fallback);
    // The key travels in a header: an override may only point at https or at this machine.
    const bool safe = base.isValid() && !base.host().isEmpty() &&
        (base.scheme() == QLatin1String("https") || (base.scheme() == QLatin1String("http") && isLoopbackHost(base.host())));
    if (!safe) {
        qCWarning(lcAI, "AITaskFormatter: ignoring an AI address that is neither https nor loopback");
        base = QUrl(fallback);
    }
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    base.setPath(path);
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

QUrl AITransport::endpoint(AITaskFormatter::Provider provider, const QString &path)
{
    QUrl url = base(provider);
    url.setPath(url.path() + path);
    return url;
}

void AITransport::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, double timeoutSeconds,
                       const AIRequest &handle, std::function<void(const Result &)> done) const
{
    if (handle->isCancelled() || !m_context)
        return;
    // The key goes only to the provider's host: a redirect to any other origin is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    auto cancelId = std::make_shared<int>(0);
    AIRequest keep = handle; // held until the request ends
    QNetworkReply *reply = HttpClient::send(verb, request, body, timeoutSeconds, kMaxReplyBytes, m_scheduler, m_context,
                                            [keep, cancelId, done = std::move(done)](const HttpResult &r) {
                                                const AIRequest h = keep;
                                                if (!h || h->isCancelled())
                                                    return;
                                                h->forget(*cancelId);
                                                if (r.timedOut) {
                                                    done(FE::of(FE::TimedOut));
                                                    return;
                                                }
                                                if (r.tooLarge) {
                                                    done(FE::of(FE::Network, AITaskFormatter::Provider::Claude, 0,
                                                                tooLargeDescription()));
                                                    return;
                                                }
                                                if (r.status <= 0) {
                                                    done(FE::of(FE::Network, AITaskFormatter::Provider::Claude, 0,
                                                                r.errorString.isEmpty()
                                                                    ? QStringLiteral("the request did not complete.")
                                                                    : r.errorString));
                                                    return;
                                                }
                                                done(Reply{r.body, r.status});
                                            });
    QPointer<QNetworkReply> guard(reply);
    *cancelId = handle->onCancel([guard] {
        if (guard)
            guard->abort();
    });
}

void AITransport::sendForText(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body, double timeoutSeconds,
                              const AIRequest &handle, std::function<void(const AITaskFormatter::TextResult &)> failed,
                              std::function<void(const Reply &)> answered) const
{
    send(verb, request, body, timeoutSeconds, handle,
         [failed = std::move(failed), answered = std::move(answered)](const Result &result) {
             if (const auto *e = std::get_if<FE>(&result))
                 failed(*e);
             else
                 answered(std::get<Reply>(result));
         });
}
