#pragma once

#include <QObject>

class QNetworkAccessManager;
class QNetworkRequest;

// How many of the session's requests are under way, for the tray copy's rest: it waits until
// none is.
class NetworkActivity : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int inFlight() const { return m_inFlight; }
    void started();
    void ended();

signals:
    void inFlightChanged(int count);

private:
    int m_inFlight = 0;
};

// The one network session of the process: keeps no cache and no cookies between requests.
namespace SecureNetwork {

// Created on first use and deleted as the application object goes, before its own end. Main
// thread only.
QNetworkAccessManager *session();

// Counts the session's requests; lives as long as the session.
NetworkActivity *activity();

// Marks a request so it neither reads nor writes any cache or cookie.
void prepare(QNetworkRequest &request);

} // namespace SecureNetwork
