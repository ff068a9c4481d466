#pragma once

#include "AppServices.h"

#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "foundation/SaveNotice.h"
#include "session/WindowTitleBar.h"

// What the application builds for the views' looks (the reduce-motion reading, the intro cover,
// the title bar, the notice of unsaved changes), built by the application's own step on the test's preferences, and so shared
// as the application shares them. Taking it down unshares them.
class DesignServicesForTests
{
public:
    explicit DesignServicesForTests(Preferences *prefs)
    {
        m_app.prefs = prefs;
        m_app.buildLooks(nullptr);
        motion = m_app.motion;
        introCover = m_app.introCover;
        titleBar = m_app.titleBar;
        saveNotice = m_app.saveNotice;
    }
    ~DesignServicesForTests()
    {
        SaveNotice::setShared(nullptr);
        WindowTitleBar::setShared(nullptr);
        IntroCover::setShared(nullptr);
        MotionPreference::setShared(nullptr);
    }
    DesignServicesForTests(const DesignServicesForTests &) = delete;
    DesignServicesForTests &operator=(const DesignServicesForTests &) = delete;

private:
    AppServices m_app; // owns what the step built; declared first, so it goes last

public:
    MotionPreference *motion = nullptr;
    IntroCover *introCover = nullptr;
    WindowTitleBar *titleBar = nullptr;
    SaveNotice *saveNotice = nullptr;
};
