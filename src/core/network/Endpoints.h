#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class Preferences;

// Every base address the system talks to is a setting with its documented default and an
// environment override, so tests and the local backend can point it at loopback.
namespace Endpoints {

// `name` is a short lower-case id such as "backend" or "anthropic". The environment variable
// SARVEL_<NAME>_URL, else `fallback`. No file redirects an address.
QUrl base(const QString &name, const QString &fallback);

// As base(), for an address a key travels to: an override is taken only when it is https, or
// plain http to this computer; any other is ignored (with a warning) for `fallback`, so a key is
// never sent in clear text.
QUrl secureBase(const QString &name, const QString &fallback);

// A plain setting: the environment variable `env` wins, then the preference `key` of `prefs`;
// empty when neither is set.
QString setting(const char *env, const Preferences *prefs, const QString &key);

// The account backend's origin (SARVEL_BACKEND_URL): https, or http only to this computer; no
// path, query or trailing slash. None when unset or unusable, so no request leaves with the
// session to an address that could be read on the way.
std::optional<QUrl> backend();
// Why backend() gave none; empty when it gave an address.
QString backendProblem();

// The backend's publishable key (SARVEL_PUBLISHABLE_KEY, preference "account.publishableKey").
QString publishableKey(const Preferences *prefs);

// The human check's site key (SARVEL_TURNSTILE_SITE_KEY, preference "account.turnstileSiteKey"),
// trimmed of spaces and tabs; none when absent or blank, which turns the check off.
std::optional<QString> turnstileSiteKey(const Preferences *prefs);

// The host the human check's script and frames come from (SARVEL_TURNSTILE_URL), as an origin
// such as "https://challenges.example"; empty when unset.
QUrl turnstileChallengeOrigin();

// The product website's root, with the path "/" (SARVEL_PRODUCT_URL); the human check's page
// runs under it.
QUrl productOrigin();

// The breached-password range service (SARVEL_PWNED_URL); empty when unset, and the check then
// has no answer.
QUrl breachedPasswordService();

} // namespace Endpoints
