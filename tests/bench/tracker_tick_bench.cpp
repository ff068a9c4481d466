// Times one sample of the screen-usage tracker (not a test), over a day that already holds many
// applications and sites: once on the wall clock with the real idle reading when an X server is
// there (a stand-in otherwise), where samples come faster than the clock's milliseconds and so
// record almost nothing; and once on a clock that moves a second per sample, so that each one
// records a second. Run it under callgrind for instruction counts.
#include "FakeInputState.h"
#include "StandInServices.h"
#include "FakeScriptRunner.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "LinuxInputState.h"
#include "TestEnvironment.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "screentime/ScreenUsageTracker.h"
#include "TestLane.h"

#include <QCoreApplication>
#include <QDir>
#include <functional>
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
    ManualClock stepped(QDateTime::currentDateTimeUtc());
    TestLane lane;
    TestLane steppedLane;
    ScreenUsageTracker::Environment env(*Clock::system(), workspace, *(real ? static_cast<InputState *>(&realInput) : &fakeInput),
                                        session, scripts, *Preferences::standard(), *standInAccount(), lane);
    ScreenUsageTracker tracker(env);
    ScreenUsageTracker::Environment steppedEnv = env;
    steppedEnv.clock = &stepped;
    steppedEnv.input = &fakeInput;
    steppedEnv.worker = &steppedLane.worker();
    ScreenUsageTracker steppedTracker(steppedEnv);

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
    steppedTracker.setDays(days);
    steppedTracker.start();

    const auto run = [samples](const char *what, const std::function<void()> &sample) {
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int i = 0; i < samples; ++i)
            sample();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = cpuSeconds() - cpu0;
        std::printf("tracker tick, %s, %d samples: %.2f us wall, %.2f us cpu per sample\n", what, samples, wall * 1e6 / samples,
                    cpu * 1e6 / samples);
    };
    run(real ? "wall clock, X server idle reading" : "wall clock, stand-in idle reading", [&tracker] { tracker.tick(); });
    run("a second a sample, stand-in idle reading", [&] {
        stepped.advance(1000);
        steppedTracker.tick();
    });
    const double recorded = steppedTracker.usage(0).apps.value(QStringLiteral("org.gnome.TextEditor")).seconds +
        steppedTracker.usage(1).apps.value(QStringLiteral("org.gnome.TextEditor")).seconds;
    std::printf("  (the stepped run recorded %.0f s of %d)\n", recorded, samples);
    return 0;
}
