#include "FakeEventStore.h"
#include "FakeNotifier.h"
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"

#include "platform/Worker.h"
#include "settings/PermissionsCardModel.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <atomic>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The workspace records on which threads it was asked what.
class ThreadWatchingWorkspace : public FakeWorkspace
{
public:
    QList<RunningApp> runningApplications() override
    {
        note(runningThreads);
        return FakeWorkspace::runningApplications();
    }
    QList<InstalledAppEntry> installedApplications() const override
    {
        note(installedThreads);
        return FakeWorkspace::installedApplications();
    }
    void note(QList<QThread *> &list) const
    {
        QMutexLocker lock(&mutex);
        list.append(QThread::currentThread());
    }
    mutable QMutex mutex;
    mutable QList<QThread *> runningThreads;
    mutable QList<QThread *> installedThreads;
};

} // namespace

TEST(PermissionsCard, RunningAppsAreReadOnTheGuiThreadAndOnlyTheProbesOnAWorker)
{
    ThreadWatchingWorkspace workspace;
    workspace.installed = {{"spotify", "Spotify", "/usr/share/applications/spotify.desktop", {}},
                           {"google-chrome", "Google Chrome", "/usr/share/applications/google-chrome.desktop", {}}};
    workspace.apps = {FakeWorkspace::app(10, "spotify", "Spotify")};
    FakeEventStore events;
    FakeNotifier notifier;
    FakeScriptRunner scripts;
    ThreadWorker checks;
    PermissionsCardModel model({&workspace, &events, &notifier, &scripts}, checks);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    ASSERT_TRUE(reset.wait(30000));

    EXPECT_EQ(workspace.runningThreads, QList<QThread *>{QThread::currentThread()});
    ASSERT_EQ(workspace.installedThreads.size(), 1);
    EXPECT_NE(workspace.installedThreads.first(), QThread::currentThread());
    // The running ids reached the probes: Spotify runs, Chrome does not.
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::TitleRole).toString(), "Google Chrome");
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::LabelRole).toString(), "Checked when the app is open");
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::TitleRole).toString(), "Spotify");
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::LabelRole).toString(), "Allowed");
}

TEST(PermissionsCard, AnOlderCheckLandingAfterANewerOneIsDropped)
{
    QSemaphore firstStarted, firstMayFinish;
    std::atomic<int> calls{0};
    ThreadWorker worker(2); // the newer check runs while the older one waits
    PermissionsCardModel model(
        {}, worker,
        [&](const QSet<QString> &) {
            PermissionsCardModel::Snapshot s;
            if (calls.fetch_add(1) == 0) {
                firstStarted.release();
                firstMayFinish.acquire();
                s.calendars = PermissionsCardModel::Status::denied;
            } else {
                s.calendars = PermissionsCardModel::Status::allowed;
            }
            return s;
        });
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    firstStarted.acquire();
    model.refresh();
    ASSERT_TRUE(reset.wait(30000));
    EXPECT_EQ(model.index(0).data(PermissionsCardModel::LabelRole).toString(), "Allowed");
    // The first check's answer comes back last and changes nothing.
    firstMayFinish.release();
    ASSERT_TRUE(worker.settle());
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.index(0).data(PermissionsCardModel::LabelRole).toString(), "Allowed");
}

TEST(PermissionsCard, EachBrowserIsProbedByTheIdItRunsUnderHere)
{
    // What the browser bridge answers: connected 0, set up -1743, not set up -1744.
    class BridgeAnswers : public FakeScriptRunner
    {
    public:
        int automationPermission(const QString &appId, bool isBrowser, bool isRunning) const override
        {
            QMutexLocker lock(&askedMutex);
            asked.append(appId);
            if (!isRunning)
                return NotRunning;
            if (!isBrowser)
                return 0;
            return appId == "chromium" ? 0 : appId == "google-chrome" ? NotPermitted : WouldRequireConsent;
        }
        mutable QMutex askedMutex;
        mutable QStringList asked;
    };
    FakeWorkspace workspace;
    workspace.installed = {{"google-chrome", "Google Chrome", "/usr/share/applications/google-chrome.desktop", {}},
                           {"chromium", "Chromium", "/usr/share/applications/chromium.desktop", {}}};
    workspace.apps = {FakeWorkspace::app(10, "chromium", "Chromium"), FakeWorkspace::app(11, "google-chrome", "Google Chrome")};
    FakeEventStore events;
    FakeNotifier notifier;
    BridgeAnswers scripts;
    ThreadWorker checks;
    PermissionsCardModel model({&workspace, &events, &notifier, &scripts}, checks);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    ASSERT_TRUE(reset.wait(30000));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::TitleRole).toString(), "Google Chrome");
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::LabelRole).toString(), "Not allowed");
    // Its tabs close only once its extension is connected: the row says so instead of promising it.
    EXPECT_EQ(model.index(3).data(PermissionsCardModel::DetailRole).toString(),
              "Closes blocked tabs, counts site time once the Sarvel extension is connected");
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::TitleRole).toString(), "Chromium");
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::DetailRole).toString(), "Closes blocked tabs, counts site time");
    EXPECT_EQ(model.index(4).data(PermissionsCardModel::LabelRole).toString(), "Allowed");
    QMutexLocker lock(&scripts.askedMutex);
    EXPECT_EQ(scripts.asked, (QStringList{"google-chrome", "chromium"}));
}
