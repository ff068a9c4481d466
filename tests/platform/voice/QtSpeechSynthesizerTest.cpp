#include "QtSpeechSynthesizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextToSpeech>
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
        write(config + QStringLiteral("/speech-dispatcher/speechd.conf"),
              "AudioOutputMethod \"libao\"\n"
              "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
              "DefaultModule espeak-ng\n"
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
    EXPECT_TRUE(waitFor([&] { return first > 0; }, 5000));
    voice.stop();
    EXPECT_TRUE(waitFor([&] { return second > 0; }, 5000));
    QTest::qWait(1000);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

} // namespace
