#include "AdminUserDetailModel.h"

#include "AdminFormat.h"

#include <QVariantMap>

AdminUserDetailModel::AdminUserDetailModel(AdminUserDetail::SetBan setBan, AdminManager *admin, QObject *parent)
    : QObject(parent), m_flow(std::move(setBan), admin)
{
    connect(&m_flow, &AdminUserDetail::changed, this, &AdminUserDetailModel::changed);
}

AdminTone::Tone AdminUserDetailModel::toneOf(AdminUserDetail::Tone tone)
{
    using T = AdminTone::Tone;
    switch (tone) {
    case AdminUserDetail::Tone::White:
        return T::White;
    case AdminUserDetail::Tone::Muted:
        return T::Muted;
    case AdminUserDetail::Tone::Teal:
        return T::Teal;
    case AdminUserDetail::Tone::Amber:
        return T::Amber;
    case AdminUserDetail::Tone::Green:
        return T::Green;
    case AdminUserDetail::Tone::Red:
        return T::Red;
    }
    return T::White;
}

void AdminUserDetailModel::show(const AdminData::User &user, const std::optional<qint64> &liveBuild, const QDateTime &now,
                                const QTimeZone &zone)
{
    m_user = user;
    m_shown = user;
    m_facts.clear();
    m_status.clear();
    m_statusTone = AdminTone::Tone::White;
    for (const AdminUserDetail::Row &row : AdminUserDetail::rows(user, liveBuild, now)) {
        if (row.label == QLatin1String("Status")) {
            m_status = row.value;
            m_statusTone = toneOf(row.tone);
            continue;
        }
        m_facts.append(QVariantMap{{QStringLiteral("label"), row.label},
                                   {QStringLiteral("value"), row.value},
                                   {QStringLiteral("tone"), int(toneOf(row.tone))}});
    }
    m_strip.clear();
    m_stripActive = 0;
    for (const auto &[day, active] : AdminUserDetail::strip(user, now, zone)) {
        m_strip.append(active);
        m_stripActive += active ? 1 : 0;
    }
    // Emits `changed` for the whole panel.
    m_flow.show(user);
}

void AdminUserDetailModel::close()
{
    if (!m_user)
        return;
    m_closedButtonLabel = m_flow.buttonLabel();
    m_user.reset();
    m_flow.close();
}

QString AdminUserDetailModel::email() const
{
    return m_shown ? AdminFormat::oneLine(m_shown->email) : QString();
}

QString AdminUserDetailModel::kind() const
{
    return m_shown ? AdminUserDetail::kind(*m_shown) : QString();
}

QString AdminUserDetailModel::stripAccessibleName() const
{
    return QStringLiteral("Used Sarvel on ") + QString::number(m_stripActive) + QStringLiteral(" of the last 30 days");
}

QString AdminUserDetailModel::confirmTitle() const
{
    return QStringLiteral("Ban ") + email() + u'?';
}

QString AdminUserDetailModel::confirmMessage()
{
    return QStringLiteral("They're signed out everywhere and can't sign in again until you unban them. Their data stays.");
}
