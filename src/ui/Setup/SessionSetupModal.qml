import QtQuick
import Sarvel

// The session set-up modal: a dimmed backdrop, one card titled "Start a focus session" with the
// set-up form in its panel look, and the lineup editor's layer above it. A start from the form,
// Cancel, Escape and a click on the backdrop close it. The wheel never reaches the page behind.
FocusScope {
    id: modal
    // A sheet in the window's layers: Tab stays inside it, and the keyboard goes back to its
    // opener when it closes.
    KeyLayer { open: modal.visible; scope: modal; fence: true }
    readonly property color accent: SquircleTokens.accentColor("focus")
    // The card has come in; the form has faded in after it.
    property bool shown: false
    property bool contentReady: false

    SessionSetupModalModel { id: rules }

    function close() { rules.close() }

    Component.onCompleted: {
        // Focus at once, so Escape closes the modal right after it opens.
        modal.forceActiveFocus()
        shown = true
        contentTimer.start()
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (!WorkspaceLineup.isEditorPresented)
            modal.close()
    }

    // Closing the lineup editor gives the keys back to the modal.
    Connections {
        target: WorkspaceLineup
        function onIsEditorPresentedChanged() {
            if (!WorkspaceLineup.isEditorPresented)
                modal.forceActiveFocus()
        }
    }

    Timer {
        id: contentTimer
        interval: rules.contentDelayMs
        onTriggered: modal.contentReady = true
    }

    // Backdrop.
    Rectangle {
        objectName: "setupModalBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, rules.backdropOpacity)
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            onClicked: modal.close()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // The card.
    Item {
        id: card
        objectName: "setupModalCard"
        anchors.centerIn: parent
        width: rules.cardWidthIn(modal.width)
        height: content.implicitHeight + 2 * rules.padding
        // The card gives way to the lineup editor, and comes back without a new entrance.
        opacity: WorkspaceLineup.isEditorPresented ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        Accessible.role: Accessible.Dialog
        Accessible.name: rules.title

        Item {
            id: entrance
            objectName: "setupModalEntrance"
            anchors.fill: parent
            opacity: modal.shown ? 1 : 0
            scale: modal.shown ? 1 : rules.hiddenScale(Motion.reduceMotion)
            Behavior on scale { SpringAnimation { spring: rules.entrySpring; damping: rules.entryDamping; epsilon: 0.001 } }
            Behavior on opacity { SpringAnimation { spring: rules.entrySpring; damping: rules.entryDamping; epsilon: 0.005 } }

            // Clicks and the wheel over the card stay in it.
            MouseArea {
                anchors.fill: parent
                onWheel: (wheel) => wheel.accepted = true
            }

            ModalCardSurface {
                objectName: "setupModalSurface"
                anchors.fill: parent
                accent: modal.accent
            }

            Column {
                id: content
                x: rules.padding
                y: rules.padding
                width: card.width - 2 * rules.padding
                spacing: rules.spacing

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, cancel.implicitHeight)
                    Text {
                        id: title
                        objectName: "setupModalTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: rules.title
                        font: AppFont.appFont(20, AppFont.Bold)
                        color: "white"
                    }
                    QuietAction {
                        id: cancel
                        objectName: "setupModalCancel"
                        anchors.right: parent.right
                        anchors.rightMargin: -10
                        anchors.verticalCenter: parent.verticalCenter
                        text: rules.cancelTitle
                        onClicked: modal.close()
                    }
                }
                SessionSetupView {
                    id: setup
                    objectName: "setupCard"
                    width: parent.width
                    showsCard: false
                    opacity: modal.contentReady ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: rules.contentFadeMs; easing.type: Easing.OutQuad } }
                    onStarted: modal.close()
                }
            }
        }
    }

    WorkspaceLineupOverlay {
        anchors.fill: parent
    }
}
