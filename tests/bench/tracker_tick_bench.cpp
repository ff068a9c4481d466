// Times one sample of the screen-usage tracker (not a test): the real clock, the real idle
// reading when an X server is there (a stand-in otherwise), and a day that already holds a
// month's worth of applications and sites. Run it under callgrind for instruction counts.
#include "FakeInputState.h"
#include "FakeScriptRunner.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "LinuxInputState.h"
#include "TestEnvironment.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "screentime/ScreenUsageTracker.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    TestEnvironment::isolateProcess();
    Preferences prefs(QDir::temp().filePath(QStringLiteral("sarvel-tick-bench-prefs.json")));
    Preferences::setStandard(&prefs);

    LinuxInputState realInput;
    FakeInputState fakeInput;
    const bool real = realInput.isAvailable() && realInput.secondsSinceLastInput().has_value();
    FakeWorkspace workspace;
    workspace.front = FakeWorkspace::app(10, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
    FakeSessionEvents session;
    FakeScriptRunner scripts;
    ScreenUsageTracker::Environment env;
    env.clock = Clock::system();
    env.workspace = &workspace;
    env.input = real ? static_cast<InputState *>(&realInput) : &fakeInput;
    env.session = &session;
    env.scripts = &scripts;
    ScreenUsageTracker tracker(env);

    // A busy day: 60 applications and 80 sites measured before.
    ScreenUsageTracker::DayUsage day;
    for (int i = 0; i < 60; ++i)
        day.apps.insert(QStringLiteral("org.example.App%1").arg(i), {QStringLiteral("App %1").arg(i), 100.0 + i});
    for (int i = 0; i < 80; ++i)
        day.sites.insert(QStringLiteral("site%1.example.com").arg(i), 50.0 + i);
    day.categories.insert(QStringLiteral("other"), 1000);
    QMap<QString, ScreenUsageTracker::DayUsage> days;
    const QDate today = QDate::currentDate();
    for (int back = 0; back < 30; ++back)
        days.insert(today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")), day);
    tracker.setDays(days);
    tracker.start();

    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < samples; ++i)
        tracker.tick();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("tracker tick (%s idle reading), %d samples: %.2f us wall, %.2f us cpu per sample\n",
                real ? "X server" : "stand-in", samples, wall * 1e6 / samples, cpu * 1e6 / samples);
    return 0;
}
