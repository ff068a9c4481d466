/*
 * Encodes picture bytes as base64 data URLs and screens resource names.
 */
#include "DataUrl.h"

#include <QList>

QString DataUrl::png(const QByteArray &bytes)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString DataUrl::svg(const QByteArray &bytes)
{
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
bool DataUrl::isSafeResourceName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
        !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}
