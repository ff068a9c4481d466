// Saves on a disk that is full: a real file system (a small tmpfs), filled to its last block.
// A write that cannot be made says so, and the file it would have replaced stays whole.
#include "DesignServicesForTests.h"
#include "FullFileSystem.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "admin/AdminAccountsCsv.h"
#include "foundation/Preferences.h"
#include "foundation/SaveNotice.h"
#include "platform/AtomicFile.h"
#include "session/RestCarry.h"
#include "session/SessionFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <QSignalSpy>
#include <functional>

namespace {

#define NEED_FULL_DISK(fs)                                                                                                   \
    if (!(fs).mounted())                                                                                                     \
    GTEST_SKIP() << "a tmpfs of the test's own cannot be mounted here (it takes root, as CI runs)"

const QByteArray kOld = "{\"the old file\": true}\n";

} // namespace

class FullDisk : public SarvelTest
{
};

// Every writer, every size from one byte (which only fills the file's buffer, so that the
// failure comes at the flush inside commit) to one past the buffer: false, the disk named as the
// reason, the old bytes in place and no temporary file left.
TEST_F(FullDisk, AWriteThatCannotBeMadeKeepsTheOldFile)
{
    FullFileSystem fs;
    NEED_FULL_DISK(fs);
    // `why` is null for a writer that gives no reason.
    using Writer = std::function<bool(const QString &path, const QByteArray &bytes, QString *why)>;
    const QList<std::pair<const char *, Writer>> writers{
        {"AtomicFile::write", [](const QString &p, const QByteArray &b, QString *why) { return AtomicFile::write(p, b, why); }},
        {"AtomicFile::writePrivate",
         [](const QString &p, const QByteArray &b, QString *why) { return AtomicFile::writePrivate(p, b, why); }},
        {"AtomicFile::finish",
         [](const QString &p, const QByteArray &b, QString *why) {
             QSaveFile f(p);
             return f.open(QIODevice::WriteOnly) && AtomicFile::finish(f, b, why);
         }},
        {"AdminAccountsCsv::write", [](const QString &p, const QByteArray &b, QString *) { return AdminAccountsCsv::write(p, b); }},
    };
    const QString target = fs.filePath(QStringLiteral("store.json"));
    for (const auto &[name, write] : writers) {
        const bool givesReason = std::string(name).rfind("AtomicFile", 0) == 0;
        for (const qsizetype size : {qsizetype(1), qsizetype(100), qsizetype(10 * 1024), qsizetype(20 * 1024)}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) + " bytes");
            fs.makeRoom();
            ASSERT_TRUE(writeFile(target, kOld));
            ASSERT_TRUE(fs.fill());
            QString why;
            EXPECT_FALSE(write(target, QByteArray(size, 'n'), givesReason ? &why : nullptr));
            if (givesReason)
                EXPECT_TRUE(AtomicFile::isDiskFull(why)) << why.toStdString();
            EXPECT_EQ(readFile(target), kOld);
            EXPECT_EQ(fs.entries(), QStringList{QStringLiteral("store.json")});
        }
        // With room again the same write goes through.
        fs.makeRoom();
        QString why;
        EXPECT_TRUE(write(target, QByteArray(20 * 1024, 'n'), givesReason ? &why : nullptr)) << name;
        EXPECT_EQ(readFile(target), QByteArray(20 * 1024, 'n')) << name;
    }
}

// The private files written by other means: the carry over a rest and the session state's files.
TEST_F(FullDisk, PrivateFilesThatCannotBeWrittenKeepTheOldOnes)
{
    FullFileSystem fs;
    NEED_FULL_DISK(fs);
    // The data folder on the small file system, with the notes as they were.
    TestEnvironment::useRoot(fs.path());
    SessionFiles files;
    QStringList failures;
    files.setSaveReport([&failures](const QString &, const QString &failure) { failures.append(failure); });
    files.setUserID(QStringLiteral("u-1"));
    ASSERT_TRUE(files.save(QJsonArray{QStringLiteral("the old note")}, QStringLiteral("notes")));
    const QByteArray oldNotes = readFile(files.url(QStringLiteral("notes")));
    const QString carry = fs.filePath(QStringLiteral("rest-carry.json"));
    ASSERT_TRUE(writeFile(carry, kOld));
    ASSERT_TRUE(fs.fill());

    RestCarry r;
    r.userID = QStringLiteral("u-1");
    r.isAdmin = true;
    EXPECT_FALSE(r.write(carry));
    EXPECT_EQ(readFile(carry), kOld);

    // The session state's files report each save, and a failed one keeps the old file.
    EXPECT_FALSE(files.save(QJsonArray{QStringLiteral("a new note")}, QStringLiteral("notes")));
    EXPECT_EQ(readFile(files.url(QStringLiteral("notes"))), oldNotes);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(AtomicFile::isDiskFull(failures.last())) << failures.last().toStdString();
    fs.makeRoom();
    EXPECT_TRUE(files.save(QJsonArray{QStringLiteral("a new note")}, QStringLiteral("notes")));
    EXPECT_EQ(failures.last(), QString());
    TestEnvironment::useRoot(root());
}

// A store whose save fails keeps its changes, writes them all at its next save once there is
// room, and the student is told once, through the notice the application builds with the
// views' looks (which hears the preference store from the start).
TEST_F(FullDisk, AStoreThatCannotSaveKeepsItsChangesAndTellsOnce)
{
    FullFileSystem fs;
    NEED_FULL_DISK(fs);
    Preferences prefs(fs.filePath(QStringLiteral("config/preferences.json")));
    DesignServicesForTests looks(&prefs);
    SaveNotice *notice = SaveNotice::shared();
    ASSERT_EQ(notice, looks.saveNotice);
    QSignalSpy told(notice, &SaveNotice::told);

    prefs.setValue(QStringLiteral("focus.adaptiveTime"), true);
    prefs.flush();
    const QByteArray before = readFile(prefs.path());
    ASSERT_TRUE(before.contains("focus.adaptiveTime"));
    EXPECT_FALSE(notice->isShown());

    ASSERT_TRUE(fs.fill());
    prefs.setValue(QStringLiteral("assistant.holdKey"), QStringLiteral("rightOption"));
    prefs.flush();
    EXPECT_EQ(readFile(prefs.path()), before) << "the file on disk is the old one, whole";
    EXPECT_EQ(prefs.stringValue(QStringLiteral("assistant.holdKey")), QStringLiteral("rightOption"));
    EXPECT_TRUE(notice->isShown());
    EXPECT_EQ(notice->text(), QStringLiteral("Sarvel couldn't save your changes: the disk is full."));

    // Failing again tells nothing new, and a closed notice stays closed.
    prefs.setValue(QStringLiteral("focus.commitmentMode"), false);
    prefs.flush();
    EXPECT_EQ(told.size(), 1);
    notice->dismiss();
    prefs.setValue(QStringLiteral("focus.commitmentMode"), true);
    prefs.flush();
    EXPECT_FALSE(notice->isShown());
    EXPECT_EQ(told.size(), 1);

    // Room again: the next save writes every change kept meanwhile, and the trouble is over.
    fs.makeRoom();
    prefs.setValue(QStringLiteral("habits.enabled"), true);
    prefs.flush();
    Preferences reread(prefs.path());
    EXPECT_EQ(reread.stringValue(QStringLiteral("assistant.holdKey")), QStringLiteral("rightOption"));
    EXPECT_TRUE(reread.boolValue(QStringLiteral("focus.commitmentMode")));
    EXPECT_TRUE(reread.boolValue(QStringLiteral("habits.enabled")));
    EXPECT_FALSE(notice->isShown());

    // A new trouble is told anew.
    ASSERT_TRUE(fs.fill());
    prefs.setValue(QStringLiteral("habits.enabled"), false);
    prefs.flush();
    EXPECT_TRUE(notice->isShown());
    EXPECT_EQ(told.size(), 2);
}

// The notice over several files: shown at the first failure, kept while any file fails, gone
// when each has saved; a failure other than a full disk names no cause.
TEST(SaveNoticeTest, ItFollowsEveryFailingFile)
{
    ManualWebScheduler scheduler;
    SaveNotice notice(&scheduler);
    QSignalSpy told(&notice, &SaveNotice::told);
    notice.report(QStringLiteral("/data/notes.json"), QString());
    EXPECT_FALSE(notice.isShown());
    EXPECT_EQ(notice.text(), QString());

    notice.report(QStringLiteral("/data/notes.json"), QStringLiteral("Permission denied"));
    EXPECT_TRUE(notice.isShown());
    EXPECT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes."));
    notice.report(QStringLiteral("/data/stats.json"), AtomicFile::diskFullReason());
    EXPECT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes: the disk is full."));
    EXPECT_EQ(told.size(), 1);

    notice.report(QStringLiteral("/data/notes.json"), QString());
    EXPECT_TRUE(notice.isShown()) << "the statistics still fail";
    notice.report(QStringLiteral("/data/stats.json"), QString());
    EXPECT_FALSE(notice.isShown());
    EXPECT_EQ(told.size(), 1);
    // Gone, it keeps the sentence it last showed, for the banner fading out.
    EXPECT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes: the disk is full."));
}

// A store's file that failed is written again from what the store holds, every 30 seconds while
// any fails and at once when asked, until it is written; nothing is scheduled while none fails.
// The cause is named only while it holds, and a file whose store let its data go is given up
// with a line in the log.
TEST(SaveNoticeTest, FailedFilesAreWrittenAgainUntilTheyAre)
{
    ManualWebScheduler scheduler;
    SaveNotice notice(&scheduler);
    QSignalSpy failing(&notice, &SaveNotice::failingChanged);
    // A stand-in store: each write gives `reason` (empty: written); `held` says whether it still
    // holds what the file is to get.
    QString reason = AtomicFile::diskFullReason();
    bool held = true;
    QStringList written;
    SaveNotice::WriteAgain again;
    again = [&](const QString &file) {
        if (!held)
            return false;
        written.append(file);
        notice.report(file, reason, again);
        return true;
    };
    const QString habits = QStringLiteral("/data/habits-a.json");
    EXPECT_EQ(scheduler.pendingCount(), 0) << "nothing runs while nothing fails";
    notice.report(habits, reason, again);
    EXPECT_TRUE(notice.isFailing());
    EXPECT_EQ(scheduler.pendingCount(), 1);

    scheduler.advance(29.9);
    EXPECT_TRUE(written.isEmpty());
    scheduler.advance(0.2);
    EXPECT_EQ(written, QStringList{habits});
    EXPECT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes: the disk is full."));

    // Room again, but another trouble: the disk is no longer named.
    reason = QStringLiteral("Input/output error");
    notice.retry();
    EXPECT_EQ(written.size(), 2) << "asked at once, not at the next half minute";
    EXPECT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes."));
    EXPECT_EQ(notice.detail(), QStringLiteral("Quit now and they're lost."));

    reason.clear();
    scheduler.advance(30);
    EXPECT_EQ(written.size(), 3);
    EXPECT_FALSE(notice.isFailing());
    EXPECT_FALSE(notice.isShown());
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the retries stop once everything is written";
    EXPECT_EQ(failing.count(), 2);

    // A store that let the account's data go (signed out, deleted) has nothing left to write.
    reason = AtomicFile::diskFullReason();
    notice.report(habits, reason, again);
    held = false;
    testing::internal::CaptureStderr();
    notice.retry();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("SaveNotice: couldn't save /data/habits-a.json"), std::string::npos) << log;
    EXPECT_FALSE(notice.isFailing());
    EXPECT_FALSE(notice.isShown());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// One question stands at a time, in the words of what the student asked for: a sign-out waits
// for its answer, a quit asked meanwhile takes the question over (the sign-out stays undone), and
// an account gone another way leaves nothing to answer.
TEST(SaveNoticeTest, OneQuestionStandsForAQuitOrASignOut)
{
    ManualWebScheduler scheduler;
    SaveNotice notice(&scheduler);
    QSignalSpy answered(&notice, &SaveNotice::answered);
    QString reason = QStringLiteral("Input/output error");
    SaveNotice::WriteAgain again;
    again = [&](const QString &file) {
        notice.report(file, reason, again);
        return true;
    };
    notice.report(QStringLiteral("/data/notes-a.json"), reason, again);
    int signedOut = 0;
    const auto signOut = [&] { ++signedOut; };

    notice.signOutWhenSaved(signOut);
    ASSERT_TRUE(notice.isAsking());
    EXPECT_EQ(notice.leaving(), SaveNotice::Leaving::SignOut);
    EXPECT_EQ(notice.question(), QStringLiteral("Sarvel couldn't save your changes."));
    EXPECT_EQ(notice.stayTitle(), QStringLiteral("Stay Signed In"));
    EXPECT_EQ(notice.leaveTitle(), QStringLiteral("Sign Out Anyway"));
    EXPECT_EQ(notice.detail(), QStringLiteral("Sign out now and they're lost if Sarvel quits before it can save them."));
    EXPECT_EQ(signedOut, 0);

    notice.ask(SaveNotice::Leaving::Quit);
    EXPECT_TRUE(notice.isAsking());
    EXPECT_EQ(notice.stayTitle(), QStringLiteral("Keep Sarvel Open"));
    EXPECT_EQ(notice.leaveTitle(), QStringLiteral("Quit Anyway"));
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(0).value<SaveNotice::Leaving>(), SaveNotice::Leaving::SignOut);
    EXPECT_FALSE(answered.at(0).at(1).toBool()) << "the sign-out was answered as leaving";
    notice.answer(true);
    EXPECT_EQ(signedOut, 0) << "the quit's answer ran the sign-out it replaced";

    notice.signOutWhenSaved(signOut);
    notice.dropSignOut();
    EXPECT_FALSE(notice.isAsking());
    notice.answer(true);
    EXPECT_EQ(signedOut, 0) << "an answer came after the question closed";

    notice.signOutWhenSaved(signOut);
    notice.answer(false);
    EXPECT_EQ(signedOut, 0);
    notice.signOutWhenSaved(signOut);
    notice.answer(true);
    EXPECT_EQ(signedOut, 1);

    // Written by the retry before any question: the sign-out goes at once.
    reason.clear();
    notice.signOutWhenSaved(signOut);
    EXPECT_FALSE(notice.isAsking());
    EXPECT_EQ(signedOut, 2);
}

// The preference store on a full disk: its change is written by the retry once there is room,
// with no further change to carry it.
TEST_F(FullDisk, TheRetryWritesAStoreWithoutItsNextChange)
{
    FullFileSystem fs;
    NEED_FULL_DISK(fs);
    Preferences prefs(fs.filePath(QStringLiteral("config/preferences.json")));
    ManualWebScheduler scheduler;
    SaveNotice notice(&scheduler);
    notice.watch(&prefs);
    prefs.setValue(QStringLiteral("focus.adaptiveTime"), true);
    prefs.flush();

    ASSERT_TRUE(fs.fill());
    prefs.setValue(QStringLiteral("assistant.holdKey"), QStringLiteral("rightOption"));
    prefs.flush();
    ASSERT_TRUE(notice.isShown());
    scheduler.advance(30);
    EXPECT_TRUE(notice.isShown()) << "still no room";
    EXPECT_FALSE(readFile(prefs.path()).contains("rightOption"));

    fs.makeRoom();
    scheduler.advance(30);
    EXPECT_EQ(Preferences(prefs.path()).stringValue(QStringLiteral("assistant.holdKey")), QStringLiteral("rightOption"));
    EXPECT_FALSE(notice.isShown());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// Once another save goes through, the files that failed are written again at once: on a disk
// that has room again the notice goes without waiting for the half-minute retry, and while the
// failing file's disk is still full it goes on naming the full disk.
TEST_F(FullDisk, AnotherSaveThatGoesThroughWritesTheFailingFilesAtOnce)
{
    FullFileSystem fs;
    NEED_FULL_DISK(fs);
    Preferences full(fs.filePath(QStringLiteral("config/preferences.json")));
    Preferences sameDisk(fs.filePath(QStringLiteral("other/preferences.json")));
    Preferences elsewhere(QDir(root()).filePath(QStringLiteral("config/preferences.json")));
    ManualWebScheduler scheduler;
    SaveNotice notice(&scheduler);
    for (Preferences *p : {&full, &sameDisk, &elsewhere}) {
        notice.watch(p);
        p->setValue(QStringLiteral("focus.adaptiveTime"), true);
        p->flush();
    }
    ASSERT_FALSE(notice.isShown());

    ASSERT_TRUE(fs.fill());
    full.setValue(QStringLiteral("assistant.holdKey"), QStringLiteral("rightOption"));
    full.flush();
    ASSERT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes: the disk is full."));

    // A save on another disk: the failing file is tried again, and its disk is still full.
    elsewhere.setValue(QStringLiteral("habits.enabled"), true);
    elsewhere.flush();
    scheduler.advance(0);
    EXPECT_EQ(notice.text(), QStringLiteral("Sarvel couldn't save your changes: the disk is full."));
    EXPECT_FALSE(readFile(full.path()).contains("rightOption"));

    // Room again, and a save on that disk goes through: the failing file follows at once.
    fs.makeRoom();
    QSignalSpy failing(&notice, &SaveNotice::failingChanged);
    sameDisk.setValue(QStringLiteral("habits.enabled"), true);
    sameDisk.flush();
    scheduler.advance(0);
    EXPECT_EQ(failing.count(), 1);
    EXPECT_FALSE(notice.isFailing());
    EXPECT_FALSE(notice.isShown()); // (its sentence stays with it while the banner fades out)
    EXPECT_EQ(Preferences(full.path()).stringValue(QStringLiteral("assistant.holdKey")), QStringLiteral("rightOption"));
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the half-minute retry goes with the trouble";
}
