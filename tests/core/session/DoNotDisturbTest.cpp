#include "EventLoopWait.h"
#include "SessionFixture.h"

#include "foundation/Preferences.h"

#include <QDir>

namespace {

// A shortcuts tool that lists what the file "installed" holds and logs every call.
const char *const kTool = R"SH(#!/bin/sh
D='%1'
printf '%s\n' "$*" >> "$D/calls"
case "$1" in
list) [ -f "$D/installed" ] && cat "$D/installed"; exit 0;;
run) exit 0;;
can-switch) [ -f "$D/no-switch" ] && { echo "This desktop has no Do Not Disturb switch Sarvel can use." >&2; exit 1; }; exit 0;;
esac
exit 64
)SH";

class DoNotDisturbTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        dir = QDir(root()).filePath("tool");
        QDir().mkpath(dir);
        const QString tool = QDir(dir).filePath("shortcuts");
        writeFile(tool, QString::fromUtf8(kTool).arg(dir).toUtf8());
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        prefs()->setValue("shortcuts.toolPath", tool);
    }
    void install(const QStringList &names) { writeFile(QDir(dir).filePath("installed"), (names.join('\n') + '\n').toUtf8()); }
    QStringList calls() const
    {
        QFile f(QDir(dir).filePath("calls"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString dir;
};

TEST_F(DoNotDisturbTest, DecidedOnTheAnswerOfTheFreshCheck)
{
    // The last check found nothing, but the shortcuts have been added since.
    focus->setSetupStateForTest(FocusModeManager::NotSetUp);
    install({FocusModeManager::onShortcutName, FocusModeManager::offShortcutName});
    QSignalSpy on(focus.get(), &FocusModeManager::isFocusActiveChanged);
    startRunning();
    ASSERT_TRUE(on.wait(10000));
    EXPECT_TRUE(focus->isFocusActive());
    EXPECT_EQ(focus->setupState(), FocusModeManager::Ready);
    EXPECT_EQ(calls(), (QStringList{"list", "can-switch", "list", "run " + FocusModeManager::onShortcutName}));
}

TEST_F(DoNotDisturbTest, AnEarlierReadyDoesNotSwitchItOnWhenTheShortcutsAreGone)
{
    focus->setSetupStateForTest(FocusModeManager::Ready);
    install({});
    QSignalSpy checked(focus.get(), &FocusModeManager::setupChecked);
    startRunning();
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(focus->setupState(), FocusModeManager::NotSetUp);
    QCoreApplication::processEvents();
    EXPECT_FALSE(focus->isFocusActive());
    EXPECT_EQ(calls(), (QStringList{"list", "can-switch"}));
}

// Where the desktop has no switch, a session leaves it alone: nothing is run that can only fail.
TEST_F(DoNotDisturbTest, ADesktopWithoutASwitchIsNotAskedToSwitch)
{
    install({FocusModeManager::onShortcutName, FocusModeManager::offShortcutName});
    writeFile(QDir(dir).filePath("no-switch"), "");
    QSignalSpy checked(focus.get(), &FocusModeManager::setupChecked);
    startRunning();
    ASSERT_TRUE(checked.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(focus->setupState(), FocusModeManager::Ready);
    EXPECT_TRUE(focus->lacksSwitch());
    EXPECT_FALSE(focus->canSwitchOn());
    EXPECT_FALSE(focus->isFocusActive());
    EXPECT_FALSE(focus->lastError().has_value());
    EXPECT_EQ(calls(), (QStringList{"list", "can-switch"}));

    // Where a switch turns up later (a notification server started), the next check finds it.
    QFile::remove(QDir(dir).filePath("no-switch"));
    bool done = false;
    focus->refreshSetupState([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(focus->lacksSwitch());
    EXPECT_TRUE(focus->canSwitchOn());
}

TEST_F(DoNotDisturbTest, ASessionStoppedBeforeTheAnswerLeavesItOff)
{
    install({FocusModeManager::onShortcutName, FocusModeManager::offShortcutName});
    QSignalSpy checked(focus.get(), &FocusModeManager::setupChecked);
    state->setIsCommitmentModeOn(false);
    startRunning();
    state->completeSession(true);
    ASSERT_TRUE(checked.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(calls().contains("run " + FocusModeManager::onShortcutName)) << calls().join(", ").toStdString();
}

} // namespace
