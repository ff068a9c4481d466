/*
 * Writes what accounts do to two tables, stamped by the shared clock: events gets a new row per
 * call, while activity keeps one row of counters per account and time slot.
 */
#include "Journal.h"

#include "Clock.h"

#include <QSqlQuery>
#include <QVariant>

void Journal::recordEvent(const QString &kind, const QString &userID, const QString &detail) const
{
    QSqlQuery q;
    q.prepare("insert into events(at, kind, user_id, detail) values(?, ?, ?, ?)");
    q.addBindValue(m_clock.isoNow());
    q.addBindValue(kind);
    q.addBindValue(userID);
    q.addBindValue(detail.isEmpty() ? QVariant() : QVariant(detail));
    q.exec();
}

void Journal::recordChange(const QString &userID, const QString &action, const QString &table) const
{
    QSqlQuery e;
    e.prepare("select email from users where id = ?");
    e.addBindValue(userID);
    // An account that is already gone leaves the address null, and the event is still written.
    const QVariant email = e.exec() && e.next() ? e.value(0) : QVariant();
    QSqlQuery q;
    q.prepare("insert into events(at, kind, user_id, detail, action, table_name, account) values(?, 'change', ?, ?, ?, ?, ?)");
    q.addBindValue(m_clock.isoNow());
    q.addBindValue(userID);
    q.addBindValue(action + QLatin1Char(' ') + table);
    q.addBindValue(action);
    q.addBindValue(table);
    q.addBindValue(email);
    q.exec();
}

void Journal::countActivity(const QString &userID, bool signIn) const
{
    // Integer division rounds down to the start of the slot: 1000 / 900 * 900 gives 900, and 1800
    // opens the next one.
    const qint64 slot = m_clock.nowSecs() / kSlotSeconds * kSlotSeconds;
    QSqlQuery row;
    // Makes a zero row on the first call in a slot and leaves an existing one alone, so the update
    // below has a row to raise.
    row.prepare("insert or ignore into activity(user_id, slot, refreshes, sign_ins) values(?, ?, 0, 0)");
    row.addBindValue(userID);
    row.addBindValue(slot);
    row.exec();
    QSqlQuery q;
    q.prepare(signIn ? "update activity set sign_ins = sign_ins + 1 where user_id = ? and slot = ?"
                     : "update activity set refreshes = refreshes + 1 where user_id = ? and slot = ?");
    q.addBindValue(userID);
    q.addBindValue(slot);
    q.exec();
}
