/*
 * Keeps codes as database rows and waiting mails in memory, so a mail still waiting is lost when
 * the program ends. A request asks nextMailAt for the earliest second allowed, then either mails
 * at once or leaves an entry in m_pendingMails with a timer. When the timer fires, sendWaiting
 * checks the time and the account again before it mails. The queries use the default database
 * connection, which must be open by then.
 */
#include "Codes.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// Draws from 0 to 999999 and pads with zeros, so 42 becomes 000042.
QString sixDigits()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

} // namespace

qint64 Codes::nextMailAt(const QString &email, const QString &type) const
{
    const qint64 now = m_clock.nowSecs();
    if (m_codeInterval <= 0)
        return now;
    QSqlQuery q;
    // Counts the sign-up codes made in the last 600 seconds. Below five the next may go now; from
    // the fifth on it waits for the newest plus the interval: newest at 1000, interval 60, next at
    // 1060.
    if (type == QLatin1String("signup")) {
        q.prepare("select count(*), max(created) from codes where email = ? and type = 'signup' and code is not null"
                  " and created > ?");
        q.addBindValue(email);
        q.addBindValue(now - kCodeLifetime);
        if (!q.exec() || !q.next() || q.value(0).toInt() < kSignUpCodeBurst)
            return now;
        return qMax(now, q.value(1).toLongLong() + m_codeInterval);
    }
    // Goes by the last mailing, not the making, so mailing the same code again also starts a new
    // interval. Used codes count too: taking a code does not bring the next mail forward.
    q.prepare("select max(coalesce(mailed, created)) from codes where email = ? and type = ? and code is not null");
    q.addBindValue(email);
    q.addBindValue(type);
    const qint64 last = q.exec() && q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    return last == 0 ? now : qMax(now, last + m_codeInterval);
}

QVariant Codes::liveCode(const QString &email, const QString &type) const
{
    QSqlQuery q;
    // The comparison is strict: a code made at 1000 is good through 1599 and gone at 1600.
    q.prepare("select rowid from codes where email = ? and type = ? and used = 0 and code is not null and created > ?"
              " order by rowid desc limit 1");
    q.addBindValue(email);
    q.addBindValue(type);
    q.addBindValue(m_clock.nowSecs() - kCodeLifetime);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

Codes::Mailing Codes::askForCode(const QString &email, const QString &type)
{
    const qint64 at = nextMailAt(email, type);
    if (at <= m_clock.nowSecs()) {
        sendCode(email, type);
        return Mailing::Sent;
    }
    waitToMail(email, type, std::nullopt, at);
    // Tells the caller whether a code already mailed can be entered meanwhile.
    return liveCode(email, type).isValid() ? Mailing::InMailbox : Mailing::Later;
}

Codes::Mailing Codes::askForSignUpCode(const QString &email, const SignUp &signUp)
{
    const qint64 at = nextMailAt(email, QStringLiteral("signup"));
    if (at <= m_clock.nowSecs()) {
        makeCode(email, QStringLiteral("signup"), signUp);
        return Mailing::Sent;
    }
    waitToMail(email, QStringLiteral("signup"), signUp, at);
    return Mailing::Later;
}

void Codes::sendCode(const QString &email, const QString &type)
{
    const QVariant live = liveCode(email, type);
    if (!live.isValid())
        return makeCode(email, type);
    // Only the mailing time moves; the code still expires 600 seconds after it was made.
    QSqlQuery u;
    u.prepare("update codes set mailed = ? where rowid = ?");
    u.addBindValue(m_clock.nowSecs());
    u.addBindValue(live);
    u.exec();
    QSqlQuery q;
    q.prepare("select code from codes where rowid = ?");
    q.addBindValue(live);
    if (q.exec() && q.next())
        post(email, type, q.value(0).toString());
}

void Codes::makeCode(const QString &email, const QString &type, const std::optional<SignUp> &signUp)
{
    const qint64 now = m_clock.nowSecs();
    const QString code = sixDigits();
    QSqlQuery old;
    if (signUp) {
        // Voiding comes before the insert, or the new code would be voided with the old. Matching
        // the sign-up's id leaves the codes of other sign-ups of this address alone.
        old.prepare("update codes set used = 1 where email = ? and type = ? and used = 0 and signup = ?");
        old.addBindValue(email);
        old.addBindValue(type);
        old.addBindValue(signUp->id);
    } else {
        old.prepare("update codes set used = 1 where email = ? and type = ? and used = 0");
        old.addBindValue(email);
        old.addBindValue(type);
    }
    old.exec();
    QSqlQuery q;
    q.prepare("insert into codes(email, type, code, created, mailed, signup, salt, hash) values(?, ?, ?, ?, ?, ?, ?, ?)");
    q.addBindValue(email);
    q.addBindValue(type);
    q.addBindValue(code);
    q.addBindValue(now);
    q.addBindValue(now);
    // The salt and hash travel with the code, so the row that takeCode reports leads to the
    // password of the very sign-up whose code was entered.
    q.addBindValue(signUp ? QVariant(signUp->id) : QVariant());
    q.addBindValue(signUp ? QVariant(signUp->password.salt) : QVariant());
    q.addBindValue(signUp ? QVariant(signUp->password.hash) : QVariant());
    q.exec();
    post(email, type, code);
}

void Codes::post(const QString &email, const QString &type, const QString &code) const
{
    QFile outbox(QDir(m_dataDir).filePath(QStringLiteral("outbox.jsonl")));
    // When the outbox cannot be opened the code still reaches the log below.
    if (outbox.open(QIODevice::Append)) {
        outbox.write(QJsonDocument(QJsonObject{{"to", email}, {"type", type}, {"code", code}, {"at", m_clock.isoNow()}})
                         .toJson(QJsonDocument::Compact) +
                     '\n');
        outbox.close();
    }
    fprintf(stderr, "devbackend: %s code for %s: %s\n", qPrintable(type), qPrintable(email), qPrintable(code));
    fflush(stderr);
}

void Codes::waitToMail(const QString &email, const QString &type, const std::optional<SignUp> &signUp, qint64 at)
{
    const QString key = type + QLatin1Char('\n') + email;
    // Looked up before operator[] adds the entry. Only the first request starts a timer; a later
    // one just replaces the sign-up to be mailed.
    const bool waiting = m_pendingMails.contains(key);
    PendingMail &pending = m_pendingMails[key];
    pending.email = email;
    pending.type = type;
    if (signUp)
        pending.signUp = signUp;
    if (!waiting)
        mailAt(key, at);
}

void Codes::forgetWaitingSignUps(const QString &email)
{
    // The timer is left running; sendWaiting finds no entry and returns.
    m_pendingMails.remove(QStringLiteral("signup\n") + email);
}

void Codes::mailAt(const QString &key, qint64 at)
{
    const qint64 ms = qMax<qint64>(0, at * 1000 - m_clock.now().toMSecsSinceEpoch());
    // The timers belong to m_mailTimers, so they end with this object and cannot call into it
    // afterwards.
    QTimer::singleShot(std::chrono::milliseconds(ms), &m_mailTimers, [this, key] { sendWaiting(key); });
}

void Codes::sendWaiting(const QString &key)
{
    const auto it = m_pendingMails.constFind(key);
    if (it == m_pendingMails.cend())
        return;
    // The time is worked out again because the timer may fire a little early, or another code of
    // this kind may have gone since; then the entry stays and a new timer is set.
    const qint64 at = nextMailAt(it->email, it->type);
    if (at > m_clock.nowSecs())
        return mailAt(key, at);
    // Copied first, as erasing ends the life of what the iterator points to.
    const PendingMail pending = *it;
    m_pendingMails.erase(it);
    // The account may have been confirmed or deleted meanwhile.
    bool confirmed = false;
    const bool exists = m_accounts.userByEmail(pending.email, &confirmed).has_value();
    if (pending.signUp) {
        if (exists && !confirmed)
            makeCode(pending.email, pending.type, pending.signUp);
        return;
    }
    // A sign-in code goes to a confirmed account, a reauthentication code to an account.
    const bool wanted = pending.type == QLatin1String("google") ? true
        : pending.type == QLatin1String("email")                ? exists && confirmed
                                                                : exists;
    if (wanted)
        sendCode(pending.email, pending.type);
}

bool Codes::takeCode(const QString &email, const QStringList &types, const QString &code, QVariant *taken, const QString &signUpID)
{
    QSqlQuery q;
    q.prepare("select rowid, type, code, coalesce(signup, '') from codes where email = ? and used = 0 and code is not null"
              " and created > ?");
    q.addBindValue(email);
    q.addBindValue(m_clock.nowSecs() - kCodeLifetime);
    if (!q.exec())
        return false;
    QVariantList live;
    while (q.next()) {
        if (!types.contains(q.value(1).toString()) || (!signUpID.isEmpty() && q.value(3).toString() != signUpID))
            continue;
        // An empty guess matches nothing, yet counts as a wrong one. A match returns at once, so
        // no other code is charged a try.
        if (!code.isEmpty() && q.value(2).toString() == code) {
            QSqlQuery u;
            u.prepare("update codes set used = 1 where rowid = ?");
            u.addBindValue(q.value(0));
            u.exec();
            if (taken)
                *taken = q.value(0);
            return true;
        }
        live.append(q.value(0));
    }
    for (const QVariant &rowid : live) {
        QSqlQuery u;
        // Both expressions read the old count: with 4 tries stored, the fifth wrong guess writes 5
        // and sets used in the same statement.
        u.prepare("update codes set tries = coalesce(tries, 0) + 1,"
                  " used = case when coalesce(tries, 0) + 1 >= ? then 1 else used end where rowid = ?");
        u.addBindValue(kMaxCodeTries);
        u.addBindValue(rowid);
        u.exec();
    }
    return false;
}
