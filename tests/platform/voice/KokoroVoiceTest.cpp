#include "KokoroVoiceEngine.h"

#include "EventLoopWait.h"
#include "FakeSpeechPlayer.h"
#include "FakeSpeechSynthesizer.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "assistant/AssistantOptionsModel.h"
#include "assistant/VoiceAssistant.h"
#include "assistant/VoiceFiles.h"
#include "foundation/WebScheduler.h"
#include "platform/Worker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

const QString kHelper = QStringLiteral(SARVEL_VOICE_HELPER);
const QString kLibrary = QStringLiteral(SARVEL_VOICE_LIBRARY);
const QString kTinyVoice = QStringLiteral(SARVEL_TINY_VOICE);
constexpr int kSamplesPerToken = 600; // what the tiny voice makes of each token

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}

// The helpers this process started that are still running.
QList<pid_t> runningHelpers()
{
    QList<pid_t> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (comm) state ppid ..."
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || !stat.contains("(sarvel-voice)"))
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[0] != "Z" && rest[1].toInt() == ::getpid())
            pids.append(pid);
    }
    return pids;
}

class KokoroVoiceTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_FALSE(kLibrary.isEmpty()) << "this build has no voice runtime: run scripts/install-deps";
        ASSERT_TRUE(engine.isAvailable());
    }

    // A copy of the tiny voice in this test's own folder.
    QString voiceCopy(const QString &name = QStringLiteral("voice"))
    {
        const QString folder = root() + QLatin1Char('/') + name;
        copyTree(kTinyVoice, folder);
        return folder;
    }

    // Loads the model on a worker thread, as the assistant does.
    std::shared_ptr<VoiceModel> load(const QString &folder)
    {
        ThreadWorker worker(1);
        std::shared_ptr<VoiceModel> model;
        worker.post([&] { model = engine.create(folder); });
        worker.drain();
        return model;
    }

    struct Heard
    {
        QList<SpeechAudio> buffers;
        int chunkFailures = 0;
        int ends = 0;
        qsizetype samples() const
        {
            qsizetype n = 0;
            for (const auto &b : buffers)
                n += b.size();
            return n;
        }
    };

    // Speaks `text` and runs the event loop until its end; false when it was refused or never ended.
    bool hear(VoiceModel &model, const QString &text, Heard &heard)
    {
        QEventLoop loop;
        VoiceModel::Events events;
        events.onAudio = [&heard](const SpeechAudio &audio) { heard.buffers.append(audio); };
        events.onChunkFailed = [&heard] { ++heard.chunkFailures; };
        events.onDone = [&heard, &loop] {
            ++heard.ends;
            loop.quit();
        };
        if (!model.speak(text, QStringLiteral("0"), 1.0, true, events))
            return false;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        return heard.ends == 1;
    }

    KokoroVoiceEngine engine{kHelper, kLibrary};
};

TEST_F(KokoroVoiceTest, TheCheckTakesTheModelFolderAndRefusesOneMissingAnyPiece)
{
    const QString whole = voiceCopy(QStringLiteral("whole"));
    EXPECT_TRUE(engine.isModelFolder(whole));
    EXPECT_FALSE(engine.isModelFolder(root() + QStringLiteral("/nowhere")));
    EXPECT_FALSE(engine.isModelFolder(QString()));

    const QStringList pieces{QStringLiteral("model.onnx"),
                             QStringLiteral("voices.bin"),
                             QStringLiteral("tokens.txt"),
                             QStringLiteral("espeak-ng-data/phontab"),
                             QStringLiteral("espeak-ng-data/phonindex"),
                             QStringLiteral("espeak-ng-data/phondata"),
                             QStringLiteral("espeak-ng-data/intonations"),
                             QStringLiteral("espeak-ng-data/en_dict")};
    for (const QString &piece : pieces) {
        SCOPED_TRACE(piece.toStdString());
        const QString folder = voiceCopy(QStringLiteral("without-") + QString(piece).replace(QLatin1Char('/'), QLatin1Char('-')));
        ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + piece));
        EXPECT_FALSE(engine.isModelFolder(folder));
        // An empty file is no piece either.
        ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + piece, QByteArray()));
        EXPECT_FALSE(engine.isModelFolder(folder));
    }

    // A quantised network under its own name is a network too.
    const QString int8 = voiceCopy(QStringLiteral("int8"));
    ASSERT_TRUE(QFile::rename(int8 + QStringLiteral("/model.onnx"), int8 + QStringLiteral("/model.int8.onnx")));
    EXPECT_TRUE(engine.isModelFolder(int8));
    // Style vectors that are not whole floats are no voices.
    const QString torn = voiceCopy(QStringLiteral("torn"));
    QFile voices(torn + QStringLiteral("/voices.bin"));
    ASSERT_TRUE(voices.resize(voices.size() - 1));
    EXPECT_FALSE(engine.isModelFolder(torn));
}

TEST_F(KokoroVoiceTest, ASentenceComesBackAs24kHzAudioOfItsLength)
{
    auto model = load(voiceCopy());
    ASSERT_TRUE(model);
    EXPECT_EQ(VoiceEngine::kSampleRate, 24000);

    Heard one;
    ASSERT_TRUE(hear(*model, QStringLiteral("Hello there, this is a short test."), one));
    ASSERT_EQ(one.buffers.size(), 1);
    EXPECT_EQ(one.chunkFailures, 0);
    // One buffer of the sentence's tokens: a few dozen for these 34 characters.
    EXPECT_EQ(one.samples() % kSamplesPerToken, 0);
    EXPECT_GE(one.samples(), 15 * kSamplesPerToken);
    EXPECT_LE(one.samples(), 80 * kSamplesPerToken);
    EXPECT_GT(*std::max_element(one.buffers[0].begin(), one.buffers[0].end()), 0.1f);

    // Each sentence comes as it is made; the longer text is longer.
    Heard two;
    ASSERT_TRUE(hear(*model, QStringLiteral("Hello there, this is a short test. Then a second sentence follows it."), two));
    EXPECT_EQ(two.buffers.size(), 2);
    EXPECT_GT(two.samples(), one.samples());

    // A text with nothing to say is refused at once.
    Heard none;
    EXPECT_FALSE(hear(*model, QStringLiteral("   "), none));
}

TEST_F(KokoroVoiceTest, NothingOfACancelledTextComesAfterTheCancel)
{
    auto model = load(voiceCopy());
    ASSERT_TRUE(model);
    QStringList sentences;
    for (int i = 0; i < 12; ++i)
        sentences << QStringLiteral("This is sentence number %1 of a long reply.").arg(i + 1);
    int heardAfterCancel = 0;
    bool cancelled = false;
    VoiceModel::Events events;
    events.onAudio = [&](const SpeechAudio &) {
        if (cancelled)
            ++heardAfterCancel;
        else {
            cancelled = true;
            model->cancel();
        }
    };
    events.onDone = [&] { ++heardAfterCancel; };
    ASSERT_TRUE(model->speak(sentences.join(QLatin1Char(' ')), QString(), 1.0, true, events));
    ASSERT_TRUE(waitUntil([&] { return cancelled; }, 30000));

    // The helper works in order: once a later text has ended, nothing of the first can come.
    Heard next;
    ASSERT_TRUE(hear(*model, QStringLiteral("And this one is heard."), next));
    EXPECT_EQ(next.buffers.size(), 1);
    EXPECT_EQ(heardAfterCancel, 0);
}

// The library ends its process on a network it cannot read. It runs in the helper, so the model
// is simply not made and this process goes on.
TEST_F(KokoroVoiceTest, AModelTheLibraryCannotReadIsNotMadeAndNothingElseEnds)
{
    const QString folder = voiceCopy();
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/model.onnx"), "this is not a network"));
    ASSERT_TRUE(engine.isModelFolder(folder));
    EXPECT_EQ(load(folder), nullptr);
    EXPECT_TRUE(runningHelpers().isEmpty());
}

TEST_F(KokoroVoiceTest, AHelperThatDiedComesBackForTheNextText)
{
    auto model = load(voiceCopy());
    ASSERT_TRUE(model);
    const QList<pid_t> helpers = runningHelpers();
    ASSERT_EQ(helpers.size(), 1);
    ::kill(helpers.first(), SIGKILL);
    Heard first;
    ASSERT_TRUE(waitUntil([&] { return !hear(*model, QStringLiteral("Is anyone there?"), first); }));
    // That text went to another voice; a later one is heard again.
    Heard later;
    ASSERT_TRUE(waitUntil([&] { return hear(*model, QStringLiteral("Back again, and speaking."), later); }, 30000));
    EXPECT_EQ(later.buffers.size(), 1);
    model.reset();
    EXPECT_TRUE(runningHelpers().isEmpty()) << "the model's helper ends with the model";
}

// --- The whole road: download, check, unpack, ready, and the next reply in the neural voice

// The real engine, noting the thread each model is made on.
class WatchedEngine : public KokoroVoiceEngine
{
public:
    using KokoroVoiceEngine::KokoroVoiceEngine;
    std::shared_ptr<VoiceModel> create(const QString &folder) const override
    {
        madeOn.append(QThread::currentThread());
        return KokoroVoiceEngine::create(folder);
    }
    mutable QList<QThread *> madeOn;
};

class VoiceRoadTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_FALSE(kLibrary.isEmpty()) << "this build has no voice runtime: run scripts/install-deps";
        ASSERT_TRUE(server.start());
        voiceRoot = root() + QStringLiteral("/share/Sarvel/Voice/kokoro-2026-03-23");
        // The release as published: the voice in one folder inside the archive.
        QTemporaryDir packing;
        copyTree(kTinyVoice, packing.filePath(QStringLiteral("kokoro-en")));
        QProcess tar;
        tar.start(QStringLiteral("/usr/bin/tar"),
                  {QStringLiteral("-czf"), packing.filePath(QStringLiteral("kokoro-models.tar.gz")), QStringLiteral("-C"),
                   packing.path(), QStringLiteral("kokoro-en")});
        ASSERT_TRUE(tar.waitForFinished(30000));
        ASSERT_EQ(tar.exitCode(), 0);
        archive = readFile(packing.filePath(QStringLiteral("kokoro-models.tar.gz")));
        server.on("GET", kPath, {200, archive, {{"Content-Type", "application/gzip"}}});
    }
    void TearDown() override
    {
        assistant.reset();
        SarvelTest::TearDown();
    }

    void makeAssistant(const QString &digest)
    {
        VoiceAssistant::Services s;
        s.prefs = prefs();
        s.scheduler = &scheduler;
        s.synthesizer = &synth;
        s.player = &player;
        s.engine = &engine;
        s.worker = &worker;
        s.voiceModelRoot = voiceRoot;
        s.voiceFilesAddress = server.baseUrl().resolved(QUrl(QString::fromLatin1(kPath)));
        s.voiceFilesDigest = digest;
        assistant = std::make_unique<VoiceAssistant>(s);
        worker.settle();
    }

    QString archiveDigest() const
    {
        return QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    }

    static constexpr const char *kPath = "/releases/download/models-2026-03-23/kokoro-models.tar.gz";
    HttpTestServer server;
    QByteArray archive;
    QString voiceRoot;
    ManualWebScheduler scheduler;
    FakeSpeechSynthesizer synth;
    FakeSpeechPlayer player;
    WatchedEngine engine{kHelper, kLibrary};
    ThreadWorker worker{1};
    std::unique_ptr<VoiceAssistant> assistant;
};

TEST_F(VoiceRoadTest, TheDownloadedVoiceSpeaksTheNextReply)
{
    makeAssistant(archiveDigest());
    ASSERT_TRUE(assistant->voiceOffered());
    ASSERT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::notDownloaded);
    AssistantOptionsModel options({assistant.get(), nullptr, nullptr});
    EXPECT_EQ(options.voiceRow(), AssistantOptionsModel::VoiceRow::Download);

    QSignalSpy states(assistant.get(), &VoiceAssistant::voiceStateChanged);
    options.downloadVoice();
    EXPECT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::downloading);
    ASSERT_TRUE(waitUntil([&] { return assistant->voiceState() != VoiceAssistant::VoiceState::downloading; }, 60000));
    ASSERT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::ready) << assistant->voiceFailure().toStdString();
    EXPECT_EQ(options.voiceRow(), AssistantOptionsModel::VoiceRow::Ready);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(engine.isModelFolder(voiceRoot + QStringLiteral("/kokoro-en")));
    // Nothing is loaded by the download itself.
    EXPECT_TRUE(engine.madeOn.isEmpty());

    const QString reply = QStringLiteral("Here is your plan for today. Start with the history essay, then take a break.");
    assistant->speak(reply);
    // Not speaking while the model loads: from its first buffer.
    EXPECT_EQ(assistant->phase(), VoiceAssistant::Phase::thinking);
    // Both sentence groups reach the player, with the pause between them.
    ASSERT_TRUE(waitUntil([&] { return player.queue.size() >= 3; }, 60000));
    EXPECT_EQ(assistant->phase(), VoiceAssistant::Phase::speaking);
    ASSERT_EQ(engine.madeOn.size(), 1);
    EXPECT_NE(engine.madeOn.first(), QThread::currentThread()) << "the model is made off the main thread";
    EXPECT_TRUE(synth.spoken.isEmpty()) << "the system voice was not asked";
    EXPECT_EQ(player.queue[0].first.size() % kSamplesPerToken, 0);
    EXPECT_EQ(player.queue[1].first.size(), 5280) << "0.22 s between the groups";
    EXPECT_EQ(player.queue[2].first.size() % kSamplesPerToken, 0);
    player.playAll();
    ASSERT_TRUE(waitUntil([&] {
        player.playAll();
        return assistant->phase() == VoiceAssistant::Phase::idle;
    }));
    EXPECT_TRUE(synth.spoken.isEmpty());

    // The next reply uses the model kept from the first.
    assistant->speak(QStringLiteral("Well done, that was a good session."));
    ASSERT_TRUE(waitUntil([&] { return !player.queue.isEmpty(); }, 30000));
    EXPECT_EQ(engine.madeOn.size(), 1);

    // This process maps neither the library nor its runtime: the helper does.
    const QByteArray maps = readFile(QStringLiteral("/proc/self/maps"));
    EXPECT_FALSE(maps.contains("libonnxruntime"));
    EXPECT_FALSE(maps.contains("libsherpa-onnx"));
    assistant.reset();
    EXPECT_TRUE(runningHelpers().isEmpty());
}

TEST_F(VoiceRoadTest, AWrongDigestSaysItDidNotCheckOutAndLeavesNoFolder)
{
    makeAssistant(QStringLiteral("0").repeated(64));
    assistant->downloadVoice();
    ASSERT_TRUE(waitUntil([&] { return assistant->voiceState() != VoiceAssistant::VoiceState::downloading; }, 60000));
    EXPECT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::failed);
    EXPECT_EQ(assistant->voiceFailure(),
              QStringLiteral("The voice download didn't check out, so it wasn't used. Try again later."));
    EXPECT_FALSE(QFileInfo::exists(voiceRoot));
    const QDir beside(QFileInfo(voiceRoot).path());
    EXPECT_TRUE(beside.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // The reply is spoken by the system voice; no model is loaded.
    assistant->speak(QStringLiteral("Let's begin."));
    EXPECT_EQ(synth.spoken, QStringList{QStringLiteral("Let's begin.")});
    EXPECT_TRUE(engine.madeOn.isEmpty());
}

} // namespace
