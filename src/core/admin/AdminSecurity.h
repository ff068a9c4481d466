#pragma once

#include "AdminData.h"

#include <QString>

// The Security page: four checks, four figures, the accounts on the most computers and the
// accounts to look at, all from one snapshot.
namespace AdminSecurity {

struct Check
{
    QString title;
    QString detail;
    bool ok = false;
};
QList<Check> checks(const AdminData &data);

struct Figure
{
    QString label;
    QString value;
    QString note;
    bool good = false; // "Checks passing" reads green only when every check passes
};
QList<Figure> figures(const AdminData &data);

// An account's sessions still valid; 0 without an activity record.
qint64 sessions(const AdminData::User &user);

struct SessionRow
{
    AdminData::User user;
    qint64 sessions = 0;
    bool tooMany = false; // more than 5: drawn in red
};
// Accounts with sessions, most first (ties in reply order), at most eight.
QList<SessionRow> mostSignedIn(const AdminData &data);

struct LookAtRow
{
    AdminData::User user;
    QString reasons; // "unconfirmed · never signed in"
};
// Unconfirmed accounts and those that never signed in, in reply order.
QList<LookAtRow> accountsToLookAt(const AdminData &data);

} // namespace AdminSecurity
