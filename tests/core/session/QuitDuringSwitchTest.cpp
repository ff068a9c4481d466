#include "SessionFixture.h"

#include "session/QuitController.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// A shortcuts tool whose "on" run lasts until the test lets it finish.
const char *const kSlowOnTool = R"SH(#!/bin/sh
D='%1'
echo "$*" >> "$D/calls"
case "$1" in
list) printf 'Sarvel Focus On\nSarvel Focus Off\n';;
run) if [ "$2" = "Sarvel Focus On" ]; then while [ ! -f "$D/release" ]; do sleep 0.02; done; fi;;
esac
exit 0
)SH";
} // namespace

class QuitDuringSwitchTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        QFile f(QDir(root()).filePath("shortcuts"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString::fromUtf8(kSlowOnTool).arg(root()).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        prefs()->setValue("shortcuts.toolPath", f.fileName());
        quit = std::make_unique<QuitController>(QuitController::Services{state.get(), focus.get()});
        quit->terminate = [this] { ++terminated; };
    }
    void TearDown() override
    {
        writeFile(QDir(root()).filePath("release"), "");
        quit.reset();
        SessionTest::TearDown();
    }
    QStringList runs() const
    {
        QFile f(QDir(root()).filePath("calls"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^run "));
    }
    std::unique_ptr<QuitController> quit;
    int terminated = 0;
};

TEST_F(QuitDuringSwitchTest, AQuitWhileOnIsRunningWaitsForItThenSwitchesOff)
{
    focus->activate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() == QStringList{"run Sarvel Focus On"}; }, 10000));
    ASSERT_FALSE(focus->isFocusActive());

    quit->requestQuit();
    EXPECT_EQ(terminated, 0);

    writeFile(QDir(root()).filePath("release"), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminated == 1; }, 10000));
    EXPECT_FALSE(focus->isFocusActive());
    EXPECT_EQ(runs(), (QStringList{"run Sarvel Focus On", "run Sarvel Focus Off"}));
}

TEST_F(QuitDuringSwitchTest, DoNotDisturbLeftOnByAKilledRunIsSwitchedOffAtTheNextLaunch)
{
    writeFile(QDir(root()).filePath("release"), "");
    bool done = false;
    focus->activate([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_TRUE(focus->isFocusActive());

    // The process is killed here; the next launch starts with a fresh service.
    focus = std::make_unique<FocusModeForTests>();
    EXPECT_FALSE(focus->isFocusActive());
    focus->repairAfterCrash();
    EXPECT_TRUE(focus->isFocusActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !focus->isFocusActive(); }, 10000));
    EXPECT_EQ(runs(), (QStringList{"run Sarvel Focus On", "run Sarvel Focus Off"}));

    // Nothing left to repair: no run at all.
    focus = std::make_unique<FocusModeForTests>();
    focus->repairAfterCrash();
    EXPECT_FALSE(focus->isFocusActive());
    EXPECT_EQ(runs().size(), 2);
}
