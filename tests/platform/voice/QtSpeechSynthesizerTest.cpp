#include "QtSpeechSynthesizer.h"
#include "SpeechdSynthesizer.h"

#include "EventLoopWait.h"
#include "FakeSpeechSynthesizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextToSpeech>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A speech-dispatcher of these tests' own, started by the first connection, speaking through
// libao's null driver (no sound card needed) and gone a second after the last client leaves.
// One for the whole suite: the speech library reads the runtime and configuration folders once
// per process and keeps them.
class PrivateSpeechDispatcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
            GTEST_SKIP() << "Qt's speech-dispatcher plugin (qt6-speech-speechd-plugin) is not installed";
        if (!QFile::exists(QStringLiteral("/usr/bin/speech-dispatcher")) ||
            !QFile::exists(QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_espeak-ng")))
            GTEST_SKIP() << "speech-dispatcher with espeak-ng (speech-dispatcher-espeak-ng) is not installed";
        if (!dir) {
            dir = new QTemporaryDir();
            prepare();
        }
    }
    static void TearDownTestSuite()
    {
        for (const auto &s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        saved.clear();
        delete dir;
        dir = nullptr;
    }
    static void prepare()
    {
        ASSERT_TRUE(dir->isValid());
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "SPEECHD_ADDRESS"})
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        const QString home = dir->filePath(QStringLiteral("home"));
        const QString run = dir->filePath(QStringLiteral("run"));
        const QString config = dir->filePath(QStringLiteral("config"));
        QDir().mkpath(home);
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(config + QStringLiteral("/speech-dispatcher"));
        // German by default, so that an English voice is one the client asked for; the log keeps
        // the commands each client sent and what each message went to the module with.
        QDir().mkpath(dir->filePath(QStringLiteral("log")));
        write(config + QStringLiteral("/speech-dispatcher/speechd.conf"),
              "AudioOutputMethod \"libao\"\n"
              "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
              "DefaultModule espeak-ng\n"
              "DefaultLanguage \"de\"\n"
              "LogLevel 5\n"
              "LogDir \"" +
                  dir->filePath(QStringLiteral("log")).toUtf8() +
                  "\"\n"
                  "Timeout 1\n");
        write(home + QStringLiteral("/.libao"), "default_driver=null\n");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_RUNTIME_DIR", run.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qunsetenv("SPEECHD_ADDRESS");
    }
    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(10);
        return done();
    }

    // What the server has written to its log since `from` (bytes).
    static QByteArray logSince(qint64 from)
    {
        QFile f(dir->filePath(QStringLiteral("log/speech-dispatcher.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        f.seek(qMin(from, f.size()));
        return f.readAll();
    }
    static qint64 logSize() { return QFileInfo(dir->filePath(QStringLiteral("log/speech-dispatcher.log"))).size(); }

    struct Saved
    {
        const char *name;
        QByteArray value;
        bool set;
    };
    static inline QList<Saved> saved;
    static inline QTemporaryDir *dir = nullptr;
};

TEST_F(PrivateSpeechDispatcher, AnEnglishVoiceSpeaksAndEndsOnce)
{
    QtSpeechSynthesizer voice;
    ASSERT_TRUE(voice.isAvailable());
    QSignalSpy ready(&voice, &QtSpeechSynthesizer::ready);
    // Brought up ahead of the first utterance, which then waits for nothing. Coming up, Qt's engine
    // lists every voice the server has: seconds at rest, far more on a loaded machine.
    voice.prepare();
    ASSERT_TRUE(ready.wait(60000));
    ASSERT_TRUE(voice.isAvailable());
    const auto english = QtSpeechSynthesizer::firstEnglish(voice.voices());
    ASSERT_TRUE(english.has_value()) << "espeak-ng has English voices";
    EXPECT_TRUE(english->language.startsWith(QLatin1String("en")));
    // Only English voices are gone through.
    for (const auto &v : voice.voices())
        EXPECT_TRUE(v.language.startsWith(QLatin1String("en"))) << v.language.toStdString();

    int ends = 0;
    int startsBeforeEnd = 0;
    ASSERT_TRUE(voice.speak(
        QStringLiteral("Go forward ten meters."), english->id, [&ends] { ++ends; },
        [&] { startsBeforeEnd += ends == 0 ? 1 : 100; }));
    EXPECT_TRUE(waitFor([&] { return ends > 0; }, 20000));
    // And only once, however long one waits.
    QTest::qWait(500);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(startsBeforeEnd, 1) << "sound began once, before the end";
}

TEST_F(PrivateSpeechDispatcher, StoppingEndsTheUtteranceOnceAndAReplacedOneStillHearsOfItsEnd)
{
    QtSpeechSynthesizer voice;
    QSignalSpy ready(&voice, &QtSpeechSynthesizer::ready);
    EXPECT_TRUE(voice.voices().isEmpty()) << "nothing is known before the engine is up";
    ASSERT_TRUE(ready.wait(60000));
    int first = 0, second = 0;
    const QString longText = QStringLiteral("This sentence goes on for a while so that it is still being spoken. ").repeated(5);
    ASSERT_TRUE(voice.speak(longText, QString(), [&first] { ++first; }));
    ASSERT_TRUE(voice.speak(longText, QString(), [&second] { ++second; }));
    EXPECT_TRUE(waitFor([&] { return first > 0; }, 60000));
    voice.stop();
    EXPECT_TRUE(waitFor([&] { return second > 0; }, 60000));
    QTest::qWait(1000);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// The system voice through speech-dispatcher's client library: it asks the server for English by
// language (the server's own default here is German) and never lists the server's voices, so the
// first reply waits only for the server itself.
TEST_F(PrivateSpeechDispatcher, TheClientLibraryAsksForEnglishAndListsNoVoice)
{
    const qint64 from = logSize();
    SpeechdSynthesizer voice;
    ASSERT_TRUE(voice.isAvailable());
    QSignalSpy ready(&voice, &SpeechdSynthesizer::ready);
    voice.prepare();
    // Connecting may start the server: a generous bound, as a wait.
    ASSERT_TRUE(ready.wait(60000));
    ASSERT_TRUE(voice.isConnected());
    EXPECT_FALSE(voice.usesFallback());
    EXPECT_TRUE(voice.voices().isEmpty());

    int ends = 0;
    int startsBeforeEnd = 0;
    QEventLoop loop;
    ASSERT_TRUE(voice.speak(
        QStringLiteral("Go forward ten meters."), QString(),
        [&] {
            ++ends;
            loop.quit();
        },
        [&] { startsBeforeEnd += ends == 0 ? 1 : 100; }));
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(startsBeforeEnd, 1) << "sound began once, before the end";

    // The message reached the module in English, and the client asked for no list of voices.
    ASSERT_TRUE(waitUntil([&] { return logSince(from).contains("\nlanguage=en\n"); }, 10000))
        << "the server's log holds no English message";
    const QByteArray log = logSince(from);
    EXPECT_TRUE(log.contains("SET SELF LANGUAGE en"));
    EXPECT_FALSE(log.contains("\nlanguage=de\n"));
    EXPECT_FALSE(log.contains("LIST SYNTHESIS_VOICES")) << "a client asked for the server's voices";
}

// Stopped: the utterance ends once, and one spoken after it is heard to its end.
TEST_F(PrivateSpeechDispatcher, TheClientLibraryStopsAndSpeaksAgain)
{
    SpeechdSynthesizer voice;
    int first = 0, firstStarts = 0, second = 0;
    const QString longText = QStringLiteral("This sentence goes on for a while so that it is still being spoken. ").repeated(5);
    ASSERT_TRUE(voice.speak(
        longText, QString(), [&first] { ++first; }, [&firstStarts] { ++firstStarts; }));
    ASSERT_TRUE(waitUntil([&] { return firstStarts > 0; }, 60000)) << "the first utterance never began";
    voice.stop();
    ASSERT_TRUE(waitUntil([&] { return first > 0; }, 60000));
    ASSERT_TRUE(voice.speak(QStringLiteral("Done."), QString(), [&second] { ++second; }));
    ASSERT_TRUE(waitUntil([&] { return second > 0; }, 20000));
    // Late events of the stopped one (its cancel) change nothing.
    QTest::qWait(500);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// No server at the address given: the utterance ends (nothing is spoken) and nothing hangs.
TEST_F(PrivateSpeechDispatcher, AServerThatCannotBeReachedEndsTheUtterance)
{
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + dir->filePath(QStringLiteral("nobody-here.sock")).toUtf8());
    SpeechdSynthesizer voice;
    int ends = 0, starts = 0;
    ASSERT_TRUE(voice.speak(
        QStringLiteral("Hello?"), QString(), [&ends] { ++ends; }, [&starts] { ++starts; }));
    const bool ended = waitUntil([&] { return ends > 0; }, 20000);
    qunsetenv("SPEECHD_ADDRESS");
    ASSERT_TRUE(ended);
    EXPECT_FALSE(voice.isConnected());
    EXPECT_EQ(starts, 0);
    QTest::qWait(200);
    EXPECT_EQ(ends, 1);
}

// Without the client library Qt's synthesizer speaks, the utterance already asked for included.
TEST(SpeechdSynthesizerFallback, WithoutTheLibraryTheFallbackSpeaks)
{
    FakeSpeechSynthesizer *fake = nullptr;
    int made = 0;
    SpeechdSynthesizer voice(
        [&] {
            ++made;
            auto f = std::make_unique<FakeSpeechSynthesizer>();
            f->voiceList = {{QStringLiteral("en-voice"), QStringLiteral("en-US"), 0}};
            fake = f.get();
            return f;
        },
        QStringLiteral("libspeechd-not-installed.so.0"));
    int ends = 0, starts = 0;
    ASSERT_TRUE(voice.speak(
        QStringLiteral("First."), QString(), [&ends] { ++ends; }, [&starts] { ++starts; }));
    ASSERT_TRUE(waitUntil([&] { return fake != nullptr; }, 10000));
    EXPECT_TRUE(voice.usesFallback());
    EXPECT_EQ(fake->spoken, QStringList{QStringLiteral("First.")});
    EXPECT_EQ(starts, 1);
    fake->finish();
    EXPECT_EQ(ends, 1);
    // From then on every call goes there, and the library is not tried again.
    EXPECT_EQ(voice.voices().size(), 1);
    ASSERT_TRUE(voice.speak(QStringLiteral("Second."), QStringLiteral("en-voice"), [] {}));
    EXPECT_EQ(fake->spoken.last(), QStringLiteral("Second."));
    EXPECT_EQ(fake->lastVoice, QStringLiteral("en-voice"));
    voice.stop();
    EXPECT_EQ(fake->stops, 1);
    EXPECT_EQ(made, 1);
    QTest::qWait(100);
    EXPECT_EQ(ends, 1);
}

} // namespace
