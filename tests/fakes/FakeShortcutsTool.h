#pragma once

#include "platform/ShortcutsTool.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

// Test stand-in: records what was handed over. With `library` set, an opened shortcut file is
// added there at once, as a user who confirms the import would.
class FakeShortcutsTool : public ShortcutsTool
{
public:
    bool isAvailable() const override { return available; }
    bool openShortcutFile(const QString &tool, const QString &file) override
    {
        Q_UNUSED(tool);
        openedFiles.append(file);
        openedBytes.append(readAll(file));
        if (addOnOpen)
            addOnOpen(QFileInfo(file).completeBaseName());
        return true;
    }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return urlHandled;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool available = true;
    bool urlHandled = true;
    QStringList openedFiles;
    QList<QByteArray> openedBytes;
    QList<QUrl> openedUrls;
    std::function<void(const QString &name)> addOnOpen;
};
