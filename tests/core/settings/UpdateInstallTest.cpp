/*
 * Exercises the updater's install path, from a found update to the quit that leaves the work to
 * the installer script, with the refusals and failures on the way. A typical test serves a
 * manifest, checks until the status is Available, sets the archive reply, calls install() and
 * waits until the status text leaves the downloading step. Results are read from the updater's
 * status and from state shared through the base fixture: spawned commands, opened pages, the quit
 * count and the work folders. The archive reply must be in place before install(), and loops must
 * clear that shared state between rounds.
 */
#include "UpdaterFixture.h"
#include "EventLoopWait.h"
#include "TestFiles.h"

#include "platform/Worker.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

using Kind = AppUpdater::StatusKind;

namespace {
// 41 bytes repeated 500 times, so 20500 bytes. The size cases below count from this length.
const QByteArray kArchive = QByteArray("not really gzip, the test only hashes it ").repeated(500);
// Must match the updater's text exactly, with the single ellipsis character: waitForInstallStep()
// waits only while the status reads like this, so a differing text would end the wait at once.
const QString kDownloading = QStringLiteral("Downloading Sarvel 2.1") + QChar(0x2026);
// Keeps the owner, group and other bits and drops Qt's separate "user" bits (0x0700), which
// describe the current user's access. With those left in, a comparison with kOwnerOnly would fail
// on a correctly restricted file.
const QFile::Permissions kOwnerGroupOther(0x7077);
const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QString kInstalling = QStringLiteral("Installing") + QChar(0x2026);
} // namespace

class UpdateInstallTest : public UpdaterTest
{
protected:
    // A signed update of this archive, found by a check.
    void findUpdate(const QByteArray &archive = kArchive)
    {
        // The checksum is served in upper case, while the hand-over test expects the installer to
        // get it as sha256Hex returns it, so letter case must not matter to the updater.
        serveManifest(QStringLiteral("2.1"), 41, sha256Hex(archive).toUpper());
        server.on("GET", "/Sarvel.tar.gz", {200, archive, {{"Content-Type", "application/gzip"}}});
        checkAndWait(false);
        // A fatal assertion in a helper returns from the helper only. The calling test goes on, so
        // its later failures may just follow from this one.
        ASSERT_EQ(updater->statusKind(), Kind::Available);
    }
    // Ends on whatever status follows the download, a failure as well as the install step, so each
    // caller checks the status afterwards. Called before install() it would not wait at all.
    void waitForInstallStep()
    {
        waitWhile([this] { return updater->statusText() == kDownloading; });
    }
};

TEST_F(UpdateInstallTest, WithNothingFoundTheSignatureMessageComesBeforeTheLocation)
{
    // Two reasons to refuse hold at once: this test runs no check, and the copy lies outside the
    // install root. The message shows which one is looked at first.
    updater->setBundleFolder(QDir(root()).filePath(QStringLiteral("elsewhere/Sarvel")));
    updater->install();
    EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::unsignedMessage()));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateInstallTest, ACopyOutsideTheInstallRootIsSentToTheWebsite)
{
    findUpdate();
    // The second path lies under the install root but one level too deep: being somewhere below
    // the root is not enough, the copy must be its direct child.
    for (const QString &bundle :
         {QDir(root()).filePath(QStringLiteral("elsewhere/Sarvel")), QDir(installRoot).filePath(QStringLiteral("sub/Sarvel"))}) {
        updater->setBundleFolder(bundle);
        // With the sign-in condition met, only the copy's location can keep the automatic install
        // from starting.
        onSignInScreen = true;
        updater->installIfOnSignInScreen(); // silent for such a copy
        EXPECT_EQ(updater->statusKind(), Kind::Available);
        EXPECT_TRUE(opened.isEmpty());

        updater->install();
        EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::notInPlaceMessage(installRoot)));
        // Fatal, because takeFirst() below must not run on an empty list. Taking the entry out
        // also empties the list for the next round's check.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.takeFirst(), server.baseUrl().resolved(QUrl(QStringLiteral("/"))));
        EXPECT_TRUE(spawned.isEmpty());
        // Back to available for the next round.
        checkAndWait(false);
    }
    // A root inside the home folder is shown with a tilde in place of the home path.
    EXPECT_EQ(AppUpdater::notInPlaceMessage(QDir::homePath() + QStringLiteral("/.local/opt")),
              QStringLiteral("Move Sarvel to ~/.local/opt to update in place. The website has the new version."));
}

// A refused or failed download leaves nothing behind, not even an empty work folder.
TEST_F(UpdateInstallTest, AFailedDownloadLeavesNoWorkFolder)
{
    // The last reply is 20504 bytes against a signed size of 20500, so it goes over by four bytes.
    const QList<QPair<const char *, HttpTestServer::Reply>> cases{
        {"404", {404, "{}"}},
        {"a hang-up", {200, {}, {}, 0, true}},
        {"a declared length past the signed size", {200, kArchive + "more"}},
    };
    for (const auto &[name, reply] : cases) {
        SCOPED_TRACE(name);
        // The size counts as a cap only together with its own signature, so both fields are added
        // to the manifest here.
        serveManifest(QStringLiteral("2.1"), 41, sha256Hex(kArchive),
                      {{QStringLiteral("size"), kArchive.size()},
                       {QStringLiteral("signatureWithSize"), key.signSized(QStringLiteral("2.1"), 41, sha256Hex(kArchive), kArchive.size())}});
        checkAndWait(false);
        ASSERT_EQ(updater->statusKind(), Kind::Available);
        server.on("GET", "/Sarvel.tar.gz", reply);
        updater->install();
        // Checked before waiting: install() itself sets this status, which also means
        // waitForInstallStep() has a downloading step to wait out.
        EXPECT_EQ(updater->status(), AppUpdater::Status::installing(kDownloading));
        waitForInstallStep();
        EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::downloadMessage()));
        EXPECT_TRUE(workFolders().isEmpty());
        EXPECT_TRUE(spawned.isEmpty());
        EXPECT_EQ(quits, 0);
    }
}

// A killed installer leaves its work folder behind for good: at start, and again before each
// download, this user's own that are over an hour old go. A fresh one, another user's, a link
// to a folder and anything else named so stay.
TEST_F(UpdateInstallTest, OldWorkFoldersAreRemovedAtStartAndBeforeADownload)
{
    // Puts the updater's clock at the present, so that the ages given to the folders below are
    // measured from the same moment.
    clock.set(QDateTime::currentDateTime());
    const QString tmp = tempFolder();
    const QString outside = QDir(root()).filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/kept.txt"), "kept"));
    // The age is set last because creating a file in a folder renews the folder's modification
    // time. The checks are non-fatal because a fatal one cannot be used in a function that returns
    // a value.
    auto folder = [&](const QString &name, qint64 age) {
        const QString path = QDir(tmp).filePath(name);
        EXPECT_TRUE(writeFile(path + QStringLiteral("/Sarvel.tar.gz"), "half a download"));
        EXPECT_TRUE(setAge(path, age));
        return path;
    };
    // 7200 seconds is past the one-hour limit and the 3000 seconds of the next folder is not. Each
    // entry after this one misses a single condition for removal: age, name prefix, owner, or
    // being a real folder.
    const QString stale = folder(QStringLiteral("SarvelUpdate-STALE"), 2 * 3600);
    const QString fresh = folder(QStringLiteral("SarvelUpdate-FRESH"), 50 * 60);
    const QString other = folder(QStringLiteral("OtherUpdate-STALE"), 2 * 3600);
    const QString theirs = folder(QStringLiteral("SarvelUpdate-THEIRS"), 2 * 3600);
    // Giving a folder away normally needs root rights. Without them this is false and the folder
    // stays this user's own, so nothing is asserted about it later. The age is set again so that
    // the owner is the only difference from the stale folder.
    const bool chowned = ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0 && setAge(theirs, 2 * 3600);
    const QString link = QDir(tmp).filePath(QStringLiteral("SarvelUpdate-LINK"));
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(setAge(link, 2 * 3600));
    const QString file = QDir(tmp).filePath(QStringLiteral("SarvelUpdate-FILE"));
    ASSERT_TRUE(writeFile(file, "a file"));
    ASSERT_TRUE(setAge(file, 2 * 3600));

    updater->start();
    // The removal need not be finished when start() returns, so its effect is waited for.
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(stale); }, 10000)) << "an old work folder stayed";
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(other));
    if (chowned) {
        EXPECT_TRUE(QFileInfo::exists(theirs)) << "another user's folder was removed";
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The link surviving is not enough: a removal that followed it would have emptied the folder
    // behind it.
    EXPECT_EQ(readFile(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(file).isFile());

    // Before a download: one that has grown old since.
    ASSERT_TRUE(setAge(fresh, 2 * 3600));
    findUpdate();
    // The download is made to fail on purpose: the old folder has to go whatever becomes of the
    // new archive.
    server.on("GET", "/Sarvel.tar.gz", {404, "{}"});
    updater->install();
    waitForInstallStep();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(fresh); }, 10000));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(UpdateInstallTest, ATruncatedArchiveIsDeletedAsAMismatch)
{
    findUpdate();
    // 20499 bytes sent as a complete reply, to a manifest that names no size. The transfer itself
    // succeeds and only the checksum can tell, hence the mismatch message and not the download
    // one.
    server.on("GET", "/Sarvel.tar.gz", {200, kArchive.left(kArchive.size() - 1)});
    updater->install();
    waitForInstallStep();
    EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::mismatchMessage()));
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_TRUE(spawned.isEmpty());
}

TEST_F(UpdateInstallTest, AFailedStartOfTheInstallerIsADownloadFailure)
{
    findUpdate();
    // Makes the launch fail after the archive has been downloaded and verified, the last point at
    // which the install can still be called off.
    spawnError = ENOENT;
    updater->install();
    waitForInstallStep();
    EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::downloadMessage()));
    // Well past the 0.8 or so at which a successful install quits, so a quit that was scheduled in
    // spite of the failure would show.
    scheduler.advance(5);
    EXPECT_EQ(quits, 0);
    // Lets outstanding file work finish first, since the work folder may be removed after the
    // status has already changed.
    ASSERT_TRUE(files.settle());
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateInstallTest, AVerifiedArchiveIsHandedToTheInstallerAndTheAppQuits)
{
    findUpdate();
    updater->install();
    EXPECT_EQ(updater->status(), AppUpdater::Status::installing(kDownloading));
    waitForInstallStep();
    ASSERT_EQ(updater->status(), AppUpdater::Status::installing(kInstalling));

    ASSERT_EQ(workFolders().size(), 1);
    const QString work = QDir(tempFolder()).filePath(workFolders().first());
    // The prefix is the one the clean-up of old folders goes by, followed by a UUID in upper case.
    // A changed prefix would leave abandoned folders behind.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^SarvelUpdate-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(workFolders().first())
                    .hasMatch());
    EXPECT_EQ(QFileInfo(work).permissions() & kOwnerGroupOther, kOwnerOnly);
    const QString script = QDir(work).filePath(QStringLiteral("install.sh"));
    // Fatal, as first() needs an entry. The whole list is compared below, so an added, missing or
    // reordered argument fails too.
    ASSERT_EQ(spawned.size(), 1);
    // Run by the shell, so a temporary folder without exec rights still works; the script gets
    // the signed checksum to check the archive again.
    EXPECT_EQ(spawned.first(),
              (QStringList{QStringLiteral("/bin/bash"), script, work, QStringLiteral("4242"), installRoot, sha256Hex(kArchive)}));
    QFile written(script);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), AppUpdater::installerScript());
    EXPECT_TRUE(AppUpdater::installerScript().startsWith("#!/bin/bash\n"));
    EXPECT_EQ(QFileInfo(script).permissions() & kOwnerGroupOther, kOwnerOnly);
    QFile archive(QDir(work).filePath(QStringLiteral("Sarvel.tar.gz")));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readAll(), kArchive);
    // Unlike the script and the folder, the archive is plain data and gets no execute bit.
    EXPECT_EQ(archive.permissions() & kOwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    // The install's plain folder became a link to the same folder, before the script started.
    const QFileInfo link(QDir(installRoot).filePath(QStringLiteral("Sarvel")));
    EXPECT_TRUE(link.isSymLink());
    // The real folder now sits under a hidden name starting with .Sarvel-copy. and the old name
    // points to it, so the path to the app keeps working.
    EXPECT_TRUE(QFileInfo(link.symLinkTarget()).fileName().startsWith(QLatin1String(".Sarvel-copy.")));
    EXPECT_TRUE(QFileInfo(link.symLinkTarget()).isDir());

    // The quit waits for the views to show the step.
    scheduler.advance(0.79);
    // The two steps bracket the delay: nothing at 0.79, exactly one quit by 0.81. Until then
    // quitting is not allowed either, and afterwards the reason tells it apart from other quits.
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(AppQuit::isAllowed());
    scheduler.advance(0.02);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(AppQuit::isAllowed());
    EXPECT_EQ(AppQuit::reason(), AppQuit::Reason::updateInstall);
}

// Update Now pressed twice, or an update found while another install runs, must not start a
// second installer over the same folder; a check ending late must not hide the install.
TEST_F(UpdateInstallTest, OneInstallAtATime)
{
    findUpdate();
    server.on("GET", "/version.json", {200, "{}", {}, 0, false, true}); // held
    updater->check(true);
    // One request came from the check in findUpdate() and one is the held check. Waiting for both
    // makes sure the second is under way before the install begins.
    ASSERT_TRUE(server.waitForRequests(1 + 1));

    updater->install();
    updater->install();
    onSignInScreen = true;
    updater->installIfOnSignInScreen();
    updater->check(false); // does not start while installing
    // The held reply arrives only now, during the install. Its empty object is no usable manifest,
    // and the failed check must not replace the installing status.
    server.release();
    waitForInstallStep();
    EXPECT_EQ(updater->status(), AppUpdater::Status::installing(kInstalling));
    EXPECT_EQ(spawned.size(), 1);
    EXPECT_EQ(workFolders().size(), 1);
    EXPECT_EQ(server.heldCount(), 0);
}

TEST_F(UpdateInstallTest, AnUpdateFoundInstallsByItselfOnlyOnTheSignInScreen)
{
    for (bool signInScreen : {false, true}) {
        SCOPED_TRACE(signInScreen);
        onSignInScreen = signInScreen;
        // findUpdate() cannot be used here: it asserts Available, but on the sign-in screen the
        // check goes straight on to installing.
        serveManifest(QStringLiteral("2.1"), 41, sha256Hex(kArchive));
        server.on("GET", "/Sarvel.tar.gz", {200, kArchive});
        checkAndWait(false);
        if (!signInScreen) {
            EXPECT_EQ(updater->statusKind(), Kind::Available);
            // Signing out later asks again.
            onSignInScreen = true;
            updater->installIfOnSignInScreen();
        }
        // Both rounds meet here: off the sign-in screen the explicit call started the download, on
        // it the check did so by itself.
        EXPECT_EQ(updater->status(), AppUpdater::Status::installing(kDownloading));
        waitForInstallStep();
        EXPECT_EQ(updater->status(), AppUpdater::Status::installing(kInstalling));
        EXPECT_EQ(spawned.size(), 1);
        // Start over with a fresh updater.
        spawned.clear();
        // The finished install leaves the updater in its installing state, where a new check would
        // not start.
        freshUpdater();
    }
}

// The download stops past its cap: the manifest's size only when "signatureWithSize" signs it
// with the rest of the manifest, and never more than the maximum (512 MB; less here). A size
// without that signature counts as none. What came is not kept, nor its folder.
TEST_F(UpdateInstallTest, OnlyASignedSizeLowersTheCapAndNothingRaisesIt)
{
    // The cap is 20600 bytes and the longer archive is 20601, a single byte too many.
    const qint64 maximum = kArchive.size() + 100;
    const QByteArray longer = kArchive + QByteArray(101, 'x');
    const TestSigningKey otherKey;
    // Signs the stated size unless signedSize gives another one, which yields a signature that
    // does not fit the manifest. The size is a double as in JSON, which holds 1e15 exactly.
    auto sized = [this](const QByteArray &archive, double size, const TestSigningKey *by = nullptr, qint64 signedSize = -1) {
        const qint64 s = signedSize >= 0 ? signedSize : qint64(size);
        return QJsonObject{{QStringLiteral("size"), size},
                           {QStringLiteral("signatureWithSize"),
                            (by ? *by : key).signSized(QStringLiteral("2.1"), 41, sha256Hex(archive), s)}};
    };
    struct Case
    {
        const char *name;
        QByteArray archive;
        QJsonObject fields;
        bool installs;
    };
    // The same stated size of 20499 for the 20500-byte archive decides both ways. Properly signed
    // it becomes the cap and the download stops. Unsigned, signed by another key or signed for
    // 20500, it is ignored, the 20600 maximum applies and the install goes through.
    const QList<Case> cases{
        {"no size, within the maximum", kArchive, {}, true},
        {"no size, past the maximum", longer, {}, false},
        {"an unsigned size as large as the archive", longer, {{QStringLiteral("size"), longer.size()}}, false},
        {"an unsigned size of 1e15", longer, {{QStringLiteral("size"), 1e15}}, false},
        {"an unsigned size one byte short", kArchive, {{QStringLiteral("size"), kArchive.size() - 1}}, true},
        {"a signed size of 1e15", longer, sized(longer, 1e15), false},
        {"a signed size past the maximum", longer, sized(longer, longer.size()), false},
        {"a signed size one byte short", kArchive, sized(kArchive, kArchive.size() - 1), false},
        {"the signed size", kArchive, sized(kArchive, kArchive.size()), true},
        {"a size signed by another key", kArchive, sized(kArchive, kArchive.size() - 1, &otherKey), true},
        {"a signature for another size", kArchive, sized(kArchive, kArchive.size() - 1, nullptr, kArchive.size()), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spawned.clear();
        freshUpdater();
        // Set again in each round, because the lowered maximum belongs to the updater that was
        // just replaced.
        updater->setMaximumDownloadForTesting(maximum);
        // The checksum is that of the archive really sent, too long or not, so a refusal can come
        // only from the cap and not from a mismatch.
        serveManifest(QStringLiteral("2.1"), 41, sha256Hex(c.archive), c.fields);
        server.on("GET", "/Sarvel.tar.gz", {200, c.archive});
        checkAndWait(false);
        ASSERT_EQ(updater->statusKind(), Kind::Available);
        updater->install();
        waitForInstallStep();
        if (c.installs) {
            EXPECT_EQ(updater->status(), AppUpdater::Status::installing(kInstalling));
            EXPECT_EQ(spawned.size(), 1);
            // A successful install keeps its work folder for the script. It is wiped here, once
            // file work has settled, or the next refused case would find it and fail its check for
            // no folders.
            ASSERT_TRUE(files.settle());
            QDir(tempFolder()).removeRecursively();
            QDir().mkpath(tempFolder());
            continue;
        }
        EXPECT_EQ(updater->status(), AppUpdater::Status::failed(AppUpdater::downloadMessage()));
        EXPECT_TRUE(spawned.isEmpty());
        EXPECT_TRUE(workFolders().isEmpty());
    }
    // The real default is checked apart, since every case above ran with the lowered maximum.
    EXPECT_EQ(AppUpdater::kDefaultDownloadCap, 512LL * 1024 * 1024);
}

// A home folder or install root reached through a link is still the same place.
TEST_F(UpdateInstallTest, InPlaceComparesResolvedPaths)
{
    // One folder with two names: real/opt/Sarvel can also be reached as link/opt/Sarvel, so
    // comparing the paths as text would call them different.
    const QString real = QDir(root()).filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/opt/Sarvel")));
    const QString link = QDir(root()).filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));
    struct Case
    {
        const char *name;
        QString root;
        QString bundle;
        bool inPlace;
    };
    // In the last case the bundle path is the root plus Sarvel, so as text it would match. Neither
    // exists, and two paths that cannot be resolved must not count as equal.
    const QList<Case> cases{
        {"root through a link, copy by its real path", link + QStringLiteral("/opt"), real + QStringLiteral("/opt/Sarvel"), true},
        {"root by its real path, copy through a link", real + QStringLiteral("/opt"), link + QStringLiteral("/opt/Sarvel"), true},
        {"root with a dot-dot", link + QStringLiteral("/opt/../opt"), real + QStringLiteral("/opt/Sarvel"), true},
        {"a copy elsewhere", link + QStringLiteral("/opt"), QDir(root()).filePath(QStringLiteral("elsewhere/Sarvel")), false},
        {"a copy one level down", link + QStringLiteral("/opt"), real + QStringLiteral("/opt/Sarvel/Sarvel"), false},
        {"a root that does not exist", QDir(root()).filePath(QStringLiteral("none")),
         QDir(root()).filePath(QStringLiteral("none/Sarvel")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One updater serves all the cases, with only the stored root and the bundle folder
        // changing between them.
        prefs()->setValue(QStringLiteral("updates.installRoot"), c.root);
        updater->setBundleFolder(c.bundle);
        EXPECT_EQ(updater->isInPlace(), c.inPlace);
    }
}
