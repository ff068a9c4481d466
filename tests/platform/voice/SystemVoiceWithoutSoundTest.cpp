// The system voice as this system ships it, on a computer with no sound server: speech-dispatcher
// with its own configuration takes the text and never says that it ended. The assistant's reply
// ends all the same, within its bound.
#include "SpeechdSynthesizer.h"

#include "EventLoopWait.h"

#include "assistant/VoiceSpeech.h"
#include "foundation/WebScheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A speech-dispatcher of the test's own on a socket of its own, with the system's configuration
// and no sound server to reach.
class SilentSpeechDispatcher
{
public:
    SilentSpeechDispatcher()
    {
        if (!m_dir.isValid())
            return;
        const QString run = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("log")));
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-sound-server")));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("/usr/bin/speech-dispatcher"),
                       {QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("unix_socket"), QStringLiteral("-S"), socket(),
                        QStringLiteral("-C"), QStringLiteral("/etc/speech-dispatcher"), QStringLiteral("-L"),
                        m_dir.filePath(QStringLiteral("log")), QStringLiteral("-P"), m_dir.filePath(QStringLiteral("pid")),
                        QStringLiteral("-t"), QStringLiteral("60")});
        m_started = m_server.waitForStarted(5000) && waitUntil([this] { return QFile::exists(socket()); }, 15000);
    }
    ~SilentSpeechDispatcher()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    bool started() const { return m_started; }
    QString socket() const { return m_dir.filePath(QStringLiteral("speechd.sock")); }
    QByteArray output() { return m_server.readAll(); }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_started = false;
};

} // namespace

TEST(SystemVoiceWithoutSound, TheReplyEndsWithinItsBound)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/speech-dispatcher")) ||
        !QFile::exists(QStringLiteral("/etc/speech-dispatcher/speechd.conf")))
        GTEST_SKIP() << "speech-dispatcher is not installed";
    SilentSpeechDispatcher server;
    ASSERT_TRUE(server.started()) << server.output().constData();
    const QByteArray before = qgetenv("SPEECHD_ADDRESS");
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(server.socket()));

    SpeechdSynthesizer voice;
    EventLoopWebScheduler scheduler;
    int ended = 0;
    bool voicing = true;
    VoiceSpeech::Services services;
    services.synthesizer = &voice;
    VoiceSpeech speech(services, &scheduler,
                       {[&voicing] { return voicing; }, [] {},
                        [&] {
                            ++ended;
                            voicing = false;
                        },
                        [] {}, [] {}});
    const QString text = QStringLiteral("Hello there.");
    const double bound = VoiceSpeech::kSystemStartSeconds + VoiceSpeech::systemReadingSeconds(text) +
        VoiceSpeech::kSystemEndMarginSeconds;
    QElapsedTimer took;
    took.start();
    speech.speak(text);
    const bool done = waitUntil([&] { return ended > 0; }, int((bound + 10) * 1000));
    if (before.isNull())
        qunsetenv("SPEECHD_ADDRESS");
    else
        qputenv("SPEECHD_ADDRESS", before);
    ASSERT_TRUE(done) << "the reply was still waiting on the system voice after " << took.elapsed() << " ms";
    EXPECT_TRUE(voice.isConnected()) << "the server was never reached";
    EXPECT_EQ(ended, 1);
}

// Where there is nowhere to play sound, the voice takes nothing, the server is not even asked,
// and the reply ends at once, as a voice that cannot speak does.
TEST(SystemVoiceWithoutSound, WithoutAnAudioOutputTheReplyEndsAtOnce)
{
    SpeechdSynthesizer voice({}, SpeechdSynthesizer::defaultLibrary(), QStringLiteral("en"), [] { return false; });
    int ended = 0;
    VoiceSpeech::Services services;
    services.synthesizer = &voice;
    ManualWebScheduler scheduler;
    VoiceSpeech speech(services, &scheduler, {[] { return true; }, [] {}, [&ended] { ++ended; }, [] {}, [] {}});
    speech.speak(QStringLiteral("Hello there."));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "nothing is left to wait for";
    EXPECT_FALSE(voice.isConnected());
}
