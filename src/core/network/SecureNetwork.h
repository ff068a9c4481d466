#pragma once

class QNetworkAccessManager;
class QNetworkRequest;

// The one network session of the process: keeps no cache and no cookies between requests.
namespace SecureNetwork {

// Created on first use and deleted as the application object goes, before its own end. Main
// thread only.
QNetworkAccessManager *session();

// Marks a request so it neither reads nor writes any cache or cookie.
void prepare(QNetworkRequest &request);

} // namespace SecureNetwork
