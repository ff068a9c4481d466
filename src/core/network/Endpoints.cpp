#include "Endpoints.h"

#include "foundation/Preferences.h"

namespace Endpoints {

QUrl base(const QString &name, const QString &fallback)
{
    const QByteArray env = qgetenv(("SARVEL_" + name.toUpper().replace(QLatin1Char('-'), QLatin1Char('_')) + "_URL").toLatin1());
    if (!env.isEmpty())
        return QUrl(QString::fromUtf8(env));
    const QString stored = Preferences::standard()->stringValue(QStringLiteral("endpoint.") + name);
    if (!stored.isEmpty())
        return QUrl(stored);
    return QUrl(fallback);
}

} // namespace Endpoints
