pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// Every blockable app as a toggling tile, with a search over the names. Each click is saved at
// once, so the sheet has nothing to apply and no Cancel.
CardShape {
    id: sheet
    property AddBlockedAppModel tilesModel
    property color accent: SquircleTokens.accentColor("focus")
    signal done()

    implicitWidth: 620
    implicitHeight: 520
    width: 620
    height: 520
    color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
    radius: 16
    borderInside: true
    focus: true
    // "Done" is the sheet's default button: Return presses it wherever the keys are.
    Keys.onReturnPressed: sheet.done()
    Keys.onEnterPressed: sheet.done()
    borderWidth: 1
    borderColor: Ink.hairline

    Column {
        x: 24; y: 24
        width: sheet.width - 48
        height: sheet.height - 48
        spacing: 14

        Item {
            id: header
            width: parent.width
            height: Math.max(title.implicitHeight, doneButton.implicitHeight)
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.tilesModel ? sheet.tilesModel.title : ""
                font: AppFont.appFont(16, AppFont.Bold)
                color: "white"
            }
            ObsidianButton {
                id: doneButton
                objectName: "sheetDone"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.tilesModel ? sheet.tilesModel.doneText : ""
                prominent: true
                onClicked: sheet.done()
            }
        }

        TextField {
            id: search
            objectName: "sheetSearch"
            width: parent.width
            text: sheet.tilesModel ? sheet.tilesModel.search : ""
            onTextEdited: if (sheet.tilesModel) sheet.tilesModel.search = text
            placeholderText: sheet.tilesModel ? sheet.tilesModel.searchPlaceholder : ""
            placeholderTextColor: Ink.placeholder
            font: AppFont.appFont(13)
            color: "white"
            leftPadding: 12; rightPadding: 12; topPadding: 9; bottomPadding: 9
            Accessible.name: sheet.tilesModel ? sheet.tilesModel.searchPlaceholder : ""
            Keys.onReturnPressed: sheet.done()
            Keys.onEnterPressed: sheet.done()
            background: CardShape {
                objectName: "sheetSearchShape"
                radius: 12
                color: Ink.fillField
                borderWidth: 1
                borderColor: Ink.fieldBorder
            }
        }

        Flickable {
            id: scroller
            objectName: "sheetTiles"
            width: parent.width
            height: parent.height - header.height - search.height - footnote.height - 3 * 14
            clip: true
            contentWidth: width
            contentHeight: grid.height + 4
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            // A scroll bar only while tiles are out of sight.
            ScrollBar.vertical: ScrollBar {
                objectName: "sheetTilesScrollBar"
                policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                width: 6
                padding: 0
                background: null
                contentItem: CardShape { implicitWidth: 4; radius: 2; color: Ink.white(0.3) }
            }

            Grid {
                id: grid
                readonly property real cell: sheet.tilesModel ? sheet.tilesModel.cellWidth(width) : 96
                x: 2; y: 2
                width: scroller.width - 4 - (scroller.interactive ? 10 : 0)
                columns: sheet.tilesModel ? sheet.tilesModel.columnCount(width) : 1
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: sheet.tilesModel
                    delegate: Item {
                        id: slot
                        required property var model
                        required property int index
                        width: grid.cell
                        height: 78
                        BlockedAppTile {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: slot.model.name
                            iconSource: slot.model.iconSource
                            isBlocked: slot.model.isBlocked
                            accent: sheet.accent
                            toolTipText: slot.model.toolTip
                            accessibleValue: slot.model.accessibleValue
                            accessibleHint: slot.model.accessibleHint
                            onClicked: sheet.tilesModel.toggle(slot.index)
                        }
                    }
                }
            }
        }

        Text {
            id: footnote
            width: parent.width
            text: sheet.tilesModel ? sheet.tilesModel.footnote : ""
            font: AppFont.appFont(11)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
    }
}
