#pragma once

// The local backend's parts, made once and wired together: the clock, the journal the admin
// overview reads, the accounts, sessions, codes and lock-out, and the interfaces that serve
// requests with them. Routes.h hands each request to the part that serves it.

#include "AccountDeletion.h"
#include "Accounts.h"
#include "AdminOverview.h"
#include "BreachedRange.h"
#include "Clock.h"
#include "Codes.h"
#include "Factors.h"
#include "Feedback.h"
#include "GoogleStandIn.h"
#include "HashingQueue.h"
#include "Journal.h"
#include "Lockout.h"
#include "Passwords.h"
#include "Profiles.h"
#include "Sessions.h"
#include "SignUps.h"
#include "UpdateSite.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the command line sets.
struct BackendSettings
{
    QString publishableKey;
    QString dataDir;
    // Administrators' addresses, in lower case.
    QStringList admins;
    QByteArray jwtSecret;
    qint64 accessSeconds = 3600;
    qint64 codeInterval = 60;
    // Empty when none is asked.
    QUrl updateSite;
    // When set (tests), the clock that dates every record starts at this instant and runs on.
    std::optional<QDateTime> clockStart;
    // Password hashing threads.
    int hashingThreads = 1;
};

class Backend
{
public:
    explicit Backend(const BackendSettings &settings);

    // Opens the database in the data folder; false when it cannot.
    bool open();

    const QString publishableKey;
    const QString dataDir;
    Clock clock;
    Journal journal;
    Accounts accounts;
    Sessions sessions;
    Codes codes;
    Lockout lockout;
    // Password hashing runs here, never on the serving thread, shared fairly between connections.
    HashingQueue hashing;
    SignUps signUps;
    Passwords passwords;
    Factors factors;
    Profiles profiles;
    Feedback feedback;
    AccountDeletion accountDeletion;
    UpdateSite updateSite;
    AdminOverview admin;
    GoogleStandIn google;
    BreachedRange breached;
};
