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

bool DataUrl::isSafeResourceName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
        !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

QString DataUrl::desktopEntryIcon(const QByteArray &desktopFile)
{
    bool inEntry = false;
    for (const QByteArray &raw : desktopFile.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || !line.startsWith("Icon"))
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0 || line.left(eq).trimmed() != "Icon")
            continue;
        return QString::fromUtf8(line.mid(eq + 1).trimmed());
    }
    return {};
}
