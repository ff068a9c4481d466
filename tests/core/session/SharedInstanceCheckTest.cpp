// A shared instance read before the application installed one stops the program the way a failed
// assert would, naming the class, in a build without asserts (NDEBUG, as CI builds) as in any
// other. Each case runs the read in a child process of this test program.
#include "platform/Workspace.h"
#include "session/MeboAppStateManager.h"

#include <QtGlobal>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

TEST(SharedInstanceCheck, AReadBeforeInstallAbortsWithTheClassName)
{
    // The child starts this program afresh rather than forking a process with Qt's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message goes to the child's error stream even where Qt would hand it to the journal.
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    const struct
    {
        const char *name;
        std::function<void()> read;
    } cases[] = {
        {"Workspace",
         [] {
             Workspace::setShared(nullptr);
             Workspace::shared();
         }},
        {"MeboAppStateManager",
         [] {
             MeboAppStateManager::setShared(nullptr);
             MeboAppStateManager::shared();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(c.read(), testing::KilledBySignal(SIGABRT),
                    std::string(c.name) + "::shared\\(\\) was read before the application installed one");
    }
    qunsetenv("QT_FORCE_STDERR_LOGGING");
}
