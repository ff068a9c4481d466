import QtQuick
import QtQuick.Controls
import Sarvel

// The whole-screen panel shown when the Shield closes a video tab: asks for the link of a video
// needed for class and shows whether it counts as schoolwork.
Item {
    id: panel
    property color accent: SquircleTokens.accentColor("focus")
    readonly property var manager: VideoCheckManager

    // Takes the keyboard as soon as it is shown.
    function focusField() { field.forceActiveFocus() }
    Component.onCompleted: focusField()

    // The video check in the application's layers, where the check-in stands: over the main
    // window's panels and sheets, beneath the session's moments and the commitment gate. Its
    // Escape and Return wait for it to be on top.
    KeyLayer {
        id: keys
        layer: SessionGuards.CheckIn
        open: panel.visible && panel.Window.window !== null && panel.Window.window.visible
        scope: panel
    }
    Keys.onEscapePressed: if (keys.takesKeys) panel.manager.dismiss()

    // The thin material's tint, over the desktop the compositor blurs behind the window where it
    // offers that (the window asks for it), and as a dim veil elsewhere.
    Rectangle { anchors.fill: parent; color: Qt.rgba(0.16, 0.16, 0.18, 0.45) }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.55) }
    // Clicks outside the card go nowhere.
    MouseArea { anchors.fill: parent }

    Item {
        id: card
        objectName: "videoCheckCard"
        anchors.centerIn: parent
        width: 520
        height: column.implicitHeight + 60

        // The drop shadow: black 50 %, radius 40, 20 down.
        SoftShadow {
            x: -margin; y: -margin
            width: card.width + 2 * margin
            height: card.height + 2 * margin
            margin: 80
            cornerRadius: 22
            layers: [ { opacity: 0.5, blur: 40, y: 20 } ]
        }
        CardShape {
            objectName: "videoCheckCardShape"
            anchors.fill: parent
            radius: 22
            color: Qt.rgba(0.09, 0.09, 0.11, 1)
            borderWidth: 1
            borderInside: true
            borderColor: Ink.hairline
        }

        Column {
            id: column
            x: 30; y: 30
            width: card.width - 60
            spacing: 18

            Column {
                width: parent.width
                spacing: 6
                Text {
                    text: panel.manager.headline
                    font: AppFont.appFont(22, AppFont.Bold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: panel.manager.explanation
                    font: AppFont.appFont(13)
                    color: Ink.textSecondary
                    wrapMode: Text.WordWrap
                }
            }

            TextField {
                id: field
                objectName: "videoCheckField"
                width: parent.width
                text: panel.manager.link
                onTextChanged: panel.manager.link = text
                onAccepted: if (keys.takesKeys) panel.manager.check()
                enabled: !panel.manager.isChecking
                placeholderText: panel.manager.placeholder
                placeholderTextColor: Ink.placeholder
                font: AppFont.appFont(14)
                color: "white"
                leftPadding: 14; rightPadding: 14; topPadding: 11; bottomPadding: 11
                Accessible.name: panel.manager.fieldAccessibleName
                Keys.onEscapePressed: if (keys.takesKeys) panel.manager.dismiss()
                background: CardShape {
                    objectName: "videoCheckFieldShape"
                    radius: 12
                    color: Ink.fillControl
                    borderWidth: 1
                    borderColor: Ink.edge
                }
            }

            Row {
                objectName: "videoCheckResult"
                visible: panel.manager.showsResult
                width: parent.width
                spacing: 10
                SymbolIcon {
                    name: panel.manager.resultSymbol
                    pointSize: 18
                    width: 18; height: 18
                    color: panel.manager.isAllowed ? SquircleTokens.mintAccent : Qt.rgba(0.96, 0.52, 0.52, 1)
                    Accessible.ignored: true
                }
                Column {
                    width: parent.width - 28
                    spacing: 3
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: panel.manager.resultHeadline
                        font: AppFont.appFont(13, AppFont.Semibold)
                        color: "white"
                    }
                    Text {
                        visible: panel.manager.resultTitle.length > 0
                        width: parent.width
                        text: panel.manager.resultTitle
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12)
                        color: Ink.textSecondary
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: panel.manager.resultReason
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12)
                        color: Ink.textTertiary
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Item {
                width: parent.width
                height: Math.max(back.implicitHeight, checkButton.implicitHeight)
                QuietAction {
                    id: back
                    objectName: "videoCheckBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.manager.backToWorkText
                    onClicked: panel.manager.dismiss()
                }
                BorderGlowButton {
                    id: checkButton
                    objectName: "videoCheckButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accent: panel.accent
                    isProminent: true
                    enabled: panel.manager.canCheck
                    opacity: enabled ? 1 : 0.5
                    Accessible.name: panel.manager.checkButtonText
                    onClicked: panel.manager.check()
                    Item {
                        implicitWidth: label.implicitWidth + 44
                        implicitHeight: label.implicitHeight + 18
                        Row {
                            id: label
                            anchors.centerIn: parent
                            spacing: 8
                            LogoTraceLoader {
                                visible: panel.manager.isChecking
                                loading: panel.manager.isChecking
                                size: 16
                                strokeWidth: 9
                                loopDurationSeconds: 1.4
                                fillFadeSeconds: 0.35
                                ariaLabel: "Loading"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: panel.manager.checkButtonText
                                font: AppFont.appFont(14, AppFont.Bold)
                                color: "white"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
