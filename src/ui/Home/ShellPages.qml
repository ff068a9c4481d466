import QtQuick
import Sarvel

// The pages of the window's content panel, one component each, named by the page ids of the
// table in foundation/Pages.cpp (a QML test checks that every page there has one here), with the
// session intro and the countdown.
QtObject {
    property Component dashboard: Component { MeboDashboardView {} }
    property Component focus: Component { MeboFocusSessionView {} }
    property Component assistant: Component { AssistantView {} }
    property Component calendar: Component { MeboCalendarTimelineView {} }
    property Component analytics: Component { HabitTrackerView {} }
    property Component usage: Component { UsageAnalyticsView {} }
    property Component artifacts: Component { MeboProjectStudioView {} }
    property Component settings: Component { MeboSettingsView {} }
    property Component admin: Component { AdminConsoleView {} }
    property Component intro: Component { SessionIntroView {} }
    property Component countdown: Component { FocusCountdownView {} }
}
