#include "SignInFlows.h"

#include "AuthJson.h"
#include "AuthTexts.h"
#include "PasswordPolicy.h"
#include "foundation/TrimBlanks.h"
#include "platform/WebAuthSession.h"

#include <QPointer>
#include <QUrlQuery>

using namespace AuthTexts;
using AuthJson::textValue;

namespace {

const QString kInvalidEmail = QStringLiteral("Enter a valid email address.");
const QString kCouldNotSendCode = QStringLiteral("Couldn't send your code. Try again.");
const QString kNewCodeSent = QStringLiteral("A new code is on its way.");
const QString kGoogleUnfinished = QStringLiteral("Google sign-in didn't finish. Try again.");

} // namespace

// --- Password sign-in and sign-up

void SignInFlows::signIn(const QString &email, const QString &password, Done done)
{
    const QString address = AuthManager::normalizedEmail(email);
    if (!AuthManager::isValidEmail(trimSpacesAndTabs(email))) {
        setErrorMessage(kInvalidEmail);
        return later(done);
    }
    run(
        true,
        [this, address, password](Finish finish) {
            requestData(QStringLiteral("/auth/v1/token?grant_type=password"),
                        QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}}, std::nullopt, {},
                        [this, address, finish](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            if (reply.status == 200)
                                return requireEmailCode(reply.object(), address, false, finish);
                            if (reply.status == 429)
                                return finish(AuthError::message(kTooManyWait));
                            finish(AuthError::message(kIncorrect));
                        });
        },
        done);
}

void SignInFlows::signUp(const QString &email, const QString &password, Done done)
{
    auto refuse = [this, done](const QString &text) {
        setErrorMessage(text);
        later(done);
    };
    const QString address = AuthManager::normalizedEmail(email);
    if (!AuthManager::isValidEmail(trimSpacesAndTabs(email)))
        return refuse(kInvalidEmail);
    if (const auto hint = AuthManager::emailTypoSuggestion(email))
        return refuse(QStringLiteral("Did you mean ") + *hint + QStringLiteral("? Check the email and try again."));
    const auto assessment = PasswordPolicy::assess(password, email);
    if (!assessment.problems.isEmpty())
        return refuse(assessment.problems.first());

    run(
        true,
        [this, address, password](Finish finish) {
            unlessBreached(password, finish, [this, address, password, finish] { sendSignUp(address, password, finish); });
        },
        done);
}

void SignInFlows::sendSignUp(const QString &address, const QString &password, Finish finish)
{
    requestData(QStringLiteral("/auth/v1/signup"),
                QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}}, std::nullopt, {},
                [this, address, finish](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return finish(err);
                    const QJsonObject o = reply.object();
                    if (reply.status == 200 && o.contains(QStringLiteral("access_token")))
                        return requireEmailCode(o, address, false, finish);
                    if (reply.status == 200 || reply.status == 400 || reply.status == 422) {
                        setPhase(Phase::needsEmailCode(address, true));
                        return finish(std::nullopt);
                    }
                    if (reply.status == 429)
                        return finish(AuthError::message(kTooManyWait));
                    finish(AuthError::message(QStringLiteral("Couldn't create the account right now. Try again.")));
                });
}

// --- E-mailed codes

void SignInFlows::requireEmailCode(const QJsonObject &provingSession, const QString &email, bool isNewAccount, Finish done)
{
    // The session that proved the password is never kept: only the e-mailed code's is.
    if (const auto token = textValue(provingSession, QStringLiteral("access_token"))) {
        requestData(QStringLiteral("/auth/v1/logout?scope=local"), QJsonObject{}, token, {},
                    [this, email, isNewAccount, done](std::optional<AuthError>, Reply) { mailCode(email, isNewAccount, done); });
        return;
    }
    mailCode(email, isNewAccount, done);
}

void SignInFlows::mailCode(const QString &email, bool isNewAccount, Finish done)
{
    sendEmailCode(email, [this, email, isNewAccount, done](std::optional<AuthError> err) {
        if (err)
            return done(err);
        setPhase(Phase::needsEmailCode(email, isNewAccount));
        done(std::nullopt);
    });
}

void SignInFlows::sendEmailCode(const QString &email, Finish done)
{
    requestData(QStringLiteral("/auth/v1/otp"),
                QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("create_user"), false}}, std::nullopt, {},
                [done](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return done(err);
                    if (reply.status == 200)
                        return done(std::nullopt);
                    if (reply.status == 429)
                        return done(AuthError::message(kCodeJustSent));
                    done(AuthError::message(kCouldNotSendCode));
                });
}

void SignInFlows::resendEmailCode(Done done)
{
    if (!phase().is(Phase::NeedsEmailCode))
        return later(done);
    const QString email = phase().email();
    const bool isNew = phase().isNewAccount();
    run(
        true,
        [this, email, isNew](Finish finish) {
            if (isNew)
                return resendSignUpCode(email, finish);
            sendEmailCode(email, [this, finish](std::optional<AuthError> err) {
                if (!err)
                    setNoticeMessage(kNewCodeSent);
                finish(err);
            });
        },
        done);
}

void SignInFlows::resendSignUpCode(const QString &email, Finish finish)
{
    requestData(QStringLiteral("/auth/v1/resend"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("signup")}, {QStringLiteral("email"), email}}, std::nullopt,
                {}, [this, finish](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return finish(err);
                    if (reply.status != 200)
                        return finish(AuthError::message(kCouldNotSendCode));
                    setNoticeMessage(kNewCodeSent);
                    finish(std::nullopt);
                });
}

void SignInFlows::verifyEmailCode(const QString &code, BoolDone done)
{
    if (!phase().is(Phase::NeedsEmailCode))
        return later(done, false);
    const QString email = phase().email();
    const bool isNew = phase().isNewAccount();
    auto result = std::make_shared<bool>(false);
    run(
        true,
        [this, email, isNew, code, result](Finish finish) {
            requestData(QStringLiteral("/auth/v1/verify"),
                        QJsonObject{{QStringLiteral("type"), isNew ? QStringLiteral("signup") : QStringLiteral("email")},
                                    {QStringLiteral("email"), email},
                                    {QStringLiteral("token"), code}},
                        std::nullopt, {}, [this, finish, result](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            const QJsonObject o = reply.object();
                            if (reply.status == 200 && o.contains(QStringLiteral("access_token")))
                                return adoptCodeSession(o, result, finish);
                            finish(AuthError::message(kCodeMismatch));
                        });
        },
        [done, result] {
            if (done)
                done(*result);
        });
}

void SignInFlows::adoptCodeSession(const QJsonObject &reply, std::shared_ptr<bool> signedIn, Finish finish)
{
    adoptTokens(reply, true, [finish, signedIn](std::optional<AuthError> err) {
        if (err)
            return finish(AuthError::message(
                QStringLiteral("Your code worked, but Sarvel couldn't finish signing in. Send a new code and try once more.")));
        *signedIn = true;
        finish(std::nullopt);
    });
}

void SignInFlows::cancelEmailCode()
{
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);
    setPhase(Phase::signedOut());
}

// --- Google

void SignInFlows::signInWithGoogle()
{
    const QString verifier = AuthManager::randomURLSafe(32);
    const QUrl url = m_auth.googleAuthorizeURL(verifier);
    setErrorMessage(std::nullopt);
    if (!webAuth()) {
        setErrorMessage(kGoogleUnfinished);
        return;
    }
    // The flow lives as long as its service.
    QPointer<AuthManager> alive(&m_auth);
    webAuth()->start(url, QStringLiteral("sarvel"), [this, alive, verifier](std::optional<QUrl> callback, bool cancelled) {
        if (alive)
            completeGoogle(callback, cancelled, verifier);
    });
}

void SignInFlows::completeGoogle(const std::optional<QUrl> &callback, bool cancelled, const QString &verifier)
{
    std::optional<QString> code;
    if (callback) {
        const QUrlQuery query(*callback);
        for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
            if (item.first == QLatin1String("code")) {
                code = item.second;
                break;
            }
        }
    }
    if (!code) {
        if (!cancelled)
            setErrorMessage(kGoogleUnfinished);
        return;
    }
    run(true,
        [this, code = *code, verifier](Finish finish) {
            requestData(QStringLiteral("/auth/v1/token?grant_type=pkce"),
                        QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), verifier}},
                        std::nullopt, {}, [this, finish](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            if (reply.status != 200)
                                return finish(AuthError::message(kGoogleUnfinished));
                            const QJsonObject o = reply.object();
                            const QString email =
                                textValue(o.value(QStringLiteral("user")).toObject(), QStringLiteral("email")).value_or(QString());
                            requireEmailCode(o, email, false, finish);
                        });
        },
        {});
}
