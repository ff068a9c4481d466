#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class Preferences;
class SessionVault;
class TurnstileGate;

// The account service's own failure: a finished sentence, a refusal of credentials or session,
// or no answer from the backend.
struct AuthError
{
    enum class Kind { Message, Rejected, Transport };
    Kind kind = Kind::Transport;
    QString text;

    static AuthError message(const QString &text) { return {Kind::Message, text}; }
    static AuthError rejected() { return {Kind::Rejected, {}}; }
    static AuthError transport() { return {Kind::Transport, {}}; }
};

struct AuthReply
{
    int status = 0;
    QByteArray body;
    // The body as a JSON object; anything else reads as an empty object.
    QJsonObject object() const;
};

// The account backend's requests: plain ones, ones made with the stored session (refreshed once
// when refused), and the one refresh at a time they share. Sign-up, password and code requests
// pass the human check first.
class AuthTransport : public QObject
{
    Q_OBJECT
public:
    using ReplyDone = std::function<void(std::optional<AuthError>, AuthReply)>;
    using ObjectDone = std::function<void(std::optional<AuthError>, int status, QJsonObject)>;

    static constexpr int kRequestTimeoutMs = 20 * 1000;
    // The most read of a backend reply: its largest is the data export's profile and feedback.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

    // `gate` is the human check sign-up, password and code requests pass first.
    AuthTransport(SessionVault *vault, TurnstileGate *gate, const Preferences *prefs, QObject *parent = nullptr);

    void requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                     const QByteArray &method, ReplyDone done);
    void authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method, ObjectDone done);
    // One refresh at a time: callers that arrive while one runs get its reply. A refreshed
    // session is stored.
    void refreshSession(const QString &refreshToken, ReplyDone done);

private:
    void send(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
              const QByteArray &method, ReplyDone done);
    void authorizedRequestWithTokens(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method,
                                     ObjectDone done);
    void finishRefresh(std::optional<AuthError> err, const AuthReply &reply);

    SessionVault *m_vault;
    QPointer<TurnstileGate> m_gate;
    const Preferences *m_prefs;
    bool m_refreshing = false;
    QList<ReplyDone> m_refreshWaiters;
};
