import QtQuick
import QtQuick.Controls
import Sarvel

// Asks why the student is pausing; the timer keeps running until a reason is confirmed.
Item {
    id: view
    objectName: "pauseReasonView"
    property string reason: ""
    property string otherText: ""
    readonly property color accent: SquircleTokens.accentColor("focus")
    readonly property bool canConfirm: SessionGuards.canConfirmPause(reason, otherText)

    function confirm() {
        if (!canConfirm)
            return
        SessionGuards.confirmPause(reason, otherText)
    }

    MomentBackdrop { anchors.fill: parent; accent: view.accent }

    // The keys are the prompt's only while it is the top layer: under the commitment gate
    // Escape is the gate's.
    readonly property bool takesKeys: SessionGuards.topLayer === SessionGuards.Pause
    Shortcut { sequence: "Escape"; enabled: view.takesKeys; onActivated: SessionGuards.keepFocusing() }
    Shortcut { sequences: ["Return", "Enter"]; enabled: view.takesKeys; onActivated: view.confirm() }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 640)
        spacing: 24

        Column {
            width: parent.width
            spacing: 8
            TextGenerateEffect {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Why are you pausing?"
                font: AppFont.scriptAccent(38)
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 480)
                horizontalAlignment: Text.AlignHCenter
                text: SessionGuards.pauseStatusLine
                font: AppFont.appFont(13, AppFont.Regular)
                color: Ink.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        JellyRadioPicker {
            objectName: "pauseReasonPicker"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            items: SessionGuards.pauseReasons
            selection: view.reason
            label: "Why are you pausing?"
            onPicked: (value) => view.reason = value
        }

        CardShape {
            objectName: "otherReasonFieldShape"
            visible: SessionGuards.pauseAsksForNote(view.reason)
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 420)
            height: field.implicitHeight + 20
            radius: 12
            color: Ink.fillField
            borderColor: Ink.fieldBorder
            borderWidth: 1
            TextField {
                id: field
                objectName: "otherReasonField"
                anchors.fill: parent
                leftPadding: 12; rightPadding: 12; topPadding: 10; bottomPadding: 10
                placeholderText: "Type why you're pausing"
                placeholderTextColor: Ink.placeholder
                text: view.otherText
                onTextEdited: view.otherText = text
                font: AppFont.appFont(14, AppFont.Regular)
                color: "white"
                background: null
                Accessible.name: "Why you're pausing"
                onVisibleChanged: if (visible) forceActiveFocus()
                onAccepted: view.confirm()
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: SessionGuards.pauseHint(view.reason, view.otherText)
            font: AppFont.appFont(11, AppFont.Regular)
            color: Ink.textCaption
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            QuietAction {
                objectName: "keepFocusingPause"
                text: "Keep Focusing"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: SessionGuards.keepFocusing()
            }
            BorderGlowButton {
                objectName: "confirmPause"
                accent: view.accent
                isProminent: true
                enabled: view.canConfirm
                opacity: view.canConfirm ? 1.0 : 0.5
                onClicked: view.confirm()
                Text {
                    leftPadding: 28; rightPadding: 28; topPadding: 10; bottomPadding: 10
                    text: SessionGuards.pauseConfirmLabel(view.reason)
                    font: AppFont.appFont(15, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }
}
