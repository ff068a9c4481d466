import QtQuick
import Sarvel

// The pages of the window's content panel, one component each, so that a page joins the window
// with a one-line change here. Pages not built yet show their sidebar title.
QtObject {
    property Component dashboard: Component { MeboDashboardView {} }
    property Component focus: Component { MeboFocusSessionView {} }
    property Component assistant: Component { PagePlaceholder { title: "Assistant" } }
    property Component calendar: Component { MeboCalendarTimelineView {} }
    property Component analytics: Component { HabitTrackerView {} }
    property Component usage: Component { UsageAnalyticsView {} }
    property Component artifacts: Component { MeboProjectStudioView {} }
    property Component settings: Component { MeboSettingsView {} }
    property Component admin: Component { AdminConsoleView {} }
    property Component intro: Component { SessionIntroView {} }
    property Component countdown: Component { FocusCountdownView {} }
}
