#pragma once

#include "AdminData.h"

#include <QString>
#include <optional>

// The Users page: the accounts of the snapshot searched by address, filtered and sorted, and
// its four figures. Worked out afresh at each call; the clock is read once per call.
namespace AdminUsers {

enum class Filter { All, Active, Never, Unconfirmed, Outdated, Google, Email };
enum class Sort { LastSeen, Joined, ActiveDays, Email };

QList<Filter> filters();
QString title(Filter filter);
QList<Sort> sorts();
QString title(Sort sort);

QList<AdminData::User> rows(const AdminData &data, const QString &search, Filter filter, Sort sort);
// Looked up in the whole snapshot, so a filtered-out account stays selected.
std::optional<AdminData::User> selected(const AdminData &data, const std::optional<QString> &id);
// "3 shown".
QString countLine(qint64 rows);

struct Figure
{
    QString label;
    QString value;
    QString note;
};
// Accounts, Never signed in, Email not confirmed, Not updated: from the whole snapshot.
QList<Figure> figures(const AdminData &data);

} // namespace AdminUsers
