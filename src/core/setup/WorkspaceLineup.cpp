#include "WorkspaceLineup.h"
#include "platform/Installed.h"

#include "account/CurrentAccount.h"
#include "foundation/DesktopIdAliases.h"
#include "foundation/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

WorkspaceLineup *g_shared = nullptr;

QString nfc(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || nfc(*a) == nfc(*b);
}

WorkspaceLineup::Entry entry(const char *name, const char *tile, const char *id, const char *brand, const char *symbol)
{
    WorkspaceLineup::Entry e;
    e.name = QString::fromUtf8(name);
    e.tileName = QString::fromUtf8(tile);
    e.bundleID = QString::fromUtf8(id);
    if (brand)
        e.brand = QString::fromUtf8(brand);
    if (symbol)
        e.symbol = QString::fromUtf8(symbol);
    return e;
}

// Missing or null reads as absent; any other non-text value breaks the form.
bool readOptional(const QJsonObject &o, const char *key, std::optional<QString> &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// Browsers of Google Chrome's family, in the order one stands in for it.
const QStringList &chromeFamily()
{
    static const QStringList ids = {
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("chromium-browser"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("opera"),
        QStringLiteral("com.opera.Opera"),
    };
    return ids;
}

// Other browsers, when no browser of Chrome's family is installed.
const QStringList &otherBrowsers()
{
    static const QStringList ids = {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.gnome.Epiphany")};
    return ids;
}

const InstalledApp *installedOf(const QList<InstalledApp> &installed, const QString &id)
{
    for (const InstalledApp &a : installed) {
        if (DesktopIdAliases::sameApp(id, a.bundleID))
            return &a;
    }
    return nullptr;
}

// An installed application as a lineup entry: full name on the tile, its own icon.
WorkspaceLineup::Entry entryOf(const InstalledApp &app)
{
    WorkspaceLineup::Entry e;
    e.name = app.name;
    e.tileName = app.name;
    e.bundleID = app.bundleID;
    e.appPath = app.url.isLocalFile() ? app.url.toLocalFile() : app.url.toString();
    return e;
}

} // namespace

bool WorkspaceLineup::Entry::operator==(const Entry &o) const
{
    return nfc(name) == nfc(o.name) && nfc(tileName) == nfc(o.tileName) && sameText(bundleID, o.bundleID) &&
        sameText(brand, o.brand) && sameText(symbol, o.symbol) && sameText(appPath, o.appPath);
}

QVariantMap WorkspaceLineup::Entry::toVariantMap() const
{
    QVariantMap m{{QStringLiteral("name"), name}, {QStringLiteral("tileName"), tileName}};
    if (bundleID)
        m.insert(QStringLiteral("bundleID"), *bundleID);
    if (brand)
        m.insert(QStringLiteral("brand"), *brand);
    if (symbol)
        m.insert(QStringLiteral("symbol"), *symbol);
    if (appPath)
        m.insert(QStringLiteral("appPath"), *appPath);
    return m;
}

size_t qHash(const WorkspaceLineup::Entry &e, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, nfc(e.name));
    seed = combine(seed, nfc(e.tileName));
    for (const auto *field : {&e.bundleID, &e.brand, &e.symbol, &e.appPath}) {
        if (!*field) {
            seed = combine(seed, 0);
        } else {
            seed = combine(seed, 1);
            seed = combine(seed, nfc(**field));
        }
    }
    return seed;
}

WorkspaceLineup::WorkspaceLineup(Preferences *prefs, const CurrentAccount *account, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_account(account), m_apps(defaults()), m_defaults(defaults())
{}

WorkspaceLineup *WorkspaceLineup::shared()
{
    return installedInstance(g_shared, "WorkspaceLineup");
}

void WorkspaceLineup::setShared(WorkspaceLineup *instance)
{
    g_shared = instance;
}

const QList<WorkspaceLineup::Entry> &WorkspaceLineup::defaults()
{
    static const QList<Entry> list = {
        entry("Google Chrome", "Chrome", "com.google.Chrome", "googlechrome", nullptr),
        entry("Safari", "Safari", "com.apple.Safari", "safari", nullptr),
        entry("Comet", "Comet", "ai.perplexity.comet", "perplexity", nullptr),
        entry("Xcode", "Xcode", "com.apple.dt.Xcode", nullptr, "hammer.fill"),
        entry("Cursor", "Cursor", "com.todesktop.230313mzl4w4u92", "cursor", nullptr),
        entry("VS Code", "VS Code", "com.microsoft.VSCode", nullptr, "chevron.left.forwardslash.chevron.right"),
    };
    return list;
}

QList<WorkspaceLineup::Entry> WorkspaceLineup::defaultsFor(const QList<InstalledApp> &installed)
{
    QList<Entry> out;
    for (const Entry &d : defaults()) {
        if (installedOf(installed, *d.bundleID)) {
            out.append(d);
            continue;
        }
        if (d.name != QLatin1String("Google Chrome"))
            continue;
        // No Chrome here: the browser that stands in for it, with its own name and icon.
        const InstalledApp *browser = nullptr;
        for (const QStringList *family : {&chromeFamily(), &otherBrowsers()}) {
            for (const QString &id : *family) {
                if ((browser = installedOf(installed, id)))
                    break;
            }
            if (browser)
                break;
        }
        if (browser)
            out.append(entryOf(*browser));
    }
    if (out.isEmpty()) {
        // Nothing of the list is installed: the first apps the Shield leaves alone.
        for (const InstalledApp &a : installed) {
            if (!a.isBuiltInDistraction && !a.name.isEmpty() && out.size() < 6)
                out.append(entryOf(a));
        }
    }
    if (out.isEmpty())
        out.append(defaults().first());
    return out;
}

QString WorkspaceLineup::key(const CurrentAccount &account)
{
    return keyBase + account.suffix();
}

QByteArray WorkspaceLineup::encode(const QList<Entry> &entries)
{
    QJsonArray array;
    for (const Entry &e : entries) {
        QJsonObject o{{QStringLiteral("name"), e.name}, {QStringLiteral("tileName"), e.tileName}};
        if (e.bundleID)
            o.insert(QStringLiteral("bundleID"), *e.bundleID);
        if (e.brand)
            o.insert(QStringLiteral("brand"), *e.brand);
        if (e.symbol)
            o.insert(QStringLiteral("symbol"), *e.symbol);
        if (e.appPath)
            o.insert(QStringLiteral("appPath"), *e.appPath);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<WorkspaceLineup::Entry>> WorkspaceLineup::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Entry> list;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        const QJsonValue name = o.value(QLatin1String("name"));
        const QJsonValue tile = o.value(QLatin1String("tileName"));
        if (!name.isString() || !tile.isString())
            return std::nullopt;
        Entry e;
        e.name = name.toString();
        e.tileName = tile.toString();
        if (!readOptional(o, "bundleID", e.bundleID) || !readOptional(o, "brand", e.brand) ||
            !readOptional(o, "symbol", e.symbol) || !readOptional(o, "appPath", e.appPath))
            return std::nullopt;
        list.append(e);
    }
    return list;
}

QVariantList WorkspaceLineup::appsForViews() const
{
    QVariantList list;
    for (const Entry &e : m_apps)
        list.append(e.toVariantMap());
    return list;
}

Preferences *WorkspaceLineup::prefs() const
{
    return m_prefs;
}

void WorkspaceLineup::setApps(const QList<Entry> &apps)
{
    m_apps = apps;
    emit appsChanged();
}

void WorkspaceLineup::activateAccount()
{
    scanInstalledApps();
    const QByteArray data = prefs()->dataValue(key());
    const std::optional<QList<Entry>> decoded = data.isNull() ? std::nullopt : decode(data);
    m_showsDefaults = !decoded || decoded->isEmpty();
    setApps(m_showsDefaults ? m_defaults : *decoded);
}

void WorkspaceLineup::scanInstalledApps()
{
    if (!m_scanner)
        return;
    const quint64 generation = ++m_scanGeneration;
    m_scanner(this, [this, generation](const QList<InstalledApp> &installed) {
        // Only the latest scan counts.
        if (generation == m_scanGeneration)
            setInstalledApps(installed);
    });
}

void WorkspaceLineup::setInstalledApps(const QList<InstalledApp> &installed)
{
    m_defaults = defaultsFor(installed);
    if (m_showsDefaults && m_apps != m_defaults)
        setApps(m_defaults);
}

std::optional<WorkspaceLineup::Entry> WorkspaceLineup::entryFor(const InstalledApp &app) const
{
    for (const Entry &e : m_apps) {
        if (e.bundleID && DesktopIdAliases::sameApp(*e.bundleID, app.bundleID))
            return e;
    }
    return std::nullopt;
}

bool WorkspaceLineup::contains(const InstalledApp &app) const
{
    return entryFor(app).has_value();
}

void WorkspaceLineup::add(const InstalledApp &app)
{
    if (contains(app) || m_apps.size() >= maxApps)
        return;
    QList<Entry> next = m_apps;
    bool fromDefaults = false;
    for (const Entry &d : defaults()) {
        if (d.bundleID && DesktopIdAliases::sameApp(*d.bundleID, app.bundleID)) {
            next.append(d);
            fromDefaults = true;
            break;
        }
    }
    if (!fromDefaults)
        next.append(entryOf(app));
    m_showsDefaults = false;
    setApps(next);
    save();
}

void WorkspaceLineup::remove(const Entry &entry)
{
    if (m_apps.size() < 2)
        return;
    QList<Entry> next;
    for (const Entry &e : m_apps) {
        if (!(e == entry))
            next.append(e);
    }
    // Equal copies are taken together, and the lineup never becomes empty.
    if (next.isEmpty())
        return;
    m_showsDefaults = false;
    setApps(next);
    save();
}

void WorkspaceLineup::reset()
{
    m_showsDefaults = true;
    setApps(m_defaults);
    prefs()->remove(key());
}

void WorkspaceLineup::presentEditor()
{
    if (m_isEditorPresented)
        return;
    m_isEditorPresented = true;
    emit isEditorPresentedChanged();
}

void WorkspaceLineup::dismissEditor()
{
    if (!m_isEditorPresented)
        return;
    m_isEditorPresented = false;
    emit isEditorPresentedChanged();
}

void WorkspaceLineup::save()
{
    prefs()->setValue(key(), encode(m_apps));
}
