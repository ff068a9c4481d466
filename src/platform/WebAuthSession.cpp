#include "WebAuthSession.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
WebAuthSession *g_instance = nullptr;
}

void WebAuthSession::start(const QUrl &url, const QString &scheme, Completion completion)
{
    m_completion = std::move(completion);
    m_scheme = scheme;
    if (isAvailable() && openInBrowser(url))
        return;
    Completion failed = std::exchange(m_completion, {});
    QTimer::singleShot(0, QCoreApplication::instance(), [failed] {
        if (failed)
            failed(std::nullopt, false);
    });
}

bool WebAuthSession::handleCallback(const QUrl &url)
{
    if (!m_completion || url.scheme().compare(m_scheme, Qt::CaseInsensitive) != 0)
        return false;
    Completion completion = std::exchange(m_completion, {});
    completion(url, false);
    return true;
}

void WebAuthSession::cancel()
{
    if (!m_completion)
        return;
    Completion completion = std::exchange(m_completion, {});
    completion(std::nullopt, true);
}

WebAuthSession *WebAuthSession::shared()
{
    static WebAuthSession unavailable;
    return g_instance ? g_instance : &unavailable;
}

void WebAuthSession::setShared(WebAuthSession *instance)
{
    g_instance = instance;
}
