import QtQuick
import QtQuick.Controls
import Sarvel

// Upcoming assignments to choose the goal from, with search, refresh and the source's error.
Column {
    id: popover
    property string selectedID
    signal chosen(string id)
    width: 420

    AssignmentPickerModel {
        id: picker
        selectedID: popover.selectedID
        Component.onCompleted: follow(CanvasAPIManager)
    }
    Component.onCompleted: search.forceActiveFocus()

    Row {
        padding: 12
        spacing: 8
        width: parent.width
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            name: "magnifyingglass"
            pointSize: 13
            color: Ink.textCaption
        }
        TextField {
            id: search
            width: parent.width - 24 - 13 - 16 - 16
            placeholderText: "Search assignments or courses"
            font: AppFont.appFont(13)
            color: "white"
            background: null
            text: picker.query
            onTextChanged: picker.query = text
            onAccepted: {
                const id = picker.submit()
                if (id.length > 0)
                    popover.chosen(id)
            }
        }
        LogoTraceLoader {
            visible: picker.isLoading
            anchors.verticalCenter: parent.verticalCenter
            loading: picker.isLoading
            size: 16; strokeWidth: 9; loopDurationSeconds: 1.4; fillFadeSeconds: 0.35
            ariaLabel: "Loading"
        }
        SymbolIcon {
            visible: !picker.isLoading
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            name: "arrow.clockwise"
            pointSize: 13
            color: Ink.textCaption
            Accessible.role: Accessible.Button
            Accessible.name: "Refresh assignments"
            Accessible.onPressAction: CanvasAPIManager.refresh()
            SarvelToolTip { shown: refreshHover.hovered; text: "Refresh from Canvas" }
            HoverHandler { id: refreshHover }
            TapHandler { onTapped: CanvasAPIManager.refresh() }
        }
    }
    SectionDivider { width: parent.width }
    Text {
        visible: picker.errorMessage.length > 0
        width: parent.width
        leftPadding: 12; rightPadding: 12; topPadding: 10
        text: picker.errorMessage
        textFormat: Text.PlainText
        font: AppFont.appFont(11)
        color: "orange"
        wrapMode: Text.WordWrap
    }
    ListView {
        visible: picker.count > 0
        width: parent.width
        height: Math.min(300, contentHeight + 12)
        clip: true
        spacing: 2
        topMargin: 6; bottomMargin: 6; leftMargin: 6; rightMargin: 6
        model: picker
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: Item {
            id: entry
            required property string assignmentID
            required property string title
            required property string subtitle
            required property bool isSelected
            required property bool isHovered
            width: ListView.view.width - 12
            height: rowText.implicitHeight + 16
            Accessible.role: Accessible.Button
            Accessible.name: title
            Accessible.selected: isSelected
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Accessible.onPressAction: popover.chosen(entry.assignmentID) // qmllint disable unqualified
            CardShape {
                anchors.fill: parent
                radius: 8
                color: Ink.white(entry.isSelected ? 0.12 : entry.isHovered ? 0.07 : 0)
            }
            Column {
                id: rowText
                x: 10; y: 8
                width: parent.width - 44
                spacing: 2
                Text {
                    width: parent.width
                    text: entry.title
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: entry.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFont.appFont(11)
                    color: Ink.textCaption
                }
            }
            SymbolIcon {
                visible: entry.isSelected
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12
                name: "checkmark"
                pointSize: 12
                color: "white"
            }
            HoverHandler {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onHoveredChanged: hovered ? picker.hoverEntered(entry.assignmentID) : picker.hoverLeft(entry.assignmentID) // qmllint disable unqualified
            }
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            TapHandler { onTapped: popover.chosen(entry.assignmentID) } // qmllint disable unqualified
        }
    }
    Text {
        visible: picker.count === 0
        width: parent.width
        padding: 12
        text: picker.emptyMessage
        textFormat: Text.PlainText
        font: AppFont.appFont(12)
        color: Ink.textCaption
        wrapMode: Text.WordWrap
    }
}
