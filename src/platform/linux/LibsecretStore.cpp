/*
 * Stores, looks up and deletes text secrets in the desktop's Secret Service through libsecret,
 * keyed by a service and account pair. The three operations share one schema and the same two
 * attributes, so what a write stores is what a later read or remove matches. Text crosses as UTF-8
 * in both directions. Calls are synchronous and pass no cancellable, so the calling thread blocks
 * until the service answers. A reported error is logged, freed and returned as `Unavailable`,
 * apart from `NotFound`.
 */
#include "LibsecretStore.h"

#include <QByteArray>
#include <QStringDecoder>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPlatform, "sarvel.platform")
} // namespace
#pragma pop_macro("signals")

namespace {

const SecretSchema *schema()
{
    // Static because callers get a pointer to it. The entry with a null name ends the attribute
    // list.
    static const SecretSchema s = {"com.sarvel.SarvelMeboApp.GenericPassword",
                                   // The schema's name is matched too: another application's item with the same
                                   // "service" and "account" is never read, replaced or removed here.
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Accepts a null `error` and doesn't free it: that stays with the caller.
void logError(const char *what, GError *error)
{
    // Only the domain and message: never the secret or its attributes' values.
    qCWarning(lcPlatform, "LibsecretStore: %s failed: %s", what, error ? error->message : "unknown error");
}

} // namespace

SecretStore::ReadResult LibsecretStore::read(const QString &service, const QString &account)
{
    // Named locals keep the UTF-8 bytes alive while libsecret reads them through `constData()`.
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError *error = nullptr;
    // The attributes are variadic name and value pairs, so the closing nullptr is required to end
    // them.
    SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                                            a.constData(), nullptr);
    if (error) {
        logError("read", error);
        g_error_free(error);
        return {Status::Unavailable, {}};
    }
    // Null without an error means that no item matched.
    if (!value)
        return {Status::NotFound, {}};
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    // Copies the bytes, which belong to `value` and may go with the unref below.
    const QByteArray raw(bytes, qsizetype(length));
    secret_value_unref(value);
    // Stateless makes a sequence cut off at the end an error: a lone final byte 0xC3 gives
    // `NotFound`, not shortened text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so `hasError()` is meaningful only after this
    // line.
    const QString text = decoder.decode(raw);
    if (decoder.hasError())
        return {Status::NotFound, {}};
    return {Status::Ok, text};
}

SecretStore::Status LibsecretStore::write(const QString &service, const QString &account, const QString &value)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    const QByteArray v = value.toUtf8();
    // A display name only, such as "mail (anna)"; lookups go by the attributes.
    const QByteArray label = (service + QStringLiteral(" (") + account + QLatin1Char(')')).toUtf8();
    GError *error = nullptr;
    // Stored with its length, so a value holding a NUL character is kept whole.
    SecretValue *secret = secret_value_new(v.constData(), gssize(v.size()), "text/plain");
    // The Secret Service replaces an item with the same attributes in one step, so a failed
    // write leaves the earlier value in place.
    const gboolean ok = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret, nullptr,
                                                          &error, "service", s.constData(), "account", a.constData(), nullptr);
    // Drops this function's own reference, on success and failure alike.
    secret_value_unref(secret);
    if (error) {
        logError("write", error);
        g_error_free(error);
        return Status::Unavailable;
    }
    return ok ? Status::Ok : Status::Unavailable;
}

SecretStore::Status LibsecretStore::remove(const QString &service, const QString &account)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError *error = nullptr;
    // False without an error means there was nothing to remove.
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                                        a.constData(), nullptr);
    if (error) {
        logError("remove", error);
        g_error_free(error);
        return Status::Unavailable;
    }
    return removed ? Status::Ok : Status::NotFound;
}
