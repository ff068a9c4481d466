#include "assistant/ElevenLabsVoice.h"
#include "TestLane.h"

#include "FakeSecretStore.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "account/KeychainStore.h"
#include "foundation/WebScheduler.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two samples whose first value tells the group apart: group n answers with n / 10.
QByteArray pcmFor(int group)
{
    const auto v = qint16(group * 3277);
    QByteArray b;
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)).append(char(0)).append(char(0));
    return b;
}

class ElevenLabsSpeechTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        standInAccount()->setUserID(QStringLiteral("user-1"));
        ASSERT_TRUE(server.start());
        qputenv("SARVEL_ELEVENLABS_URL", server.baseUrl().toString().toUtf8());
        voice = std::make_unique<ElevenLabsVoice>(prefs(), WebScheduler::system(), keychain, standInAccount());
        secrets.items.insert(qMakePair(ElevenLabsVoice::kService, QStringLiteral("apiKey-user-1")),
                             QStringLiteral("xi_key_0123456789abcdef"));
    }
    void TearDown() override
    {
        voice.reset();
        EXPECT_TRUE(keychain.waitForIdle(5000));
        standInAccount()->setUserID(std::nullopt);
        qunsetenv("SARVEL_ELEVENLABS_URL");
        SarvelTest::TearDown();
    }

    std::optional<SpeechAudio> speak(const QString &text)
    {
        QObject context;
        std::optional<std::optional<SpeechAudio>> got;
        voice->speech(text, ElevenLabsVoice::cloneIDs().at(0), &context, [&](const std::optional<SpeechAudio> &a) { got = a; });
        QElapsedTimer t;
        t.start();
        while (!got && t.elapsed() < 30000)
            QTest::qWait(5);
        EXPECT_TRUE(got.has_value());
        return got.value_or(std::nullopt);
    }

    FakeSecretStore secrets;
    TestLane keyringLane;
    KeychainStore keychain{&secrets, keyringLane};
    HttpTestServer server;
    std::unique_ptr<ElevenLabsVoice> voice;
};

TEST_F(ElevenLabsSpeechTest, TheRequestCarriesTheKeyTheTextAndTheModelOnly)
{
    const QString id = ElevenLabsVoice::cloneIDs().at(0);
    server.on("POST", "/v1/text-to-speech/" + id.toUtf8(), {200, pcmFor(1), {{"Content-Type", "application/octet-stream"}}});
    // 1001 characters of which each is a family emoji of several code points: the cut keeps 1000 whole.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    ASSERT_TRUE(speak(family.repeated(1001)).has_value());
    ASSERT_EQ(server.requests().size(), 1);
    const auto &r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.query, "output_format=pcm_24000");
    EXPECT_EQ(r.headers.value("xi-api-key"), "xi_key_0123456789abcdef");
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("model_id"), QStringLiteral("text")}));
    EXPECT_EQ(body.value(QStringLiteral("model_id")).toString(), QStringLiteral("eleven_flash_v2_5"));
    EXPECT_EQ(body.value(QStringLiteral("text")).toString(), family.repeated(1000));
}

TEST_F(ElevenLabsSpeechTest, FailuresGiveNoAudio)
{
    const QByteArray path = "/v1/text-to-speech/" + ElevenLabsVoice::cloneIDs().at(0).toUtf8();
    // One byte is no sample; a status other than 200 is no audio, whatever its body.
    server.on("POST", path, {200, QByteArray(1, '\x01'), {{"Content-Type", "application/octet-stream"}}});
    EXPECT_EQ(speak(QStringLiteral("Hi.")), std::nullopt);
    server.on("POST", path, {201, pcmFor(1), {{"Content-Type", "application/octet-stream"}}});
    EXPECT_EQ(speak(QStringLiteral("Hi.")), std::nullopt);
    // A redirect is not followed: the key goes to the address asked for and nowhere else.
    server.clearRequests();
    server.on("POST", path, {307, {}, {{"Location", "/elsewhere"}}});
    EXPECT_EQ(speak(QStringLiteral("Hi.")), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1);
    // Without a stored key nothing is sent.
    server.clearRequests();
    secrets.items.clear();
    EXPECT_EQ(speak(QStringLiteral("Hi.")), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The key travels with every request: an address override is taken only when it is https, or
// plain http to this computer; any other leaves ElevenLabs' own host in place.
TEST(ElevenLabsAddress, AnOverrideMustBeHttpsOrLoopback)
{
    const struct
    {
        const char *set;
        const char *used;
    } cases[] = {
        {"http://example.com:1", "https://api.elevenlabs.io"},
        {"http://192.168.1.20:8080", "https://api.elevenlabs.io"},
        {"ftp://127.0.0.1/", "https://api.elevenlabs.io"},
        {"not an address", "https://api.elevenlabs.io"},
        {"https://proxy.example.org", "https://proxy.example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"http://localhost:9", "http://localhost:9"},
    };
    for (const auto &c : cases) {
        qputenv("SARVEL_ELEVENLABS_URL", c.set);
        EXPECT_EQ(ElevenLabsVoice::apiBase().toString(), QString::fromLatin1(c.used)) << c.set;
    }
    qunsetenv("SARVEL_ELEVENLABS_URL");
    EXPECT_EQ(ElevenLabsVoice::apiBase().toString(), QStringLiteral("https://api.elevenlabs.io"));
}

// A clip is read up to its cap (a sentence group is under two minutes of sound): one that goes on
// is no audio, and the reply steps down to our own voice.
TEST_F(ElevenLabsSpeechTest, AClipThatNeverEndsIsNoAudio)
{
    HttpTestServer::Reply endless;
    endless.streams = true;
    endless.headers = {{"Content-Type", "application/octet-stream"}};
    server.on("POST", "/v1/text-to-speech/" + ElevenLabsVoice::cloneIDs().at(0).toUtf8(), endless);
    EXPECT_EQ(speak(QStringLiteral("Hi.")), std::nullopt);
    // Beside the cap, what the network held ahead of it: a few megabytes.
    EXPECT_LT(server.streamedBytes(), 64LL * 1024 * 1024)
        << "requests: " << server.requests().size() << ", connections: " << server.connectionCount()
        << ", streams: " << server.streamCount();
}

TEST(ElevenLabsBuffer, SixteenBitLittleEndianBecomesFloat)
{
    EXPECT_EQ(ElevenLabsVoice::buffer(QByteArray()), std::nullopt);
    EXPECT_EQ(ElevenLabsVoice::buffer(QByteArray(1, '\x7f')), std::nullopt);
    // -32768, 32767 and an odd byte left over.
    const auto five = ElevenLabsVoice::buffer(QByteArray("\x00\x80\xff\x7f\x05", 5));
    ASSERT_TRUE(five.has_value());
    ASSERT_EQ(five->size(), 2);
    EXPECT_EQ(five->at(0), -1.0f);
    EXPECT_EQ(five->at(1), 0.999969482421875f);
}

} // namespace
