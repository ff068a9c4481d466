#include "CanvasAddress.h"

#include "network/Endpoints.h"
#include "foundation/LogCategories.h"

#include <QHostAddress>

namespace {

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

namespace CanvasAddress {

QUrl requestURL(const QUrl &url)
{
    const QUrl override = Endpoints::base(QStringLiteral("canvas"), QString());
    if (override.isEmpty())
        return url;
    const QString scheme = override.scheme().toLower();
    const bool usable = override.isValid() && !override.host().isEmpty() &&
        (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(override.host())));
    if (!usable) {
        qCWarning(lcCoursework, "CanvasAPIManager: the Canvas address override is not https (or http to this computer); ignored");
        return url;
    }
    QUrl out = url;
    out.setScheme(scheme);
    out.setHost(override.host());
    out.setPort(override.port());
    return out;
}

} // namespace CanvasAddress

namespace CourseworkEndpoints {

QUrl secureBase(const QString &name, const QString &fallback)
{
    const QUrl url = Endpoints::base(name, fallback);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host()))))
        return url;
    qCWarning(lcCoursework, "GoogleClassroom: the address setting \"%s\" is not https (or http to this computer); ignored",
              qPrintable(name));
    return QUrl(fallback);
}

} // namespace CourseworkEndpoints
