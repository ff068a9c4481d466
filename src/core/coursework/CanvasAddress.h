#pragma once

#include <QUrl>

// Where Canvas requests really go. The setting "canvas" (SARVEL_CANVAS_URL) is an override only,
// for tests and local servers: when it is set it replaces the scheme, host and port of every
// Canvas address and keeps its path and query. It may use http only to this computer; any other
// override is ignored.
namespace CanvasAddress {

QUrl requestURL(const QUrl &url);

} // namespace CanvasAddress

namespace CourseworkEndpoints {

// A coursework service's base address: the setting `name` (see Endpoints::base) when it is https,
// or http to this computer; otherwise `fallback`, so a bearer token never travels in clear.
QUrl secureBase(const QString &name, const QString &fallback);

} // namespace CourseworkEndpoints
