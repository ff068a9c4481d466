#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>

// Small readers the account backend's replies share.
namespace AuthJson {

// A text field; none when absent or not text.
inline std::optional<QString> textValue(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// A value percent-encoded for a path or query.
inline QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The first verified authenticator factor's id of a user reply; none when there is none.
inline std::optional<QString> firstVerifiedTOTP(const QJsonObject &user)
{
    const QJsonArray factors = user.value(QStringLiteral("factors")).toArray();
    for (const QJsonValue &f : factors) {
        if (!f.isObject())
            continue;
        const QJsonObject o = f.toObject();
        if (o.value(QStringLiteral("factor_type")) == QJsonValue(QStringLiteral("totp")) &&
            o.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("verified")))
            return textValue(o, QStringLiteral("id"));
    }
    return std::nullopt;
}

} // namespace AuthJson
