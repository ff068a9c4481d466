/*
 * Drives the Do Not Disturb switch against a shell script that stands in for the shortcuts tool,
 * then tests the process runner with real child processes. Tests steer the script by writing small
 * files into its folder, such as an exit status or a text to print, and read back the calls it
 * logs. The manager works asynchronously and ends an operation with a callback, so the tests turn
 * the event loop until that comes. Success is read from the manager's state and last error, and
 * the wait for the user is stepped by a manual clock.
 */
#include "FakeShortcutsTool.h"
#include "TestEnvironment.h"

#include "shield/BinaryPropertyList.h"
#include "shield/FocusModeManager.h"
#include "shield/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using Error = FocusModeManager::FocusModeError;

namespace {

// A stand-in for the shortcuts tool: a shell script steered by files in its folder.
const char *const kFakeTool = R"SH(#!/bin/sh
D='%1'
printf '%s\n' "$*" >> "$D/calls"
case "$1" in
list)
  [ -f "$D/installed" ] && cat "$D/installed"
  exit "$(cat "$D/list-status" 2>/dev/null || echo 0)";;
run)
  [ -f "$D/run-sleep" ] && exec sleep "$(cat "$D/run-sleep")"
  [ -f "$D/run-output" ] && cat "$D/run-output"
  exit "$(cat "$D/run-status" 2>/dev/null || echo 0)";;
can-switch)
  [ -f "$D/switch-status" ] && exit "$(cat "$D/switch-status")";;
sign)
  [ -f "$D/sign-output" ] && cat "$D/sign-output" >&2
  [ -f "$D/sign-writes-nothing" ] || cp "$5" "$7"
  exit "$(cat "$D/sign-status" 2>/dev/null || echo 0)";;
esac
exit 64
)SH";

// Without any steering files the script exits with 0 for list, run and sign, and with 64 for
// can-switch. Files written by put() stay in force until they are removed or overwritten, so the
// later steps of a test build on the earlier ones.
class FocusTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        dir = QDir(root()).filePath("tool");
        QDir().mkpath(dir);
        toolPath = QDir(dir).filePath("shortcuts");
        QFile f(toolPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // arg() fills in the script's folder for %1; the %s in its printf is no numbered marker
        // and stays as it is.
        f.write(QString::fromUtf8(kFakeTool).arg(dir).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        prefs()->setValue("shortcuts.toolPath", toolPath);
        manager = std::make_unique<FocusModeManager>(&clock, &tool, prefs());
        manager->pollIntervalMs = 3600 * 1000; // the test steps the wait itself
        // Opening a signed file stands for the user adding the shortcut: the name joins the
        // installed list at once, but the manager learns of it only when it next asks for the
        // list.
        tool.addOnOpen = [this](const QString &name) { install(name); };
    }
    void TearDown() override
    {
        manager.reset();
        SarvelTest::TearDown();
    }
    void put(const QString &name, const QByteArray &content)
    {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void install(const QString &name)
    {
        QFile f(QDir(dir).filePath("installed"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(name.toUtf8() + "\n");
    }
    // Gives one entry per run of the script, its arguments joined by blanks; no log yet means no
    // calls.
    QStringList calls() const
    {
        QFile f(QDir(dir).filePath("calls"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Hands start a callback and turns the event loop until it is called, for 10 seconds at most.
    // True says only that the callback came, which it also does after a failed operation, so the
    // tests check the manager's state as well.
    template <typename F> bool await(F start)
    {
        bool finished = false;
        start([&finished] { finished = true; });
        return QTest::qWaitFor([&] { return finished; }, 10000);
    }
    bool refresh()
    {
        return await([this](auto d) { manager->refreshSetupState(d); });
    }
    bool activate()
    {
        return await([this](auto d) { manager->activate(d); });
    }
    bool deactivate()
    {
        return await([this](auto d) { manager->deactivate(d); });
    }
    QString shortcutsFolder() const { return FocusModeManager::shortcutsFolder(); }

    QString dir;
    QString toolPath;
    ManualClock clock;
    FakeShortcutsTool tool;
    std::unique_ptr<FocusModeManager> manager;
};

TEST_F(FocusTest, ErrorTexts)
{
    struct Case
    {
        Error error;
        QString text;
    };
    // An empty detail drops the colon too: exit 1 without a text ends in "(exit 1).", with one in
    // "(exit 1): no bus", and no full stop is added.
    const Case cases[] = {
        {Error::shortcutMissing("Sarvel Focus On"),
         "The \"Sarvel Focus On\" shortcut doesn't exist yet. Set up Do Not Disturb again in Settings to add it."},
        {Error::shortcutFailed("Sarvel Focus Off", 1, ""), "The \"Sarvel Focus Off\" shortcut failed (exit 1)."},
        {Error::shortcutFailed("Sarvel Focus Off", 1, "no bus"), "The \"Sarvel Focus Off\" shortcut failed (exit 1): no bus"},
        {Error::timedOut("Sarvel Focus On"), "The \"Sarvel Focus On\" shortcut didn't finish within 15 seconds."},
        {Error::launchFailed("no data folder"), "Couldn't run the Do Not Disturb helper: no data folder"},
        {Error::signingFailed(""), "The Do Not Disturb helper couldn't prepare the shortcut."},
        {Error::signingFailed("offline"),
         "The Do Not Disturb helper couldn't prepare the shortcut: offline"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.error.description(), c.text);
}

TEST_F(FocusTest, RefreshReadsTheInstalledList)
{
    // Names are trimmed, and blank lines and unknown names are passed over, so only the Off
    // shortcut is missing.
    put("installed", "  Sarvel Focus On\t\n\n   \nSomething Else\n");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(manager->setupState(), FocusModeManager::NotSetUp);
    EXPECT_EQ(manager->missingShortcuts(), QStringList{"Sarvel Focus Off"});

    put("installed", "Sarvel Focus Off\nSarvel Focus On\n");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(manager->setupState(), FocusModeManager::Ready);
    EXPECT_TRUE(manager->missingShortcuts().isEmpty());

    // A failing list counts every shortcut as missing.
    put("list-status", "1");
    // The script still prints both names here, but its exit status of 1 voids the output. No error
    // is recorded for it.
    ASSERT_TRUE(refresh());
    EXPECT_EQ(manager->setupState(), FocusModeManager::NotSetUp);
    EXPECT_EQ(manager->missingShortcuts(), (QStringList{"Sarvel Focus On", "Sarvel Focus Off"}));
    EXPECT_FALSE(manager->lastError().has_value());
}

// A refresh and a set-up ask the helper whether the desktop has a switch. Only its plain no
// ("no switch here") counts as none: a helper that does not know the question, or cannot be
// asked, leaves the answer as it was and the runs to find out.
TEST_F(FocusTest, OnlyTheHelpersPlainNoMeansTheDesktopHasNoSwitch)
{
    put("installed", "Sarvel Focus On\nSarvel Focus Off\n");
    QSignalSpy availability(manager.get(), &FocusModeManager::switchAvailabilityChanged);
    struct Case
    {
        const char *status; // what "can-switch" exits with; nothing: the question is not known (64)
        bool lacks;
    };
    // The rows run in order on one manager, and each starts from what the last one left: 1 sets
    // the lack, the unknown question keeps it, 0 clears it, 1 sets it again and 3 keeps it. That
    // makes three changes, the count checked after the loop.
    const Case cases[] = {{"1", true}, {nullptr, true}, {"0", false}, {"1", true}, {"3", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status ? c.status : "unknown");
        QFile::remove(QDir(dir).filePath("switch-status"));
        if (c.status)
            put("switch-status", c.status);
        ASSERT_TRUE(refresh());
        EXPECT_EQ(manager->lacksSwitch(), c.lacks);
        EXPECT_EQ(manager->canSwitchOn(), !c.lacks);
    }
    EXPECT_EQ(availability.count(), 3);

    // A set-up ends by asking too.
    put("switch-status", "0");
    ASSERT_TRUE(await([this](auto d) { manager->setUp(d); }));
    EXPECT_FALSE(manager->lacksSwitch());
    EXPECT_EQ(calls().last(), QStringLiteral("can-switch"));
}

TEST_F(FocusTest, SetUpWithBothInstalledGeneratesNothing)
{
    put("installed", "Sarvel Focus On\nSarvel Focus Off\n");
    ASSERT_TRUE(await([this](auto d) { manager->setUp(d); }));
    EXPECT_EQ(manager->setupState(), FocusModeManager::Ready);
    EXPECT_TRUE(tool.openedFiles.isEmpty());
    EXPECT_FALSE(calls().join(' ').contains("sign"));
}

TEST_F(FocusTest, SetUpGeneratesSignsAndWaitsForTheMissingShortcut)
{
    put("installed", "Sarvel Focus On\n");
    // A signed file left from an earlier set-up is replaced, and nothing else in the folder is touched.
    QDir().mkpath(shortcutsFolder());
    QFile old(QDir(shortcutsFolder()).filePath("Sarvel Focus Off.shortcut"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile other(QDir(shortcutsFolder()).filePath("keep.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    // This set-up can't simply be awaited, as it calls back only once the added shortcut has been
    // noticed; the test looks at the waiting state first.
    bool finished = false;
    manager->setUp([&] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->setupState() == FocusModeManager::WaitingForAdd; }, 10000));
    EXPECT_EQ(manager->waitingShortcutName(), QStringLiteral("Sarvel Focus Off"));
    ASSERT_EQ(tool.openedFiles.size(), 1);
    const QString signedPath = QDir(shortcutsFolder()).filePath("Sarvel Focus Off.shortcut");
    EXPECT_EQ(tool.openedFiles.first(), signedPath);
    // The script's sign step copies its input to its output, so the opened file must hold the
    // generated bytes unchanged; false picks the Off shortcut.
    EXPECT_EQ(tool.openedBytes.first(), FocusModeManager::shortcutData(false));
    EXPECT_FALSE(QFileInfo::exists(QDir(shortcutsFolder()).filePath("Sarvel Focus Off unsigned.shortcut")));
    EXPECT_TRUE(QFileInfo::exists(QDir(shortcutsFolder()).filePath("keep.txt")));
    const QString unsignedPath = QDir(shortcutsFolder()).filePath("Sarvel Focus Off unsigned.shortcut");
    EXPECT_TRUE(calls().contains("sign --mode anyone --input " + unsignedPath + " --output " + signedPath));

    // A refresh while waiting changes nothing, and a second set-up is ignored.
    ASSERT_TRUE(refresh());
    // The name is already in the installed list by now, yet the refresh must not end the wait on
    // its own.
    EXPECT_EQ(manager->setupState(), FocusModeManager::WaitingForAdd);
    bool second = false;
    manager->setUp([&] { second = true; });
    // The ignored call still calls back, and at once, with no turn of the event loop.
    EXPECT_TRUE(second);
    EXPECT_EQ(tool.openedFiles.size(), 1);

    clock.advanceSeconds(1.5);
    // The tick makes the manager ask for the list again; it finds the added shortcut, and the
    // set-up ends.
    manager->pollTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_EQ(manager->setupState(), FocusModeManager::Ready);
    EXPECT_TRUE(manager->missingShortcuts().isEmpty());
    EXPECT_FALSE(manager->lastError().has_value());
}

TEST_F(FocusTest, SetUpGivesUpWhenTheUserNeverAdds)
{
    tool.addOnOpen = nullptr;
    bool finished = false;
    manager->setUp([&] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->setupState() == FocusModeManager::WaitingForAdd; }, 10000));
    EXPECT_EQ(manager->waitingShortcutName(), QStringLiteral("Sarvel Focus On"));
    // The manual clock moves on by 60, 120 and then 180 seconds in total. The first two ticks find
    // the window still open, so a short real wait shows that nothing ended; the third is past it
    // and gets the full 10 seconds to report.
    for (int i = 0; i < 3; ++i) {
        clock.advanceSeconds(60);
        manager->pollTick();
        // Still inside the window the first two times: the wait goes on.
        (void)QTest::qWaitFor([&] { return finished; }, i < 2 ? 300 : 10000);
        EXPECT_EQ(finished, i == 2);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(manager->setupState(), FocusModeManager::NotSetUp);
    EXPECT_EQ(*manager->lastError(), Error::shortcutMissing("Sarvel Focus On"));
    // The other shortcut is not attempted.
    EXPECT_EQ(tool.openedFiles.size(), 1);
}

TEST_F(FocusTest, FailedSigningReportsTheToolsOutput)
{
    put("sign-status", "1");
    put("sign-writes-nothing", "");
    ASSERT_TRUE(await([this](auto d) { manager->setUp(d); }));
    EXPECT_EQ(manager->setupState(), FocusModeManager::NotSetUp);
    EXPECT_EQ(*manager->lastError(), Error::signingFailed(""));
    EXPECT_EQ(manager->lastErrorText(), "The Do Not Disturb helper couldn't prepare the shortcut.");
    EXPECT_TRUE(tool.openedFiles.isEmpty());
    // No signed file was written, and the unsigned one has to be cleared away after the failure as
    // well, so the folder ends up empty.
    EXPECT_TRUE(QDir(shortcutsFolder()).entryList(QDir::Files).isEmpty());

    put("sign-output", "signing service unreachable\n");
    ASSERT_TRUE(await([this](auto d) { manager->setUp(d); }));
    EXPECT_EQ(*manager->lastError(), Error::signingFailed("signing service unreachable"));
}

TEST_F(FocusTest, RunsAndTheirFailures)
{
    // Missing: fails before anything is run.
    ASSERT_TRUE(activate());
    EXPECT_FALSE(manager->isFocusActive());
    EXPECT_EQ(*manager->lastError(), Error::shortcutMissing("Sarvel Focus On"));
    EXPECT_FALSE(calls().join('|').contains("run "));

    put("installed", "Sarvel Focus On\nSarvel Focus Off\n");
    ASSERT_TRUE(activate());
    EXPECT_TRUE(manager->isFocusActive());
    EXPECT_FALSE(manager->lastError().has_value());
    EXPECT_EQ(calls().last(), QStringLiteral("run Sarvel Focus On"));

    // Already on: no tool call at all.
    const int before = int(calls().size());
    ASSERT_TRUE(activate());
    EXPECT_EQ(calls().size(), before);

    put("run-status", "1");
    ASSERT_TRUE(deactivate());
    // After a failed switch-off the manager still counts the focus as on, so the next deactivate()
    // tries again instead of returning early.
    EXPECT_TRUE(manager->isFocusActive());
    EXPECT_EQ(manager->lastErrorText(), QStringLiteral("The \"Sarvel Focus Off\" shortcut failed (exit 1)."));
    put("run-output", "Do Not Disturb can't be switched here.\n");
    ASSERT_TRUE(deactivate());
    EXPECT_EQ(manager->lastErrorText(),
              QStringLiteral("The \"Sarvel Focus Off\" shortcut failed (exit 1): Do Not Disturb can't be switched here."));

    QFile::remove(QDir(dir).filePath("run-status"));
    QFile::remove(QDir(dir).filePath("run-output"));
    ASSERT_TRUE(deactivate());
    EXPECT_FALSE(manager->isFocusActive());
    EXPECT_FALSE(manager->lastError().has_value());
}

TEST_F(FocusTest, StuckRunTimesOut)
{
    put("installed", "Sarvel Focus On\n");
    // The script replaces itself with sleep, so the process that the time-out ends is the sleeper
    // itself and no child is left over.
    put("run-sleep", "30");
    manager->runTimeoutMs = 200;
    ASSERT_TRUE(activate());
    EXPECT_EQ(*manager->lastError(), Error::timedOut("Sarvel Focus On"));
    EXPECT_FALSE(manager->isFocusActive());
}

TEST_F(FocusTest, SwitchesAreSerialisedAndTheLastWishWins)
{
    put("installed", "Sarvel Focus On\nSarvel Focus Off\n");
    // Keeps a run busy for 0.3 seconds, so the later wishes arrive while the first is under way.
    put("run-sleep", "0.3");
    int done = 0;
    manager->activate([&] { ++done; });
    manager->deactivate([&] { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 2; }, 10000));
    EXPECT_FALSE(manager->isFocusActive());
    QStringList runs;
    for (const QString &c : calls())
        if (c.startsWith("run "))
            runs.append(c);
    EXPECT_EQ(runs, (QStringList{"run Sarvel Focus On", "run Sarvel Focus Off"}));

    // On, off, on again while the first runs: two runs, ending on.
    QFile::remove(QDir(dir).filePath("calls"));
    done = 0;
    manager->activate([&] { ++done; });
    manager->deactivate([&] { ++done; });
    manager->activate([&] { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 3; }, 10000));
    EXPECT_TRUE(manager->isFocusActive());
    runs.clear();
    for (const QString &c : calls())
        if (c.startsWith("run "))
            runs.append(c);
    // When the first run ends, the latest wish is on again and already met, so the off in between
    // is never run. All three callbacks still come.
    EXPECT_EQ(runs, QStringList{"run Sarvel Focus On"});
}

TEST_F(FocusTest, WithoutAnExecutableToolRunsGoThroughTheAddress)
{
    // A file that can't be executed counts as no tool: the refresh finds nothing set up, but
    // activate() goes through the address instead of reporting a missing shortcut.
    QFile::setPermissions(toolPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(manager->setupState(), FocusModeManager::NotSetUp);
    ASSERT_TRUE(activate());
    EXPECT_TRUE(manager->isFocusActive());
    ASSERT_EQ(tool.openedUrls.size(), 1);
    EXPECT_EQ(tool.openedUrls.first().toString(QUrl::FullyEncoded),
              QStringLiteral("shortcuts://run-shortcut?name=Sarvel%20Focus%20On"));

    // Where nothing takes the address, the run fails instead of claiming success.
    tool.urlHandled = false;
    ASSERT_TRUE(deactivate());
    EXPECT_TRUE(manager->isFocusActive());
    EXPECT_EQ(manager->lastErrorText(), QStringLiteral("Couldn't run the Do Not Disturb helper: it isn't installed"));

    // Set-up writes the first file and fails when the tool cannot be started.
    ASSERT_TRUE(await([this](auto d) { manager->setUp(d); }));
    EXPECT_EQ(manager->setupState(), FocusModeManager::NotSetUp);
    ASSERT_TRUE(manager->lastError().has_value());
    // Only the kind and the leading text are compared, because the rest is the reason given for
    // the failed start.
    EXPECT_EQ(manager->lastError()->kind, Error::Kind::LaunchFailed);
    EXPECT_TRUE(manager->lastErrorText().startsWith("Couldn't run the Do Not Disturb helper: "));
}

TEST(ProcessRunnerTest, OutputStatusAndTimeOut)
{
    struct Case
    {
        QString script;
        int status;
        QString output;
    };
    // Output comes back without its final line end, and text written to the error stream is
    // reported too. Octal 377 is a byte that is never valid in UTF-8 and turns into the
    // replacement character; the expected literal is split, or the b would be read as one more hex
    // digit of the escape before it.
    const Case cases[] = {
        {"printf 'Sarvel Focus On\\n'", 0, "Sarvel Focus On"},
        {"echo only-errors >&2; exit 3", 3, "only-errors"},
        {"printf 'a\\377b'", 0,
         QString::fromUtf8("a\xEF\xBF\xBD"
                           "b")},
    };
    for (const Case &c : cases) {
        std::optional<ProcessOutcome> got;
        QObject context;
        ProcessRunner::run("/bin/sh", {"-c", c.script}, 5000, &context, [&](const ProcessOutcome &o) { got = o; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000)) << qPrintable(c.script);
        EXPECT_TRUE(got->launched);
        EXPECT_FALSE(got->timedOut);
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->output, c.output);
    }

    // A program that can't be started must still call back, with launched false and a reason, or a
    // caller waiting for the outcome would never go on.
    std::optional<ProcessOutcome> missing;
    QObject context;
    ProcessRunner::run("/nonexistent/tool", {}, 5000, &context, [&](const ProcessOutcome &o) { missing = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.has_value(); }, 10000));
    EXPECT_FALSE(missing->launched);
    EXPECT_FALSE(missing->launchError.isEmpty());
}

TEST(ProcessRunnerTest, ChildThatIgnoresTerminateIsKilledAndReportedAsTimedOut)
{
    int deliveries = 0;
    std::optional<ProcessOutcome> got;
    // The child turns its buffering off so that "started" gets out before the time-out of 1500 ms;
    // what was read until then must come with the timed-out result.
    QObject context;
    // perl ignores TERM in-process, so no shell or grandchild is left behind.
    ProcessRunner::run(
        "/usr/bin/perl", {"-e", "$SIG{TERM}='IGNORE'; $|=1; print qq(started\\n); sleep 30;"}, 1500, &context,
        [&](const ProcessOutcome &o) {
            ++deliveries;
            got = o;
        },
        300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_TRUE(got->timedOut);
    EXPECT_NE(got->status, 0);
    EXPECT_EQ(got->output, QStringLiteral("started"));
    // Turns the event loop a little longer, so that a second delivery, for instance on the child's
    // exit after the time-out, would be counted.
    QTest::qWait(100);
    EXPECT_EQ(deliveries, 1);
}

TEST(ProcessRunnerTest, ACallerThatGoesAwayEndsTheChildWithoutWaitingOnIt)
{
    // Static because a Qt message handler is a plain function pointer, so the lambda below can't
    // capture a local list.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { warnings.append(m); });
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    int deliveries = 0;
    auto context = std::make_unique<QObject>();
    // The child writes its own process id and closes the file before it sleeps, which pushes the
    // number out of its buffer for the test to read.
    ProcessRunner::run("/usr/bin/perl", {"-e", "open(F, '>', $ARGV[0]); print F $$; close(F); sleep 30;", pidFile}, 30000,
                       context.get(), [&](const ProcessOutcome &) { ++deliveries; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().toLongLong());
    ASSERT_GT(pid, 0);

    // Destroying the context is what ends the child. Signal 0 sends nothing and only asks whether
    // the process exists; an ended but unreaped child still counts as existing, so the wait below
    // succeeds only after the reaping.
    context.reset();
    // The child is ended and reaped from the event loop, never waited for in a destructor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, 10000));
    qInstallMessageHandler(previous);
    EXPECT_EQ(deliveries, 0);
    EXPECT_FALSE(warnings.join('\n').contains("Destroyed while process")) << qPrintable(warnings.join('\n'));
}

} // namespace
