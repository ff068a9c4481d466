#include "WebNavigationPolicy.h"

#include <QDir>

bool WebNavigationPolicy::allows(const QUrl &url, const QUrl &webRoot)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    if (url.toString(QUrl::FullyEncoded) == QLatin1String("about:blank"))
        return true;
    if (!webRoot.isValid() || webRoot.isEmpty() || url.scheme() != webRoot.scheme())
        return false;
    if (url.scheme() != QLatin1String("qrc") && url.scheme() != QLatin1String("file"))
        return false;
    if (!url.host().isEmpty() || url.host() != webRoot.host())
        return false;
    // Compare whole folder names: "/web" must not admit "/webX/…", nor "/web/../" anything else.
    QString root = QDir::cleanPath(webRoot.path(QUrl::FullyDecoded));
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    return path.startsWith(root) && path.size() > root.size();
}
