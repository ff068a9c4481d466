#include "LocalOnlyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

namespace {

// The answer to a refused load: an error, delivered as a real reply would deliver it.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent) : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("The views load nothing from the network"));
        QTimer::singleShot(0, this, [this] {
            setFinished(true);
            emit errorOccurred(QNetworkReply::ContentAccessDenied);
            emit finished();
        });
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class LocalOnlyManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        if (!LocalOnlyNetworkAccess::isLocal(request.url())) {
            qCWarning(lcApp, "LocalOnlyNetworkAccess: refused a %s load", qPrintable(request.url().scheme()));
            return new RefusedReply(op, request, this);
        }
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
};

} // namespace

bool LocalOnlyNetworkAccess::isLocal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

QNetworkAccessManager *LocalOnlyNetworkAccess::create(QObject *parent)
{
    return new LocalOnlyManager(parent);
}
