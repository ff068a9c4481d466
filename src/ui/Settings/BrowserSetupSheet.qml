import QtQuick
import QtQuick.Controls
import Sarvel

// Adding Sarvel's extension to each installed browser. The rows and their model exist only
// while the sheet is shown; each opening reads the browsers' folders again.
SheetPopup {
    id: popup
    objectName: "browserSetupSheet"

    Loader {
        objectName: "browserSetupLoader"
        active: popup.visible
        focus: true
        sourceComponent: CardShape {
            id: sheet
            objectName: "browserSetupContent"
            readonly property alias viewModel: setup
            // The rows scroll when the window is too short for all of them.
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            readonly property real roomForRows: Math.max(160, (popup.parent ? popup.parent.height : 740) - 40 - 56 // qmllint disable unqualified
                - (heading.height + 6 + lead.height + 18 + 16 + footer.height + 14 + doneRow.height))
            implicitWidth: 560
            implicitHeight: column.implicitHeight + 56
            color: Qt.rgba(0.09, 0.09, 0.11, 1)
            radius: 14
            borderInside: true
            // An edge of its own, so a card it covers reads as lying under it.
            borderWidth: 1
            borderColor: Ink.hairline
            focus: true
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Keys.onEscapePressed: popup.close() // qmllint disable unqualified

            BrowserBridgeSetup { id: setup }

            Column {
                id: column
                x: 28; y: 28
                width: sheet.width - 56
                Text {
                    id: heading
                    text: "Set up browsers"
                    font: AppFont.appFont(22, AppFont.Bold)
                    color: "white"
                }
                Item { width: 1; height: 6 }
                Text {
                    id: lead
                    width: parent.width
                    text: "Add the Sarvel extension to each browser you use. It reads tab addresses only to close blocked tabs, count site time and find media."
                    font: AppFont.appFont(12)
                    color: Ink.textTertiary
                    wrapMode: Text.WordWrap
                }
                Item { width: 1; height: 18 }
                Text {
                    visible: setup.loading
                    text: "Looking for browsers\u2026"
                    font: AppFont.appFont(12)
                    color: Ink.textCaption
                }
                Text {
                    visible: !setup.loading && !setup.hasBrowsers
                    width: parent.width
                    text: "No browser found. Open one once, then come back."
                    font: AppFont.appFont(12)
                    color: Ink.textCaption
                    wrapMode: Text.WordWrap
                }
                Flickable {
                    id: rows
                    objectName: "browserRows"
                    visible: setup.hasBrowsers
                    width: parent.width
                    height: visible ? Math.min(list.implicitHeight, sheet.roomForRows) : 0
                    contentHeight: list.implicitHeight
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    // Shown whenever rows are out of sight, so a short window still tells there are more.
                    ScrollBar.vertical: ScrollBar {
                        objectName: "browserRowsScrollBar"
                        policy: rows.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        width: 6
                        padding: 0
                        background: null
                        contentItem: CardShape { implicitWidth: 4; radius: 2; color: Ink.white(0.3) }
                    }
                    Column {
                        id: list
                        width: rows.width - (rows.interactive ? 12 : 0)
                        spacing: 10
                        Repeater {
                            model: setup
                            CardShape {
                                id: row
                                objectName: "browserRow_" + browserId
                                required property int index
                                required property string browserId
                                required property string name
                                required property string action
                                required property string note
                                required property string hint
                                required property string privateNote
                                required property string folder
                                required property bool failed
                                required property bool busy
                                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                width: list.width // qmllint disable unqualified
                                height: texts.implicitHeight + 28
                                radius: 12
                                borderInside: true
                                color: Ink.fillField
                                borderColor: Ink.hairline
                                borderWidth: 1
                                Column {
                                    id: texts
                                    x: 14; y: 14
                                    width: row.width - 28 - (button.visible ? button.width + 12 : 0)
                                    spacing: 3
                                    Text {
                                        text: row.name
                                        font: AppFont.appFont(13, AppFont.Semibold)
                                        color: Ink.textTitle
                                    }
                                    Text {
                                        visible: row.note.length > 0
                                        width: parent.width
                                        text: row.note
                                        font: AppFont.appFont(11)
                                        color: row.failed ? SquircleTokens.textGold : Ink.textSecondary
                                        wrapMode: Text.WordWrap
                                    }
                                    Text {
                                        objectName: "unpackedFolder_" + row.browserId
                                        visible: row.folder.length > 0
                                        width: parent.width
                                        text: row.folder
                                        textFormat: Text.PlainText
                                        font: AppFont.appFont(11, AppFont.Medium)
                                        color: Ink.textBody
                                        wrapMode: Text.WrapAnywhere
                                    }
                                    Text {
                                        visible: row.hint.length > 0
                                        width: parent.width
                                        text: row.hint
                                        font: AppFont.appFont(11)
                                        color: Ink.textCaption
                                        wrapMode: Text.WordWrap
                                    }
                                    Text {
                                        visible: row.privateNote.length > 0
                                        width: parent.width
                                        text: row.privateNote
                                        font: AppFont.appFont(11)
                                        color: Ink.textCaption
                                        wrapMode: Text.WordWrap
                                    }
                                }
                                SmallButton {
                                    id: button
                                    objectName: "browserAction_" + row.browserId
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    // None where the browser can take nothing of ours.
                                    visible: row.action.length > 0
                                    text: row.action
                                    enabled: !row.busy
                                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                    onClicked: setup.toggle(row.index) // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 16 }
                Text {
                    id: footer
                    width: parent.width
                    text: "Browsers installed as a Flatpak or a Snap can't start Sarvel's helper."
                    font: AppFont.appFont(11)
                    color: Ink.textDim
                    wrapMode: Text.WordWrap
                }
                Item { width: 1; height: 14 }
                Item {
                    id: doneRow
                    width: parent.width
                    height: done.implicitHeight
                    QuietAction {
                        id: done
                        objectName: "browserSetupDone"
                        anchors.right: parent.right
                        text: "Done"
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        onClicked: popup.close() // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
