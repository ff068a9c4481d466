#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class CurrentAccount;
class Preferences;

// Keeps each account's local data apart: the suffix appended to per-account preference keys
// and data file names, the fixed tables of those keys and files, one-time adoption of data
// written before accounts existed, and erasure of one account's data. The account in use is the
// `CurrentAccount` the caller was handed.
namespace AccountScope {

// The suffix rule applied to a given identifier: keep letters, numbers and "-".
QString scope(const QString &identifier);

const QStringList &perAccountDefaultsKeys();
const QStringList &perAccountFiles();

// The data folder, or empty when the system has none.
QString dataFolder();

// Once `account` is signed in, data written before accounts existed becomes its own.
void adoptLegacyFile(const CurrentAccount &account, const QString &legacyName, const QString &scopedName);
void adoptLegacyDefault(const CurrentAccount &account, Preferences *prefs, const QString &key);

// Removes `accountID`'s files and settings; `account` forgets it when it is the one in use.
void eraseLocalData(Preferences *prefs, CurrentAccount &account, const QString &accountID);

// The account's data as one JSON document (pretty printed, keys sorted): the backend's part
// as given, this computer's data files and per-account settings, secrets named as left out.
// None when no document can be formed.
std::optional<QByteArray> exportData(const Preferences *prefs, const QString &accountID, const QString &email,
                                     const std::optional<QJsonObject> &server);

// The address that answers requests for a copy of server-side data.
QString supportEmail();

} // namespace AccountScope
