#include "WebAuthSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {
std::function<void()> eventLoopLimit(std::chrono::milliseconds limit, std::function<void()> expired)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, expired] {
        timer->deleteLater();
        expired();
    });
    timer->start(limit);
    QPointer<QTimer> guard(timer);
    return [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
}
} // namespace

WebAuthSession::WebAuthSession() : m_limitTimer(eventLoopLimit)
{}

WebAuthSession::~WebAuthSession()
{
    if (m_stopLimit)
        m_stopLimit();
}

void WebAuthSession::setLimitTimer(LimitTimer timer)
{
    m_limitTimer = timer ? std::move(timer) : LimitTimer(eventLoopLimit);
}

WebAuthSession::Completion WebAuthSession::takeWaiting()
{
    if (auto stop = std::exchange(m_stopLimit, {}))
        stop();
    return std::exchange(m_completion, {});
}

void WebAuthSession::start(const QUrl &url, const QString &scheme, Completion completion)
{
    // The step it replaces ends first, so its caller is never left waiting (and so does any
    // step that caller started in turn).
    while (Completion replaced = takeWaiting())
        replaced(std::nullopt, true);
    const quint64 step = ++m_step;
    m_completion = std::move(completion);
    m_scheme = scheme;
    if (isAvailable() && openInBrowser(url)) {
        if (m_completion && m_step == step) {
            m_stopLimit = m_limitTimer(std::chrono::duration_cast<std::chrono::milliseconds>(waitLimit), [this, step] {
                if (m_step != step || !m_completion)
                    return;
                m_stopLimit = {};
                Completion expired = std::exchange(m_completion, {});
                expired(std::nullopt, false);
            });
        }
        return;
    }
    Completion failed = takeWaiting();
    QTimer::singleShot(0, QCoreApplication::instance(), [failed] {
        if (failed)
            failed(std::nullopt, false);
    });
}

bool WebAuthSession::handleCallback(const QUrl &url)
{
    if (!m_completion || url.scheme().compare(m_scheme, Qt::CaseInsensitive) != 0)
        return false;
    Completion completion = takeWaiting();
    completion(url, false);
    return true;
}

void WebAuthSession::cancel()
{
    if (!m_completion)
        return;
    Completion completion = takeWaiting();
    completion(std::nullopt, true);
}
