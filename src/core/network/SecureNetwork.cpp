#include "SecureNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// A jar that never keeps or hands out a cookie.
class RefusingCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
    bool updateCookie(const QNetworkCookie &) override { return false; }
};

} // namespace

namespace SecureNetwork {

QNetworkAccessManager *session()
{
    // The manager runs its transfers on a thread of its own, and that thread hands its events
    // to the application object: it must stop while that object still exists. The application's
    // children are deleted only after it has gone, so the manager is deleted earlier, by a
    // routine the application's destructor runs first.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setCookieJar(new RefusingCookieJar(m));
        m->setCache(nullptr);
        manager = m;
        qAddPostRoutine([] { delete manager.data(); });
    }
    return manager;
}

void prepare(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

} // namespace SecureNetwork
