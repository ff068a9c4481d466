#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The views' engines load only what the application carries (qrc:, file:, data:). Text from
// outside that slipped into rich text, an image source or a component address would otherwise
// reach the network from inside the views, where nothing sees or limits it.
class LocalOnlyNetworkAccess : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // Whether an engine may load `url` at all.
    static bool isLocal(const QUrl &url);
};
