#pragma once

// The update site the application's updater asks, as the admin overview reports it: its
// manifest asked for as the updater asks for it, at most every 10 s and given 3 s to answer.
// Overviews report the last answer and never wait for one.

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <optional>

class UpdateSite
{
public:
    // The same address the application's updater asks: `given`, else SARVEL_UPDATE_SITE_URL,
    // else the build's update site. Empty (and said on standard error) unless it uses https, or
    // http to this computer.
    static QUrl choose(const std::optional<QString> &given);

    // `site` may be empty: then nothing is asked.
    explicit UpdateSite(QUrl site) : m_site(std::move(site)) {}

    // Asks for the manifest unless it was asked lately or is being asked now.
    void probe();
    // The last answer, as the overview's "updateServer" and "liveVersion".
    void report(QJsonObject &overview) const;

private:
    struct Probe
    {
        bool reachable = false;
        int status = 0;
        qint64 ms = 0;
        QJsonObject manifest;
    };

    const QUrl m_site;
    std::optional<Probe> m_lastProbe;
    bool m_probing = false;
    QElapsedTimer m_sinceProbe;
    // Last, so its replies go before what they write to.
    QNetworkAccessManager m_network;
};
