#include "VideoLinks.h"

namespace VideoLinks {

QString videoLinks(const QStringList &ids)
{
    QStringList links;
    for (const QString &id : ids)
        links << shortLinkBase + id;
    return links.join(QLatin1Char(' '));
}

} // namespace VideoLinks
