#pragma once

#include "AccountService.h"
#include "AuthTransport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class AccountTeardown;
class Clock;
class QObject;
class SessionVault;
class WebAuthSession;

// What the account service lends its flows: its published state and texts, its operation
// wrapper and the steps the flows share, the two request primitives and what it holds. The
// service implements it; a flow reaches nothing else of it.
class AuthFlowContext
{
public:
    using Done = AccountService::Done;
    using BoolDone = AccountService::BoolDone;
    using Finish = std::function<void(std::optional<AuthError>)>;
    using Work = std::function<void(Finish)>;

    virtual ~AuthFlowContext() = default;

    // --- the published state and texts
    virtual AuthPhase phase() const = 0;
    virtual void setPhase(const AuthPhase &phase) = 0;
    virtual std::optional<QString> totpFactorID() const = 0;
    virtual void setTotpFactorID(const std::optional<QString> &id) = 0;
    virtual void setIsWorking(bool value) = 0;
    virtual void setErrorMessage(const std::optional<QString> &text) = 0;
    virtual void setNoticeMessage(const std::optional<QString> &text) = 0;

    // --- what the service holds
    virtual Clock *clock() const = 0;
    // None when this computer offers no browser step.
    virtual WebAuthSession *webAuth() const = 0;
    virtual SessionVault &vault() = 0;
    virtual AuthTransport &transport() = 0;
    virtual AccountTeardown &teardown() = 0;
    // The object whose life bounds the flows' deferred calls: they are dropped once it is gone.
    virtual QObject *lifetime() = 0;

    // --- the service's steps
    // Runs `work` as one operation: the busy flag, the texts and, when `throttled`, the lock-out.
    virtual void run(bool throttled, Work work, Done after) = 0;
    virtual void requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                             const QByteArray &method, AuthTransport::ReplyDone done) = 0;
    virtual void authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method,
                                   AuthTransport::ObjectDone done) = 0;
    // Asks the backend who the stored session belongs to and moves the phase there.
    virtual void settlePhase(bool freshSignIn, Finish done) = 0;
    // Stores the reply's tokens, then settles the phase with them.
    virtual void adoptTokens(const QJsonObject &reply, bool freshSignIn, Finish done) = 0;
    // A new password is checked against known breaches before it is sent.
    virtual void unlessBreached(const QString &password, Finish finish, Done next) = 0;
    // Forgets the session on this computer; `then` runs once the keyring has let it go.
    virtual void forgetSessionLocally(std::function<void(bool removed)> then) = 0;
};
