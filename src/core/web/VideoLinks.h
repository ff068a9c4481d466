#pragma once

#include <QString>
#include <QStringList>

// Videos given by id, written as the video site's short links: the form the Shield's allow-list
// reads back.
namespace VideoLinks {

inline const QString shortLinkBase = QStringLiteral("https://youtu.be/");

// The ids as short links, one space between them.
QString videoLinks(const QStringList &ids);

} // namespace VideoLinks
