#pragma once

#include "AdminTone.h"
#include "AdminUserDetail.h"

#include <QObject>
#include <QVariantList>

// The account detail panel's face: its title and kind, the eight fact rows, the status row of
// an account that is not an administrator, the 30-day strip, and the ban flow of
// AdminUserDetail. Closing the panel or showing another account drops a reply still on its way.
class AdminUserDetailModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(AdminTone::Tone statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QVariantList strip READ strip NOTIFY changed)
    Q_PROPERTY(QString stripAccessibleName READ stripAccessibleName NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString banError READ banError NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmMessage READ confirmMessage CONSTANT)
public:
    AdminUserDetailModel(AdminUserDetail::SetBan setBan, AdminManager *admin, QObject *parent = nullptr);

    // The panel shows `user` as of `now`; the same account again keeps a change in flight.
    void show(const AdminData::User &user, const std::optional<qint64> &liveBuild, const QDateTime &now, const QTimeZone &zone);
    // Closed, it acts on no account, and keeps showing the one it showed (its texts, figures and
    // button) while the panel fades out.
    void close();

    bool isOpen() const { return m_user.has_value(); }
    QString userId() const { return m_user ? m_user->id : QString(); }
    QString email() const;
    QString kind() const;
    // {label, value, tone}: Joined to Account ID.
    QVariantList facts() const { return m_facts; }
    bool showsStatus() const { return m_shown && !m_shown->isAdmin; }
    QString status() const { return m_status; }
    AdminTone::Tone statusTone() const { return m_statusTone; }
    // Thirty flags, the oldest day first: whether the account used Sarvel that day.
    QVariantList strip() const { return m_strip; }
    int stripActiveDays() const { return m_stripActive; }
    // "Used Sarvel on 3 of the last 30 days".
    QString stripAccessibleName() const;
    QString buttonLabel() const { return m_user ? m_flow.buttonLabel() : m_closedButtonLabel; }
    bool working() const { return m_flow.isWorking(); }
    bool confirming() const { return m_flow.isConfirming(); }
    QString banError() const { return m_flow.banError().value_or(QString()); }
    // "Ban ada@example.com?"
    QString confirmTitle() const;
    static QString confirmMessage();
    static AdminTone::Tone toneOf(AdminUserDetail::Tone tone);

    Q_INVOKABLE void pressButton() { m_flow.pressButton(); }
    Q_INVOKABLE void confirmBan() { m_flow.confirmBan(); }
    Q_INVOKABLE void dismissConfirmation() { m_flow.dismissConfirmation(); }

signals:
    void changed();

private:
    AdminUserDetail m_flow;
    std::optional<AdminData::User> m_user;
    // The account the panel shows: the open one, or the last one while it fades out.
    std::optional<AdminData::User> m_shown;
    QString m_closedButtonLabel;
    QVariantList m_facts;
    QString m_status;
    AdminTone::Tone m_statusTone = AdminTone::Tone::White;
    QVariantList m_strip;
    int m_stripActive = 0;
};
