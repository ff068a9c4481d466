/*
 * Gives tests of ScreenUsageTracker a fixture in which time, the front application and the account
 * are all set by hand. A test picks the front application, moves the clock with ticks, then reads
 * the totals through today() or the JSON on disk. The tracker holds on to the fakes, so they must
 * outlive it.
 */
#pragma once

#include "FakeInputState.h"
#include "FakeScriptRunner.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "StandInServices.h"
#include "foundation/Clock.h"
#include "platform/Worker.h"
#include "screentime/ScreenUsageTracker.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <memory>
#include <numeric>

// A tracker over fakes, in a zone with daylight-saving changes, on a clock that moves only when
// told to. The "user" has just typed (idle 0) unless a test says otherwise.
class TrackerTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        // The clock is set before the tracker is built, so whatever the tracker reads while
        // starting up is already 09:00 on that day.
        SarvelTest::SetUp();
        clock.set(at(QDate(2026, 1, 5), QTime(9, 0)));
        makeTracker();
    }
    void TearDown() override
    {
        // Goes first, while the services it was built over still stand.
        tracker.reset();
        SarvelTest::TearDown();
    }

    // A second call swaps in a new tracker over the same clock, fakes and preferences, much like a
    // restart of the application.
    void makeTracker()
    {
        ScreenUsageTracker::Environment env(clock, workspace, input, session, scripts, *prefs(), *standInAccount(),
                                            scriptWorker);
        env.zone = zone;
        tracker = std::make_unique<ScreenUsageTracker>(env);
    }

    QDateTime at(QDate d, QTime t) const { return QDateTime(d, t, zone); }

    // Starts with `bundleID` in front.
    void startWith(const QString &bundleID, const QString &name = QStringLiteral("App"), const QString &type = {})
    {
        RunningApp app = FakeWorkspace::app(10, bundleID, name);
        app.category = type;
        // Set before start() and without an event, so the tracker has to find this application by
        // itself.
        workspace.front = app;
        tracker->start();
    }
    void bringToFront(const QString &bundleID, const QString &name = QStringLiteral("App"),
                      RunningApp::Policy policy = RunningApp::Policy::Regular)
    {
        workspace.send(Workspace::Event::Activated, FakeWorkspace::app(11, bundleID, name, policy));
    }
    // `n` samples one second apart.
    void ticks(int n, double step = 1.0)
    {
        for (int i = 0; i < n; ++i) {
            // Time moves before the sample: ticks(3, 0.5) samples at 0.5, 1.0 and 1.5 seconds.
            clock.advanceSeconds(step);
            tracker->tick();
        }
    }
    ScreenUsageTracker::DayUsage today() const { return tracker->usage(0); }
    static double sum(const QList<double> &l) { return std::accumulate(l.begin(), l.end(), 0.0); }
    static double appSeconds(const ScreenUsageTracker::DayUsage &d)
    {
        double s = 0;
        for (const auto &a : d.apps)
            s += a.seconds;
        return s;
    }
    static double categorySeconds(const ScreenUsageTracker::DayUsage &d)
    {
        double s = 0;
        for (double v : d.categories)
            s += v;
        return s;
    }
    void signIn(const QString &id)
    {
        // The new ID must be in place before the tracker is told to switch.
        standInAccount()->setUserID(id);
        tracker->activateAccount();
    }
    QJsonObject storedFile(const QString &suffix) const
    {
        // Text that doesn't parse gives an empty object, not a failure.
        return QJsonDocument::fromJson(readDataFile(QStringLiteral("screen-usage") + suffix + QStringLiteral(".json"))).object();
    }

    QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
    ManualClock clock;
    FakeWorkspace workspace;
    FakeInputState input;
    FakeSessionEvents session;
    FakeScriptRunner scripts;
    InlineWorker scriptWorker; // site reads run at once; their replies come through the event loop
    // Declared last, so it is destroyed before the fakes above.
    std::unique_ptr<ScreenUsageTracker> tracker;
};
