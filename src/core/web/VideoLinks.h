#pragma once

#include <QString>
#include <QStringList>

// Videos given by id, written as the video site's short links, and the ids read back from any
// text that names videos: the form the Shield's allow-list keeps.
namespace VideoLinks {

inline const QString shortLinkBase = QStringLiteral("https://youtu.be/");

// The ids as short links, one space between them.
QString videoLinks(const QStringList &ids);

// The video ids in `text`: watch, short, embed, live and short-link addresses, each id once,
// in the order first seen.
QStringList videoIDs(const QString &text);

} // namespace VideoLinks
