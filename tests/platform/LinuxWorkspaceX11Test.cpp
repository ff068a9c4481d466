/*
 * Runs LinuxWorkspace and AppBlockingManager against real windows on a private X server. The
 * fixture starts the server, a small window manager and copies of the test program, and writes
 * desktop entries that name those copies. A test first launches its programs and waits for their
 * windows, then calls makeWorkspace(), and only then starts the manager. The manager's delayed
 * work is collected in a list and run by hand, so no test waits out the two seconds.
 */
#include "FakeScriptRunner.h"
#include "StandInServices.h"
#include "PrivateXServer.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "LinuxInputState.h"
#include "LinuxWorkspace.h"
#include "ShieldDesktopRules.h"
#include "shield/AppBlockingManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A private X server with a tiny window manager, and test programs that show windows there.
class X11Workspace : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // A skip here also skips the test body, but TearDown() still runs, so it has to cope with
        // a fixture that is only partly set up.
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "no Xvfb";
        ASSERT_TRUE(x.start());
        // Opens the server that DISPLAY names, so the private server has to be running by now.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        rootWindow = DefaultRootWindow(display);
        // The window manager maintains the _NET_CLIENT_LIST that the tests read, so it must be
        // ready before the first window appears.
        ASSERT_TRUE(startApp(wm, SARVEL_TEST_APP, {"--wm"}));

        // The blocked game is a copy of the test program, so the original stays an unrelated app.
        QDir(root()).mkpath("bin");
        game = QDir(root()).filePath("bin/blocked-game");
        ASSERT_TRUE(QFile::copy(SARVEL_TEST_APP, game));
        QFile::setPermissions(game, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString apps = QDir(root()).filePath("applications");
        QDir().mkpath(apps);
        QFile entry(apps + "/org.example.BlockedGame.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Blocked Game\nExec=" + game.toUtf8() + "\nCategories=Game;\n");
        // Closing writes out the buffered text; the entry must be complete on disk before a
        // workspace reads it.
        entry.close();
        folders = {apps};
    }
    // Takes things down in the reverse order of use: the manager holds a plain pointer to the
    // workspace, and the workspace and this connection need the server, which therefore stops
    // last. The display is null if SetUp() skipped or failed early.
    void TearDown() override
    {
        manager.reset();
        workspace.reset();
        if (display)
            XCloseDisplay(display);
        for (QProcess *p : processes) {
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
        wm.kill();
        wm.waitForFinished(3000);
        x.stop();
        SarvelTest::TearDown();
    }

    // Waits for the program's own "ready" line and consumes it, so that output read later in a
    // test is a reaction to something the test did, such as a close request.
    static bool startApp(QProcess &p, const QString &program, const QStringList &args)
    {
        p.start(program, args);
        return p.waitForStarted(5000) && p.waitForReadyRead(5000) && p.readLine().startsWith("ready");
    }
    // The process joins the list before it starts, so TearDown() kills and deletes it even if the
    // start fails. A failure is only recorded, since a fatal assertion cannot be used in a
    // function that returns a value.
    QProcess *launch(const QString &program, const QStringList &args)
    {
        auto *p = new QProcess;
        processes.append(p);
        EXPECT_TRUE(startApp(*p, program, args));
        return p;
    }
    // Reads the window manager's list straight from the root window, apart from the workspace
    // under test. Without the property data stays null and the list is empty; the length limit of
    // 1024 allows for that many windows.
    QList<Window> clientList()
    {
        QList<Window> out;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, rootWindow, XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1024, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            // Xlib hands out 32-bit property items as an array of C longs, even where a long has
            // 64 bits. Window has that same size, so the cast steps through the items correctly.
            for (unsigned long i = 0; i < count; ++i)
                out.append(reinterpret_cast<Window *>(data)[i]);
            XFree(data);
        }
        return out;
    }
    // Waits for exactly n windows, so programs started without one must not be counted in.
    bool waitForClients(int n)
    {
        return QTest::qWaitFor([&] { return clientList().size() == n; }, 5000);
    }
    // Call it after the entries are written and the first programs launched: it reads the folders
    // once and limits the workspace to the processes known by then. A program launched later has
    // to be added to onlyPids by the test. That limit also keeps the manager away from the other
    // processes of the machine running the tests.
    void makeWorkspace()
    {
        workspace = std::make_unique<LinuxWorkspace>(shieldDesktopRules(), entries, QString(), folders);
        QSet<qint64> pids;
        for (QProcess *p : processes)
            pids.insert(p->processId());
        workspace->onlyPids = pids;
        workspace->readEntries();
        ASSERT_TRUE(entries.settle());
    }

    PrivateXServer x;
    QProcess wm;
    // Owned here through plain pointers and deleted in TearDown().
    QList<QProcess *> processes;
    Display *display = nullptr;
    Window rootWindow = 0;
    QString game;
    QStringList folders;
    TestLane entries; // the desktop entries' lane
    std::unique_ptr<LinuxWorkspace> workspace;
    // What the Shield's sweeps use goes after it.
    FakeScriptRunner scripts;
    // Work the manager asked to run later, kept until the test calls it.
    QList<std::function<void()>> later;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> manager;
};

// Five processes cover the outcomes: two close when asked, one must be killed, and two must be
// left alone. The game's helper shares the blocked program but has no window, and the unrelated
// program has a window but is not blocked.
TEST_F(X11Workspace, OnlyTheBlockedGameIsClosedAndOnlyWhatIgnoresTheRequestIsKilled)
{
    QProcess *polite = launch(game, {"--window"});
    QProcess *stubborn = launch(game, {"--window", "--ignore-close", "--ignore-term"});
    QProcess *noPid = launch(game, {"--window", "--no-pid"});
    QProcess *helper = launch(game, {}); // the game's program, without a window
    QProcess *unrelated = launch(SARVEL_TEST_APP, {"--window"}); // another program with a window
    // Four windows for five processes, since the helper shows none.
    ASSERT_TRUE(waitForClients(4));
    makeWorkspace();

    manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount(), sweepLane);
    // Has to be replaced before start(), which already asks the games to close and schedules the
    // follow-up. The expected delay is checked here instead of being waited for.
    manager->runLater = [&](int ms, std::function<void()> work) {
        EXPECT_EQ(ms, 2000);
        later.append(std::move(work));
    };
    manager->activateAccount();
    manager->start();
    ASSERT_TRUE(workspace->hasWindowEvents());
    // Three closed processes of one application give its name only once.
    EXPECT_EQ(manager->quitAppNames(), QStringList{"Blocked Game"});

    // Asked through the window manager, the two that listen close on their own, including the
    // one whose window does not name its process.
    ASSERT_TRUE(polite->waitForFinished(5000));
    EXPECT_EQ(polite->exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(noPid->waitForFinished(5000));
    EXPECT_EQ(noPid->exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(stubborn->waitForReadyRead(5000));
    EXPECT_EQ(stubborn->readLine().trimmed(), QByteArray("asked"));
    EXPECT_EQ(stubborn->state(), QProcess::Running);

    // Two seconds on, what still runs is ended.
    ASSERT_EQ(later.size(), 3);
    // Two of these belong to processes that have already ended, so the follow-up must also cope
    // with an application that is gone.
    for (const auto &work : later)
        work();
    ASSERT_TRUE(stubborn->waitForFinished(5000));
    EXPECT_EQ(stubborn->exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(helper->state(), QProcess::Running);
    EXPECT_EQ(unrelated->state(), QProcess::Running);
    EXPECT_FALSE(unrelated->canReadLine()); // never asked to close
}

// Games whose desktop entries start them through a launcher script that execs the real program
// (the way Debian starts Steam): the one whose window carries exactly its entry's StartupWMClass
// is asked to close through that window and ended two seconds later; the one whose window's class
// only resembles its entry's is left running, never asked.
TEST_F(X11Workspace, ALauncherStartedGameIsClosedOnlyWhenItsWindowIsCertainlyIts)
{
    // Builds one game: a copy of the test program, a script beside it that execs the copy, and an
    // entry whose Exec names the script. The running process thus has a different program path
    // from the one in the entry, and the window class has to make up for it. Returns the script's
    // path.
    const auto launcher = [&](const QString &name, const QByteArray &startupClass, const QByteArray &windowClass) {
        const QString folder = QDir(root()).filePath("opt/" + name);
        QDir().mkpath(folder);
        const QString program = folder + "/" + name + "-bin";
        EXPECT_TRUE(QFile::copy(SARVEL_TEST_APP, program));
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile script(folder + "/start-" + name);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // With exec the real program takes over the script's process, so the id and output held by
        // QProcess are those of the program. Ignoring the close request makes the later kill
        // observable.
        script.write("#!/bin/sh\nexec '" + program.toUtf8() + "' --window --class " + windowClass + " --ignore-close\n");
        script.close();
        QFile::setPermissions(script.fileName(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile entry(folders.first() + "/org.example." + name + ".desktop");
        EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + " game\nExec=" + script.fileName().toUtf8() +
                    "\nCategories=Game;\nStartupWMClass=" + startupClass + "\n");
        return script.fileName();
    };
    QProcess *certain = launch(launcher("steady", "SteadyGame", "SteadyGame"), {});
    // The two classes differ only in upper and lower case: MurkyGame in the entry, murkygame on
    // the window. That is already too little for a certain match.
    QProcess *unsure = launch(launcher("murky", "MurkyGame", "murkygame"), {});
    ASSERT_TRUE(waitForClients(2));
    makeWorkspace();

    manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount(), sweepLane);
    manager->runLater = [&](int ms, std::function<void()> work) {
        EXPECT_EQ(ms, 2000);
        later.append(std::move(work));
    };
    manager->activateAccount();
    manager->start();
    ASSERT_TRUE(workspace->hasWindowEvents());
    EXPECT_EQ(manager->quitAppNames(), QStringList{"steady game"});
    ASSERT_TRUE(certain->waitForReadyRead(5000));
    EXPECT_EQ(certain->readLine().trimmed(), QByteArray("asked"));
    EXPECT_EQ(certain->state(), QProcess::Running);

    // Only the certain match gets a follow-up; one for the other game would make this two.
    ASSERT_EQ(later.size(), 1);
    later.first()(); // two seconds on
    ASSERT_TRUE(certain->waitForFinished(5000));
    EXPECT_EQ(certain->exitStatus(), QProcess::CrashExit);

    // Counted as its entry's, but never asked and never ended.
    bool seen = false;
    for (const RunningApp &app : workspace->runningApplications()) {
        if (app.pid == unsure->processId()) {
            seen = true;
            EXPECT_EQ(app.bundleID, QStringLiteral("org.example.murky"));
            // The flag separates a likely match from a certain one: the application may be counted
            // under this entry, but not closed because of it.
            EXPECT_TRUE(app.inferred);
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(unsure->state(), QProcess::Running);
    EXPECT_FALSE(unsure->canReadLine());
}

// A window may close between reading the list and asking about it. The server then answers with a
// BadWindow error, and Xlib's default handler ends the whole program on that, so the workspace
// must handle the error itself.
TEST_F(X11Workspace, AWindowThatVanishesWhileBeingReadIsHarmless)
{
    QProcess *app = launch(game, {"--window"});
    ASSERT_TRUE(waitForClients(1));
    makeWorkspace();
    // A window listed by the window manager but already gone, as when it closes between reads.
    const Window gone = XCreateSimpleWindow(display, rootWindow, 0, 0, 10, 10, 0, 0, 0);
    // The id was valid a moment ago and now names nothing, the same state that a closing window
    // leaves behind.
    XDestroyWindow(display, gone);
    QList<Window> list = clientList();
    list.append(gone);
    // Puts the dead window after the live one in the list, taking the window manager's part.
    // Format 32 expects an array of longs, which a list of Window provides.
    XChangeProperty(display, rootWindow, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(list.constData()), int(list.size()));
    // Returns only after the server has handled the change, so the read that follows finds the
    // stale entry.
    XSync(display, False);

    QList<RunningApp> apps = workspace->runningApplications();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.first().bundleID, QStringLiteral("org.example.BlockedGame"));
    EXPECT_EQ(apps.first().policy, RunningApp::Policy::Regular);
    EXPECT_EQ(app->state(), QProcess::Running);
}

// Follows one program from its launch to the front and away again. The helper, started from the
// same file but without a window, shows that the policy depends on the window and not on the
// program.
TEST_F(X11Workspace, ClientListAndActiveWindowDriveEventsAndPolicy)
{
    QProcess *helper = launch(game, {});
    makeWorkspace();
    QList<qint64> launched, activated;
    QList<RunningApp> fronts;
    workspace->addObserver(Workspace::Event::Launched, [&](const std::optional<RunningApp> &a) {
        if (a)
            launched.append(a->pid);
    });
    workspace->addObserver(Workspace::Event::Activated, [&](const std::optional<RunningApp> &a) {
        if (a) {
            activated.append(a->pid);
            fronts.append(*a);
        }
    });
    ASSERT_TRUE(workspace->hasWindowEvents());

    QProcess *child = launch(game, {"--window"});
    // The child started after makeWorkspace() collected the ids, so without this it would stay
    // outside the workspace's view.
    workspace->onlyPids.insert(child->processId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.contains(child->processId()); }, 5000));
    // The helper has no window, so the first one in the list is the child's.
    const Window w = clientList().value(0);
    // The test sets the active window itself, in place of a window manager reacting to a user.
    XChangeProperty(display, rootWindow, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&w), 1);
    // Xlib buffers requests, and without a flush this one could sit unsent while the test waits
    // for its effect.
    XFlush(display);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.contains(child->processId()); }, 5000));

    QHash<qint64, RunningApp> apps;
    for (const RunningApp &a : workspace->runningApplications())
        apps.insert(a.pid, a);
    ASSERT_TRUE(apps.contains(child->processId()));
    EXPECT_EQ(apps[child->processId()].bundleID, QStringLiteral("org.example.BlockedGame"));
    EXPECT_EQ(apps[child->processId()].localizedName, QStringLiteral("Blocked Game"));
    EXPECT_EQ(apps[child->processId()].policy, RunningApp::Policy::Regular);
    // The same program without a window of its own is only a helper.
    ASSERT_TRUE(apps.contains(helper->processId()));
    EXPECT_EQ(apps[helper->processId()].policy, RunningApp::Policy::Accessory);

    // No window active any more (the one in front closed): nothing is in front, and the time is
    // no longer the last application's.
    const Window none = 0;
    XChangeProperty(display, rootWindow, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&none), 1);
    XFlush(display);
    // An empty front is announced as an application with pid 0 and no bundleID, not as a missing
    // value; the observer above records only calls that carry an application. Being marked
    // neverQuit keeps it from being taken for something to close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.contains(0); }, 5000));
    EXPECT_EQ(fronts.last().bundleID, QString());
    EXPECT_EQ(fronts.last().policy, RunningApp::Policy::Regular);
    EXPECT_TRUE(fronts.last().neverQuit);
}

TEST_F(X11Workspace, FrontApplicationTitleAndIdleTimeComeFromTheServer)
{
    makeWorkspace();
    // Having no active window is an ordinary state: both calls answer with no value, not with an
    // empty application or title.
    EXPECT_FALSE(workspace->frontmostApplication().has_value());
    EXPECT_EQ(workspace->activeWindowTitle(), std::nullopt); // no active window yet

    QProcess *child = launch(game, {"--window"});
    workspace->onlyPids.insert(child->processId());
    ASSERT_TRUE(waitForClients(1));
    const Window w = clientList().value(0);
    // The three escaped bytes are one long dash in UTF-8, so the comparison below fails if the
    // title is read in a one-byte encoding.
    const QByteArray title = "Inbox (3) \xe2\x80\x94 Gmail - Chromium";
    // The title is stored as 8-bit items, so its length is counted in bytes, not characters.
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(title.constData()), title.size());
    XChangeProperty(display, rootWindow, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&w), 1);
    // A flush would not do here, because the workspace is asked right away and not in a waiting
    // loop.
    XSync(display, False);

    const auto front = workspace->frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, child->processId());
    EXPECT_EQ(front->bundleID, QStringLiteral("org.example.BlockedGame"));
    EXPECT_TRUE(workspace->canReadWindowTitles());
    EXPECT_EQ(workspace->activeWindowTitle(), QString::fromUtf8(title));

    LinuxInputState input;
    ASSERT_TRUE(input.isAvailable());
    const auto idle = input.secondsSinceLastInput();
    ASSERT_TRUE(idle);
    // Only the lower bound is checked, since the time since the last input on a fresh server
    // depends on the speed of the run.
    EXPECT_GE(*idle, 0.0);
}

// A window class can be set by any program, so it may name a web app only when the window belongs
// to the browser that the web app's entry starts. Two windows with the same class, one in the
// browser and one in an editor, check both sides.
TEST_F(X11Workspace, AWebAppIsClosedOnlyInItsBrowserNeverInAnotherProgramWithItsClass)
{
    // A browser started by a wrapper script beside its real program, and its video web app.
    const QString browserDir = QDir(root()).filePath("opt/browser");
    QDir().mkpath(browserDir);
    const QString browser = browserDir + "/browser-bin";
    ASSERT_TRUE(QFile::copy(SARVEL_TEST_APP, browser));
    QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile wrapper(browserDir + "/browser");
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    // Passes its arguments on unchanged, so one wrapper serves both the browser's entry and the
    // web app's entry.
    wrapper.write("#!/bin/sh\nexec " + browser.toUtf8() + " \"$@\"\n");
    wrapper.close();
    QFile::setPermissions(wrapper.fileName(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // An editor whose window happens to carry the web app's class.
    const QString editor = QDir(root()).filePath("bin/editor");
    ASSERT_TRUE(QFile::copy(SARVEL_TEST_APP, editor));
    QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto write = [&](const QString &id, const QByteArray &body) {
        QFile f(folders.first() + "/" + id + ".desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\n" + body);
    };
    // Both entries start the same wrapper, so the program alone cannot tell them apart; the
    // StartupWMClass of the second one does.
    write("org.example.Browser", "Name=Browser\nExec=" + wrapper.fileName().toUtf8() + " %U\nCategories=Network;WebBrowser;\n");
    write("browser-videoapp",
          "Name=YouTube\nExec=" + wrapper.fileName().toUtf8() + " --app-id=videoapp\nStartupWMClass=crx_videoapp\n");
    write("org.example.Editor", "Name=Editor\nExec=" + editor.toUtf8() + "\nCategories=Utility;TextEditor;\n");

    // If the editor were asked to close it would stay open, and if the follow-up work took it for
    // the web app it would be killed, which the last check would notice.
    QProcess *editorApp = launch(editor, {"--window", "--class", "crx_videoapp", "--ignore-close"});
    QProcess *webApp = launch(browser, {"--window", "--class", "crx_videoapp"});
    ASSERT_TRUE(waitForClients(2));
    makeWorkspace();

    // The class names the web app only in the browser's windows.
    QStringList seen;
    // The one browser process is listed twice, as the web app with its window class and as the
    // browser itself without one. The editor appears once under its own entry, and the class it
    // carries is not reported.
    for (const RunningApp &app : workspace->runningApplications()) {
        const QString who = app.pid == editorApp->processId() ? "editor" : app.pid == webApp->processId() ? "browser" : "other";
        seen.append(who + " " + app.bundleID + (app.windowClass.isEmpty() ? QString() : " " + app.windowClass));
    }
    // Sorted because the order in which the workspace lists applications is not part of what is
    // tested.
    seen.sort();
    // The browser's own process is its entry's, through the wrapper script that execs it.
    EXPECT_EQ(seen.join(" | "), "browser browser-videoapp crx_videoapp | browser org.example.Browser | editor org.example.Editor");

    manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount(), sweepLane);
    manager->runLater = [&](int, std::function<void()> work) { later.append(std::move(work)); };
    manager->activateAccount();
    // The web app's entry has no Categories line, unlike the games in the other tests, so it is
    // blocked here by its id, before start() looks for running applications.
    manager->setBlocked(true, "browser-videoapp", "YouTube", false);
    manager->start();
    EXPECT_EQ(manager->quitAppNames(), QStringList{"YouTube"});

    // The web app's window is asked to close; the editor is never asked, and never ended.
    ASSERT_TRUE(webApp->waitForFinished(5000));
    // A normal exit shows that the browser process closed at the request and was not killed.
    EXPECT_EQ(webApp->exitStatus(), QProcess::NormalExit);
    // Runs the follow-ups too, since the editor must survive that second stage as well as the
    // first.
    for (const auto &work : later)
        work();
    EXPECT_EQ(editorApp->state(), QProcess::Running);
}

} // namespace
