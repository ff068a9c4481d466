#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Reading the XDG application folders: desktop entries by desktop file id.
namespace DesktopEntries {

struct Entry
{
    QString id; // desktop file id without ".desktop"
    QString path;
    QString name; // localised when the entry has a translation
    QStringList categories;
    // What the entry runs, resolved through PATH and symlinks: the executable, or for an entry
    // that starts an interpreter, the script it hands that interpreter. Empty when the Exec line
    // does not tell (a shell command line, a launcher that opens another entry).
    QString program;
    QString flatpakId; // the Flatpak application the entry runs ("flatpak run <id>")
    QString startupWMClass;
    // For a browser's web app (a "--app-id=" launch): the window class its windows carry.
    QString webAppClass;
    bool plainLaunch = false; // the Exec line has no arguments beyond field codes
    bool hidden = false; // Hidden=true (the entry is deleted) or NoDisplay=true
    bool isApplication = false;
};

// What the application decides about entries, handed in by it: the ids never quit (its own
// among them; browsers, file managers and terminals are never quit by their categories anyway)
// and the category type an entry's Categories stand for (empty when none; no category when
// unset). Both are called from worker threads.
struct Rules
{
    QStringList neverQuitIds;
    std::function<QString(const QStringList &categories)> category;
    // This program's own id and name: its windows are its own, whatever entries exist.
    QString ownId;
    QString ownName;

    QString categoryOf(const QStringList &categories) const { return category ? category(categories) : QString(); }
};

// The folders in precedence order: the user's own first, then the system's, then Flatpak's.
QStringList applicationFolders();

// Parses one entry; `id` is its desktop file id.
Entry parse(const QString &path, const QString &id);

// Every entry of the folders, the first of each id winning; hidden ones included so they can
// mask a system entry. Blocking.
QList<Entry> scan(const QStringList &folders);

// The visible applications among them, with their categories by `rules`.
QList<InstalledAppEntry> installed(const QList<Entry> &entries, const Rules &rules);

// What an Exec line runs, with launchers and interpreters unwrapped.
struct Launch
{
    QString program;
    QString flatpakId;
    QString webAppId; // the browser's "--app-id=" value
    bool plainLaunch = false;
};
Launch resolveExec(const QString &exec);

// Whether the executable is an interpreter or shell: a process running it is the script it runs.
bool isInterpreter(const QString &executable);
// The script an interpreter process runs, from its command line; relative paths are taken from
// `cwd`. Empty when it runs none from a file ("sh -c", "python3 -m", "perl -e").
QString scriptOf(const QStringList &argv, const QString &cwd);

// The application id a systemd unit name stands for ("app-gnome-org.gnome.Foo-1234.scope",
// "app-flatpak-com.example.App-55.scope", "app-org.kde.dolphin@abc.service"); empty otherwise.
QString idFromUnit(const QString &unit);

} // namespace DesktopEntries
