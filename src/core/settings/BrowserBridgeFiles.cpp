#include "BrowserBridgeFiles.h"

#include "CrxPacker.h"
#include "foundation/DataFolder.h"
#include "foundation/LogCategories.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace BrowserBridgeFiles {

namespace {

constexpr auto kHostBinary = "sarvel-browser-host";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// Writes `bytes` whole with `permissions` (none: the usual ones), unless the file already holds
// them; false when it fails.
bool writeIfChanged(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {},
                    QString *error = nullptr)
{
    const QFileInfo info(path);
    // The "user" bits repeat the owner's for the running user; they are not set on a file.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if (info.isFile() && !info.isSymLink() && readAll(path) == bytes &&
        (!permissions || (QFile::permissions(path) & ~userBits) == permissions))
        return true;
    if (!permissions)
        return AtomicFile::write(path, bytes, error);
    QDir().mkpath(info.absolutePath());
    QSaveFile f(path);
    // The permissions are set before anything is written, so a key is never readable by others.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(permissions)) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return AtomicFile::finish(f, bytes, error);
}

// Replaces `link` by a symbolic link to `target` in one step.
bool pointLink(const QString &link, const QString &target, QString *error)
{
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target)
        return true;
    QDir().mkpath(info.absolutePath());
    const QString fresh = link + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!QFile::link(target, fresh) || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) != 0) {
        QFile::remove(fresh);
        if (error)
            *error = QStringLiteral("could not link %1").arg(link);
        return false;
    }
    return true;
}

bool removeOwnLink(const QString &link)
{
    const QFileInfo info(link);
    return info.isSymLink() ? QFile::remove(link) : !info.exists();
}

bool isInstalled(const Paths &paths, const Browser &b)
{
    if (QFileInfo(paths.browserFolder(b)).isDir())
        return true;
    for (const QString &folder : paths.applicationFolders) {
        for (const QString &entry : b.entries) {
            if (QFileInfo::exists(QDir(folder).filePath(entry + QStringLiteral(".desktop"))))
                return true;
        }
    }
    return false;
}

QStringList madeFolders(const Paths &paths)
{
    return QString::fromUtf8(readAll(paths.madeFoldersPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool writeMadeFolders(const Paths &paths, const QStringList &folders)
{
    if (folders.isEmpty())
        return QFile::remove(paths.madeFoldersPath()) || !QFileInfo::exists(paths.madeFoldersPath());
    return AtomicFile::write(paths.madeFoldersPath(), folders.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Makes the folder where it is missing, noting each level made so that removal can take it back.
bool ensureFolder(const Paths &paths, const QString &folder, QString *error)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(folder); !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (at == QFileInfo(at).path())
            break;
    }
    if (missing.isEmpty())
        return QFileInfo(folder).isDir();
    // Noted before it is made: a set-up cut short leaves no folder that is not on the list.
    QStringList made = madeFolders(paths);
    for (const QString &f : std::as_const(missing)) {
        if (!made.contains(f))
            made.append(f);
    }
    if (!writeMadeFolders(paths, made) || !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("could not make %1").arg(folder);
        return false;
    }
    return true;
}

// Takes back the noted folders in or above `folder` (the deepest first) that are empty now;
// one that holds anything else stays, and is no longer taken for set-up's own.
void removeMadeFolders(const Paths &paths, const QString &folder)
{
    const QString root = QDir::cleanPath(folder);
    QStringList made = madeFolders(paths);
    QStringList mine;
    for (const QString &f : std::as_const(made)) {
        if (f == root || f.startsWith(root + QLatin1Char('/')) || root.startsWith(f + QLatin1Char('/')))
            mine.append(f);
    }
    std::sort(mine.begin(), mine.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &f : std::as_const(mine)) {
        QDir().rmdir(f);
        made.removeAll(f);
    }
    writeMadeFolders(paths, made);
}

// The helper in the data folder, copied again when the shipped one differs.
bool installHost(const Paths &paths, QString *error)
{
    const QByteArray shipped = readAll(paths.shippedHost);
    if (shipped.isEmpty()) {
        if (QFileInfo(paths.installedHost()).isExecutable())
            return true;
        if (error)
            *error = QStringLiteral("the browser helper is missing at %1").arg(paths.shippedHost);
        return false;
    }
    // Owner-only, as everything in the data folder: the browser runs it as the same account.
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    return writeIfChanged(paths.installedHost(), shipped, executable, error);
}

struct Extension
{
    QJsonObject manifest;
    QList<CrxPacker::File> files; // the top level: what Chromium-family browsers load
};

std::optional<Extension> readExtension(const Paths &paths, QString *error)
{
    const QDir dir(paths.extensionFolder);
    Extension ext;
    ext.manifest = readObject(dir.filePath(QStringLiteral("manifest.json")));
    if (ext.manifest.isEmpty() || paths.extensionFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("the extension is missing at %1").arg(paths.extensionFolder);
        return std::nullopt;
    }
    const QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names)
        ext.files.append({name, readAll(dir.filePath(name))});
    return ext;
}

QString origin(const QString &id)
{
    return QStringLiteral("chrome-extension://%1/").arg(id);
}

QByteArray hostManifest(const Paths &paths, const Browser &b, const QStringList &ids)
{
    QJsonObject m{
        {QStringLiteral("name"), hostName()},
        {QStringLiteral("description"), QStringLiteral("Sarvel browser bridge")},
        {QStringLiteral("path"), paths.link(b)},
        {QStringLiteral("type"), QStringLiteral("stdio")},
    };
    QJsonArray allowed;
    for (const QString &id : ids)
        if (!id.isEmpty() && !allowed.contains(b.firefox ? id : origin(id)))
            allowed.append(b.firefox ? id : origin(id));
    m.insert(b.firefox ? QStringLiteral("allowed_extensions") : QStringLiteral("allowed_origins"), allowed);
    return QJsonDocument(m).toJson(QJsonDocument::Indented);
}

// The key made on this computer, made now when there is none.
QByteArray ensureKey(const Paths &paths, QString *error)
{
    QByteArray pem = readAll(paths.keyPath());
    if (!pem.isEmpty() && !CrxPacker::publicKeyDer(pem).isEmpty())
        return pem;
    pem = CrxPacker::generatePrivateKey(error);
    if (pem.isEmpty())
        return {};
    if (!writeIfChanged(paths.keyPath(), pem, QFileDevice::ReadOwner | QFileDevice::WriteOwner, error))
        return {};
    return pem;
}

// Chromium's package and the note that has Chromium install it; packed again when the shipped
// extension's version changed.
bool writeChromiumPackage(const Paths &paths, const Browser &b, const Extension &ext, const QString &id, const QByteArray &key,
                          QString *error)
{
    const QString version = ext.manifest.value(QStringLiteral("version")).toString();
    const QString notePath = QDir(paths.externalFolder(b)).filePath(id + QStringLiteral(".json"));
    const QJsonObject note{{QStringLiteral("external_crx"), paths.crxPath()}, {QStringLiteral("external_version"), version}};
    const bool current = QFileInfo::exists(paths.crxPath()) && readObject(notePath) == note;
    if (!current) {
        QList<CrxPacker::File> files;
        for (const CrxPacker::File &file : ext.files) {
            if (file.name != QLatin1String("manifest.json")) {
                files.append(file);
                continue;
            }
            // The package carries its own key; the unpacked copy's stays out of it.
            QJsonObject manifest = ext.manifest;
            manifest.remove(QStringLiteral("key"));
            files.append({file.name, QJsonDocument(manifest).toJson(QJsonDocument::Indented)});
        }
        const QByteArray crx = CrxPacker::pack(CrxPacker::zipStored(files), key, error);
        if (crx.isEmpty() || !writeIfChanged(paths.crxPath(), crx, {}, error))
            return false;
    }
    if (!writeIfChanged(notePath, QJsonDocument(note).toJson(QJsonDocument::Indented), {}, error))
        return false;
    // A note left from an earlier key names the same package under another id: Chromium would
    // refuse it on every start.
    const QDir external(paths.externalFolder(b));
    for (const QString &name : external.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QString path = external.filePath(name);
        if (path != notePath && readObject(path).value(QStringLiteral("external_crx")).toString() == paths.crxPath())
            QFile::remove(path);
    }
    return true;
}

// The copy the student loads unpacked, in the data folder, so it stays where they picked it.
bool writeUnpacked(const Paths &paths, const Extension &ext, QString *error)
{
    const QDir dir(paths.unpackedFolder());
    for (const CrxPacker::File &file : ext.files)
        if (!writeIfChanged(dir.filePath(file.name), file.bytes, {}, error))
            return false;
    return true;
}

// Everything one browser needs, written or brought up to date.
Outcome write(const Paths &paths, const Browser &b)
{
    Outcome out;
    if (!isInstalled(paths, b)) {
        out.error = QStringLiteral("%1 is not installed").arg(b.name);
        return out;
    }
    // A browser installed but never opened has no folder yet: it takes the one it will use.
    if (!ensureFolder(paths, paths.manifestFolder(b), &out.error))
        return out;
    QStringList ids;
    std::optional<Extension> ext;
    QByteArray key;
    if (b.firefox) {
        ids << geckoId(paths);
        if (ids.first().isEmpty()) {
            out.error = QStringLiteral("the extension's Firefox id is missing");
            return out;
        }
    } else {
        ext = readExtension(paths, &out.error);
        if (!ext)
            return out;
        if (b.kind == Kind::ExternalCrx) {
            // The browser is given the copy packed here, so only its id may start the helper:
            // the unpacked copy's key is public.
            key = ensureKey(paths, &out.error);
            if (key.isEmpty())
                return out;
            ids << CrxPacker::extensionId(CrxPacker::publicKeyDer(key));
        } else {
            ids << CrxPacker::extensionIdFromManifestKey(ext->manifest.value(QStringLiteral("key")).toString());
        }
    }
    // The helper and its link only once everything the manifest names is at hand.
    if (!installHost(paths, &out.error) || !pointLink(paths.link(b), paths.installedHost(), &out.error))
        return out;
    if (!writeIfChanged(paths.manifestPath(b), hostManifest(paths, b, ids), {}, &out.error))
        return out;
    if (b.kind == Kind::ExternalCrx) {
        // The helper answers a package signed here only when its id is listed beside the links.
        if (!writeIfChanged(paths.extensionIdsPath(), ids.first().toLatin1() + '\n', {}, &out.error) ||
            !ensureFolder(paths, paths.externalFolder(b), &out.error) ||
            !writeChromiumPackage(paths, b, *ext, ids.first(), key, &out.error))
            return out;
    }
    if (b.kind == Kind::Unpacked) {
        if (!writeUnpacked(paths, *ext, &out.error))
            return out;
        out.openFolder = paths.unpackedFolder();
    }
    out.ok = true;
    return out;
}

} // namespace

// --- The browsers

const QList<Browser> &browsers()
{
    static const QList<Browser> list{
        {QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("chromium"), false, Kind::ExternalCrx,
         {QStringLiteral("chromium")}},
        {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"), QStringLiteral("google-chrome"), false, Kind::Unpacked,
         {QStringLiteral("google-chrome")}},
        {QStringLiteral("brave-browser"), QStringLiteral("Brave"), QStringLiteral("BraveSoftware/Brave-Browser"), false,
         Kind::Unpacked, {QStringLiteral("brave-browser")}},
        {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft Edge"), QStringLiteral("microsoft-edge"), false,
         Kind::Unpacked, {QStringLiteral("microsoft-edge")}},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("Vivaldi"), QStringLiteral("vivaldi"), false, Kind::Unpacked,
         {QStringLiteral("vivaldi-stable")}},
        {QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), QStringLiteral(".mozilla"), true, Kind::NeedsSigned,
         {QStringLiteral("firefox-esr"), QStringLiteral("firefox")}},
    };
    return list;
}

const Browser *browser(const QString &id)
{
    for (const Browser &b : browsers())
        if (b.id == id)
            return &b;
    return nullptr;
}

QString hostName()
{
    return QStringLiteral("app.sarvel.browser_host");
}

// --- Paths

Paths Paths::standard()
{
    Paths p;
    p.home = QDir::homePath();
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    p.configHome = QDir::isAbsolutePath(xdg) ? xdg : QDir(p.home).filePath(QStringLiteral(".config"));
    p.dataFolder = DataFolder::path();
    // Beside the application (a build, an unpacked bundle) or in its installed share folder; a
    // development run may point elsewhere through the environment.
    const QDir app(QCoreApplication::applicationDirPath());
    p.extensionFolder = qEnvironmentVariable("SARVEL_BROWSER_EXTENSION");
    if (p.extensionFolder.isEmpty()) {
        p.extensionFolder = app.filePath(QStringLiteral("browser-extension"));
        if (!QFileInfo::exists(QDir(p.extensionFolder).filePath(QStringLiteral("manifest.json"))))
            p.extensionFolder = QDir::cleanPath(app.filePath(QStringLiteral("../share/sarvel/browser-extension")));
    }
    p.shippedHost = qEnvironmentVariable("SARVEL_BROWSER_HOST");
    if (p.shippedHost.isEmpty())
        p.shippedHost = app.filePath(QString::fromLatin1(kHostBinary));
    return p;
}

QString Paths::browserFolder(const Browser &b) const
{
    return QDir(b.firefox ? home : configHome).filePath(b.folder);
}

QString Paths::manifestFolder(const Browser &b) const
{
    return QDir(browserFolder(b))
        .filePath(b.firefox ? QStringLiteral("native-messaging-hosts") : QStringLiteral("NativeMessagingHosts"));
}

QString Paths::manifestPath(const Browser &b) const
{
    return QDir(manifestFolder(b)).filePath(hostName() + QStringLiteral(".json"));
}

QString Paths::hostFolder() const
{
    return QDir(dataFolder).filePath(QStringLiteral("browser-host"));
}

QString Paths::installedHost() const
{
    return QDir(hostFolder()).filePath(QString::fromLatin1(kHostBinary));
}

QString Paths::link(const Browser &b) const
{
    return QDir(hostFolder()).filePath(b.id);
}

QString Paths::extensionIdsPath() const
{
    return QDir(hostFolder()).filePath(QStringLiteral("extension-ids"));
}

QString Paths::keyPath() const
{
    return QDir(dataFolder).filePath(QStringLiteral("browser-extension-key.pem"));
}

QString Paths::crxPath() const
{
    return QDir(dataFolder).filePath(QStringLiteral("browser-extension.crx"));
}

QString Paths::unpackedFolder() const
{
    return QDir(dataFolder).filePath(QStringLiteral("browser-extension"));
}

QString Paths::externalFolder(const Browser &b) const
{
    return QDir(browserFolder(b)).filePath(QStringLiteral("External Extensions"));
}

QString Paths::madeFoldersPath() const
{
    return QDir(hostFolder()).filePath(QStringLiteral("made-folders"));
}

// --- Set-up

QList<Browser> installed(const Paths &paths)
{
    QList<Browser> out;
    for (const Browser &b : browsers()) {
        if (isInstalled(paths, b))
            out.append(b);
    }
    return out;
}

bool isSetUp(const Paths &paths, const QString &browserId)
{
    const Browser *b = browser(browserId);
    if (!b)
        return false;
    // Ours only when it names this data folder's link: another copy's set-up is not this one's.
    const QJsonObject manifest = readObject(paths.manifestPath(*b));
    return manifest.value(QStringLiteral("name")).toString() == hostName() &&
        QDir::cleanPath(manifest.value(QStringLiteral("path")).toString()) == QDir::cleanPath(paths.link(*b));
}

Outcome add(const Paths &paths, const QString &browserId)
{
    const Browser *b = browser(browserId);
    if (!b)
        return {false, QStringLiteral("unknown browser %1").arg(browserId), {}};
    Outcome out = write(paths, *b);
    if (!out.ok)
        qCWarning(lcFoundation) << "Browser set-up for" << browserId << "failed:" << out.error;
    return out;
}

Outcome remove(const Paths &paths, const QString &browserId)
{
    const Browser *b = browser(browserId);
    if (!b)
        return {false, QStringLiteral("unknown browser %1").arg(browserId), {}};
    Outcome out{true, {}, {}};
    const auto drop = [&out](const QString &path) {
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) {
            out.ok = false;
            out.error = QStringLiteral("could not delete %1").arg(path);
        }
    };
    if (isSetUp(paths, browserId))
        drop(paths.manifestPath(*b));
    if (!removeOwnLink(paths.link(*b))) {
        out.ok = false;
        out.error = QStringLiteral("could not delete %1").arg(paths.link(*b));
    }
    if (b->kind == Kind::ExternalCrx) {
        // Only a note that names Sarvel's package is Sarvel's.
        const QDir external(paths.externalFolder(*b));
        for (const QString &name : external.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            const QString note = external.filePath(name);
            if (readObject(note).value(QStringLiteral("external_crx")).toString() == paths.crxPath())
                drop(note);
        }
    }
    if (out.ok)
        removeMadeFolders(paths, paths.browserFolder(*b));
    bool anyLeft = false;
    for (const Browser &other : browsers())
        anyLeft = anyLeft || isSetUp(paths, other.id);
    if (!anyLeft && out.ok) {
        // The key stays, so the extension keeps its id if it is added again.
        QFile::remove(paths.installedHost());
        QFile::remove(paths.extensionIdsPath());
        QFile::remove(paths.crxPath());
        QDir(paths.unpackedFolder()).removeRecursively();
        if (madeFolders(paths).isEmpty()) {
            QFile::remove(paths.madeFoldersPath());
            QDir().rmdir(paths.hostFolder());
        }
    }
    if (!out.ok)
        qCWarning(lcFoundation) << "Browser removal for" << browserId << "failed:" << out.error;
    return out;
}

void repoint(const Paths &paths)
{
    for (const Browser &b : browsers()) {
        if (!isSetUp(paths, b.id) || !QFileInfo(paths.browserFolder(b)).isDir())
            continue;
        // A manifest naming another data folder's link belongs to another copy's set-up (another
        // user profile of Sarvel, a test run): it stays as it is.
        if (readObject(paths.manifestPath(b)).value(QStringLiteral("path")).toString() != paths.link(b))
            continue;
        const Outcome out = write(paths, b);
        if (!out.ok)
            qCWarning(lcFoundation) << "Browser files for" << b.id << "not brought up to date:" << out.error;
    }
}

// --- Ids

QString unpackedId(const Paths &paths)
{
    const QJsonObject manifest = readObject(QDir(paths.extensionFolder).filePath(QStringLiteral("manifest.json")));
    return CrxPacker::extensionIdFromManifestKey(manifest.value(QStringLiteral("key")).toString());
}

QString packedId(const Paths &paths)
{
    return CrxPacker::extensionId(CrxPacker::publicKeyDer(readAll(paths.keyPath())));
}

QString geckoId(const Paths &paths)
{
    const QJsonObject manifest = readObject(QDir(paths.extensionFolder).filePath(QStringLiteral("firefox/manifest.json")));
    return manifest.value(QStringLiteral("browser_specific_settings"))
        .toObject()
        .value(QStringLiteral("gecko"))
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

} // namespace BrowserBridgeFiles
