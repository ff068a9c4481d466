/*
 * Resolves service addresses and keys from the environment, with a fallback or, for plain
 * settings, a stored preference. base() and setting() do the lookups, and the other functions add
 * their own checks. Nothing is cached, so each call reads the environment afresh.
 */
#include "Endpoints.h"

#include "foundation/LogCategories.h"
#include "foundation/Preferences.h"
#include "foundation/TrimBlanks.h"

#include <QHostAddress>

namespace Endpoints {

QUrl base(const QString &name, const QString &fallback)
{
    // A dash is not usual in a variable name, so "my-api" is looked up as SARVEL_MY_API_URL.
    const QByteArray env = qgetenv(("SARVEL_" + name.toUpper().replace(QLatin1Char('-'), QLatin1Char('_')) + "_URL").toLatin1());
    // Never from the preferences file: any program of the student's can write it, and an
    // address there would send the session, keys and tokens to whoever it names.
    if (!env.isEmpty())
        return QUrl(QString::fromUtf8(env));
    return QUrl(fallback);
}

QString setting(const char *env, const Preferences *prefs, const QString &key)
{
    const QByteArray value = qgetenv(env);
    // A variable set to nothing counts as unset and lets the preference through.
    if (!value.isEmpty())
        return QString::fromUtf8(value);
    return prefs ? prefs->stringValue(key) : QString();
}

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal IP address parses here; no name is looked up, so a host name other than
    // localhost gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// An origin: scheme, host and optional port; a lone "/" path is dropped.
std::optional<QUrl> origin(const QUrl &url)
{
    // Extra parts make the address unusable rather than being cut off silently.
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString path = url.path();
    if (!path.isEmpty() && path != QLatin1String("/"))
        return std::nullopt;
    // Built anew from three parts, which drops the lone slash. A missing port is -1 and stays
    // missing.
    QUrl o;
    o.setScheme(url.scheme().toLower());
    o.setHost(url.host());
    o.setPort(url.port());
    return o;
}

} // namespace

QUrl secureBase(const QString &name, const QString &fallback)
{
    const QUrl url = base(name, fallback);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()))))
        return url;
    qCWarning(lcFoundation, "Endpoints: ignoring the %s address, which is neither https nor on this computer", qPrintable(name));
    // The fallback is returned as given, so callers must pass one fit to carry a key.
    return QUrl(fallback);
}

QString backendProblem()
{
    const QUrl url = base(QStringLiteral("backend"), QString());
    if (url.isEmpty())
        return QStringLiteral("no backend address is set (SARVEL_BACKEND_URL)");
    // origin() accepts any scheme, which is why the scheme is tested separately below.
    const auto o = origin(url);
    if (!o)
        return QStringLiteral("the backend address must be an origin without path or query");
    if (o->scheme() == QLatin1String("https"))
        return {};
    if (o->scheme() == QLatin1String("http") && isLoopbackHost(o->host()))
        return {};
    return QStringLiteral("the backend address must use https (http only to this computer)");
}

std::optional<QUrl> backend()
{
    // Sharing backendProblem()'s test keeps the two in step: an address is given just when no
    // problem is reported.
    if (!backendProblem().isEmpty())
        return std::nullopt;
    return origin(base(QStringLiteral("backend"), QString()));
}

QString publishableKey(const Preferences *prefs)
{
    return setting("SARVEL_PUBLISHABLE_KEY", prefs, QStringLiteral("account.publishableKey"));
}

std::optional<QString> turnstileSiteKey(const Preferences *prefs)
{
    // A variable holding only blanks still wins over the preference, then trims to empty and gives
    // none.
    const QString key = trimSpacesAndTabs(setting("SARVEL_TURNSTILE_SITE_KEY", prefs, QStringLiteral("account.turnstileSiteKey")));
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

QUrl turnstileChallengeOrigin()
{
    return origin(base(QStringLiteral("turnstile"), QString())).value_or(QUrl());
}

QUrl productOrigin()
{
    auto o = origin(base(QStringLiteral("product"), QString()));
    // Unset and malformed addresses both end as an empty URL.
    if (!o)
        return {};
    o->setPath(QStringLiteral("/"));
    return *o;
}

QUrl breachedPasswordService()
{
    // Not reduced to an origin, so a path in the address is kept.
    return base(QStringLiteral("pwned"), QString());
}

} // namespace Endpoints
