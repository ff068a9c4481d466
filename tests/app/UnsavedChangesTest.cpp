// A change made while the disk was full reaches its file once there is room, whichever way the
// application then ends, rests or changes account: every store of the application, through its
// own wiring, on a real file system of its own (a small tmpfs) filled to its last block.
#include "AppGraph.h"
#include "FullFileSystem.h"
#include "QmlEngineHost.h"
#include "TestFiles.h"
#include "TrayRester.h"

#include "account/CurrentAccount.h"
#include "assistant/AssistantHistoryStore.h"
#include "foundation/Clock.h"
#include "foundation/DayKey.h"
#include "foundation/SaveNotice.h"
#include "foundation/WebScheduler.h"
#include "habits/HabitStore.h"
#include "home/AuthGateModel.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/AppCommands.h"
#include "session/AppQuit.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "session/TrayRest.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <functional>
#include <memory>

namespace unsaved {

const QString kAccount = QStringLiteral("acct-1");

class UnsavedChangesGraph : public AppGraph
{
protected:
    void SetUp() override
    {
        if (!fs.mounted())
            GTEST_SKIP() << "a tmpfs of the test's own cannot be mounted here (it takes root, as CI runs)";
        // The quit's permission and reason are the process's: each test starts as a launch does.
        AppQuit::resetForTesting();
        services.clock = &clock;
        AppGraph::SetUp();
        if (HasFatalFailure())
            return;
        AppQuit::setTerminateHandler([this] { services.quit->requestQuit(); });
        services.quit->terminate = [this] { ++terminated; };
        services.quit->showWindow = [] {};
        // The account signed in, its stores switched to it as the gate does.
        services.gate->activation().run(kAccount);
        ASSERT_EQ(services.account->userID(), kAccount);
    }
    void TearDown() override
    {
        rester.reset();
        views.reset();
        AppGraph::TearDown();
        AppQuit::resetForTesting();
    }
    QString root() const override { return fs.path(); }

    // Takes the last free block; what is written from now on fails until `fs.makeRoom()`.
    void fillTheDisk()
    {
        services.prefs->flush();
        ASSERT_TRUE(fs.fill());
    }

    // The copy in the tray, deciding when it rests (it never starts afresh here).
    void watchTheRest()
    {
        views = std::make_unique<QmlEngineHost>([] { return new QQmlEngine(); });
        rester = std::make_unique<TrayRester>(services, views.get(), nullptr, &scheduler);
        QObject::disconnect(rester->policy(), &TrayRest::restDue, rester.get(), nullptr);
    }

public:
    AppServices &app() { return services; }

    // A front application measured for a minute and a second: the tracker's minute save.
    void measureScreenTime()
    {
        workspace.front = FakeWorkspace::app(10, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
        services.screenUsage->start();
        for (int i = 0; i < 61; ++i) {
            clock.advanceSeconds(1);
            services.screenUsage->tick();
        }
    }

    FullFileSystem fs{"8m"};
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
    ManualWebScheduler scheduler;
    std::unique_ptr<QmlEngineHost> views;
    std::unique_ptr<TrayRester> rester;
    int terminated = 0;
};

// One store: the change made while the disk is full, the file it belongs in, and whether the
// file holds it.
struct Store
{
    const char *name;
    std::function<void(UnsavedChangesGraph &)> change;
    std::function<QString(const AppServices &)> file;
    std::function<bool(const QByteArray &)> holds;
};

const QList<Store> &stores()
{
    static const QList<Store> all{
        {"preferences",
         [](UnsavedChangesGraph &t) {
             t.app().prefs->setValue(QStringLiteral("assistant.holdKey"), QStringLiteral("rightOption"));
             t.app().prefs->flush();
         },
         [](const AppServices &s) { return s.prefs->path(); }, [](const QByteArray &b) { return b.contains("rightOption"); }},
        {"notes",
         [](UnsavedChangesGraph &t) {
             t.app().state->addNote();
             t.app().state->updateNote(t.app().state->noteList().first().id, QStringLiteral("Lab"),
                                       QStringLiteral("Titration results"));
         },
         [](const AppServices &s) { return s.state->accountFileURL(QStringLiteral("notes")); },
         [](const QByteArray &b) { return b.contains("Titration results"); }},
        {"focusSteps", [](UnsavedChangesGraph &t) { t.app().state->addMilestone(QStringLiteral("Outline the essay")); },
         [](const AppServices &s) { return s.state->accountFileURL(QStringLiteral("milestones")); },
         [](const QByteArray &b) { return b.contains("Outline the essay"); }},
        {"statistics", [](UnsavedChangesGraph &t) { t.app().state->recordDistractions(7); },
         [](const AppServices &s) { return s.state->accountFileURL(QStringLiteral("stats")); },
         [](const QByteArray &b) {
             return QJsonDocument::fromJson(b).object().value("distractionsByDay").toObject().value("2026-03-04").toDouble() == 7;
         }},
        {"runningSession",
         [](UnsavedChangesGraph &t) {
             t.app().state->setIsCommitmentModeOn(false);
             t.app().state->startSession(QStringLiteral("Lab report"), 25, QString(), false);
         },
         [](const AppServices &s) { return s.state->accountFileURL(QStringLiteral("session")); },
         [](const QByteArray &b) { return b.contains("Lab report"); }},
        {"habits",
         [](UnsavedChangesGraph &t) {
             Habit h;
             h.id = QUuid::createUuid();
             h.name = QStringLiteral("Stretch");
             h.createdAt = t.clock.now();
             t.app().habits->add(h);
         },
         [](const AppServices &) { return HabitStore::filePath(kAccount); },
         [](const QByteArray &b) { return b.contains("Stretch"); }},
        {"screenTime", [](UnsavedChangesGraph &t) { t.measureScreenTime(); },
         [](const AppServices &s) { return s.screenUsage->storeURL(); },
         [](const QByteArray &b) { return b.contains("org.gnome.TextEditor"); }},
        {"assistantHistory",
         [](UnsavedChangesGraph &t) {
             t.app().assistantHistory->record({QUuid::createUuid(), true, QStringLiteral("What is a mole?"), t.clock.now()},
                                              QUuid::createUuid());
         },
         [](const AppServices &s) { return s.assistantHistory->filePath(); },
         [](const QByteArray &b) { return b.contains("What is a mole?"); }},
    };
    return all;
}

const Store &storeNamed(const std::string &name)
{
    for (const Store &s : stores()) {
        if (name == s.name)
            return s;
    }
    ADD_FAILURE() << "no store " << name;
    return stores().first();
}

// --- Ways out of the process

enum class Way { CtrlQ, PowerOff, Rest };

class UnsavedChangesOnTheWayOut : public UnsavedChangesGraph, public ::testing::WithParamInterface<std::tuple<std::string, Way>>
{};

std::string wayName(Way w)
{
    switch (w) {
    case Way::CtrlQ:
        return "CtrlQ";
    case Way::PowerOff:
        return "PowerOff";
    case Way::Rest:
        return "Rest";
    }
    return {};
}

} // namespace unsaved

using UnsavedChangesOnTheWayOut = unsaved::UnsavedChangesOnTheWayOut;

// Filled, changed, room again, then the way out: the change is in its file. The running session
// is kept only by a quit that keeps it (a power-off); a quit the student asked for forgets it,
// and no retry brings it back. The tray copy never rests while a change fails.
TEST_P(UnsavedChangesOnTheWayOut, TheChangeIsInItsFile)
{
    const unsaved::Store &store = unsaved::storeNamed(std::get<0>(GetParam()));
    const unsaved::Way way = std::get<1>(GetParam());
    const bool session = std::string(store.name) == "runningSession";
    if (way == unsaved::Way::Rest)
        watchTheRest();

    fillTheDisk();
    ASSERT_FALSE(HasFatalFailure());
    store.change(*this);
    const QString file = store.file(services);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(services.saveNotice->isFailing()) << "the change was saved on a full disk";
    ASSERT_FALSE(store.holds(readFile(file)));
    if (way == unsaved::Way::Rest) {
        EXPECT_TRUE(rester->policy()->holds().contains(QStringLiteral("save")))
            << "the tray copy may rest while only its memory holds a change";
    }

    fs.makeRoom();
    switch (way) {
    case unsaved::Way::CtrlQ:
        services.commands->trigger(QStringLiteral("file.quit"));
        EXPECT_EQ(terminated, 1);
        break;
    case unsaved::Way::PowerOff:
        services.quit->powerOffRequested();
        services.quit->terminationRequested();
        EXPECT_EQ(terminated, 1);
        break;
    case unsaved::Way::Rest:
        EXPECT_TRUE(rester->saveForRest());
        EXPECT_FALSE(rester->policy()->holds().contains(QStringLiteral("save")));
        break;
    }
    if (session && way == unsaved::Way::CtrlQ)
        EXPECT_FALSE(QFile::exists(file)) << "the quit forgets the running session, and the retry brings nothing back";
    else
        EXPECT_TRUE(store.holds(readFile(file))) << readFile(file).left(300).toStdString();
    EXPECT_FALSE(services.saveNotice->isFailing());
}

namespace unsaved {
std::vector<std::tuple<std::string, Way>> waysOut()
{
    std::vector<std::tuple<std::string, Way>> cells;
    for (const Store &s : stores()) {
        for (Way w : {Way::CtrlQ, Way::PowerOff, Way::Rest}) {
            // A running session holds the rest: there is none to take.
            if (std::string(s.name) == "runningSession" && w == Way::Rest)
                continue;
            cells.emplace_back(s.name, w);
        }
    }
    return cells;
}
} // namespace unsaved

INSTANTIATE_TEST_SUITE_P(EveryStore, UnsavedChangesOnTheWayOut, ::testing::ValuesIn(unsaved::waysOut()), [](const auto &info) {
    return std::get<0>(info.param) + "_" + unsaved::wayName(std::get<1>(info.param));
});

// --- Ways out of the account

namespace unsaved {
enum class Leave { SignOut, AnotherAccount };

class UnsavedChangesOfAnAccount : public UnsavedChangesGraph, public ::testing::WithParamInterface<std::tuple<std::string, Leave>>
{};
} // namespace unsaved

using UnsavedChangesOfAnAccount = unsaved::UnsavedChangesOfAnAccount;

// The account that goes keeps what it could not save: its stores are written before they let it
// go, at the sign-out and in the next account's activation, before its scope moves on.
TEST_P(UnsavedChangesOfAnAccount, TheChangeIsInTheOldAccountsFile)
{
    const unsaved::Store &store = unsaved::storeNamed(std::get<0>(GetParam()));
    const unsaved::Leave leave = std::get<1>(GetParam());
    fillTheDisk();
    ASSERT_FALSE(HasFatalFailure());
    store.change(*this);
    const QString file = store.file(services);
    ASSERT_TRUE(services.saveNotice->isFailing());
    fs.makeRoom();
    if (leave == unsaved::Leave::SignOut)
        emit services.gate->accountLeft(unsaved::kAccount);
    else
        services.gate->activation().run(QStringLiteral("acct-2"));
    EXPECT_TRUE(store.holds(readFile(file))) << "the account's change was lost as it went";
    EXPECT_FALSE(services.saveNotice->isFailing());
}

namespace unsaved {
std::vector<std::tuple<std::string, Leave>> waysOutOfTheAccount()
{
    std::vector<std::tuple<std::string, Leave>> cells;
    for (const char *name : {"habits", "assistantHistory", "screenTime", "notes"}) {
        cells.emplace_back(name, Leave::SignOut);
        cells.emplace_back(name, Leave::AnotherAccount);
    }
    return cells;
}
} // namespace unsaved

INSTANTIATE_TEST_SUITE_P(PerAccountStores, UnsavedChangesOfAnAccount, ::testing::ValuesIn(unsaved::waysOutOfTheAccount()),
                         [](const auto &info) {
                             return std::get<0>(info.param) +
                                 (std::get<1>(info.param) == unsaved::Leave::SignOut ? "_SignOut" : "_AnotherAccount");
                         });
