#pragma once

#include <QString>
#include <QUrl>

// Every base address the system talks to is a setting with its documented default and an
// environment override, so tests and the local backend can point it at loopback.
namespace Endpoints {

// `name` is a short lower-case id such as "backend" or "anthropic". The environment variable
// SARVEL_<NAME>_URL wins, then the preference "endpoint.<name>", then `fallback`.
QUrl base(const QString &name, const QString &fallback);

} // namespace Endpoints
