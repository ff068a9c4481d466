pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// One assignment in a day column; its bottom edge marks when it is due. Clicking it opens the
// details when the graph allows it.
Item {
    id: flag
    property var flagData
    property bool selectable: false
    signal selected(string assignmentID)

    enabled: selectable
    Accessible.role: Accessible.Button
    Accessible.name: flagData.accessibleLabel
    Accessible.description: "Shows the assignment's details"
    Accessible.onPressAction: if (flag.selectable) flag.selected(flag.flagData.assignmentID)
    SarvelToolTip { shown: area.containsMouse; text: flag.flagData.tooltip }

    CardShape {
        // Shadow.
        anchors.fill: face
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: 5
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    CardShape {
        id: face
        anchors.fill: parent
        radius: 5
        borderInside: true
        color: Qt.rgba(0.89, 0.26, 0.22, 0.92)
        borderWidth: 1
        borderColor: Ink.white(area.containsMouse ? 0.55 : 0)
        clip: true
        Column {
            x: 6
            width: parent.width - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Row {
                spacing: 4
                width: parent.width
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8
                    name: "graduationcap.fill"; pointSize: 8
                    color: "white"
                }
                Text {
                    width: parent.width - 12
                    text: flag.flagData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppFont.appFont(10, AppFont.Semibold)
                    color: "white"
                }
            }
            Text {
                visible: flag.flagData.showsSecondLine
                width: parent.width
                text: flag.flagData.secondLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.appFont(9, AppFont.Regular)
                color: Ink.textBody
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: flag.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (flag.selectable) flag.selected(flag.flagData.assignmentID)
    }
}
