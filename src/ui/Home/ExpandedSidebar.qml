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
        highlightFollowsCurrentItem: true
        currentIndex: rows.selectedRow
        highlightMoveDuration: Motion.duration(300)
        highlightResizeDuration: Motion.duration(300)
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        highlight: GlassPill { cornerRadius: 10; visible: list.currentIndex >= 0 } // qmllint disable unqualified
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
