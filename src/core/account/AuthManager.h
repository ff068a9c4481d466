#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The account service's observable state.
class AuthManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)

public:
    enum Phase { SignedOut, Restoring, NeedsEmailCode, NeedsMFA, ResetCode, ResetMFA, ResetNewPassword, SignedIn };
    Q_ENUM(Phase)

    struct User
    {
        QString id;
        QString email;
        std::optional<QString> name;
    };

    explicit AuthManager(QObject *parent = nullptr);

    static AuthManager *shared();
    static void setShared(AuthManager *instance);

    Phase phase() const { return m_phase; }
    // The signed-in user; none in every other phase.
    std::optional<User> user() const;

    // The backend's part of the data export; `done` gets none when it cannot be had.
    virtual void serverDataForExport(std::function<void(std::optional<QJsonObject>)> done);

signals:
    void phaseChanged();

protected:
    void setSignedIn(const User &user);
    void setPhase(Phase phase);

private:
    Phase m_phase = SignedOut;
    std::optional<User> m_user;
};
