pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The feedback form: an optional star rating and a message, then a short confirmation.
CardShape {
    id: sheet
    objectName: "feedbackSheet"
    property bool fromSettings: false
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: form
    signal closeRequested()

    implicitWidth: 460
    implicitHeight: column.implicitHeight + 56
    color: Qt.rgba(0.09, 0.09, 0.11, 1)
    radius: 14

    FeedbackSheetModel {
        id: form
        fromSettings: sheet.fromSettings
        onCloseRequested: sheet.closeRequested()
    }

    Keys.onEscapePressed: if (!form.sentOK) form.close()
    Keys.onReturnPressed: if (form.sentOK) form.done()

    Column {
        id: column
        x: 28; y: 28
        width: sheet.width - 56
        Text {
            text: form.eyebrow
            font: AppFont.appFont(12, AppFont.Medium)
            color: Ink.textCaption
        }
        Item { width: 1; height: 4 }
        Text {
            text: "How's it going?"
            font: AppFont.appFont(22, AppFont.Bold)
            color: "white"
        }
        Item { width: 1; height: 6 }
        Text {
            width: parent.width
            text: "What helps, what's annoying, what's missing. It goes straight to the person who makes Sarvel."
            font: AppFont.appFont(12)
            color: Ink.textTertiary
            wrapMode: Text.WordWrap
        }

        // The form
        Column {
            visible: !form.sentOK
            width: parent.width
            Item { width: 1; height: 18 }
            Row {
                spacing: 8
                Repeater {
                    model: 5
                    PlainButton {
                        id: star
                        required property int index
                        readonly property int stars: index + 1
                        objectName: "feedbackStar" + stars
                        width: 24; height: 24
                        accessibleName: form.starLabel(stars)
                        Accessible.selected: form.rating === stars
                        onClicked: form.rate(stars)
                        SymbolIcon {
                            width: 24; height: 24
                            name: form.rating >= star.stars ? "star.fill" : "star"
                            pointSize: 20
                            color: form.rating >= star.stars ? Qt.rgba(0.98, 0.78, 0.3, 1) : Ink.textHint
                        }
                    }
                }
            }
            Item { width: 1; height: 14 }
            CardShape {
                width: parent.width
                height: 120
                radius: 12
                borderInside: true
                color: Ink.fillField
                borderColor: Ink.divider
                borderWidth: 1
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 1
                    TextArea {
                        id: editor
                        padding: 10
                        text: form.message
                        onTextChanged: if (text !== form.message) form.message = text
                        font: AppFont.appFont(13)
                        color: "white"
                        wrapMode: TextEdit.Wrap
                        background: null
                        Accessible.name: "Your feedback"
                        Connections {
                            target: form
                            function onMessageChanged() {
                                if (editor.text !== form.message)
                                    editor.text = form.message
                            }
                        }
                    }
                }
                Text {
                    visible: form.message.length === 0
                    x: 15; y: 10
                    text: "Type your feedback\u2026"
                    font: AppFont.appFont(13)
                    color: Ink.textHint
                }
            }
            Item { width: 1; height: 8; visible: form.result.length > 0 }
            Text {
                visible: form.result.length > 0
                width: parent.width
                text: form.result
                font: AppFont.appFont(11)
                color: SquircleTokens.textGold
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 20 }
            Item {
                width: parent.width
                height: send.implicitHeight
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 16
                    QuietAction { text: form.firstButtonTitle; onClicked: form.close() }
                    QuietAction { visible: form.showsDontAskAgain; text: "Don't ask again"; onClicked: form.dontAskAgain() }
                }
                BorderGlowButton {
                    id: send
                    anchors.right: parent.right
                    accent: sheet.accent
                    isProminent: true
                    enabled: form.canSend
                    opacity: enabled ? 1 : 0.5
                    Text {
                        leftPadding: 22; rightPadding: 22; topPadding: 8; bottomPadding: 8
                        text: form.sendTitle
                        font: AppFont.appFont(13, AppFont.Semibold)
                        color: "white"
                    }
                    onClicked: form.send()
                }
            }
        }

        // The confirmation
        Column {
            visible: form.sentOK
            width: parent.width
            Item { width: 1; height: 22 }
            Row {
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16; height: 16
                    name: "checkmark.circle.fill"
                    pointSize: 14
                    color: SquircleTokens.mintAccent
                }
                Text {
                    text: "Thanks, that's sent."
                    font: AppFont.appFont(14, AppFont.Semibold)
                    color: SquircleTokens.mintAccent
                }
            }
            Item { width: 1; height: 18 }
            Item {
                width: parent.width
                height: doneButton.implicitHeight
                QuietAction { id: doneButton; anchors.right: parent.right; text: "Done"; onClicked: form.done() }
            }
        }
    }
}
