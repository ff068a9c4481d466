#pragma once

#include "AdminData.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AdminManager;

// The account detail panel of the Users page: its fact rows and 30-day strip, and the ban and
// unban flow (a confirmation before a ban, none before an unban). The change goes to the account
// service; on success a silent refresh brings the new status. A reply that lands after the
// panel was closed or moved to another account is dropped.
class AdminUserDetail : public QObject
{
    Q_OBJECT
public:
    // Asks the backend to ban or unban; `done` gets nothing on success, else the failure text.
    using SetBan = std::function<void(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done)>;

    AdminUserDetail(SetBan setBan, AdminManager *admin, QObject *parent = nullptr);

    // --- What the panel shows of an account
    enum class Tone { White, Muted, Teal, Amber, Green, Red };
    struct Row
    {
        QString label;
        QString value;
        Tone tone = Tone::White;
    };
    // "Admin account", else the capitalised provider and " account".
    static QString kind(const AdminData::User &user);
    static bool buildIsLive(const AdminData::User &user, const std::optional<qint64> &liveBuild);
    // Joined, Last signed in, Days used, Build, Signed-in computers, Email confirmed, Two-factor,
    // Account ID, and Status for an account that is not an administrator.
    static QList<Row> rows(const AdminData::User &user, const std::optional<qint64> &liveBuild, const QDateTime &now);
    // Today and the 29 days before it, oldest first: whether the account used Sarvel that day.
    static QList<std::pair<QDateTime, bool>> strip(const AdminData::User &user, const QDateTime &now, const QTimeZone &zone);

    // --- The ban flow
    // "Saving…", "Unban account" or "Ban account".
    QString buttonLabel() const;
    bool isWorking() const { return m_working; }
    bool isConfirming() const { return m_confirming; }
    std::optional<QString> banError() const { return m_error; }

    // The panel now shows `user`; a change in flight for another account no longer reports here.
    void show(const AdminData::User &user);
    // The status button: unbans at once, or asks before a ban.
    void pressButton();
    void confirmBan();
    void dismissConfirmation();
    void close();

signals:
    void changed();

private:
    void setBan(bool banned);
    void finish(quint64 generation);

    SetBan m_setBan;
    QPointer<AdminManager> m_admin;
    std::optional<AdminData::User> m_user;
    bool m_confirming = false;
    bool m_working = false;
    std::optional<QString> m_error;
    // Bumped when the panel closes or shows another account.
    quint64 m_generation = 0;
    QMetaObject::Connection m_waitingForRefresh;
};
