/*
 * Picks one address, asks it for a manifest without blocking, and adds the last result to a JSON
 * overview. A probe returns at once; its reply handler replaces the stored result later, from the
 * event loop. Until then a report repeats the previous result, or says unreachable if there is
 * none.
 */
#include "UpdateSite.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

#ifndef SARVEL_UPDATE_SITE
#define SARVEL_UPDATE_SITE ""
#endif

QUrl UpdateSite::choose(const std::optional<QString> &given)
{
    // An engaged `given` wins even when it is empty, which turns asking off without a message.
    const QByteArray siteFromEnvironment = qgetenv("SARVEL_UPDATE_SITE_URL");
    const QUrl site(given                                ? *given
                        : !siteFromEnvironment.isEmpty() ? QString::fromUtf8(siteFromEnvironment)
                                                         : QStringLiteral(SARVEL_UPDATE_SITE));
    const QHostAddress siteHost(site.host());
    if (site.isValid() && !site.host().isEmpty() &&
        (site.scheme() == QLatin1String("https") ||
         (site.scheme() == QLatin1String("http") &&
          (site.host() == QLatin1String("localhost") || (!siteHost.isNull() && siteHost.isLoopback())))))
        return site;
    if (!site.isEmpty())
        fprintf(stderr, "devbackend: the update site must use https (http only to this computer); not asking it\n");
    return {};
}

void UpdateSite::probe()
{
    // The timer is invalid until the first probe, so that one is never held back.
    if (m_site.isEmpty() || m_probing || (m_sinceProbe.isValid() && m_sinceProbe.elapsed() < 10000))
        return;
    m_probing = true;
    m_sinceProbe.start();
    QUrl url = m_site;
    url.setPath(QStringLiteral("/version.json"));
    QNetworkRequest request(url);
    request.setTransferTimeout(3000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network.get(request);
    // A manifest is a few lines: a site that keeps sending is cut off rather than held in memory.
    constexpr qint64 kManifestCap = 64 * 1024;
    // Nothing is read before the end, so the available bytes are all that arrived: 65536 pass,
    // 65537 abort. Aborting also emits finished, which clears m_probing.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > kManifestCap)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, started = m_sinceProbe] {
        reply->deleteLater();
        Probe p;
        // Stays 0 when no HTTP response came, as on a refused connection.
        p.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        p.ms = started.elapsed();
        p.reachable = reply->error() == QNetworkReply::NoError && p.status == 200;
        if (p.reachable)
            p.manifest = QJsonDocument::fromJson(reply->read(kManifestCap)).object();
        m_lastProbe = p;
        m_probing = false;
        fprintf(stderr, "devbackend: update site answered %d in %lld ms%s\n", p.status, p.ms,
                reply->error() == QNetworkReply::NoError ? "" : qPrintable(QStringLiteral(" (%1)").arg(reply->errorString())));
        fflush(stderr);
    });
}

void UpdateSite::report(QJsonObject &overview) const
{
    QJsonObject updateServer{{"reachable", m_lastProbe && m_lastProbe->reachable}};
    // A 503 after 40 ms reports reachable false with both numbers; status 0 leaves both out.
    if (m_lastProbe && m_lastProbe->status != 0) {
        updateServer.insert("status", m_lastProbe->status);
        updateServer.insert("ms", m_lastProbe->ms);
    }
    overview.insert("updateServer", updateServer);
    if (m_lastProbe && m_lastProbe->reachable) {
        QJsonObject live;
        for (const char *key : {"version", "build", "notes", "maintenanceMode"})
            if (m_lastProbe->manifest.contains(QLatin1String(key)))
                live.insert(QLatin1String(key), m_lastProbe->manifest.value(QLatin1String(key)));
        overview.insert("liveVersion", live);
    }
}
