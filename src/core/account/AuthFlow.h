#pragma once

#include "AuthManager.h"

// One of the account service's flows. Its steps run through the service's own operation wrapper,
// move the service's phase and set its texts, so the views see one service.
class AuthFlow
{
public:
    explicit AuthFlow(AuthManager &auth) : m_auth(auth) {}

protected:
    using Phase = AuthPhase;
    using Reply = AuthReply;
    using User = AuthUser;
    using Enrollment = AuthEnrollment;
    using Done = AuthManager::Done;
    using BoolDone = AuthManager::BoolDone;
    using Finish = AuthManager::Finish;
    using Work = AuthManager::Work;

    // --- the service's state and steps the flows share
    Phase phase() const { return m_auth.phase(); }
    void setPhase(const Phase &phase) { m_auth.setPhase(phase); }
    void setTotpFactorID(const std::optional<QString> &id) { m_auth.setTotpFactorID(id); }
    std::optional<QString> totpFactorID() const { return m_auth.totpFactorID(); }
    void setIsWorking(bool value) { m_auth.setIsWorking(value); }
    void setErrorMessage(const std::optional<QString> &text) { m_auth.setErrorMessage(text); }
    void setNoticeMessage(const std::optional<QString> &text) { m_auth.setNoticeMessage(text); }
    Clock *clock() const { return m_auth.m_clock; }
    WebAuthSession *webAuth() const { return m_auth.m_webAuth; }
    SessionVault &vault() { return m_auth.m_vault; }
    AuthTransport &transport() { return m_auth.m_transport; }

    void run(bool throttled, Work work, Done after) { m_auth.run(throttled, std::move(work), std::move(after)); }
    void requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                     const QByteArray &method, AuthManager::ReplyDone done)
    {
        m_auth.requestData(path, body, bearer, method, std::move(done));
    }
    void authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method,
                           AuthManager::ObjectDone done)
    {
        m_auth.authorizedRequest(path, body, method, std::move(done));
    }
    void settlePhase(bool freshSignIn, Finish done) { m_auth.settlePhase(freshSignIn, std::move(done)); }
    void adoptTokens(const QJsonObject &reply, bool freshSignIn, Finish done)
    {
        m_auth.adoptTokens(reply, freshSignIn, std::move(done));
    }
    void unlessBreached(const QString &password, Finish finish, Done next)
    {
        m_auth.unlessBreached(password, std::move(finish), std::move(next));
    }
    void forgetSessionLocally(std::function<void(bool removed)> then) { m_auth.forgetSessionLocally(std::move(then)); }

    // Calls `done` with `value` on a later turn of the event loop, as a reply would come.
    void later(BoolDone done, bool value)
    {
        QTimer::singleShot(0, &m_auth, [done, value] {
            if (done)
                done(value);
        });
    }
    void later(Done done)
    {
        if (done)
            QTimer::singleShot(0, &m_auth, std::move(done));
    }

    AuthManager &m_auth;
};
