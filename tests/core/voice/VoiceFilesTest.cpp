/*
 * Downloads a voice archive from a local HTTP server and checks what ends up on disk. The bytes
 * must match a SHA-256 digest, unpack as a tar and hold a model where the engine's check finds it;
 * only then does the new folder take the old one's place. The tests break one of these conditions
 * at a time and expect the installed voice untouched and nothing left beside it. The fixture packs
 * the archives, serves them and waits for the finished signal, while the work runs on a worker
 * thread.
 */
#include "assistant/VoiceFiles.h"
#include "TestFiles.h"

#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "platform/Worker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The engine's check in these tests: a folder holding "model.bin".
bool holdsModel(const QString &folder)
{
    return QFile::exists(folder + QStringLiteral("/model.bin"));
}

class VoiceFilesTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_TRUE(server.start());
        // Only the path is set. The folder is not created here, so a test that installs nothing
        // can check that a failed attempt did not create it.
        voiceRoot = root() + QStringLiteral("/share/Sarvel/Voice/kokoro-2026-03-23");
    }

    // A gzip'd tar of the files given (path inside the archive -> contents), made by tar itself.
    QByteArray archive(const QMap<QString, QByteArray> &files)
    {
        QTemporaryDir src;
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(src.filePath(it.key()), it.value());
        // Outside the tree being packed, and private to this test: tests run side by side.
        QTemporaryDir outDir;
        const QString out = outDir.filePath(QStringLiteral("voice-fixture.tar.gz"));
        QProcess tar;
        // Packing "." from inside the source folder keeps paths relative, so "new/model.bin"
        // unpacks straight below the target folder.
        tar.start(QStringLiteral("/usr/bin/tar"),
                  {QStringLiteral("-czf"), out, QStringLiteral("-C"), src.path(), QStringLiteral(".")});
        EXPECT_TRUE(tar.waitForFinished(10000));
        EXPECT_EQ(tar.exitCode(), 0);
        const QByteArray bytes = readFile(out);
        QFile::remove(out);
        return bytes;
    }

    static QString digestOf(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // The address must have the same path as the one serve() answers, while the digest is left to
    // the caller so that it can disagree with the bytes served. The worker is the fixture's and is
    // only borrowed.
    std::unique_ptr<VoiceFiles> make(const QString &digest)
    {
        QUrl address = server.baseUrl();
        address.setPath(QStringLiteral("/releases/download/models-2026-03-23/kokoro-models.tar.gz"));
        return std::make_unique<VoiceFiles>(VoiceFiles::Services{voiceRoot, address, digest, holdsModel, &worker});
    }

    // Runs one attempt to its end. The wait counts only signals that arrive after it starts, so
    // finished must come through the event loop and not from inside download(), even when there is
    // nothing to fetch.
    VoiceFiles::Result run(VoiceFiles &files)
    {
        QSignalSpy spy(&files, &VoiceFiles::finished);
        files.download();
        EXPECT_TRUE(spy.wait(20000));
        // After a timeout the expectation above has already failed the test; the fallback value
        // only avoids reading the first entry of an empty list.
        return spy.isEmpty() ? VoiceFiles::Result::ready : spy.first().first().value<VoiceFiles::Result>();
    }

    void serve(int status, const QByteArray &body)
    {
        server.on("GET", "/releases/download/models-2026-03-23/kokoro-models.tar.gz",
                  {status, body, {{"Content-Type", "application/gzip"}}});
    }

    // What lies beside the model root once an attempt is over: no archive, no half-unpacked
    // folder, no voice set aside.
    QStringList leftBeside() const
    {
        QDir parent(QFileInfo(voiceRoot).absolutePath());
        // Hidden entries are listed too, so a leftover whose name starts with a dot would also be
        // seen.
        QStringList names = parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.removeAll(QFileInfo(voiceRoot).fileName());
        return names;
    }

    // The contents "old voice" let a test tell this model from a downloaded one, and the folder
    // name "old" shows whether the two were mixed.
    void installOldVoice() { writeFile(voiceRoot + QStringLiteral("/old/model.bin"), "old voice"); }

    HttpTestServer server;
    ThreadWorker worker{1};
    QString voiceRoot;
};

TEST_F(VoiceFilesTest, AnAnswerOtherThan200IsAConnectionFailureAndLeavesNothing)
{
    // 204 is a success in HTTP terms but not a 200, so it counts as no download. The digest has
    // the full length, which keeps the result apart from that of a missing digest.
    serve(204, {});
    auto files = make(QStringLiteral("0").repeated(64));
    EXPECT_EQ(run(*files), VoiceFiles::Result::couldNotDownload);
    EXPECT_EQ(VoiceFiles::sentence(VoiceFiles::Result::couldNotDownload),
              "The voice couldn't be downloaded. Check your internet connection and try again.");
    EXPECT_FALSE(QFileInfo::exists(voiceRoot));
    EXPECT_EQ(leftBeside(), QStringList());
    EXPECT_FALSE(files->isDownloading());
}

TEST_F(VoiceFilesTest, ABadDigestKeepsTheInstalledVoice)
{
    installOldVoice();
    const QByteArray good = archive({{QStringLiteral("new/model.bin"), "new voice"}});
    serve(200, good);
    // The archive itself is sound, so only the digest comparison can refuse it.
    auto files = make(digestOf("something else"));
    EXPECT_EQ(run(*files), VoiceFiles::Result::didNotCheckOut);
    EXPECT_EQ(VoiceFiles::sentence(VoiceFiles::Result::didNotCheckOut),
              "The voice download didn't check out, so it wasn't used. Try again later.");
    EXPECT_EQ(readFile(voiceRoot + QStringLiteral("/old/model.bin")), "old voice");
    EXPECT_EQ(VoiceFiles::modelDirectory(voiceRoot, holdsModel), voiceRoot + QStringLiteral("/old"));
    EXPECT_EQ(leftBeside(), QStringList());
}

TEST_F(VoiceFilesTest, FilesTwoLevelsDeepAreNotAVoiceAndTheOldOneStays)
{
    installOldVoice();
    const QByteArray deep = archive({{QStringLiteral("a/b/model.bin"), "new voice"}});
    serve(200, deep);
    // The digest matches, so the refusal comes from the layout: the model is looked for in the
    // root and in the folders directly below it, and "a/b" is one level too deep.
    auto files = make(digestOf(deep));
    EXPECT_EQ(run(*files), VoiceFiles::Result::didNotCheckOut);
    EXPECT_EQ(readFile(voiceRoot + QStringLiteral("/old/model.bin")), "old voice");
    EXPECT_FALSE(QFileInfo::exists(voiceRoot + QStringLiteral("/a")));
    EXPECT_EQ(leftBeside(), QStringList());
}

TEST_F(VoiceFilesTest, AGoodArchiveReplacesTheVoiceWholeAndLeavesNoTemporaryFile)
{
    installOldVoice();
    // The second file sits deeper than the model, which is allowed: only the model's own place
    // decides whether the folder is a voice.
    const QByteArray good = archive({{QStringLiteral("kokoro/model.bin"), "new voice"},
                                     {QStringLiteral("kokoro/voices/af.bin"), QByteArray(3 * 1024 * 1024, 'v')}});
    serve(200, good);
    auto files = make(digestOf(good));
    EXPECT_EQ(run(*files), VoiceFiles::Result::ready);
    EXPECT_EQ(VoiceFiles::modelDirectory(voiceRoot, holdsModel), voiceRoot + QStringLiteral("/kokoro"));
    EXPECT_EQ(readFile(voiceRoot + QStringLiteral("/kokoro/model.bin")), "new voice");
    // Swapped whole: nothing of the old voice is mixed in.
    EXPECT_FALSE(QFileInfo::exists(voiceRoot + QStringLiteral("/old")));
    EXPECT_EQ(leftBeside(), QStringList());
}

TEST_F(VoiceFilesTest, AModelAtTheRootItselfIsFound)
{
    const QByteArray flat = archive({{QStringLiteral("model.bin"), "voice"}});
    serve(200, flat);
    auto files = make(digestOf(flat));
    EXPECT_EQ(run(*files), VoiceFiles::Result::ready);
    // With no folder around the model, the root itself is the model directory.
    EXPECT_EQ(VoiceFiles::modelDirectory(voiceRoot, holdsModel), voiceRoot);
}

TEST_F(VoiceFilesTest, WithoutAnAddressOrDigestNothingIsFetchedOrUsed)
{
    const QByteArray good = archive({{QStringLiteral("model.bin"), "voice"}});
    serve(200, good);
    // No address: no request at all.
    VoiceFiles noAddress({voiceRoot, QUrl(), digestOf(good), holdsModel, &worker});
    EXPECT_EQ(run(noAddress), VoiceFiles::Result::couldNotDownload);
    EXPECT_TRUE(server.requests().isEmpty());
    // No digest: the archive cannot be proved.
    auto noDigest = make(QString());
    EXPECT_EQ(run(*noDigest), VoiceFiles::Result::didNotCheckOut);
    EXPECT_FALSE(QFileInfo::exists(voiceRoot));
    EXPECT_EQ(leftBeside(), QStringList());
}

TEST_F(VoiceFilesTest, ASecondCallWhileDownloadingStartsNothing)
{
    const QByteArray good = archive({{QStringLiteral("model.bin"), "voice"}});
    serve(200, good);
    auto files = make(digestOf(good));
    // The spy is set up here because run() calls download() only once.
    QSignalSpy spy(files.get(), &VoiceFiles::finished);
    files->download();
    files->download();
    EXPECT_TRUE(files->isDownloading());
    ASSERT_TRUE(spy.wait(20000));
    // A second attempt would report after the first, so the worker and the queued events get their
    // turn before the signals and requests are counted.
    worker.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(VoiceFilesTest, AnArchiveThatIsNotOneFailsTheCheck)
{
    installOldVoice();
    const QByteArray junk("this is not a gzip'd tar");
    serve(200, junk);
    // The digest is that of the junk itself, so the digest check passes and unpacking is what
    // fails.
    auto files = make(digestOf(junk));
    EXPECT_EQ(run(*files), VoiceFiles::Result::didNotCheckOut);
    EXPECT_EQ(readFile(voiceRoot + QStringLiteral("/old/model.bin")), "old voice");
    EXPECT_EQ(leftBeside(), QStringList());
}

TEST(VoiceFilesDigest, ReadsInChunksAsOneWhole)
{
    QTemporaryDir dir;
    // Across the 1 MiB chunk boundary, with a tail.
    QByteArray bytes(2 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1 MiB, so the chunks differ: the
    // first starts with 0, the second with 101. Chunks skipped, repeated or swapped would change
    // the digest.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    writeFile(dir.filePath(QStringLiteral("a")), bytes);
    EXPECT_EQ(VoiceFiles::sha256(dir.filePath(QStringLiteral("a"))),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // An empty file has a digest like any other; only a file that cannot be read gives none.
    writeFile(dir.filePath(QStringLiteral("empty")), {});
    EXPECT_EQ(VoiceFiles::sha256(dir.filePath(QStringLiteral("empty"))),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(VoiceFiles::sha256(dir.filePath(QStringLiteral("missing"))), std::nullopt);
}

TEST_F(VoiceFilesTest, ASwapCutShortIsPutBackAtTheNextAttempt)
{
    // The process ended after the voice was set aside and before the new one took its place.
    writeFile(voiceRoot + QStringLiteral(".previous/old/model.bin"), "old voice");
    // A half-unpacked folder from the interrupted attempt must be cleared away, not taken for a
    // voice.
    writeFile(voiceRoot + QStringLiteral(".incoming/half/model.b"), "half");
    // This attempt has to fail, so the old voice can only be back because it was restored from the
    // ".previous" folder.
    const QByteArray junk("not an archive");
    serve(200, junk);
    auto files = make(digestOf(junk));
    EXPECT_EQ(run(*files), VoiceFiles::Result::didNotCheckOut);
    EXPECT_EQ(readFile(voiceRoot + QStringLiteral("/old/model.bin")), "old voice");
    EXPECT_EQ(leftBeside(), QStringList());
}

} // namespace
