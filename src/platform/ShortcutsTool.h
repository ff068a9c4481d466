#pragma once

#include <QString>
#include <QUrl>

// The desktop side of the Do Not Disturb shortcuts: handing a generated shortcut file over so the
// user can add it, and opening a shortcuts address. The command-line tool itself is run as a
// child process by the Do Not Disturb manager.
class ShortcutsTool
{
public:
    virtual ~ShortcutsTool() = default;

    // False where no shortcuts library is present: handing over a shortcut file or opening a
    // shortcuts address answers false.
    virtual bool isAvailable() const { return false; }

    // Hands a shortcut file to the shortcuts library, which offers to add it. `tool` is the
    // command-line tool in use. The answer only says whether the hand-over started.
    virtual bool openShortcutFile(const QString &tool, const QString &file)
    {
        Q_UNUSED(tool);
        Q_UNUSED(file);
        return false;
    }
    // Opens a "shortcuts://" address; false when nothing handles it.
    virtual bool openUrl(const QUrl &url)
    {
        Q_UNUSED(url);
        return false;
    }
};
