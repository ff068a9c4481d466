#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The files that let a browser start Sarvel's helper and talk to it: per browser a host manifest
// in the browser's own native-messaging folder, naming a link of its own in Sarvel's data folder
// that leads to the installed helper; for Chromium also the packed extension and the note that
// makes Chromium install it. A browser is offered when its per-user folder or its desktop entry
// exists; folders set-up makes are noted and go with its files once empty. Every call touches
// the disk: run them off the GUI thread.
namespace BrowserBridgeFiles {

enum class Kind {
    ExternalCrx, // reads per-user external extensions: Sarvel packs and lists the extension
    Unpacked, // the student loads the unpacked folder once
    NeedsSigned, // installs only signed add-ons
};

struct Browser
{
    QString id; // the desktop id, also the name of its link to the helper
    QString name; // shown in the sheet
    QString folder; // its per-user folder, below the config home (or the home for Firefox)
    bool firefox = false;
    Kind kind = Kind::Unpacked;
    QStringList entries; // its desktop entries' ids: installed when one is there
};

// Chromium, Google Chrome, Brave, Microsoft Edge, Vivaldi, Firefox, in this order.
const QList<Browser> &browsers();
const Browser *browser(const QString &id);

// The native-messaging host's name, which the extension connects to.
QString hostName();

struct Paths
{
    QString home;
    QString configHome; // XDG_CONFIG_HOME or ~/.config
    QString dataFolder; // Sarvel's data folder
    QString extensionFolder; // the shipped extension: manifest.json, bridge.js, page.js, firefox/
    QString shippedHost; // the helper as shipped beside the application
    QStringList applicationFolders; // where desktop entries are, to find browsers never opened

    // This user's folders and the application's own.
    static Paths standard();

    QString browserFolder(const Browser &b) const;
    QString manifestFolder(const Browser &b) const;
    QString manifestPath(const Browser &b) const;
    QString hostFolder() const;
    QString installedHost() const;
    QString link(const Browser &b) const;
    // The ids of packages signed here, one per line, that the helper answers besides the shipped one.
    QString extensionIdsPath() const;
    QString keyPath() const;
    QString crxPath() const;
    QString unpackedFolder() const;
    QString externalFolder(const Browser &b) const;
    // The folders set-up made, one per line, removed when empty with Sarvel's files.
    QString madeFoldersPath() const;
};

// The browsers whose per-user folder or desktop entry exists, in table order.
QList<Browser> installed(const Paths &paths);

// Whether Sarvel's host manifest is in the browser's folder.
bool isSetUp(const Paths &paths, const QString &browserId);

struct Outcome
{
    bool ok = false;
    QString error; // why it failed, for the log
    QString openFolder; // the folder to show the student, when the browser loads it unpacked
};

// Writes the host manifest and link (and for Chromium the packed extension and its note).
Outcome add(const Paths &paths, const QString &browserId);
// Deletes Sarvel's files for that browser and nothing else.
Outcome remove(const Paths &paths, const QString &browserId);
// At each start: every set-up browser's files point at the installed helper and the current
// extension again. Writes only what changed.
void repoint(const Paths &paths);

// The ids the extension has: as loaded unpacked (from the manifest's key), as packed here (from
// the key made on this computer; empty before the first pack), and on Firefox.
QString unpackedId(const Paths &paths);
QString packedId(const Paths &paths);
QString geckoId(const Paths &paths);

} // namespace BrowserBridgeFiles
