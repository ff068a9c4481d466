import QtQuick
import QtQuick.Shapes
import Sarvel

// The commitment gate over the window while a stop is held back: a countdown before the
// student may confirm, and "Keep focusing" at any time. Not a focus scope: each gate starts
// with the keyboard on itself, not on the button it had last.
Item {
    id: overlay
    readonly property CommitmentGate gate: SessionGuards.gate
    readonly property color accent: SquircleTokens.accentColor("focus")
    readonly property bool reduceMotion: Motion.reduceMotion
    visible: opacity > 0
    opacity: gate.isShown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: Motion.standardCurve } }

    // While it is up the gate holds the keys (its layer gives them back when it goes), so
    // nothing beneath it (the pause prompt's note, a page's field) takes typing or Return.
    focus: true

    // Clicks on the backdrop reach nothing beneath and do not close the gate.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
    }

    // Only the topmost layer takes Escape.
    Shortcut {
        sequence: "Escape"
        enabled: SessionGuards.topLayer === SessionGuards.Gate
        onActivated: SessionGuards.cancelCommitment()
    }

    Item {
        id: card
        objectName: "commitmentGateCard"
        width: 360
        height: column.implicitHeight + 56
        anchors.centerIn: parent
        scale: overlay.gate.isShown ? 1 : 0.97
        Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: Motion.standardCurve } }
        Accessible.role: Accessible.Dialog
        Accessible.name: overlay.gate.title

        SoftShadow {
            x: -margin; y: -margin
            width: card.width + 2 * margin
            height: card.height + 2 * margin
            margin: 70
            cornerRadius: 24
            layers: [ { opacity: 0.4, blur: 30, y: 16 } ]
        }
        CardShape {
            objectName: "commitmentGateCardShape"
            anchors.fill: parent
            radius: 24
            color: Qt.rgba(0.055, 0.045, 0.055, 0.9)
        }
        LiquidGlassCard {
            anchors.fill: parent
            cornerRadius: 24
        }

        Column {
            id: column
            x: 28; y: 28
            width: card.width - 56
            spacing: 18

            Item {
                id: ring
                objectName: "gateRing"
                width: 84; height: 84
                anchors.horizontalCenter: parent.horizontalCenter
                property real fraction: overlay.gate.ringFraction
                Behavior on fraction { enabled: !overlay.reduceMotion; NumberAnimation { duration: 1000; easing.type: Easing.Linear } }
                Shape {
                    anchors.fill: parent
                    // Drawn with several samples a pixel: the ring's edges are smooth.
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeColor: Ink.divider
                        strokeWidth: 6
                        fillColor: "transparent"
                        PathAngleArc { centerX: 42; centerY: 42; radiusX: 39; radiusY: 39; startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        strokeColor: overlay.accent
                        strokeWidth: 6
                        capStyle: ShapePath.RoundCap
                        fillColor: "transparent"
                        PathAngleArc { centerX: 42; centerY: 42; radiusX: 39; radiusY: 39; startAngle: -90; sweepAngle: 360 * ring.fraction }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    text: overlay.gate.ringText
                    font: AppFont.appFont(22, AppFont.Bold)
                    color: "white"
                }
            }

            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: overlay.gate.title
                    font: AppFont.appFont(20, AppFont.Bold)
                    color: "white"
                    wrapMode: Text.WordWrap
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: SessionGuards.gateGoalLine
                    font: AppFont.appFont(13, AppFont.Medium)
                    color: Ink.textBody
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: SessionGuards.gateMessage
                    font: AppFont.appFont(12, AppFont.Regular)
                    color: Ink.textSoft
                    wrapMode: Text.WordWrap
                }
            }

            // A button the keyboard reaches too: Tab moves between it and the confirm button.
            ButtonBase {
                objectName: "keepFocusing"
                width: parent.width
                text: "Keep focusing"
                topPadding: 11
                bottomPadding: 11
                focusRingRadius: height / 2 + 3
                onClicked: SessionGuards.cancelCommitment()
                background: CardShape {
                    radius: height / 2
                    color: overlay.accent
                }
                contentItem: Text {
                    text: "Keep focusing"
                    horizontalAlignment: Text.AlignHCenter
                    font: AppFont.appFont(14, AppFont.Bold)
                    color: "white"
                }
            }

            QuietAction {
                objectName: "confirmStop"
                anchors.horizontalCenter: parent.horizontalCenter
                text: overlay.gate.confirmText
                // Ready once the wait is over, and still drawn so while the gate fades out.
                opacity: overlay.gate.secondsLeft <= 0 ? 1.0 : 0.45
                enabled: overlay.gate.isReady
                Accessible.description: overlay.gate.confirmHint
                onClicked: if (overlay.gate.isReady) SessionGuards.confirmCommitment()
            }
        }
    }
}
