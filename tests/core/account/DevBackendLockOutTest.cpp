// Another program on this computer may ask the local backend anything the student's copy of
// Sarvel asks, and needs no password to ask most of it. Whatever it does first, the student's own
// step, taken through the application's own flows against the real backend, still succeeds and
// within its time.

#include "AuthFixture.h"

#include "DevBackend.h"

#include "account/AuthTransport.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <memory>
#include <ostream>
#include <vector>

#ifdef SARVEL_DEVBACKEND

class NoOneShutsTheStudentOut;

// One road another program could take: what the student did before (if anything), what the other
// program does, and the student's own step after it.
struct LockOutRoad
{
    const char *name;
    QStringList backendArguments;
    void (NoOneShutsTheStudentOut::*before)();
    void (NoOneShutsTheStudentOut::*other)();
    void (NoOneShutsTheStudentOut::*student)();
};

inline void PrintTo(const LockOutRoad &road, std::ostream *out)
{
    *out << road.name;
}

class NoOneShutsTheStudentOut : public AuthTest, public ::testing::WithParamInterface<LockOutRoad>
{
public:
    inline static const QString kEmail = QStringLiteral("student@example.org");
    inline static const QString kTheirs = QStringLiteral("Someone-Else-Chose-This-4");
    // The code interval of the road whose sign-up code must wait for it.
    static constexpr int kShortIntervalSeconds = 3;
    // Wrong sign-ins held on connections of their own while the student signs in.
    static constexpr int kFlood = 200;

    // --- the student's steps, through the application's flows

    // The student's sign-up, up to the code step.
    void signUp()
    {
        await([&](auto done) { auth->signUp(kEmail, kDevBackendPassword, AuthManager::Done(done)); });
        ASSERT_FALSE(auth->errorMessage()) << auth->errorMessage()->toStdString();
        ASSERT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
        ASSERT_FALSE(auth->phase().signUpID().isEmpty());
    }

    void enterCode(const QString &code)
    {
        secretsUsed << code;
        const bool entered = awaitBool([&](auto done) { auth->verifyEmailCode(code, done); });
        ASSERT_TRUE(entered) << auth->errorMessage().value_or(QString()).toStdString();
        ASSERT_TRUE(auth->phase().is(AuthPhase::SignedIn));
        rememberTokens();
    }

    void hasAnAccount()
    {
        ASSERT_NO_FATAL_FAILURE(signUp());
        ASSERT_NO_FATAL_FAILURE(enterCode(backend.lastCode(kEmail, QStringLiteral("signup"))));
        await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });
        ASSERT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    }

    // The student signs up after them: the sign-up is taken, and its code comes within the
    // interval that spaces the mails to the address.
    void signsUpAfterThem()
    {
        const qsizetype mailed = backend.codes(kEmail, QStringLiteral("signup")).size();
        ASSERT_NO_FATAL_FAILURE(signUp());
        ASSERT_TRUE(backend.waitForCodes(kEmail, QStringLiteral("signup"), int(mailed) + 1, 2 * kShortIntervalSeconds * 1000))
            << "no code within two code intervals";
        ASSERT_NO_FATAL_FAILURE(enterCode(backend.lastCode(kEmail, QStringLiteral("signup"))));
        // The student's password is the one the account took.
        EXPECT_EQ(ask("/auth/v1/token?grant_type=password", {{"email", kEmail}, {"password", kTheirs}}).status, 400);
    }

    void entersTheirCode() { ASSERT_NO_FATAL_FAILURE(enterCode(backend.lastCode(kEmail, QStringLiteral("signup")))); }

    // The student signs in while the flood is held: the right password is answered long before
    // the app's time-out, and not after the wrong ones that were waiting.
    void signsInDuringTheFlood()
    {
        const int checkedBefore = floodChecked;
        QElapsedTimer took;
        took.start();
        Waiter signedIn;
        auth->signIn(kEmail, kDevBackendPassword, [&signedIn] { signedIn.fire(); });
        // The app's own time-out ends each of its requests; this wait only bounds the test.
        ASSERT_TRUE(signedIn.wait(3 * AuthTransport::kRequestTimeoutMs));
        const double ofTimeOut = double(took.elapsed()) / AuthTransport::kRequestTimeoutMs;
        const int checkedMeanwhile = floodChecked - checkedBefore;
        RecordProperty("ofTimeOut", QString::number(ofTimeOut, 'f', 3).toStdString());
        RecordProperty("checkedFirst", checkedMeanwhile);
        EXPECT_LT(ofTimeOut, 0.5) << "the sign-in took " << ofTimeOut << " of the app's time-out";
        // Only the few being checked when it came go before it, on any machine.
        EXPECT_LT(checkedMeanwhile, kFlood / 5) << checkedMeanwhile << " wrong passwords were checked first";
        ASSERT_FALSE(auth->errorMessage()) << auth->errorMessage()->toStdString();
        ASSERT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
        ASSERT_NO_FATAL_FAILURE(enterCode(backend.lastCode(kEmail, QStringLiteral("email"))));
    }

    // The student signs in: the code step opens, and the code in the mailbox signs in, also
    // after the other program asked once more.
    void signsInWithTheMailedCode()
    {
        await([&](auto done) { auth->signIn(kEmail, kDevBackendPassword, AuthManager::Done(done)); });
        ASSERT_FALSE(auth->errorMessage()) << auth->errorMessage()->toStdString();
        ASSERT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
        askForTheSignInCode();
        ASSERT_NO_FATAL_FAILURE(enterCode(backend.lastCode(kEmail, QStringLiteral("email"))));
    }

    // --- what the other program does

    // Five sign-ups of the student's address, written as people type addresses.
    void signUpTheAddress()
    {
        for (const char *address : {" Student@Example.org", "STUDENT@EXAMPLE.ORG ", "\tstudent@example.org",
                                    "student@Example.ORG", "student@example.org"})
            EXPECT_EQ(ask("/auth/v1/signup", {{"email", address}, {"password", kTheirs}}).status, 200) << address;
    }

    // Wrong guesses at the student's sign-up code: naming no sign-up, then one that is not there.
    void guessWithoutTheSignUp()
    {
        const QString own = backend.lastCode(kEmail, QStringLiteral("signup"));
        const QString wrong = QStringLiteral("%1").arg((own.toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ask("/auth/v1/verify", {{"email", kEmail}, {"type", "signup"}, {"token", wrong}}).status, 403);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ask("/auth/v1/verify", {{"email", kEmail}, {"type", "signup"}, {"token", wrong}, {"signup_id", "guessed"}}).status,
                      403);
    }

    // Wrong password sign-ins of addresses that have no account, each on a connection of its
    // own, written whole before the student's step.
    void holdWrongSignIns()
    {
        const QUrl base(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL")));
        auto written = std::make_shared<int>(0);
        auto allWritten = std::make_shared<Waiter>();
        for (int i = 0; i < kFlood; ++i) {
            const QByteArray body = QJsonDocument(QJsonObject{{"email", QStringLiteral("nobody%1@example.org").arg(i)},
                                                              {"password", "not-the-password"}})
                                        .toJson(QJsonDocument::Compact);
            const QByteArray request = "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: 127.0.0.1:" +
                QByteArray::number(base.port()) + "\r\napikey: " + DevBackend::publishableKey.toUtf8() +
                "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *s = socket.get();
            QObject::connect(s, &QTcpSocket::connected, s, [s, request] { s->write(request); });
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [s, written, allWritten] {
                if (s->bytesToWrite() == 0 && ++*written == kFlood)
                    allWritten->fire();
            });
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (s->readAll().startsWith("HTTP/1.1 400 "))
                    ++floodChecked;
            });
            s->connectToHost(QHostAddress::LocalHost, quint16(base.port()));
            flood.push_back(std::move(socket));
        }
        ASSERT_TRUE(allWritten->wait(30000)) << *written << " of " << kFlood << " written";
        // The backend takes connections in the order they came: once it has answered one opened
        // after the flood, it has read every request of the flood.
        QTcpSocket after;
        Waiter answered;
        QObject::connect(&after, &QTcpSocket::connected, &after, [&] {
            after.write("GET /range/ABCDE HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(base.port()) + "\r\n\r\n");
        });
        QObject::connect(&after, &QTcpSocket::readyRead, &after, [&] { answered.fire(); });
        after.connectToHost(QHostAddress::LocalHost, quint16(base.port()));
        ASSERT_TRUE(answered.wait(30000));
    }

    void askForTheSignInCode() { EXPECT_EQ(ask("/auth/v1/otp", {{"email", kEmail}, {"create_user", false}}).status, 200); }

protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        secretsUsed << kDevBackendPassword << kTheirs;
        QString why;
        ASSERT_TRUE(backend.start(QStringLiteral("lock-out-secret"), GetParam().backendArguments, &why)) << why.toStdString();
        make();
    }

    void TearDown() override
    {
        flood.clear();
        auth.reset();
        backend.stop();
        AuthTest::TearDown();
    }

    void rememberTokens()
    {
        for (const char *name : {"accessToken", "refreshToken"})
            if (const auto t = stored(QString::fromLatin1(name)))
                secretsUsed << *t;
    }

    // A request as another program sends it.
    DevBackendAnswer ask(const char *path, const QJsonObject &body)
    {
        QNetworkRequest request(QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL"))).resolved(QUrl(QString::fromLatin1(path))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("apikey", DevBackend::publishableKey.toUtf8());
        QNetworkReply *reply = net.post(request, QJsonDocument(body).toJson());
        Waiter w;
        QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
        EXPECT_TRUE(w.wait(20000));
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    }

    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    QNetworkAccessManager net;
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    int floodChecked = 0;
};

TEST_P(NoOneShutsTheStudentOut, TheStudentsOwnStepStillSucceeds)
{
    const LockOutRoad &road = GetParam();
    if (road.before) {
        ASSERT_NO_FATAL_FAILURE((this->*road.before)());
    }
    ASSERT_NO_FATAL_FAILURE((this->*road.other)());
    ASSERT_NO_FATAL_FAILURE((this->*road.student)());
}

using LockOutSteps = NoOneShutsTheStudentOut;
INSTANTIATE_TEST_SUITE_P(Roads, NoOneShutsTheStudentOut,
                         ::testing::Values(
                             // Sign-ups space the mails to the address, and never refuse the student's own.
                             LockOutRoad{"SignUpsOfTheAddress",
                                         {"--code-interval", QString::number(NoOneShutsTheStudentOut::kShortIntervalSeconds)},
                                         nullptr,
                                         &LockOutSteps::signUpTheAddress,
                                         &LockOutSteps::signsUpAfterThem},
                             // A guess that names no sign-up (or one that is not there) counts against no one's code.
                             LockOutRoad{"GuessesThatNameNoSignUp",
                                         {},
                                         &LockOutSteps::signUp,
                                         &LockOutSteps::guessWithoutTheSignUp,
                                         &LockOutSteps::entersTheirCode},
                             LockOutRoad{"AFloodOfWrongPasswords",
                                         {"--code-interval", "0"},
                                         &LockOutSteps::hasAnAccount,
                                         &LockOutSteps::holdWrongSignIns,
                                         &LockOutSteps::signsInDuringTheFlood},
                             // Asking for the sign-in code needs no password; the asking of others spaces the mails,
                             // and the student's code still comes and stays good.
                             LockOutRoad{"AskingForTheSignInCode",
                                         {},
                                         &LockOutSteps::hasAnAccount,
                                         &LockOutSteps::askForTheSignInCode,
                                         &LockOutSteps::signsInWithTheMailedCode}),
                         [](const ::testing::TestParamInfo<LockOutRoad> &info) { return std::string(info.param.name); });

#endif
