#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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
void adoptLegacyDefault(const QString &key);

void eraseLocalData(const QString &accountID);

} // namespace AccountScope
