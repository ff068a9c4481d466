#include "assistant/ElevenLabsPlayback.h"
#include "assistant/ElevenLabsVoice.h"

#include "FakeSecretStore.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "account/KeychainStore.h"
#include "foundation/WebScheduler.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A speech player that keeps what it was given and plays a buffer out when the test says.
class RecordingPlayer : public SpeechPlayer
{
public:
    bool start() override { return running = startWorks; }
    bool isRunning() const override { return running; }
    void schedule(const SpeechAudio &audio, std::function<void()> onPlayed) override
    {
        if (running)
            scheduled.push_back({audio, std::move(onPlayed)});
    }
    void stop() override
    {
        running = false;
        scheduled.clear();
    }
    // Plays every buffer scheduled so far.
    void playAll()
    {
        for (auto &s : scheduled) {
            if (auto done = std::exchange(s.onPlayed, nullptr))
                done();
        }
    }
    // The buffers that are not silence, as their first sample.
    QList<float> spoken() const
    {
        QList<float> out;
        for (const auto &s : scheduled) {
            if (s.onPlayed || s.audio.size() != ElevenLabsPlayback::kGapFrames)
                out.append(s.audio.value(0));
        }
        return out;
    }

    struct Item
    {
        SpeechAudio audio;
        std::function<void()> onPlayed;
    };
    std::vector<Item> scheduled;
    bool startWorks = true;
    bool running = false;
};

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
        SecretStore::setShared(&secrets);
        AccountScope::setUserID(QStringLiteral("user-1"));
        ASSERT_TRUE(server.start());
        qputenv("SARVEL_ELEVENLABS_URL", server.baseUrl().toString().toUtf8());
        voice = std::make_unique<ElevenLabsVoice>(prefs(), WebScheduler::system());
        secrets.items.insert(qMakePair(ElevenLabsVoice::kService, QStringLiteral("apiKey-user-1")), QStringLiteral("xi_key_0123456789abcdef"));
    }
    void TearDown() override
    {
        voice.reset();
        EXPECT_TRUE(KeychainStore::waitForIdle(5000));
        SecretStore::setShared(nullptr);
        AccountScope::setUserID(std::nullopt);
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
        while (!got && t.elapsed() < 5000)
            QTest::qWait(5);
        EXPECT_TRUE(got.has_value());
        return got.value_or(std::nullopt);
    }

    // Groups answer by the number in their text ("g1", "g2", ...); those in `failing` get 500.
    void answerGroups(QList<int> failing)
    {
        server.setFallback([failing](const HttpTestServer::Request &r) {
            const QString text = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("text")).toString();
            const int n = text.mid(1).toInt();
            if (failing.contains(n))
                return HttpTestServer::Reply{500, "{}"};
            return HttpTestServer::Reply{200, pcmFor(n), {{"Content-Type", "application/octet-stream"}}};
        });
    }

    struct Outcome
    {
        int local = 0;
        int finished = 0;
    };
    std::unique_ptr<ElevenLabsPlayback> playback(const QStringList &groups, Outcome &out, bool *speaking)
    {
        ElevenLabsPlayback::Hooks hooks{[speaking] { return *speaking; }, [&out] { ++out.local; },
                                        [&out, speaking] {
                                            ++out.finished;
                                            *speaking = false;
                                        }};
        return std::make_unique<ElevenLabsPlayback>(voice.get(), &player, groups, ElevenLabsVoice::cloneIDs().at(0), hooks);
    }

    static bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QTest::qWait(5);
        return done();
    }

    FakeSecretStore secrets;
    HttpTestServer server;
    std::unique_ptr<ElevenLabsVoice> voice;
    RecordingPlayer player;
};

} // namespace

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

TEST_F(ElevenLabsSpeechTest, GroupsArePlayedInOrderWithAGapAndTheEndComesAfterTheLast)
{
    answerGroups({});
    bool speaking = true;
    Outcome out;
    auto p = playback({QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3")}, out, &speaking);
    p->start();
    // All three are asked for at once.
    ASSERT_TRUE(server.waitForRequests(3));
    ASSERT_TRUE(waitUntil([&] { return player.scheduled.size() == 5; }));
    EXPECT_EQ(player.spoken(), (QList<float>{3277 / 32768.0f, 6554 / 32768.0f, 9831 / 32768.0f}));
    EXPECT_EQ(player.scheduled.at(1).audio, SpeechAudio(5280, 0.0f));
    EXPECT_EQ(out.finished, 0);
    player.playAll();
    EXPECT_EQ(out.finished, 1);
    EXPECT_EQ(out.local, 0);
}

TEST_F(ElevenLabsSpeechTest, TheSecondOfThreeFailingEndsTheReplyAfterTheFirst)
{
    answerGroups({2});
    bool speaking = true;
    Outcome out;
    auto p = playback({QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3")}, out, &speaking);
    p->start();
    ASSERT_TRUE(waitUntil([&] { return out.finished == 1; }));
    server.waitForRequests(3, 200);
    QTest::qWait(50);
    EXPECT_EQ(player.spoken(), QList<float>{3277 / 32768.0f});
    EXPECT_EQ(out.local, 0);
    // The first group plays out; the reply is already over.
    player.playAll();
    EXPECT_EQ(out.finished, 1);
}

TEST_F(ElevenLabsSpeechTest, TheFirstFailingHandsTheWholeReplyToTheOwnVoice)
{
    answerGroups({1});
    bool speaking = true;
    Outcome out;
    auto p = playback({QStringLiteral("g1"), QStringLiteral("g2")}, out, &speaking);
    p->start();
    ASSERT_TRUE(waitUntil([&] { return out.local == 1; }));
    QTest::qWait(50);
    EXPECT_TRUE(player.scheduled.empty());
    EXPECT_EQ(out.finished, 0);
}

TEST_F(ElevenLabsSpeechTest, NoOutputHandsTheReplyToTheOwnVoiceAndAnInterruptionSaysNothing)
{
    answerGroups({});
    player.startWorks = false;
    bool speaking = true;
    Outcome out;
    auto p = playback({QStringLiteral("g1")}, out, &speaking);
    p->start();
    EXPECT_EQ(out.local, 1);

    player.startWorks = true;
    Outcome later;
    auto q = playback({QStringLiteral("g1"), QStringLiteral("g2")}, later, &speaking);
    q->start();
    q->cancel();
    speaking = false;
    QTest::qWait(100);
    player.playAll();
    EXPECT_TRUE(player.scheduled.empty());
    EXPECT_EQ(later.local, 0);
    EXPECT_EQ(later.finished, 0);
}
