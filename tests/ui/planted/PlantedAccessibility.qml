import QtQuick
import QtWebEngine
import Sarvel
import SarvelPlanted

// A test-only view with the faults the accessibility bus check exists for, each beside the same
// control built the way the views build it, which the bus tells whole (AccessibilityScreens reads
// them there):
// - a selected row told through an interface that drops its states, as buttons were told before
//   their selected state was passed on (`SilentRow`, the test's own), beside a selected row;
// - a tile whose value is set in QML and told nowhere, as the blocked-app tiles were built, beside
//   a blocked-app tile;
// - a web page that is only a picture whose view stands under an ignored item, which hands its
//   children on to the tree, beside a picture page of the design system.
// And a slider, whose value and range the bus tells.
Column {
    spacing: 16

    Row {
        spacing: 16
        SilentRow {
            objectName: "plantedSilentRow"
            width: 160; height: 32
            Accessible.role: Accessible.Button
            Accessible.name: "Overview"
            Accessible.selected: true
        }
        PlainButton {
            objectName: "cleanSelectedRow"
            width: 160; height: 32
            accessibleName: "Engagement"
            Accessible.selected: true
            Text { text: "Engagement"; color: "white" }
        }
    }

    Row {
        spacing: 16
        Item {
            id: oldTile
            objectName: "plantedValuedTile"
            property string accessibleValue: "Blocked"
            signal clicked()
            width: 96; height: 78
            Accessible.role: Accessible.Button
            Accessible.name: "Discord"
            Accessible.description: "Keeps it open during sessions"
            Accessible.onPressAction: oldTile.clicked()
            MouseArea { anchors.fill: parent; onClicked: oldTile.clicked() }
        }
        BlockedAppTile {
            objectName: "cleanValuedTile"
            name: "Steam"
            isBlocked: true
            accessibleValue: "Blocked"
            accessibleHint: "Keeps it open during sessions"
        }
    }

    Row {
        spacing: 16
        Item {
            width: 200; height: 100
            Accessible.ignored: true
            WebEngineView {
                objectName: "plantedIgnoredPage"
                anchors.fill: parent
                backgroundColor: "transparent"
                url: "data:text/html,<body style='margin:0'><svg width='200' height='100'><circle cx='50' cy='50' r='40' fill='violet'/></svg></body>"
            }
        }
        ReactBitsWebView {
            objectName: "cleanPicturePage"
            width: 200; height: 100
            page: "strands"
        }
    }

    AccentSlider {
        objectName: "cleanSlider"
        property int moves: 0
        width: 300
        accent: "violet"
        from: 5; to: 120; stepSize: 5
        value: 25
        Accessible.name: "Session duration in minutes"
        Accessible.description: value + " minutes"
        onMoved: moves++
    }
}
