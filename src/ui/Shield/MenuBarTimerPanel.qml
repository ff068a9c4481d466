import QtQuick
import QtQuick.Controls.Basic
import Sarvel

// The tray item's panel: the session's goal, time left and progress with pause, resume and end,
// or an offer to start one; then "Open Sarvel" and "Quit".
CardShape {
    id: panel
    objectName: "menuBarTimerPanel"
    readonly property color accent: SquircleTokens.accentColor("focus")
    implicitWidth: 280
    implicitHeight: column.implicitHeight + 32
    color: "#16161c"
    radius: 12
    borderInside: true
    borderWidth: 1
    borderColor: "#2a2a33"

    // The panel's buttons in the app's own look: a prominent one filled with the focus accent,
    // a bordered one outlined; a stock button is a white slab on this dark panel.
    component PanelButton: AbstractButton {
        id: button
        property bool prominent: false
        padding: 0
        leftPadding: 14; rightPadding: 14; topPadding: 6; bottomPadding: 6
        font: AppFont.appFont(12, AppFont.Semibold)
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Text {
            text: button.text
            font: button.font
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: CardShape {
            radius: 7
            borderInside: true
            color: button.prominent
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                ? (button.down ? Qt.darker(panel.accent, 1.2) : button.hovered ? Qt.lighter(panel.accent, 1.08) : panel.accent) // qmllint disable unqualified
                : Ink.white(button.down ? 0.16 : button.hovered ? 0.11 : 0.07)
            borderWidth: button.visualFocus ? 2 : 1
            borderColor: button.visualFocus ? Ink.white(0.6) : button.prominent ? "transparent" : Ink.white(0.16)
        }
    }

    Column {
        id: column
        x: 16; y: 16
        width: panel.width - 32
        spacing: 14

        Row {
            spacing: 8
            LogoTraceLoader {
                size: 18
                anchors.verticalCenter: parent.verticalCenter
                loading: false
                strokeWidth: 7
                loopDurationSeconds: 1.4
                fillFadeSeconds: 0.35
                color: panel.accent
            }
            Text {
                text: "Sarvel"
                font: AppFont.appFont(14, AppFont.Bold)
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Column {
            visible: SessionGuards.hasSession
            width: parent.width
            spacing: 6
            Text {
                width: parent.width
                text: SessionGuards.panelGoal
                font: AppFont.appFont(13, AppFont.Semibold)
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                text: SessionGuards.panelTime
                font: AppFont.appFont(30, AppFont.Bold)
                color: "white"
            }
            CardShape {
                width: parent.width; height: 4; radius: 2
                color: Ink.fillActive
                CardShape {
                    width: parent.width * SessionGuards.panelProgress
                    height: parent.height; radius: 2
                    color: panel.accent
                }
            }
            Text {
                text: SessionGuards.panelStatus
                font: AppFont.appFont(11, AppFont.Regular)
                color: Ink.textTertiary
            }
        }
        Row {
            visible: SessionGuards.hasSession
            spacing: 10
            PanelButton {
                objectName: "panelPrimary"
                text: SessionGuards.panelPrimaryLabel
                prominent: true
                onClicked: SessionGuards.panelPrimary()
            }
            PanelButton {
                objectName: "panelEnd"
                text: "End"
                onClicked: SessionGuards.panelEnd()
            }
        }

        Text {
            visible: !SessionGuards.hasSession
            text: "No session running."
            font: AppFont.appFont(12, AppFont.Regular)
            color: Ink.textSecondary
        }
        PanelButton {
            visible: !SessionGuards.hasSession
            objectName: "panelStart"
            text: "Start a session"
            prominent: true
            onClicked: SessionGuards.panelStart()
        }

        Rectangle { width: parent.width; height: 1; color: Ink.white(0.3 * 0.3) }

        Item {
            width: parent.width
            height: openButton.implicitHeight
            // Real buttons: they take focus and Space or Return, and a screen reader presses them.
            Button {
                id: openButton
                objectName: "panelOpenApp"
                flat: true
                padding: 0
                text: "Open Sarvel"
                font: AppFont.appFont(12, AppFont.Regular)
                contentItem: Text {
                    text: openButton.text
                    font: openButton.font
                    color: Ink.white(openButton.activeFocus || openButton.hovered ? 1 : 0.75)
                }
                background: Item {}
                onClicked: SessionGuards.panelOpen()
            }
            Button {
                id: quitButton
                objectName: "panelQuit"
                anchors.right: parent.right
                flat: true
                padding: 0
                text: "Quit"
                font: AppFont.appFont(12, AppFont.Regular)
                contentItem: Text {
                    text: quitButton.text
                    font: quitButton.font
                    color: Ink.white(quitButton.activeFocus || quitButton.hovered ? 1 : 0.75)
                }
                background: Item {}
                onClicked: SessionGuards.panelQuit()
            }
        }
    }
}
