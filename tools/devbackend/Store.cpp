#include "Store.h"

#include "Journal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sys/stat.h>

#include <cstdio>

namespace {

// The folder is its user's alone, and so is every file in it: codes, password hashes and
// authenticator secrets live there. A folder found open is closed again.
bool makePrivate(const QString &dataDir)
{
    QDir().mkpath(dataDir);
    if (::chmod(QFile::encodeName(dataDir).constData(), 0700) != 0)
        return false;
    for (const QFileInfo &file : QDir(dataDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (::chmod(QFile::encodeName(file.filePath()).constData(), 0600) != 0)
            return false;
    return true;
}

// An older database counted activity per day of this computer's zone: each day's counts move
// to the quarter hour that day began in, so they stay on that day here.
bool moveDailyActivityToSlots()
{
    QSqlQuery columns;
    bool daily = false;
    if (columns.exec(QStringLiteral("pragma table_info(activity)")))
        while (columns.next())
            daily = daily || columns.value(1).toString() == QLatin1String("day");
    if (!daily)
        return true;
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QString error;
    auto run = [&error](QSqlQuery &q, const QString &sql) {
        if (!q.exec(sql) && error.isEmpty())
            error = q.lastError().text();
        return error.isEmpty();
    };
    QSqlQuery q;
    if (run(q, QStringLiteral("alter table activity rename to activity_by_day")) &&
        run(q, QString::fromLatin1(Journal::kActivityTable)) &&
        run(q, QStringLiteral("select user_id, day, refreshes, sign_ins from activity_by_day"))) {
        while (error.isEmpty() && q.next()) {
            const QDateTime start = QDate::fromString(q.value(1).toString(), Qt::ISODate).startOfDay();
            if (!start.isValid())
                continue;
            QSqlQuery row;
            row.prepare("insert or ignore into activity(user_id, slot, refreshes, sign_ins) values(?, ?, ?, ?)");
            row.addBindValue(q.value(0));
            row.addBindValue(start.toSecsSinceEpoch() / Journal::kSlotSeconds * Journal::kSlotSeconds);
            row.addBindValue(q.value(2));
            row.addBindValue(q.value(3));
            if (!row.exec())
                error = row.lastError().text();
        }
        q.finish();
        if (error.isEmpty())
            run(q, QStringLiteral("drop table activity_by_day"));
    }
    if (!error.isEmpty()) {
        fprintf(stderr, "devbackend: could not move the daily activity: %s\n", qPrintable(error));
        db.rollback();
        return false;
    }
    return db.commit();
}

// An account made before its profile row was made with it may have none: a process ended
// between the two left it so. Its row is made, so what the profile keeps is kept.
bool addMissingProfiles()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("insert into profiles(id, email, plan, created_at)"
                               " select id, email, 'free', created_at from users where id not in (select id from profiles)"))) {
        fprintf(stderr, "devbackend: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    if (q.numRowsAffected() > 0)
        fprintf(stderr, "devbackend: added the missing profile rows of %d accounts\n", q.numRowsAffected());
    return true;
}

} // namespace

bool openStore(const QString &dataDir)
{
    if (!makePrivate(dataDir)) {
        fprintf(stderr, "devbackend: cannot make %s private to this user\n", qPrintable(dataDir));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("devbackend.sqlite")));
    if (!db.open())
        return false;
    const char *schema[] = {
        "create table if not exists users(id text primary key, email text unique, salt blob, hash blob,"
        " confirmed integer, banned integer default 0, created_at text, full_name text)",
        "create table if not exists codes(email text, type text, code text, created integer, used integer default 0)",
        "create table if not exists sessions(id text primary key, user_id text, aal text, created integer, revoked integer default 0)",
        "create table if not exists refresh_tokens(token text primary key, session_id text, used integer default 0)",
        "create table if not exists factors(id text primary key, user_id text, secret text, status text, friendly_name text)",
        "create table if not exists challenges(id text primary key, factor_id text, created integer)",
        "create table if not exists auth_codes(code text primary key, user_id text, challenge text, created integer, used integer default 0)",
        "create table if not exists profiles(id text primary key, email text, full_name text, avatar_url text, plan text,"
        " created_at text, birth_month integer, birth_year integer, terms_agreed_at text)",
        "create table if not exists feedback(id integer primary key autoincrement, user_id text, rating integer,"
        " message text, app_version text, created_at text)",
        "create table if not exists form_tokens(token text primary key, challenge text, created integer, used integer default 0)",
        // What the flows did, newest last: sign-ups, confirmations, sign-ins, two-factor
        // activations, feedback and changes (a change names its action, table and account).
        "create table if not exists events(id integer primary key autoincrement, at text, kind text, user_id text,"
        " detail text, action text, table_name text, account text)",
        // Sign-ins and session refreshes per account and quarter hour.
        Journal::kActivityTable,
        // What the row interface declares of each table it serves (row security on or off), for
        // the admin console's security check; its handlers keep every caller to their own rows.
        "create table if not exists row_security(table_name text primary key, rls integer)",
        "insert or ignore into row_security(table_name, rls) values('feedback', 1), ('profiles', 1)",
    };
    for (const char *s : schema) {
        QSqlQuery q;
        if (!q.exec(QString::fromLatin1(s))) {
            fprintf(stderr, "devbackend: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    // Columns later versions added; an older database gains them, a newer one already has them.
    for (const char *s : {"alter table codes add column tries integer default 0",
                          "alter table challenges add column tries integer default 0", "alter table users add column provider text",
                          // A sign-up code carries the password of the sign-up it was mailed for.
                          "alter table codes add column salt blob", "alter table codes add column hash blob",
                          "alter table codes add column signup text",
                          // When the code last went out: a code that is still good is mailed again, not replaced.
                          "alter table codes add column mailed integer",
                          // The page's second form is made for one address.
                          "alter table form_tokens add column email text"}) {
        QSqlQuery q;
        q.exec(QString::fromLatin1(s));
    }
    return moveDailyActivityToSlots() && addMissingProfiles();
}
