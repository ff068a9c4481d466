#pragma once

#include "AdminPages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

class Clock;

// One admin-overview reply as a typed snapshot, with every figure of the console computed from
// it. Built once per reply; figures that depend on the time read the clock at each call.
class AdminData
{
public:
    // What the time-based figures read: the clock, the time zone of calendar days (the one a
    // reply names replaces it), and the update site's host named by the update-server alert.
    struct Context
    {
        const Clock *clock = nullptr;
        QTimeZone zone = QTimeZone::systemTimeZone();
        QString updateHost;
    };

    struct Usage
    {
        qint64 activeDays = 0;
        qint64 refreshes = 0;
        qint64 sessions = 0;
        qint64 liveSessions = 0;
        bool mfa = false;
        std::optional<QString> build;
        std::optional<QDateTime> lastActive;
        QList<QDateTime> activeDates; // local midnights, ascending
    };

    struct User
    {
        QString id;
        QString email;
        QString provider = QStringLiteral("email");
        bool confirmed = true;
        bool banned = false;
        std::optional<QDateTime> created;
        std::optional<QDateTime> lastSeen;
        std::optional<Usage> usage;
        bool isAdmin = false;
    };

    struct Feedback
    {
        QString email;
        std::optional<qint64> rating;
        QString message;
        std::optional<QString> version;
        std::optional<QDateTime> date;
    };

    struct Audit
    {
        QString action;
        QString table;
        std::optional<QString> account;
        std::optional<QDateTime> date;
    };

    struct Day
    {
        QDateTime day; // local midnight
        qint64 active = 0;
        qint64 refreshes = 0;
        qint64 signups = 0;
        qint64 signIns = 0;
    };

    struct Method
    {
        QString provider;
        qint64 accounts = 0;
        std::optional<QDateTime> lastUsed;
        qint64 newLast30 = 0;
    };

    struct Event
    {
        enum class Kind { Signup, Confirmed, Signin, Mfa, Feedback, Change };
        static QList<Kind> allKinds();
        static QString kindText(Kind kind);
        // Only the exact lower-case word names a kind.
        static std::optional<Kind> kindFromText(const QString &text);

        qint64 id = 0; // position in the reply's list, dropped entries counted
        QDateTime date;
        Kind kind = Kind::Signup;
        std::optional<QString> email;
        std::optional<QString> detail;
    };

    struct Build
    {
        QString build;
        qint64 users = 0;
    };

    struct Endpoint
    {
        bool reachable = false;
        std::optional<qint64> ms;
        std::optional<qint64> status;
    };

    struct Table
    {
        QString name;
        bool rls = false;
    };

    struct Security
    {
        QList<Table> tables;
        QStringList exposedFunctions;
        QStringList adminIDs;
    };

    struct Database
    {
        double sizeMB = 0;
        qint64 profiles = 0;
        qint64 feedback = 0;
        qint64 auditEntries = 0;
        qint64 focusSessions = 0;
        qint64 waitlist = 0;
    };

    struct Bucket
    {
        QString label;
        qint64 count = 0;
        bool operator==(const Bucket &) const = default;
    };

    struct Cohort
    {
        QDateTime id; // Monday 00:00 of the sign-up week
        qint64 size = 0;
        QList<std::optional<double>> weeks;
    };

    struct DayCount
    {
        QDateTime day;
        qint64 count = 0;
    };

    struct StarCount
    {
        int stars = 0;
        qint64 count = 0;
        bool operator==(const StarCount &) const = default;
    };

    struct Alert
    {
        enum class Level { Critical = 0, Warning = 1, Info = 2 };
        QString id;
        Level level = Level::Info;
        QString title;
        QString detail;
        AdminPage page = AdminPage::Overview;
    };

    // The snapshot of an empty reply, on the wall clock.
    AdminData();
    AdminData(const QJsonObject &reply, Context context);

    // --- The reply
    QList<User> users;
    QList<Feedback> feedback;
    QList<Audit> audit;
    std::optional<QString> liveVersion;
    std::optional<qint64> liveBuild;
    std::optional<QString> liveNotes;
    bool maintenanceMode = false;
    std::optional<QDateTime> generatedAt;
    QList<Day> daily;
    QList<Build> builds;
    QList<Method> methods;
    QList<Event> events;
    Database database;
    Security security;
    qint64 weeklyActive = 0;
    qint64 monthlyActive = 0;
    qint64 returningUsers = 0;
    qint64 oneDayUsers = 0;
    qint64 liveSessions = 0;
    qint64 twoFactorUsers = 0;
    qint64 unconfirmed = 0;
    Endpoint updateServer;
    std::optional<qint64> databaseMs;
    bool databaseOK = false;

    // --- Row windows (positions counted back from the last daily row)
    QList<Day> days(qint64 n, qint64 offset) const;
    qint64 signups(qint64 n, qint64 offset) const;
    qint64 signIns(qint64 n, qint64 offset) const;
    qint64 refreshes(qint64 n, qint64 offset) const;
    qint64 activeToday() const;
    double averageDailyActive(qint64 n) const;

    // --- Calendar windows (read the clock and the zone at each call)
    qint64 activePeople(qint64 n, qint64 offset) const;
    QList<DayCount> cumulativeAccounts(qint64 n) const;
    QList<Cohort> cohorts(int count, int weeksAfter) const;

    // --- Accounts, ratings and builds
    qint64 neverSignedIn() const;
    qint64 google() const;
    QList<qint64> ratings() const;
    std::optional<double> averageRating() const;
    QList<StarCount> ratingCounts() const;
    qint64 usersOnLiveBuild() const;
    QList<User> usersOnOldBuilds() const;
    QList<User> manySessionUsers() const;
    QList<User> newUsers(qint64 n) const;
    QList<User> mostActive(qint64 limit) const;
    QList<Bucket> recency() const;
    QList<Bucket> activeDayGroups() const;
    // The overview's recent sign-ups: the first four accounts, newest first, those without a
    // creation date last, ties in reply order.
    QList<User> recentSignups() const;

    // --- Alerts, most severe first
    QList<Alert> alerts() const;

    QDateTime now() const;
    const QTimeZone &zone() const { return m_context.zone; }
    // The update site's host, as the update alert and the Integrations page name it.
    const QString &updateHost() const { return m_context.updateHost; }

private:
    QDateTime today() const;

    Context m_context;
};
