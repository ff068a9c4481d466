/*
 * Registers the HTTP paths and passes each request to the backend object that serves it. Most
 * paths share handle(), which gives the responder itself to three kinds of request and writes what
 * answer() returns for the rest. Such a path has to be registered in addRoutes() and also matched
 * in handle() or answer(), or it ends as not found. The authorize and range paths go straight to
 * their objects without passing through handle().
 */
#include "Routes.h"

#include "Backend.h"
#include "Http.h"

#include <QHttpServer>

namespace {

// Tests the key first, so a request without it gets 401 whatever its path or method. A known path
// with an unlisted method falls through to the 404 at the end; the profiles, feedback and
// single-factor paths pass any method on and leave that choice to their handlers.
QHttpServerResponse answer(Backend &b, const QHttpServerRequest &r)
{
    if (r.value("apikey") != b.publishableKey.toUtf8())
        return error(Status::Unauthorized, "no_api_key", "Invalid API key");
    const QString path = r.url().path();
    const auto method = r.method();
    using M = QHttpServerRequest::Method;
    // handle() has already taken the password grant, so the other grants arrive here.
    if (path == "/auth/v1/token" && method == M::Post)
        return b.sessions.token(r);
    if (path == "/auth/v1/logout" && method == M::Post)
        return b.sessions.logout(r);
    if (path == "/auth/v1/otp" && method == M::Post)
        return b.signUps.otp(r);
    if (path == "/auth/v1/resend" && method == M::Post)
        return b.signUps.resend(r);
    if (path == "/auth/v1/verify" && method == M::Post)
        return b.signUps.verify(r);
    if (path == "/auth/v1/user" && method == M::Get)
        return b.sessions.getUser(r);
    if (path == "/auth/v1/reauthenticate" && method == M::Get)
        return b.passwords.reauthenticate(r);
    if (path == "/auth/v1/factors" && method == M::Post)
        return b.factors.enrol(r);
    // The remainder goes on in one piece: "/auth/v1/factors/abc/verify" hands over "abc/verify".
    if (path.startsWith("/auth/v1/factors/"))
        return b.factors.factor(r, path.mid(int(qstrlen("/auth/v1/factors/"))));
    if (path == "/rest/v1/profiles")
        return b.profiles.route(r);
    if (path == "/rest/v1/feedback")
        return b.feedback.route(r);
    if (path == "/functions/v1/delete-account" && method == M::Post)
        return b.accountDeletion.route(r);
    if (path == "/functions/v1/admin-overview" && method == M::Post)
        return b.admin.route(r);
    return error(Status::NotFound, "not_found", "No such path");
}

// Requests that hash a password are answered when the hashing is done; the rest at once.
void handle(Backend &b, const QHttpServerRequest &r, QHttpServerResponder &&responder)
{
    const QString path = r.url().path();
    const auto method = r.method();
    using M = QHttpServerRequest::Method;
    // With a wrong key these branches are skipped and answer() makes the refusal, so it is worded
    // in one place.
    if (r.value("apikey") == b.publishableKey.toUtf8()) {
        if (path == "/auth/v1/signup" && method == M::Post)
            return b.signUps.signup(r, std::move(responder));
        if (path == "/auth/v1/token" && method == M::Post && r.query().queryItemValue("grant_type") == "password")
            return b.passwords.signIn(r, std::move(responder));
        // Each branch has to return, as the responder has been moved from and cannot be written
        // again below.
        if (path == "/auth/v1/user" && method == M::Put)
            return b.passwords.change(r, std::move(responder));
    }
    answer(b, r).write(std::move(responder));
}

} // namespace

void addRoutes(QHttpServer &server, Backend &backend)
{
    // The handlers keep a reference to the backend, so it must outlive the server's routes.
    auto any = [&backend](const QHttpServerRequest &r, QHttpServerResponder &&responder) {
        handle(backend, r, std::move(responder));
    };
    // The server passes the text matched by <arg> as a first argument; it goes unused because
    // handle() reads the full path again.
    auto withArg = [&backend](const QString &, const QHttpServerRequest &r, QHttpServerResponder &&responder) {
        handle(backend, r, std::move(responder));
    };
    for (const char *path : {"/auth/v1/signup", "/auth/v1/token", "/auth/v1/logout", "/auth/v1/otp", "/auth/v1/resend",
                             "/auth/v1/verify", "/auth/v1/user", "/auth/v1/reauthenticate", "/auth/v1/factors", "/rest/v1/profiles",
                             "/rest/v1/feedback", "/functions/v1/delete-account", "/functions/v1/admin-overview"})
        server.route(QString::fromLatin1(path), any);
    // <arg> matches a single path segment, so the two longer factor paths need routes of their
    // own.
    server.route(QStringLiteral("/auth/v1/factors/<arg>"), withArg);
    server.route(QStringLiteral("/auth/v1/factors/<arg>/challenge"), withArg);
    server.route(QStringLiteral("/auth/v1/factors/<arg>/verify"), withArg);
    server.route(QStringLiteral("/auth/v1/authorize"),
                 [&backend](const QHttpServerRequest &r) { return backend.google.authorize(r); });
    server.route(QStringLiteral("/auth/v1/authorize/complete"),
                 [&backend](const QHttpServerRequest &r) { return backend.google.authorizeComplete(r); });
    server.route(QStringLiteral("/auth/v1/authorize/confirm"),
                 [&backend](const QHttpServerRequest &r) { return backend.google.authorizeConfirm(r); });
    // The breached-password range interface: point the check's address here.
    server.route(QStringLiteral("/range/<arg>"), QHttpServerRequest::Method::Get,
                 [&backend](const QString &prefix, const QHttpServerRequest &r) { return backend.breached.range(prefix, r); });
}
