pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The screen of a session in progress: what you're working on, the dial, the figures, the
// controls, the protection status and the steps.
Item {
    id: view
    readonly property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: countdown

    FocusCountdownModel { id: countdown }

    // Centred in the view when it fits; otherwise it starts 28 below the top and scrolls.
    Flickable {
        id: scroll
        objectName: "countdownScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, stack.implicitHeight + 56)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: scroll.contentHeight > scroll.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        // What the keyboard reaches comes into view: Tab to a control below the fold scrolls to it.
        function reveal(item) {
            if (!item || !scroll.contentItem)
                return
            for (let i = item; i; i = i.parent) {
                if (i === scroll.contentItem) {
                    const r = item.mapToItem(scroll.contentItem, 0, 0, item.width, item.height)
                    if (r.y < scroll.contentY + 8)
                        scroll.contentY = Math.max(0, r.y - 8)
                    else if (r.y + r.height > scroll.contentY + scroll.height - 8)
                        scroll.contentY = Math.min(scroll.contentHeight - scroll.height, r.y + r.height - scroll.height + 8)
                    return
                }
            }
        }
        Connections {
            target: scroll.Window.window
            function onActiveFocusItemChanged() { scroll.reveal(scroll.Window.window.activeFocusItem) }
        }

    Column {
        id: stack
        anchors.horizontalCenter: parent.horizontalCenter
        y: (scroll.contentHeight - implicitHeight) / 2
        width: Math.min(1160, scroll.width - 56)
        spacing: 36

        Column {
            width: parent.width
            spacing: 4
            Text {
                objectName: "countdownStatus"
                anchors.horizontalCenter: parent.horizontalCenter
                text: countdown.statusLine
                font: AppFont.appFont(13, AppFont.Medium)
                color: Ink.textTertiary
            }
            Text {
                objectName: "countdownGoal"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                horizontalAlignment: Text.AlignHCenter
                text: countdown.goalLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 24
                font: AppFont.scriptAccent(40)
                color: "white"
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 56

            Column {
                spacing: 28
                FocusDial {
                    anchors.horizontalCenter: parent.horizontalCenter
                    ringDiameter: 300
                    accent: view.accent
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 14
                    QuietAction {
                        objectName: "countdownBack"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Back"
                        symbol: "chevron.left"
                        onClicked: countdown.back()
                    }
                    BorderGlowButton {
                        objectName: "countdownDone"
                        visible: countdown.isFinished
                        anchors.verticalCenter: parent.verticalCenter
                        accent: view.accent
                        isProminent: true
                        onClicked: countdown.done()
                        Text {
                            leftPadding: 28; rightPadding: 28; topPadding: 10; bottomPadding: 10
                            text: "Done"
                            font: AppFont.appFont(15, AppFont.Bold)
                            color: "white"
                        }
                    }
                    BorderGlowButton {
                        objectName: "countdownPause"
                        visible: !countdown.isFinished
                        anchors.verticalCenter: parent.verticalCenter
                        accent: view.accent
                        isProminent: true
                        Accessible.name: countdown.pauseTitle
                        onClicked: countdown.toggle()
                        Row {
                            leftPadding: 24; rightPadding: 24; topPadding: 10; bottomPadding: 10
                            spacing: 8
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14; height: 14
                                name: countdown.pauseSymbol
                                pointSize: 14
                                color: "white"
                            }
                            Text {
                                text: countdown.pauseTitle
                                font: AppFont.appFont(15, AppFont.Bold)
                                color: "white"
                            }
                        }
                    }
                    QuietAction {
                        objectName: "countdownReset"
                        visible: !countdown.isFinished
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Reset"
                        onClicked: countdown.reset()
                    }
                    QuietAction {
                        objectName: "countdownEnd"
                        visible: !countdown.isFinished
                        anchors.verticalCenter: parent.verticalCenter
                        text: "End"
                        symbol: "stop.fill"
                        Accessible.name: "End session"
                        onClicked: countdown.end()
                    }
                }
                SessionProtectionStatus {
                    width: 368
                    anchors.horizontalCenter: parent.horizontalCenter
                    accent: view.accent
                }
            }

            Column {
                width: 380
                spacing: 18
                Item {
                    width: parent.width
                    height: 86
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Focused " + countdown.elapsedText + ", Blocked " + countdown.blockedText + ", Ends " + countdown.endsAtText
                    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                    Row {
                        anchors.fill: parent
                        anchors.topMargin: 16
                        anchors.bottomMargin: 16
                        Repeater {
                            model: [
                                { value: countdown.elapsedText, label: "Focused" },
                                { value: countdown.blockedText, label: "Blocked" },
                                { value: countdown.endsAtText, label: "Ends" }
                            ]
                            delegate: Row {
                                id: entry
                                required property var modelData
                                required property int index
                                Rectangle {
                                    visible: entry.index > 0
                                    width: 1; height: 34
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: Ink.fillRaised
                                }
                                Column {
                                    width: (380 - 2) / 3
                                    spacing: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: entry.modelData.value
                                        textFormat: Text.PlainText
                                        font: AppFont.appFont(20, AppFont.Bold)
                                        color: "white"
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: entry.modelData.label
                                        font: AppFont.appFont(11, AppFont.Medium)
                                        color: Ink.textTertiary
                                    }
                                }
                            }
                        }
                    }
                }
                FocusMilestonesCard {
                    width: parent.width
                }
            }
        }
    }
    }

    Connections {
        target: countdown
        function onConfirmingEndChanged() {
            if (countdown.confirmingEnd)
                confirm.open()
            else
                confirm.close()
        }
    }
    // The end confirmation, drawn as the app's other in-window confirmations. Its width is
    // fixed, so the wrapped sentence never feeds back into it.
    Popup {
        id: confirm
        objectName: "endConfirmation"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: confirm.visible; scope: confirm.contentItem }
        dim: true
        padding: 24
        width: 380
        onClosed: countdown.confirmingEnd = false
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        background: CardShape { radius: 14; borderInside: true; borderWidth: 1; color: Qt.rgba(0.09, 0.09, 0.11, 1); borderColor: Ink.divider }
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: Column { // qmllint disable deferred-property-id
            spacing: 10
            Text {
                width: parent.width
                text: "End this session now?"
                wrapMode: Text.WordWrap
                color: "white"
                font: AppFont.appFont(15, AppFont.Semibold)
                Accessible.role: Accessible.Heading
            }
            Text {
                width: parent.width
                text: "Your focused time so far is saved, and the Shield and Do Not Disturb turn off."
                wrapMode: Text.WordWrap
                color: Ink.textSecondary
                font: AppFont.appFont(12)
            }
            Item {
                width: parent.width
                height: endSession.implicitHeight
                QuietAction {
                    objectName: "keepGoing"
                    text: "Keep Going"
                    onClicked: confirm.close()
                }
                QuietAction {
                    id: endSession
                    objectName: "endSession"
                    anchors.right: parent.right
                    text: "End Session"
                    textColor: Qt.rgba(0.96, 0.52, 0.52, 1)
                    onClicked: countdown.confirmEnd()
                }
            }
        }
    }
}
