#include "AdminUserDetail.h"

#include "AdminFormat.h"
#include "AdminManager.h"
#include "AdminUsers.h"
#include "foundation/DateText.h"

#include <QSet>

AdminUserDetail::AdminUserDetail(SetBan setBan, AdminManager *admin, QObject *parent)
    : QObject(parent), m_setBan(std::move(setBan)), m_admin(admin)
{}

QString AdminUserDetail::kind(const AdminData::User &user)
{
    if (user.isAdmin)
        return QStringLiteral("Admin account");
    return AdminUsers::signInLabel(user.provider) + QStringLiteral(" account");
}

bool AdminUserDetail::buildIsLive(const AdminData::User &user, const std::optional<qint64> &liveBuild)
{
    return user.usage && user.usage->build && liveBuild && *user.usage->build == QString::number(*liveBuild);
}

QList<AdminUserDetail::Row> AdminUserDetail::rows(const AdminData::User &user, const std::optional<qint64> &liveBuild,
                                                  const QDateTime &now)
{
    const std::optional<AdminData::Usage> &usage = user.usage;
    const bool live = buildIsLive(user, liveBuild);
    QString build = QStringLiteral("\u2013");
    if (usage && usage->build)
        build = *usage->build + (live ? QStringLiteral(" (live)") : QString());
    QList<Row> out{
        {QStringLiteral("Joined"),
         user.created ? DateText::skeleton(*user.created, QStringLiteral("yMMMdjmm")) : QStringLiteral("\u2013")},
        {QStringLiteral("Last signed in"), AdminFormat::relative(user.lastSeen, now)},
        {QStringLiteral("Days used"), QString::number(usage ? usage->activeDays : 0)},
        {QStringLiteral("Build"), build, live ? Tone::Teal : Tone::White},
        {QStringLiteral("Signed-in computers"),
         QString::number(usage ? usage->liveSessions : 0) + QStringLiteral(" now \u00B7 ") +
             QString::number(usage ? usage->sessions : 0) + QStringLiteral(" total")},
        {QStringLiteral("Email confirmed"), user.confirmed ? QStringLiteral("Yes") : QStringLiteral("No"),
         user.confirmed ? Tone::White : Tone::Amber},
        {QStringLiteral("Two-factor"), usage && usage->mfa ? QStringLiteral("On") : QStringLiteral("Off"),
         usage && usage->mfa ? Tone::Green : Tone::White},
        {QStringLiteral("Account ID"), user.id.left(8) + QStringLiteral("\u2026")},
    };
    if (!user.isAdmin) {
        out.append({QStringLiteral("Status"), user.banned ? QStringLiteral("Banned") : QStringLiteral("Active"),
                    user.banned ? Tone::Red : Tone::White});
    }
    return out;
}

QList<std::pair<QDateTime, bool>> AdminUserDetail::strip(const AdminData::User &user, const QDateTime &now, const QTimeZone &zone)
{
    QSet<qint64> active;
    if (user.usage) {
        for (const QDateTime &d : user.usage->activeDates)
            active.insert(d.toMSecsSinceEpoch());
    }
    const QDate today = now.toTimeZone(zone).date();
    QList<std::pair<QDateTime, bool>> out;
    for (int offset = -29; offset <= 0; ++offset) {
        const QDateTime day = today.addDays(offset).startOfDay(zone);
        if (day.isValid())
            out.append({day, active.contains(day.toMSecsSinceEpoch())});
    }
    return out;
}

QString AdminUserDetail::buttonLabel() const
{
    if (m_working)
        return QStringLiteral("Saving\u2026");
    return m_user && m_user->banned ? QStringLiteral("Unban account") : QStringLiteral("Ban account");
}

void AdminUserDetail::show(const AdminData::User &user)
{
    // A new snapshot of the same account keeps the flow; another account starts afresh.
    if (!m_user || m_user->id != user.id) {
        ++m_generation;
        m_confirming = false;
        m_working = false;
        m_error.reset();
        QObject::disconnect(m_waitingForRefresh);
    }
    m_user = user;
    emit changed();
}

void AdminUserDetail::pressButton()
{
    if (!m_user || m_working || m_user->isAdmin)
        return;
    if (m_user->banned) {
        setBan(false);
        return;
    }
    m_confirming = true;
    emit changed();
}

void AdminUserDetail::confirmBan()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    setBan(true);
}

void AdminUserDetail::dismissConfirmation()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit changed();
}

void AdminUserDetail::close()
{
    ++m_generation;
    m_user.reset();
    m_confirming = false;
    m_working = false;
    m_error.reset();
    QObject::disconnect(m_waitingForRefresh);
    emit changed();
}

void AdminUserDetail::setBan(bool banned)
{
    if (!m_user || !m_setBan)
        return;
    m_working = true;
    m_error.reset();
    emit changed();
    const quint64 generation = m_generation;
    QPointer<AdminUserDetail> self(this);
    QPointer<AdminManager> admin = m_admin;
    m_setBan(m_user->id, banned, [self, admin, generation](std::optional<QString> failure) {
        const bool current = self && self->m_generation == generation;
        if (!failure && admin) {
            // The change happened: the snapshot learns of it even when the panel has gone.
            const bool refreshing = !admin->isFetching();
            if (current && refreshing) {
                self->m_waitingForRefresh = QObject::connect(admin, &AdminManager::refreshFinished, self,
                                                             [self, generation] { self->finish(generation); });
            }
            admin->refresh(true);
            if (refreshing)
                return;
        }
        if (!current)
            return;
        self->m_error = failure;
        self->finish(generation);
    });
}

void AdminUserDetail::finish(quint64 generation)
{
    QObject::disconnect(m_waitingForRefresh);
    if (generation != m_generation)
        return;
    m_working = false;
    emit changed();
}
