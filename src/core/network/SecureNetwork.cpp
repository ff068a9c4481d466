#include "SecureNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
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

// Counts each reply from its making until it finishes or goes.
class CountingAccessManager final : public QNetworkAccessManager
{
public:
    CountingAccessManager(NetworkActivity *activity, QObject *parent) : QNetworkAccessManager(parent), m_activity(activity) {}

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        if (!reply || reply->isFinished())
            return reply;
        m_activity->started();
        auto counted = std::make_shared<bool>(true);
        auto end = [activity = QPointer<NetworkActivity>(m_activity), counted] {
            if (!*counted)
                return;
            *counted = false;
            if (activity)
                activity->ended();
        };
        connect(reply, &QNetworkReply::finished, m_activity, end);
        connect(reply, &QObject::destroyed, m_activity, end);
        return reply;
    }

private:
    NetworkActivity *m_activity;
};

QPointer<NetworkActivity> g_activity;

} // namespace

void NetworkActivity::started()
{
    if (++m_inFlight == 1)
        emit inFlightChanged(m_inFlight);
}

void NetworkActivity::ended()
{
    if (m_inFlight > 0 && --m_inFlight == 0)
        emit inFlightChanged(m_inFlight);
}

namespace SecureNetwork {

NetworkActivity *activity()
{
    session();
    return g_activity;
}

QNetworkAccessManager *session()
{
    // The manager runs its transfers on a thread of its own, and that thread hands its events
    // to the application object: it must stop while that object still exists. The application's
    // children are deleted only after it has gone, so the manager is deleted earlier, by a
    // routine the application's destructor runs first.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        auto *counter = new NetworkActivity(QCoreApplication::instance());
        g_activity = counter;
        auto *m = new CountingAccessManager(counter, QCoreApplication::instance());
        m->setCookieJar(new RefusingCookieJar(m));
        m->setCache(nullptr);
        manager = m;
        qAddPostRoutine([] {
            delete manager.data();
            delete g_activity.data();
        });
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
