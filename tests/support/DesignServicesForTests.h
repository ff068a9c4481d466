#pragma once

#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "session/WindowTitleBar.h"

// What the application builds for the views' looks (the reduce-motion reading, the intro cover,
// the title bar), on the test's preferences and shared as the application shares them. Taking
// it down unshares them.
class DesignServicesForTests
{
public:
    explicit DesignServicesForTests(Preferences *prefs) : motion(prefs)
    {
        MotionPreference::setShared(&motion);
        IntroCover::setShared(&introCover);
        WindowTitleBar::setShared(&titleBar);
    }
    ~DesignServicesForTests()
    {
        WindowTitleBar::setShared(nullptr);
        IntroCover::setShared(nullptr);
        MotionPreference::setShared(nullptr);
    }

    MotionPreference motion;
    IntroCover introCover;
    WindowTitleBar titleBar;
};
