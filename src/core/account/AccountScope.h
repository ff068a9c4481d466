#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class Preferences;

// Keeps each account's local data apart: the suffix appended to per-account preference keys
// and data file names, the fixed tables of those keys and files, one-time adoption of data
// written before accounts existed, and erasure of one account's data.
namespace AccountScope {

std::optional<QString> userID();
void setUserID(const std::optional<QString> &id);

// "-" and the filtered identifier of userID(); empty when there is none.
QString suffix();

// The suffix rule applied to a given identifier: keep letters, numbers and "-".
QString scope(const QString &identifier);

const QStringList &perAccountDefaultsKeys();
const QStringList &perAccountFiles();

// The data folder, or empty when the system has none.
QString dataFolder();

void adoptLegacyFile(const QString &legacyName, const QString &scopedName);
void adoptLegacyDefault(Preferences *prefs, const QString &key);

void eraseLocalData(Preferences *prefs, const QString &accountID);

// The account's data as one JSON document (pretty printed, keys sorted): the backend's part
// as given, this computer's data files and per-account settings, secrets named as left out.
// None when no document can be formed.
std::optional<QByteArray> exportData(const Preferences *prefs, const QString &accountID, const QString &email,
                                     const std::optional<QJsonObject> &server);

// The address that answers requests for a copy of server-side data.
QString supportEmail();

} // namespace AccountScope
