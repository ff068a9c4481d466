#include "TestEnvironment.h"

#include "LinuxWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A private X server whose root window the test dresses as a window manager would.
class X11Workspace : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        if (!QFileInfo("/usr/bin/Xvfb").isExecutable())
            GTEST_SKIP() << "no Xvfb";
        server.start("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x200x24"});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        const QByteArray number = server.readLine().trimmed();
        savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + number);
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
        setRootWindows({});

        const QString apps = QDir(root_()).filePath("applications");
        QDir().mkpath(apps);
        QFile entry(apps + "/org.example.Perl.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Perl Window\nExec=/usr/bin/perl\n");
        entry.close();
        folders = {apps};
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        for (QProcess *p : {&child, &helper}) {
            p->kill();
            p->waitForFinished(3000);
        }
        server.terminate();
        server.waitForFinished(5000);
        if (savedDisplay.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", savedDisplay);
        SarvelTest::TearDown();
    }
    QString root_() const { return SarvelTest::root(); }
    void setRootWindows(const QList<Window> &windows)
    {
        const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
        XChangeProperty(display, root, list, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(windows.constData()), int(windows.size()));
        XFlush(display);
    }
    void setActive(Window w)
    {
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        XChangeProperty(display, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&w), 1);
        XFlush(display);
    }
    Window windowOf(qint64 pid)
    {
        const Window w = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        const unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
        XFlush(display);
        return w;
    }
    static bool startPerl(QProcess &p)
    {
        p.start("/usr/bin/perl", {"-e", "$|=1; print qq(ready\\n); sleep 60;"});
        return p.waitForStarted(5000) && p.waitForReadyRead(5000);
    }

    QProcess server, child, helper;
    QByteArray savedDisplay;
    Display *display = nullptr;
    Window root = 0;
    QStringList folders;
};

} // namespace

TEST_F(X11Workspace, ClientListAndActiveWindowDriveEventsAndPolicy)
{
    ASSERT_TRUE(startPerl(child));
    ASSERT_TRUE(startPerl(helper));
    LinuxWorkspace ws(QString(), folders);
    ws.onlyPids = {child.processId(), helper.processId()};
    ws.waitForIndex();
    QList<qint64> launched, activated;
    ws.addObserver(Workspace::Event::Launched, [&](const std::optional<RunningApp> &a) {
        if (a)
            launched.append(a->pid);
    });
    ws.addObserver(Workspace::Event::Activated, [&](const std::optional<RunningApp> &a) {
        if (a)
            activated.append(a->pid);
    });
    ASSERT_TRUE(ws.hasWindowEvents());

    const Window w = windowOf(child.processId());
    setRootWindows({w});
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.contains(child.processId()); }, 5000));
    setActive(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.contains(child.processId()); }, 5000));

    QHash<qint64, RunningApp> apps;
    for (const RunningApp &a : ws.runningApplications())
        apps.insert(a.pid, a);
    ASSERT_TRUE(apps.contains(child.processId()));
    EXPECT_EQ(apps[child.processId()].bundleID, QStringLiteral("org.example.Perl"));
    EXPECT_EQ(apps[child.processId()].localizedName, QStringLiteral("Perl Window"));
    EXPECT_EQ(apps[child.processId()].policy, RunningApp::Policy::Regular);
    // The same program without a window of its own is only a helper.
    ASSERT_TRUE(apps.contains(helper.processId()));
    EXPECT_EQ(apps[helper.processId()].policy, RunningApp::Policy::Accessory);
}
