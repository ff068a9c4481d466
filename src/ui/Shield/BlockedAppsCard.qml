import QtQuick
import QtQuick.Controls
import Sarvel

// The apps the Shield closes during a session: a tile per blocked app (a click keeps it open),
// the add tile that opens the sheet, the apps kept open and a note on browsers.
Item {
    id: card
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: apps

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 48

    BlockedAppsModel { id: apps }
    Component.onCompleted: apps.load()

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 14

        Column {
            width: parent.width
            spacing: 2
            Text {
                text: apps.title
                font: AppFont.appFont(14, AppFont.Semibold)
                color: "white"
            }
            Text {
                width: parent.width
                text: apps.subtitle
                font: AppFont.appFont(11)
                color: Ink.textCaption
                wrapMode: Text.WordWrap
            }
        }

        LogoTraceLoader {
            visible: apps.isLoading
            loading: apps.isLoading
            size: 16
            strokeWidth: 9
            loopDurationSeconds: 1.4
            fillFadeSeconds: 0.35
            ariaLabel: "Loading"
        }

        Grid {
            id: grid
            objectName: "blockedAppsGrid"
            visible: !apps.isLoading
            readonly property real cell: apps.cellWidth(width)
            width: parent.width
            columns: apps.columnCount(width)
            columnSpacing: 10
            rowSpacing: 10
            Repeater {
                model: apps
                delegate: Item {
                    id: slot
                    required property var model
                    required property int index
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: grid.cell // qmllint disable unqualified
                    height: 78
                    BlockedAppTile {
                        name: slot.model.name
                        iconSource: slot.model.iconSource
                        isBlocked: slot.model.isBlocked
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        accent: card.accent // qmllint disable unqualified
                        toolTipText: slot.model.toolTip
                        accessibleValue: slot.model.accessibleValue
                        accessibleHint: slot.model.accessibleHint
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        onClicked: apps.unblock(slot.index) // qmllint disable unqualified
                    }
                }
            }
            Item {
                width: grid.cell
                height: 78
                AddAppTile {
                    objectName: "addAppTile"
                    caption: apps.addTileCaption
                    accessibleName: apps.addTileAccessibleName
                    onClicked: apps.openPicker()
                }
            }
        }

        Text {
            visible: apps.showsEmptyText
            width: parent.width
            text: apps.emptyText
            font: AppFont.appFont(12)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
        Text {
            visible: !apps.isLoading && apps.keptOpenText.length > 0
            width: parent.width
            text: apps.keptOpenText
            textFormat: Text.PlainText
            font: AppFont.appFont(11)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
        Text {
            visible: !apps.isLoading
            width: parent.width
            text: apps.browserNote
            font: AppFont.appFont(11)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
    }

    Connections {
        target: apps
        function onShowingPickerChanged() {
            if (apps.showingPicker)
                picker.open()
            else
                picker.close()
        }
    }
    Popup {
        id: picker
        objectName: "addBlockedAppPicker"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: picker.visible; scope: picker.contentItem }
        padding: 0
        // It takes the keys while open: Escape closes it, Return presses "Done".
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: apps.showingPicker = false
        background: null
        contentItem: AddBlockedAppSheet {
            objectName: "addBlockedAppSheet"
            tilesModel: apps.sheet
            accent: card.accent
            onDone: picker.close()
        }
    }
}
