#include "PocketsphinxDecoder.h"
#include "PocketsphinxRecognizer.h"
#include "TestLane.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Loading the model and decoding take a few seconds alone and several times that on a machine
// busy with a parallel build; the loops end as soon as the result is in.
constexpr qint64 kDecodeBoundMs = 120000;

const QString kGoForward = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// The test recording (16 kHz mono 16-bit), or a skip naming the package that brings it.
QByteArray recording()
{
    QFile f(kGoForward);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#define NEEDS_POCKETSPHINX()                                                                                                     \
    do {                                                                                                                         \
        if (!PocketsphinxDecoder::modelPresent(PocketsphinxDecoder::modelDirectory()))                                           \
            GTEST_SKIP() << "pocketsphinx or its model (pocketsphinx-en-us) is not installed";                                   \
        if (!QFile::exists(kGoForward))                                                                                          \
            GTEST_SKIP() << "pocketsphinx-testdata is not installed";                                                            \
    } while (0)

QList<float> asFloat(const QByteArray &pcm)
{
    QList<float> out(pcm.size() / 2);
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = float(s[i]) / 32768.0f;
    return out;
}

} // namespace

TEST(PocketsphinxDecoder, HearsAPartialBeforeTheEndThenTheWholeSentence)
{
    NEEDS_POCKETSPHINX();
    const QByteArray pcm = recording();
    PocketsphinxDecoder decoder;
    ASSERT_TRUE(decoder.load(PocketsphinxDecoder::modelDirectory()));
    ASSERT_TRUE(decoder.start());
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype total = pcm.size() / 2;
    // A tenth of a second at a time, as the microphone would give it.
    QString firstPartial;
    qsizetype firstPartialAt = -1;
    for (qsizetype at = 0; at < total; at += 1600) {
        const QString partial = decoder.process(samples + at, std::min<qsizetype>(1600, total - at));
        if (!partial.isEmpty() && firstPartialAt < 0) {
            firstPartial = partial;
            firstPartialAt = at;
        }
    }
    EXPECT_GE(firstPartialAt, 0);
    EXPECT_LT(firstPartialAt, total - 1600) << "the first words come while the sentence is still spoken";
    EXPECT_EQ(decoder.finish(), QStringLiteral("go forward ten meters"));
    EXPECT_FALSE(decoder.isInUtterance());
}

TEST(PocketsphinxDecoder, WithoutAModelNothingLoadsOrDecodes)
{
    PocketsphinxDecoder decoder;
    EXPECT_FALSE(PocketsphinxDecoder::modelPresent(QStringLiteral("/nonexistent")));
    EXPECT_FALSE(PocketsphinxDecoder::modelPresent(QString()));
    EXPECT_FALSE(decoder.load(QStringLiteral("/nonexistent")));
    EXPECT_FALSE(decoder.start());
    const qint16 silence[4] = {};
    EXPECT_EQ(decoder.process(silence, 4), QString());
    EXPECT_EQ(decoder.finish(), QString());

    TestLane lane;
    PocketsphinxRecognizer recognizer(lane, QStringLiteral("/nonexistent"));
    EXPECT_FALSE(recognizer.isAvailable());
    EXPECT_FALSE(recognizer.start([](const SpeechRecognizer::Result &) { ADD_FAILURE() << "no result without a model"; }));
}

// Through the interface: partials on the main thread, each new, then one final.
TEST(PocketsphinxRecognizer, PartialsThenOneFinalOnTheMainThread)
{
    NEEDS_POCKETSPHINX();
    const QList<float> audio = asFloat(recording());
    TestLane lane;
    PocketsphinxRecognizer recognizer(lane);
    ASSERT_TRUE(recognizer.isAvailable());
    QList<SpeechRecognizer::Result> results;
    bool wrongThread = false;
    ASSERT_TRUE(recognizer.start([&](const SpeechRecognizer::Result &r) {
        wrongThread |= QThread::currentThread() != qApp->thread();
        results.append(r);
    }));
    for (qsizetype at = 0; at < audio.size(); at += 1024)
        recognizer.feed(audio.mid(at, 1024));
    recognizer.endAudio();
    QElapsedTimer t;
    t.start();
    while ((results.isEmpty() || !results.last().isFinal) && t.elapsed() < kDecodeBoundMs)
        QTest::qWait(10);
    ASSERT_FALSE(results.isEmpty());
    EXPECT_FALSE(wrongThread);
    EXPECT_TRUE(results.last().isFinal);
    EXPECT_EQ(results.last().text, QStringLiteral("go forward ten meters"));
    EXPECT_GE(results.size(), 2) << "a partial came before the final";
    for (qsizetype i = 1; i + 1 < results.size(); ++i)
        EXPECT_NE(results.at(i).text, results.at(i - 1).text) << "a repeated partial was delivered";
    for (qsizetype i = 0; i + 1 < results.size(); ++i)
        EXPECT_FALSE(results.at(i).isFinal || results.at(i).isError);
}

TEST(PocketsphinxRecognizer, ACancelledUtteranceSaysNothingAndANewOneRunsAfterUnloading)
{
    NEEDS_POCKETSPHINX();
    const QList<float> audio = asFloat(recording());
    TestLane lane;
    PocketsphinxRecognizer recognizer(lane);
    int cancelledResults = 0;
    ASSERT_TRUE(recognizer.start([&](const SpeechRecognizer::Result &) { ++cancelledResults; }));
    recognizer.feed(audio);
    recognizer.cancel();
    recognizer.endAudio(); // after a cancel: nothing runs to end
    recognizer.unload();

    std::optional<SpeechRecognizer::Result> final;
    ASSERT_TRUE(recognizer.start([&](const SpeechRecognizer::Result &r) {
        if (r.isFinal || r.isError)
            final = r;
    }));
    recognizer.feed(audio);
    recognizer.endAudio();
    QElapsedTimer t;
    t.start();
    while (!final && t.elapsed() < kDecodeBoundMs)
        QTest::qWait(10);
    ASSERT_TRUE(final.has_value());
    EXPECT_EQ(final->text, QStringLiteral("go forward ten meters"));
    EXPECT_EQ(cancelledResults, 0);
}
