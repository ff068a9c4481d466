pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The lineup editor card: the lineup as chips, a search and every installed application.
FocusScope {
    id: editor
    // A sheet in the window's layers: Tab stays inside it, and the keyboard goes back to its
    // opener when it closes.
    KeyLayer { open: editor.visible; scope: editor; fence: true }
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: model
    property bool shown: false

    width: 620
    height: column.implicitHeight + 56
    opacity: shown ? 1 : 0
    scale: shown || Motion.reduceMotion ? 1 : 0.97
    Behavior on opacity { SpringAnimation { spring: model.entranceSpring; damping: model.entranceDamping; epsilon: 0.005 } }
    Behavior on scale { SpringAnimation { spring: model.entranceSpring; damping: model.entranceDamping; epsilon: 0.001 } }
    Accessible.role: Accessible.Dialog
    focus: true
    Keys.onEscapePressed: model.close()
    Keys.onReturnPressed: model.close()

    LineupEditorModel { id: model }
    Component.onCompleted: {
        model.load()
        shown = true
        forceActiveFocus()
    }

    ModalCardSurface {
        anchors.fill: parent
        accent: editor.accent
    }

    Column {
        id: column
        x: 28; y: 28
        width: parent.width - 56
        spacing: 16

        Column {
            spacing: 4
            width: parent.width
            Text {
                text: "Your apps"
                font: AppFont.appFont(20, AppFont.Bold)
                color: "white"
            }
            Text {
                width: parent.width
                text: model.headerLine
                font: AppFont.appFont(12)
                color: Ink.textTertiary
                wrapMode: Text.WordWrap
            }
        }
        Row {
            spacing: 8
            width: parent.width
            clip: true
            Repeater {
                model: model.chips
                delegate: CardShape {
                    id: entry
                    required property int index
                    required property string tileName
                    required property string removeLabel
                    height: chipRow.implicitHeight + 12
                    width: chipRow.implicitWidth + 20
                    radius: height / 2
                    borderInside: true
                    color: Qt.rgba(editor.accent.r, editor.accent.g, editor.accent.b, 0.14)
                    borderWidth: 1
                    borderColor: Qt.rgba(editor.accent.r, editor.accent.g, editor.accent.b, 0.6)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.tileName
                            textFormat: Text.PlainText
                            font: AppFont.appFont(12, AppFont.Medium)
                            color: Ink.textTitle
                        }
                        Item {
                            visible: model.showsRemove
                            width: 14; height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.role: Accessible.Button
                            Accessible.name: entry.removeLabel
                            Accessible.onPressAction: model.removeChip(entry.index)
                            SymbolIcon {
                                anchors.centerIn: parent
                                width: 9; height: 9
                                name: "xmark"
                                pointSize: 9
                                color: Ink.textTertiary
                            }
                            TapHandler { onTapped: model.removeChip(entry.index) }
                        }
                    }
                }
            }
        }
        SectionDivider { width: parent.width }
        TextField {
            width: parent.width
            leftPadding: 12; rightPadding: 12; topPadding: 9; bottomPadding: 9
            placeholderText: "Search apps"
            placeholderTextColor: Ink.placeholder
            font: AppFont.appFont(13)
            color: "white"
            Accessible.name: "Search apps"
            background: CardShape {
                radius: 12
                color: Ink.fillField
                borderWidth: 1
                borderColor: Ink.edge
            }
            onTextChanged: model.search = text
        }
        GridView {
            id: grid
            objectName: "lineupGrid"
            width: parent.width
            height: 260
            clip: true
            readonly property int columns: Math.max(1, Math.floor((width - 4 + 10) / (96 + 10)))
            cellWidth: (width - 4) / columns
            cellHeight: 88
            model: model
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                id: entry2
                required property int index
                required property string name
                required property string label
                required property string iconSource
                required property bool isIn
                required property bool isEnabled
                required property double tileOpacity
                required property string toolTip
                required property string accessibleValue
                width: grid.cellWidth
                height: grid.cellHeight
                LineupAppTile {
                    anchors.centerIn: parent
                    name: parent.name
                    label: parent.label
                    iconSource: parent.iconSource
                    isIn: parent.isIn
                    isDisabled: !parent.isEnabled
                    tileOpacity: parent.tileOpacity
                    toolTipText: parent.toolTip
                    accessibleValue: parent.accessibleValue
                    accent: editor.accent
                    onClicked: model.tap(entry2.index)
                }
            }
        }
        Text {
            width: parent.width
            text: "Apps the Shield blocks can\u2019t be work apps. Unblock one in Settings first if you need it."
            font: AppFont.appFont(11)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
        Item {
            width: parent.width
            height: done.height
            Text {
                objectName: "resetLineup"
                visible: model.showsReset
                anchors.verticalCenter: parent.verticalCenter
                padding: 10
                text: "Reset to Sarvel\u2019s apps"
                font: AppFont.appFont(13, AppFont.Medium)
                color: Ink.textTertiary
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: model.reset()
                TapHandler { onTapped: model.reset() }
            }
            BorderGlowButton {
                id: done
                objectName: "lineupDone"
                anchors.right: parent.right
                accent: editor.accent
                isProminent: true
                onClicked: model.close()
                Text {
                    leftPadding: 26; rightPadding: 26; topPadding: 8; bottomPadding: 8
                    text: "Done"
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
            }
        }
    }
}
