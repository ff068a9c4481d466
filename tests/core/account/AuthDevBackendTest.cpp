#include "AuthFixture.h"

#include "DevBackend.h"
#include "FakeWebAuthSession.h"

#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtEndian>

#ifdef SARVEL_DEVBACKEND

namespace {

const QString kSecret = QStringLiteral("test-signing-secret");

// Another program on this computer, asking the backend directly.
DevBackendAnswer postDirectly(const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL"))).resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", DevBackend::publishableKey.toUtf8());
    QNetworkReply *reply = net.post(request, QJsonDocument(body).toJson());
    Waiter w;
    QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
    EXPECT_TRUE(w.wait(20000));
    reply->deleteLater();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
}

} // namespace

class AuthDevBackendTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        secretsUsed << kDevBackendPassword;
    }

    void TearDown() override
    {
        auth.reset();
        backend.stop();
        AuthTest::TearDown();
    }

    void startBackend(const QStringList &extra = {})
    {
        QString why;
        ASSERT_TRUE(backend.start(kSecret, extra, &why)) << why.toStdString();
        make();
        auth->teardown().bind(QStringLiteral("local data"), [this](const QString &) { ++teardowns; });
    }

    // The last code mailed to `email` of `type`.
    QString code(const QString &email, const QString &type)
    {
        const QString last = backend.lastCode(email, type);
        EXPECT_FALSE(last.isEmpty());
        secretsUsed << last;
        return last;
    }

    void signUpAndVerify(const QString &email)
    {
        signUp(email);
        ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(code(email, "signup"), done); }));
    }

    // The student's sign-up, up to the code step: the step holds the id the backend gave it.
    void signUp(const QString &email)
    {
        await([&](auto done) { auth->signUp(email, kDevBackendPassword, AuthManager::Done(done)); });
        ASSERT_FALSE(auth->errorMessage()) << auth->errorMessage()->toStdString();
        ASSERT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
        ASSERT_EQ(auth->phase().email(), email);
        ASSERT_TRUE(auth->phase().isNewAccount());
        ASSERT_FALSE(auth->phase().signUpID().isEmpty());
    }

    // A new service over the stored session with `access` in it, as at the next launch, once its
    // launch check has settled the phase. Without a cached user the phase waits for that check.
    void restartWith(const QString &access)
    {
        auth.reset();
        settleKeyring();
        secrets.items.insert({AuthManager::kSessionService, "accessToken"}, access);
        secrets.items.remove({AuthManager::kSessionService, "lastUser"});
        make();
        auth->teardown().bind(QStringLiteral("local data"), [this](const QString &) { ++teardowns; });
        QSignalSpy settled(auth.get(), &AuthManager::phaseChanged);
        auth->start();
        ASSERT_TRUE(settled.wait(10000));
    }

    void rememberTokens()
    {
        for (const char *name : {"accessToken", "refreshToken"})
            if (const auto t = stored(QString::fromLatin1(name)))
                secretsUsed << *t;
    }

    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    int teardowns = 0;
};

TEST_F(AuthDevBackendTest, SignUpCodeSignedIn)
{
    startBackend();
    signUpAndVerify("student@example.org");
    rememberTokens();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_EQ(auth->user()->email, "student@example.org");
    EXPECT_TRUE(auth->justSignedIn());
    EXPECT_EQ(AuthManager::assuranceLevel(stored("accessToken")), std::optional<QString>("aal1"));
    EXPECT_TRUE(stored("refreshToken"));

    // Signing in within the minute: the sign-in code is a code of its own kind, mailed at once.
    await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });
    await([&](auto done) { auth->signIn("student@example.org", kDevBackendPassword, AuthManager::Done(done)); });
    EXPECT_FALSE(auth->errorMessage());
    EXPECT_EQ(auth->phase(), AuthPhase::needsEmailCode("student@example.org", false));
    // The session that proved the password was never stored.
    EXPECT_TRUE(keyringItems().isEmpty());
    // Asking again within the minute sends nothing new: the code mailed a moment ago is the one to enter.
    const QString mailed = code("student@example.org", "email");
    await([&](auto done) { auth->resendEmailCode(AuthManager::Done(done)); });
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("A new code is on its way."));
    EXPECT_EQ(backend.codes("student@example.org", "email"), QStringList{mailed});
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(mailed, done); }));
    rememberTokens();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });

    await([&](auto done) { auth->signIn("student@example.org", "not-the-password", AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Email or password is incorrect."));
}

// Another program on this computer signs up the student's address with a password of its own
// while the student waits for the code. The newest code in the mailbox is then that sign-up's:
// entered in the student's flow it confirms nothing, and the student's own code confirms the
// student's password.
TEST_F(AuthDevBackendTest, AnotherSignUpsCodeConfirmsNothingInTheStudentsFlow)
{
    startBackend({"--code-interval", "0"});
    const QString email = QStringLiteral("contested@example.org");
    const QString theirs = QStringLiteral("Attacker-Chose-This-9");
    secretsUsed << theirs;
    signUp(email);
    const QString own = code(email, "signup");
    EXPECT_EQ(postDirectly("/auth/v1/signup", {{"email", email}, {"password", theirs}}).status, 200);
    const QString newest = code(email, "signup");
    ASSERT_NE(newest, own);

    EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyEmailCode(newest, done); }));
    EXPECT_EQ(auth->errorMessage(),
              std::optional<QString>("That code didn't match or has expired. Check your email or send a new one."));
    EXPECT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
    EXPECT_EQ(postDirectly("/auth/v1/token?grant_type=password", {{"email", email}, {"password", theirs}}).status, 400);

    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(own, done); }));
    rememberTokens();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    const DevBackendAnswer mine = postDirectly("/auth/v1/token?grant_type=password",
                                               {{"email", email}, {"password", kDevBackendPassword}});
    EXPECT_EQ(mine.status, 200);
    secretsUsed << mine.object()["access_token"].toString() << mine.object()["refresh_token"].toString();
    EXPECT_EQ(postDirectly("/auth/v1/token?grant_type=password", {{"email", email}, {"password", theirs}}).status, 400);
}

// At the usual pace of a minute between codes: someone else's sign-up of the address a moment
// before does not hold up the student's, and the student's own resend sends a new code at once
// while the minute's share of sign-up codes for the address allows; the newest confirms.
TEST_F(AuthDevBackendTest, SomeoneElsesSignUpDoesNotHoldUpTheStudents)
{
    startBackend();
    const QString email = QStringLiteral("prompt@example.org");
    EXPECT_EQ(postDirectly("/auth/v1/signup", {{"email", email}, {"password", "Someone-Else-Chose-1"}}).status, 200);
    const QString theirs = code(email, "signup");
    // A moment later: well within the minute.
    signUp(email);
    const QString own = code(email, "signup");
    ASSERT_NE(own, theirs);

    await([&](auto done) { auth->resendEmailCode(AuthManager::Done(done)); });
    EXPECT_FALSE(auth->errorMessage());
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("A new code is on its way."));
    const QString resent = code(email, "signup");
    ASSERT_NE(resent, own);

    EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyEmailCode(own, done); }));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(resent, done); }));
    rememberTokens();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
}

// A backend that ended between an account's row and its profile row (an older one made them
// apart) left an account without a profile: a change of that row is not a success, and the
// next start makes the row, so the student's answers are kept from then on.
TEST_F(AuthDevBackendTest, AMissingProfileRowIsMadeAtTheNextStart)
{
    startBackend({"--code-interval", "0"});
    signUpAndVerify("interrupted@example.org");
    rememberTokens();
    QString why;
    ASSERT_TRUE(backend.execute({QStringLiteral("delete from profiles")}, &why)) << why.toStdString();
    EXPECT_FALSE(awaitBool([&](auto done) { auth->saveAccountConsent(4, 2009, true, done); }));

    backend.stop();
    ASSERT_TRUE(backend.start(kSecret, {"--code-interval", "0"}, &why)) << why.toStdString();
    EXPECT_TRUE(awaitBool([&](auto done) { auth->saveAccountConsent(4, 2009, true, done); }));
    std::optional<AccountConsent> consent;
    await([&](auto done) {
        auth->fetchAccountConsent([&, done](std::optional<AccountConsent> c) {
            consent = c;
            done();
        });
    });
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->month, 4);
    EXPECT_EQ(consent->year, 2009);
    EXPECT_TRUE(consent->agreedAt);
}

TEST_F(AuthDevBackendTest, AuthenticatorResetAndDeletion)
{
    startBackend({"--code-interval", "0"});
    const QString email = QStringLiteral("two.factor@example.org");
    signUpAndVerify(email);
    rememberTokens();

    // Enrol an authenticator.
    std::optional<AuthEnrollment> enrollment;
    {
        Waiter w;
        auth->beginTOTPEnrollment(std::function<void(std::optional<AuthEnrollment>)>([&](std::optional<AuthEnrollment> e) {
            enrollment = e;
            w.fire();
        }));
        ASSERT_TRUE(w.wait());
    }
    ASSERT_TRUE(enrollment);
    secretsUsed << enrollment->secret;
    EXPECT_TRUE(enrollment->qrCodeSVG.startsWith("data:image/svg+xml"));
    EXPECT_TRUE(enrollment->qrCodeSVG.contains("<svg"));
    EXPECT_FALSE(awaitBool([&](auto done) { auth->confirmTOTPEnrollment(*enrollment, "000000", done); }));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("That code didn't match. Check your authenticator app and try again."));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->confirmTOTPEnrollment(*enrollment, totpNow(enrollment->secret), done); }));
    rememberTokens();
    EXPECT_EQ(auth->totpFactorID(), std::optional<QString>(enrollment->factorID));
    EXPECT_EQ(AuthManager::assuranceLevel(stored("accessToken")), std::optional<QString>("aal2"));

    // Sign out and in again: the authenticator is asked for.
    await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });
    await([&](auto done) { auth->signIn(email, kDevBackendPassword, AuthManager::Done(done)); });
    ASSERT_EQ(auth->phase(), AuthPhase::needsEmailCode(email, false));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(code(email, "email"), done); }));
    rememberTokens();
    ASSERT_EQ(auth->phase(), AuthPhase::needsMFA(enrollment->factorID));

    // An expired access token at the authenticator step: a mismatch, counted, no refresh.
    const QString refreshBefore = *stored("refreshToken");
    const QString accessBefore = *stored("accessToken");
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(stored("accessToken")->split('.')[1].toLatin1(),
                                                                              QByteArray::Base64UrlEncoding))
                                   .object();
    QJsonObject expiredClaims = claims;
    expiredClaims["exp"] = QDateTime::currentSecsSinceEpoch() - 10;
    auto b64 = [](const QByteArray &b) { return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
    const QByteArray head = b64(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray body = b64(QJsonDocument(expiredClaims).toJson(QJsonDocument::Compact));
    const QString expired = QString::fromLatin1(
        head + '.' + body + '.' +
        b64(QMessageAuthenticationCode::hash(head + '.' + body, kSecret.toUtf8(), QCryptographicHash::Sha256)));
    secretsUsed << expired;
    // The launch check asks a stand-in that knows the account: it settles on the authenticator
    // step with the expired token still stored, so no refresh of its own can overtake the step.
    const QByteArray backendURL = qgetenv("SARVEL_BACKEND_URL");
    server.on("GET", "/auth/v1/user",
              userReply(claims["sub"].toString(), email,
                        QJsonArray{QJsonObject{{"id", enrollment->factorID}, {"factor_type", "totp"}, {"status", "verified"}}}));
    qputenv("SARVEL_BACKEND_URL", server.baseUrl().toString(QUrl::StripTrailingSlash).toUtf8());
    restartWith(expired);
    EXPECT_EQ(server.requests().size(), 1);
    qputenv("SARVEL_BACKEND_URL", backendURL);
    ASSERT_EQ(auth->phase(), AuthPhase::needsMFA(enrollment->factorID));
    EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyMFA(totpNow(enrollment->secret), done); }));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("That code didn't match. Check your authenticator app and try again."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);
    EXPECT_EQ(stored("refreshToken"), std::optional<QString>(refreshBefore));
    EXPECT_EQ(stored("accessToken"), std::optional<QString>(expired));
    // With a live token the same code passes.
    restartWith(accessBefore);
    ASSERT_EQ(auth->phase(), AuthPhase::needsMFA(enrollment->factorID));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyMFA(totpNow(enrollment->secret), done); }));
    rememberTokens();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_TRUE(auth->justSignedIn());

    // Reset the password with the authenticator.
    await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });
    await([&](auto done) { auth->startPasswordReset(email, AuthManager::Done(done)); });
    ASSERT_EQ(auth->phase(), AuthPhase::resetCode(email));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyResetCode(code(email, "email"), done); }));
    ASSERT_EQ(auth->phase(), AuthPhase::resetMFA(email, enrollment->factorID));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyResetMFA(totpNow(enrollment->secret), done); }));
    ASSERT_EQ(auth->phase(), AuthPhase::resetNewPassword(email));
    await([&](auto done) { auth->finishPasswordReset(kDevBackendPassword, AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Choose a password that's different from your old one."));
    const QString newPassword = QStringLiteral("Lantern-Pebble-Violin-58");
    secretsUsed << newPassword;
    await([&](auto done) { auth->finishPasswordReset(newPassword, AuthManager::Done(done)); });
    rememberTokens();
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed. Your other computers were signed out."));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_FALSE(auth->justSignedIn());

    // Delete the account.
    ASSERT_TRUE(awaitBool([&](auto done) { auth->deleteAccount(done); }));
    EXPECT_EQ(teardowns, 1);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Your account was deleted."));
    EXPECT_TRUE(keyringItems().isEmpty());
    await([&](auto done) { auth->signIn(email, newPassword, AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Email or password is incorrect."));
}

TEST_F(AuthDevBackendTest, GoogleThroughTheLocalPage)
{
    // At the usual pace of one code a minute: the page's own code does not hold up the sign-in code.
    startBackend();
    auth->signInWithGoogle();
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl authorize = browser.opened.first();
    EXPECT_EQ(authorize.path(), "/auth/v1/authorize");

    // The student types an address on the local page, then the code it mailed there; it answers
    // with the application's callback.
    QNetworkAccessManager net;
    const QUrl callback = backend.completeGoogle(authorize, "google.user@example.org");
    EXPECT_EQ(callback.scheme(), "sarvel");
    EXPECT_EQ(callback.host(), "auth-callback");

    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    ASSERT_TRUE(browser.handleCallback(callback));
    ASSERT_TRUE(phase.wait(10000));
    EXPECT_EQ(auth->phase(), AuthPhase::needsEmailCode("google.user@example.org", false));
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(code("google.user@example.org", "email"), done); }));
    rememberTokens();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));

    // A page address that sends anywhere else is refused.
    QUrl bad(authorize);
    QUrlQuery badQuery(authorize);
    badQuery.removeAllQueryItems("redirect_to");
    badQuery.addQueryItem("redirect_to", "https://evil.example/");
    bad.setQuery(badQuery);
    QNetworkReply *refused = net.get(QNetworkRequest(bad));
    Waiter w2;
    QObject::connect(refused, &QNetworkReply::finished, [&] { w2.fire(); });
    ASSERT_TRUE(w2.wait());
    EXPECT_EQ(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    refused->deleteLater();
}

TEST_F(AuthDevBackendTest, RowSecurityAndCallsForOtherSubsystems)
{
    startBackend({"--code-interval", "0", "--admin", "admin@example.org"});
    signUpAndVerify("rows@example.org");
    rememberTokens();

    EXPECT_TRUE(awaitBool([&](auto done) { auth->saveAccountConsent(4, 2009, true, done); }));
    std::optional<AccountConsent> consent;
    await([&](auto done) {
        auth->fetchAccountConsent([&, done](std::optional<AccountConsent> c) {
            consent = c;
            done();
        });
    });
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->month, 4);
    EXPECT_EQ(consent->year, 2009);
    EXPECT_TRUE(consent->agreedAt);

    EXPECT_TRUE(awaitBool([&](auto done) { auth->submitFeedback(9, "Lovely", done); }));
    std::optional<QJsonObject> exported;
    await([&](auto done) {
        auth->serverDataForExport([&, done](std::optional<QJsonObject> e) {
            exported = e;
            done();
        });
    });
    ASSERT_TRUE(exported);
    EXPECT_EQ((*exported)["profile"].toArray().size(), 1);
    EXPECT_EQ((*exported)["feedback"].toArray().first().toObject()["rating"], 5);

    int status = -1;
    await([&](auto done) {
        auth->adminOverview(true, QString(), [&, done](int s, QJsonObject) {
            status = s;
            done();
        });
    });
    EXPECT_EQ(status, 403);
}

#endif
