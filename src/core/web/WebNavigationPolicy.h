#pragma once

#include <QUrl>

// Which navigations a web component may make: "about:blank", or a page inside the web folder.
namespace WebNavigationPolicy {
// `webRoot` is the folder of the pages (a "qrc:" or "file:" URL of a folder).
bool allows(const QUrl &url, const QUrl &webRoot);
} // namespace WebNavigationPolicy
