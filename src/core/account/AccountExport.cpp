/*
 * Builds the JSON document a user gets when exporting an account. exportData() gathers the
 * account's local files and settings, adds the server's part or a note that it could not be
 * reached, and prints the whole as indented JSON. Stored settings pass through exportValue(),
 * which turns each one into a JSON value and calls itself for lists and maps. Local files that
 * cannot be read or parsed are left out without failing the export.
 */
#include "AccountScope.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace AccountScope {

namespace {

// Converts to UTC first, so times from different zones compare directly; ISODate drops the
// milliseconds. For example, 14:30:05.250 at +02:00 ends in T12:30:05Z.
QString isoText(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// A stored value as JSON for the document. Raw bytes that hold a JSON document (the
// workspace lineup) go in parsed; other bytes as base64 text, so the document always forms.
QJsonValue exportValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return isoText(v.toDateTime());
    case QMetaType::QByteArray: {
        // Bytes holding [1,2] become a JSON array of two numbers, while bytes that do not parse,
        // empty ones included, fall through to the base64 text.
        const QByteArray bytes = v.toByteArray();
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
        if (err.error == QJsonParseError::NoError) {
            if (doc.isArray())
                return doc.array();
            if (doc.isObject())
                return doc.object();
        }
        return QString::fromLatin1(bytes.toBase64());
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        // Each element takes the same path as a top-level value, so a date inside a list still
        // comes out as UTC text. toList() also turns a string list into variants.
        for (const QVariant &e : v.toList())
            a.append(exportValue(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), exportValue(it.value()));
        return o;
    }
    default:
        return Preferences::encode(v);
    }
}

// Pretty printed with the keys of every object sorted (QJsonObject keeps its keys sorted).
QByteArray prettySorted(const QJsonObject &o)
{
    // The order of the insert() calls in exportData() therefore does not show in the output:
    // "account" is printed before "app" and "exportedAt", although it is inserted after both.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace

QString supportEmail()
{
    return QStringLiteral("support@sarvel.app");
}

std::optional<QByteArray> exportData(const Preferences *prefs, const QString &accountID, const QString &email,
                                     const std::optional<QJsonObject> &server)
{
    // The account's suffix: it is appended to file names and settings keys for the lookup, but the
    // document uses the bare names.
    const QString s = scope(accountID);

    QJsonObject onThisMac;
    const QString folder = dataFolder();
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QString &name : perAccountFiles()) {
            // A file that is absent or unreadable is skipped, so its name is simply not in the
            // document.
            const auto r = JsonFile::read(dir.filePath(name + s + QStringLiteral(".json")));
            if (r.status != JsonFile::ReadStatus::Ok)
                continue;
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(r.bytes, &err);
            if (err.error != QJsonParseError::NoError)
                continue;
            if (doc.isArray())
                onThisMac.insert(name, doc.array());
            else if (doc.isObject())
                onThisMac.insert(name, doc.object());
        }
    }

    QJsonObject settings;
    // Every listed key that has a value is exported, with no filter here, so a key for a secret
    // must not be added to that list.
    for (const QString &key : perAccountDefaultsKeys()) {
        const QString scoped = key + s;
        if (!prefs->contains(scoped))
            continue;
        const QVariant v = prefs->value(scoped);
        if (!v.isValid())
            continue;
        settings.insert(key, exportValue(v));
    }
    // Inserted even when empty, and after the files, so this entry wins if a file is also named
    // "settings".
    onThisMac.insert(QStringLiteral("settings"), settings);

    QJsonObject backend;
    if (server) {
        backend = *server;
        // Replaces a "note" the server's object may already hold; the other server fields stay as
        // they came.
        backend.insert(QStringLiteral("note"),
                       QStringLiteral(
                           "Your profile and any feedback you sent. Your password is stored only as a hash and is never exported. "
                           "Sarvel also keeps a security record of account changes (which fields changed, never their contents) "
                           "for 24 months; email ") +
                           supportEmail() + QStringLiteral(" for a copy. Sarvel's servers hold no focus data."));
    } else {
        backend.insert(
            QStringLiteral("note"),
            QStringLiteral(
                "Sarvel's servers couldn't be reached, so this copy has only what's on this computer. Try again online, or email ") +
                supportEmail() + QStringLiteral(" for your server data (profile, feedback and account-change record)."));
    }

    QJsonObject document;
    document.insert(QStringLiteral("exportedAt"), isoText(QDateTime::currentDateTimeUtc()));
    document.insert(QStringLiteral("app"), QStringLiteral("Sarvel ") + QCoreApplication::applicationVersion());
    document.insert(QStringLiteral("account"), QJsonObject{{QStringLiteral("id"), accountID}, {QStringLiteral("email"), email}});
    document.insert(QStringLiteral("onSarvelServers"), backend);
    document.insert(QStringLiteral("onThisMac"), onThisMac);
    document.insert(
        QStringLiteral("notIncluded"),
        QStringLiteral(
            "Sign-in session, Canvas token or feed link, AI key and ElevenLabs key: secrets stay in this computer's keyring."));
    const QByteArray bytes = prettySorted(document);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace AccountScope
