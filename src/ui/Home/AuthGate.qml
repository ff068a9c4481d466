import QtQuick
import Sarvel

// Switches the window between loading, sign-in, consent and the main content.
Rectangle {
    color: "#0b0b0f"
    Text {
        visible: !pages.active
        anchors.centerIn: parent
        text: "Sarvel"
        color: "#f2f2f7"
        font: AppFont.appFont(40, AppFont.Black)
    }
    // The pages reached so far by their tab.
    Loader {
        id: pages
        anchors.fill: parent
        active: MeboAppStateManager.selectedTab === "analytics"
        sourceComponent: Component { HabitTrackerView {} }
    }
}
