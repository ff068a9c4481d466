#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Reading the XDG application folders: desktop entries by desktop file id.
namespace DesktopEntries {

struct Entry
{
    QString id;            // desktop file id without ".desktop"
    QString path;
    QString name;          // localised when the entry has a translation
    QStringList categories;
    QString program;       // the Exec line's program, resolved through PATH and symlinks
    QString startupWMClass;
    bool hidden = false;   // Hidden=true (the entry is deleted) or NoDisplay=true
    bool isApplication = false;
};

// The folders in precedence order: the user's own first, then the system's, then Flatpak's.
QStringList applicationFolders();

// Parses one entry; `id` is its desktop file id.
Entry parse(const QString &path, const QString &id);

// Every entry of the folders, the first of each id winning; hidden ones included so they can
// mask a system entry. Blocking.
QList<Entry> scan(const QStringList &folders);

// The visible applications among them.
QList<InstalledAppEntry> installed(const QList<Entry> &entries);

// The application id a systemd unit name stands for ("app-gnome-org.gnome.Foo-1234.scope",
// "app-flatpak-com.example.App-55.scope", "app-org.kde.dolphin@abc.service"); empty otherwise.
QString idFromUnit(const QString &unit);

} // namespace DesktopEntries
