import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The expanded sidebar: header, the page rows with the sliding highlight, and the profile card
// at its foot.
Item {
    id: sidebar
    objectName: "expandedSidebar"
    SidebarModel { id: rows }

    // Header: the logo's place with its glow, the name and the line under it.
    Row {
        id: header
        x: 20
        y: 42
        spacing: 12
        Item {
            width: 36
            height: 36
            Item {
                id: glowSource
                anchors.centerIn: parent
                width: 60; height: 60
                visible: false
                Rectangle {
                    anchors.centerIn: parent
                    width: 36; height: 36; radius: 18
                    color: rows.headerAccent
                    opacity: 0.25
                }
            }
            GE.FastBlur {
                anchors.centerIn: parent
                width: 60; height: 60
                source: glowSource
                radius: 16
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text { text: "Sarvel"; color: "white"; font: AppFont.appFont(16, AppFont.Bold) }
            Text { text: "Focus for Linux"; color: Ink.textTertiary; font: AppFont.appFont(11, AppFont.Medium) }
        }
    }

    ListView {
        id: list
        objectName: "sidebarRows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 24; bottom: card.top; leftMargin: 10; rightMargin: 10 }
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rows
        interactive: contentHeight > height
        currentIndex: rows.selectedRow
        // The pill is placed here, not by the list: it springs to a newly selected row, appears
        // on its first row at once, and stands on its row when the rows are laid out again.
        highlightFollowsCurrentItem: false
        highlight: GlassPill {
            id: pill
            objectName: "sidebarPill"
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            readonly property Item row: list.currentIndex >= 0 ? list.currentItem : null // qmllint disable unqualified
            // The pill stands on a row, so the next row is reached by the spring.
            property bool placed: false
            cornerRadius: 10
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            width: list.width // qmllint disable unqualified
            height: row ? row.height : 0
            visible: row !== null
            Behavior on y {
                id: slide
                enabled: false
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                SpringAnimation { spring: rows.selectionSpring; damping: rows.selectionSpringDamping; epsilon: 0.25 } // qmllint disable unqualified
            }
            // Decided before the move, so the move reads the choice whatever the binding order.
            function moveTo(slides) {
                if (!row) {
                    placed = false
                    return
                }
                slide.enabled = slides && placed && !Motion.reduceMotion
                y = row.y
                placed = true
            }
            onRowChanged: moveTo(true)
            Component.onCompleted: moveTo(false)
            Connections {
                target: pill.row
                function onYChanged() { pill.moveTo(false) }
            }
        }
        delegate: Item {
            id: entry
            required property int index
            required property string title
            required property string icon
            required property bool isSelected
            required property string accent
            required property string liveText
            required property bool isDivider
            width: ListView.view.width
            height: isDivider ? 17 : navRow.implicitHeight
            SectionDivider {
                visible: entry.isDivider
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 14 }
            }
            SidebarNavItem {
                id: navRow
                visible: !entry.isDivider
                anchors.fill: parent
                title: entry.title
                icon: entry.icon
                isSelected: entry.isSelected
                accent: entry.accent
                liveText: entry.liveText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onActivated: rows.activate(entry.index) // qmllint disable unqualified
            }
        }
    }

    SidebarProfileCard {
        id: card
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 14; rightMargin: 14; bottomMargin: 20 }
        height: 224
    }
}
