#include "foundation/LogRedaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {
QStringList g_written;
} // namespace

TEST(LogRedactionTest, SecretsNeverSurvive)
{
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEiLCJhYWwiOiJhYWwxIn0.c2lnbmF0dXJlLXRleHQ");
    const QString openAi = QStringLiteral("sk-proj-Ab12Cd34Ef56Gh78Ij90Kl12Mn34Op56");
    const QString google = QStringLiteral("AIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q");
    const QString canvas = QStringLiteral("7~Qx81hZk2LmNpQrStUvWxYz0123456789abcdEFGH");
    const QString elevenLabs = QStringLiteral("sk_3f9a1c2b7d8e4f60a1b2c3d4e5f60718293a4b5c6d7e8f");
    struct Case
    {
        QString line;
        QString secret;
    };
    const Case cases[] = {
        {"AuthManager: reply " + jwt, jwt},
        {R"(body {"access_token":"abc-123-secret","expires_in":3600})", "abc-123-secret"},
        {R"(body {"refresh_token": "rt-secret-9"})", "rt-secret-9"},
        {"grant_type=password&password=hunter2hunter2", "hunter2hunter2"},
        {"POST /auth/v1/verify token=482913", "482913"},
        {R"({"code":"771204"})", "771204"},
        {"opened sarvel://auth-callback?code=goog-code-55&state=1", "goog-code-55"},
        {"Authorization: Bearer opaque-bearer-value", "opaque-bearer-value"},
        {R"({"nonce":"554433"})", "554433"},
        // Headers named after the key they carry, as written and as a printed pair.
        {"x-api-key: anthropic-header-key-1", "anthropic-header-key-1"},
        {"xi-api-key: eleven-header-key-2", "eleven-header-key-2"},
        {"X-Goog-Api-Key: google-header-key-3", "google-header-key-3"},
        {R"(headers QList(std::pair("xi-api-key","eleven-pair-key-4")))", "eleven-pair-key-4"},
        // Keys with no field name in front.
        {"ElevenLabs: voices for " + elevenLabs + " failed", elevenLabs},
        {"OpenAI said no to " + openAi, openAi},
        {"GET https://generativelanguage.googleapis.com/v1/models?" + google, google},
        {"CanvasAPIManager: 401 for token " + canvas + " at school.instructure.com", canvas},
        {"Canvas feed " + canvas, canvas},
        // A quoted value keeps its spaces.
        {R"({"password":"correct horse battery staple"})", "horse battery staple"},
        {R"(password = "correct horse battery staple")", "horse battery staple"},
        {R"(secret='two words')", "words"},
        {R"({"new_password":"with \"quotes\" inside"})", "inside"},
        // The code field's message over the web channel, as its debug output prints it.
        {R"(received webchannel message from frame 1 in process 4: QJsonDocument({"args":["complete:482913"],"id":4,"method":"postMessage","object":"sarvel","type":6}))",
         "482913"},
        {"CodeSlots: complete:771204", "771204"},
        // A page's console line, with a space after the colon.
        {"js: complete: 482913", "482913"},
        {"js: complete:  771 204", "771 204"},
        // A calendar feed's address reads the student's calendar for as long as it stands.
        {"CanvasFeed: GET https://school.instructure.com/feeds/calendars/user_Ab12Cd34Ef56Gh78Ij90.ics failed",
         "user_Ab12Cd34Ef56Gh78Ij90"},
        {"feed webcal://canvas.school.edu/feeds/calendars/user_Zq81Lm.ics?x=1", "user_Zq81Lm"},
        {"redirected to https%3A%2F%2Fschool.instructure.com%2Ffeeds%2Fcalendars%2Fuser_Pq42Rs.ics", "user_Pq42Rs"},
        {"https://calendar.example.com/ical/ada/private-0f3a9b7c21/basic.ics", "private-0f3a9b7c21"},
        // Cookies, as a header line and as a printed pair; every cookie in the value.
        {"Cookie: _school_session=abc123def456; log_session_id=ff00aa11", "ff00aa11"},
        {"set-cookie: sid=Zx9Yw8Vu7; Path=/; HttpOnly", "Zx9Yw8Vu7"},
        {R"(headers QList(std::pair("Cookie","session=s3cr3t-value; other=v2")))", "s3cr3t-value"},
        // An authenticator's secret with no field name in front.
        {"TwoFactorCard: shown JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP", "JBSWY3DPEHPK3PXP"},
        {"secret for the app: GEZDGNBVGY3TQOJQ", "GEZDGNBVGY3TQOJQ"},
    };
    for (const Case &c : cases) {
        const QString out = LogRedaction::redact(c.line);
        EXPECT_FALSE(out.contains(c.secret)) << out.toStdString();
        EXPECT_TRUE(out.contains("[redacted]")) << out.toStdString();
    }

    // What is not a secret stays as it was.
    for (const QString &plain : {
             QStringLiteral("SessionGuards: window shown at 10:42"),
             QStringLiteral(R"({"error_code":"same_password"})"),
             QStringLiteral("the task-list and desk-lamp-controller panels"),
             QStringLiteral("AIza alone, sk- alone, 12~34 and 3~short"),
             QStringLiteral("JellyRadio: change:Pomodoro"),
             QStringLiteral("the session is complete: 25 minutes"),
             QStringLiteral("VdirEventStore: wrote /home/ada/.local/share/calendars/uni/lecture.ics"),
             QStringLiteral("the cookie jar is empty; SARVEL_BACKEND_URL and HTTP_STATUS set"),
             QStringLiteral("range 0018A45C4D1DEF81644B54AB7F969B88D65:1 and SHIELDBLOCKLIST"),
         }) {
        EXPECT_EQ(LogRedaction::redact(plain), plain);
    }
    // The rest of the line survives a quoted value.
    EXPECT_EQ(LogRedaction::redact(R"({"password":"a b c","email":"x@y.z"})"), R"({"password":[redacted],"email":"x@y.z"})");
}

// The web engine's channel transport ("qt.webengine.webchanneltransport") prints each message a
// page posts at debug level, in the form below: with debug output on, the code of a finished
// code field reaches the process's message handler that way.
TEST(LogRedactionTest, TheWebChannelsDebugLineLosesTheCode)
{
    g_written.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { g_written.append(m); });
    QLoggingCategory transport("qt.webengine.webchanneltransport");
    transport.setEnabled(QtDebugMsg, true);
    const QJsonDocument message(QJsonObject{{QStringLiteral("type"), 6},
                                            {QStringLiteral("object"), QStringLiteral("sarvel")},
                                            {QStringLiteral("method"), QStringLiteral("postMessage")},
                                            {QStringLiteral("id"), 4},
                                            {QStringLiteral("args"), QJsonArray{QStringLiteral("complete:482913")}}});
    qCDebug(transport).nospace() << "received webchannel message from frame " << 1 << " in process " << 4 << ": " << message;
    qInstallMessageHandler(previous);

    ASSERT_EQ(g_written.size(), 1);
    ASSERT_TRUE(g_written.first().contains(QLatin1String("482913")));
    const QString out = LogRedaction::redact(g_written.first());
    EXPECT_FALSE(out.contains(QLatin1String("482913"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("complete:[redacted]"))) << out.toStdString();
}
