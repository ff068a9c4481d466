#include "SignInFlows.h"

#include "AuthJson.h"
#include "AuthTexts.h"
#include "EmailAddress.h"
#include "PasswordPolicy.h"
#include "foundation/TrimBlanks.h"
#include "network/Endpoints.h"
#include "platform/WebAuthSession.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

using namespace AuthTexts;
using AuthJson::textValue;

namespace {

const QString kInvalidEmail = QStringLiteral("Enter a valid email address.");
const QString kCouldNotSendCode = QStringLiteral("Couldn't send your code. Try again.");
const QString kNewCodeSent = QStringLiteral("A new code is on its way.");
const QString kGoogleUnfinished = QStringLiteral("Google sign-in didn't finish. Try again.");
const QString kSignUpID = QStringLiteral("signup_id");

// The id a sign-up's reply gives that sign-up, so its code confirms it and no other made for the
// same address; empty when the reply has none (the hosted backend gives none) or one past a sane size.
QString signUpIDOf(const QJsonObject &reply)
{
    const QString id = textValue(reply, kSignUpID).value_or(QString());
    return id.size() <= 128 ? id : QString();
}

// The code step's request body, with the sign-up's id when the phase holds one.
QJsonObject withSignUpID(QJsonObject body, const QString &signUpID)
{
    if (!signUpID.isEmpty())
        body.insert(kSignUpID, signUpID);
    return body;
}

} // namespace

// --- Password sign-in and sign-up

void SignInFlows::signIn(const QString &email, const QString &password, Done done)
{
    const QString address = EmailAddress::normalized(email);
    if (!EmailAddress::isValid(trimSpacesAndTabs(email))) {
        m_context.setErrorMessage(kInvalidEmail);
        return later(done);
    }
    m_context.run(
        true,
        [this, address, password](Finish finish) {
            m_context.requestData(QStringLiteral("/auth/v1/token?grant_type=password"),
                                  QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}},
                                  std::nullopt, {}, [this, address, finish](std::optional<AuthError> err, Reply reply) {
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
        m_context.setErrorMessage(text);
        later(done);
    };
    const QString address = EmailAddress::normalized(email);
    if (!EmailAddress::isValid(trimSpacesAndTabs(email)))
        return refuse(kInvalidEmail);
    if (const auto hint = EmailAddress::typoSuggestion(email))
        return refuse(QStringLiteral("Did you mean ") + *hint + QStringLiteral("? Check the email and try again."));
    const auto assessment = PasswordPolicy::assess(password, email);
    if (!assessment.problems.isEmpty())
        return refuse(assessment.problems.first());

    m_context.run(
        true,
        [this, address, password](Finish finish) {
            m_context.unlessBreached(password, finish,
                                     [this, address, password, finish] { sendSignUp(address, password, finish); });
        },
        done);
}

void SignInFlows::sendSignUp(const QString &address, const QString &password, Finish finish)
{
    m_context.requestData(QStringLiteral("/auth/v1/signup"),
                          QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}}, std::nullopt,
                          {}, [this, address, finish](std::optional<AuthError> err, Reply reply) {
                              if (err)
                                  return finish(err);
                              const QJsonObject o = reply.object();
                              if (reply.status == 200 && o.contains(QStringLiteral("access_token")))
                                  return requireEmailCode(o, address, false, finish);
                              if (reply.status == 200 || reply.status == 400 || reply.status == 422) {
                                  m_context.setPhase(
                                      Phase::needsEmailCode(address, true, reply.status == 200 ? signUpIDOf(o) : QString()));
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
        m_context.requestData(QStringLiteral("/auth/v1/logout?scope=local"), QJsonObject{}, token, {},
                              [this, email, isNewAccount, done](std::optional<AuthError>, Reply) {
                                  mailCode(email, isNewAccount, done);
                              });
        return;
    }
    mailCode(email, isNewAccount, done);
}

void SignInFlows::mailCode(const QString &email, bool isNewAccount, Finish done)
{
    sendEmailCode(email, [this, email, isNewAccount, done](std::optional<AuthError> err) {
        if (err)
            return done(err);
        m_context.setPhase(Phase::needsEmailCode(email, isNewAccount));
        done(std::nullopt);
    });
}

void SignInFlows::sendEmailCode(const QString &email, Finish done)
{
    m_context.requestData(QStringLiteral("/auth/v1/otp"),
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
    if (!m_context.phase().is(Phase::NeedsEmailCode))
        return later(done);
    const QString email = m_context.phase().email();
    const bool isNew = m_context.phase().isNewAccount();
    const QString signUpID = m_context.phase().signUpID();
    m_context.run(
        true,
        [this, email, isNew, signUpID](Finish finish) {
            if (isNew)
                return resendSignUpCode(email, signUpID, finish);
            sendEmailCode(email, [this, finish](std::optional<AuthError> err) {
                if (!err)
                    m_context.setNoticeMessage(kNewCodeSent);
                finish(err);
            });
        },
        done);
}

void SignInFlows::resendSignUpCode(const QString &email, const QString &signUpID, Finish finish)
{
    m_context.requestData(QStringLiteral("/auth/v1/resend"),
                          withSignUpID(QJsonObject{{QStringLiteral("type"), QStringLiteral("signup")},
                                                   {QStringLiteral("email"), email}},
                                       signUpID),
                          std::nullopt, {}, [this, finish](std::optional<AuthError> err, Reply reply) {
                              if (err)
                                  return finish(err);
                              if (reply.status != 200)
                                  return finish(AuthError::message(kCouldNotSendCode));
                              m_context.setNoticeMessage(kNewCodeSent);
                              finish(std::nullopt);
                          });
}

void SignInFlows::verifyEmailCode(const QString &code, BoolDone done)
{
    if (!m_context.phase().is(Phase::NeedsEmailCode))
        return later(done, false);
    const QString email = m_context.phase().email();
    const bool isNew = m_context.phase().isNewAccount();
    const QString signUpID = m_context.phase().signUpID();
    auto result = std::make_shared<bool>(false);
    m_context.run(
        true,
        [this, email, isNew, signUpID, code, result](Finish finish) {
            m_context.requestData(QStringLiteral("/auth/v1/verify"),
                                  withSignUpID(QJsonObject{{QStringLiteral("type"),
                                                            isNew ? QStringLiteral("signup") : QStringLiteral("email")},
                                                           {QStringLiteral("email"), email},
                                                           {QStringLiteral("token"), code}},
                                               signUpID),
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
    m_context.adoptTokens(reply, true, [finish, signedIn](std::optional<AuthError> err) {
        if (err)
            return finish(AuthError::message(
                QStringLiteral("Your code worked, but Sarvel couldn't finish signing in. Send a new code and try once more.")));
        *signedIn = true;
        finish(std::nullopt);
    });
}

void SignInFlows::cancelEmailCode()
{
    m_context.setErrorMessage(std::nullopt);
    m_context.setNoticeMessage(std::nullopt);
    m_context.setPhase(Phase::signedOut());
}

// --- Google

QString SignInFlows::randomURLSafe(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString SignInFlows::codeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl SignInFlows::googleAuthorizeURL(const QString &verifier)
{
    QUrl url = Endpoints::backend().value_or(QUrl());
    url.setPath(QStringLiteral("/auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
    query.addQueryItem(QStringLiteral("redirect_to"), QStringLiteral("sarvel://auth-callback"));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    return url;
}

void SignInFlows::signInWithGoogle()
{
    const QString verifier = randomURLSafe(32);
    const QUrl url = googleAuthorizeURL(verifier);
    m_context.setErrorMessage(std::nullopt);
    if (!m_context.webAuth()) {
        m_context.setErrorMessage(kGoogleUnfinished);
        return;
    }
    // The flow lives as long as its service.
    QPointer<QObject> alive(m_context.lifetime());
    m_context.webAuth()->start(url, QStringLiteral("sarvel"), [this, alive, verifier](std::optional<QUrl> callback, bool cancelled) {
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
            m_context.setErrorMessage(kGoogleUnfinished);
        return;
    }
    m_context.run(true,
                  [this, code = *code, verifier](Finish finish) {
                      m_context.requestData(QStringLiteral("/auth/v1/token?grant_type=pkce"),
                                            QJsonObject{{QStringLiteral("auth_code"), code},
                                                        {QStringLiteral("code_verifier"), verifier}},
                                            std::nullopt, {}, [this, finish](std::optional<AuthError> err, Reply reply) {
                                                if (err)
                                                    return finish(err);
                                                if (reply.status != 200)
                                                    return finish(AuthError::message(kGoogleUnfinished));
                                                const QJsonObject o = reply.object();
                                                const QString email = textValue(o.value(QStringLiteral("user")).toObject(),
                                                                                QStringLiteral("email"))
                                                                          .value_or(QString());
                                                requireEmailCode(o, email, false, finish);
                                            });
                  },
                  {});
}
