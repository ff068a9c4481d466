import QtQuick
import QtQuick.Controls
import Sarvel

// The upcoming assignments of the linked source, turned into a focus session in three steps:
// pick one, set a time limit, start. Everything it shows comes from its cardModel.
Item {
    id: assignmentsCard
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: cardModel

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 48

    AssignmentsCardModel { id: cardModel }
    Component.onCompleted: cardModel.appear()

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: assignmentsCard.width - 48
        spacing: 14

        // Header.
        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, 28)
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                text: "CANVAS ASSIGNMENTS"
                font.family: AppFont.appFont(11, AppFont.Bold).family
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 1
                color: Ink.textCaption
            }
            Row {
                visible: cardModel.isLinked
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                LogoTraceLoader {
                    visible: cardModel.isLoading
                    anchors.verticalCenter: parent.verticalCenter
                    size: 16; strokeWidth: 9; loopDurationSeconds: 1.4; fillFadeSeconds: 0.35
                    ariaLabel: "Loading"
                }
                Item {
                    objectName: "refreshAssignments"
                    width: 20; height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !cardModel.isLoading
                    opacity: enabled ? 1 : 0.4
                    Accessible.role: Accessible.Button
                    Accessible.name: "Refresh assignments"
                    Accessible.onPressAction: if (enabled) cardModel.refresh()
                    SarvelToolTip { shown: refreshArea.containsMouse; text: "Refresh assignments" }
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 12; height: 12
                        name: "arrow.clockwise"; pointSize: 12
                        color: Ink.textSecondary
                    }
                    MouseArea {
                        id: refreshArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: cardModel.refresh()
                    }
                }
                Text {
                    objectName: "unlinkAssignments"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Unlink"
                    font: AppFont.appFont(11, AppFont.Medium)
                    color: Ink.textCaption
                    Accessible.role: Accessible.Button
                    Accessible.name: "Unlink Canvas"
                    Accessible.onPressAction: cardModel.unlink()
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: cardModel.unlink()
                    }
                }
            }
        }

        // Not linked.
        Text {
            visible: !cardModel.isLinked
            width: parent.width
            text: "Link Canvas or Google Classroom to see your upcoming assignments here. Pick one, set a time limit, and start focusing."
            wrapMode: Text.WordWrap
            font: AppFont.appFont(13, AppFont.Regular)
            color: Ink.textSecondary
        }
        BorderGlowButton {
            objectName: "linkCanvas"
            visible: !cardModel.isLinked
            accent: assignmentsCard.accent
            isProminent: true
            accessibleName: "Link Canvas or Classroom"
            onClicked: linkSheet.open()
            Row {
                leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9
                spacing: 8
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12; height: 12
                    name: "graduationcap.fill"; pointSize: 12
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Link Canvas or Classroom"
                    font: AppFont.appFont(13, AppFont.Bold)
                    color: "white"
                }
            }
        }

        // Linked.
        Text {
            visible: cardModel.isLinked && cardModel.errorText.length > 0
            width: parent.width
            text: cardModel.errorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(12, AppFont.Regular)
            color: assignmentsCard.accent
        }
        Repeater {
            model: cardModel
            delegate: AssignmentRow {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: column.width // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: assignmentsCard.accent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                card: cardModel // qmllint disable unqualified
            }
        }
        Text {
            visible: cardModel.statusText.length > 0
            text: cardModel.statusText
            font: AppFont.appFont(13, AppFont.Regular)
            color: Ink.textCaption
        }
        Item {
            visible: cardModel.footer === AssignmentsCardModel.Undo
            width: parent.width
            height: undoAction.implicitHeight
            SymbolIcon {
                id: undoMark
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12
                name: "checkmark.circle.fill"; pointSize: 12
                color: assignmentsCard.accent
            }
            Text {
                anchors.left: undoMark.right
                anchors.leftMargin: 8
                anchors.right: undoAction.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: cardModel.undoText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.appFont(12, AppFont.Regular)
                color: Ink.textLabel
            }
            QuietAction {
                id: undoAction
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Undo"
                Accessible.name: cardModel.undoAccessibleName
                onClicked: cardModel.undo()
            }
        }
        Item {
            visible: cardModel.footer === AssignmentsCardModel.Count
            width: parent.width
            height: showAgain.implicitHeight
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: cardModel.countText
                font: AppFont.appFont(12, AppFont.Regular)
                color: Ink.textCaption
            }
            QuietAction {
                id: showAgain
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Show them again"
                onClicked: cardModel.showAgain()
            }
        }
    }

    Popup {
        id: linkSheet
        objectName: "assignmentsLinkSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: linkSheet.visible; scope: linkSheet.contentItem }
        focus: true
        padding: 0
        background: null
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        contentItem: Loader {
            // A new sheet each time it opens, so its fields start empty and a Google sign-in it
            // started ends with it.
            active: linkSheet.visible
            focus: true
            sourceComponent: LinkCanvasSheet {
                focus: true
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onCloseRequested: linkSheet.close() // qmllint disable unqualified
            }
        }
    }
}
