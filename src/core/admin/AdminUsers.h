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

// --- The accounts table
enum class Tone { Text, Muted, Teal, Amber, Red };
// Muted without a build or a live build, teal for the live build's exact text, amber otherwise.
Tone buildTone(const std::optional<QString> &build, const std::optional<qint64> &liveBuild);
// The build, or an en dash without one.
QString buildText(const AdminData::User &user);
// "Google", "Email", else each word capitalised ("Saml Sso").
QString signInLabel(const QString &provider);
Tone signInTone(const QString &provider);
struct Marker
{
    QString text;
    Tone tone = Tone::Muted;
    bool operator==(const Marker &) const = default;
};
// "admin", "unconfirmed", "banned", each when it holds, in that order.
QList<Marker> markers(const AdminData::User &user);

struct Figure
{
    QString label;
    QString value;
    QString note;
};
// Accounts, Never signed in, Email not confirmed, Not updated: from the whole snapshot.
QList<Figure> figures(const AdminData &data);

} // namespace AdminUsers
