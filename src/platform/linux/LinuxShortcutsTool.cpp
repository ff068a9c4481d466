#include "LinuxShortcutsTool.h"

#include <QProcess>

bool LinuxShortcutsTool::openShortcutFile(const QString &tool, const QString &file)
{
    // Not awaited: the caller watches the library's list for the new shortcut.
    return QProcess::startDetached(tool, {QStringLiteral("import"), file});
}

bool LinuxShortcutsTool::openUrl(const QUrl &url)
{
    Q_UNUSED(url);
    return false;
}
