import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The welcome after a fresh sign-in: a printer slides up and prints a receipt of everything at
// $0.00, flies off, and the receipt falls out of the window. A click or a key skips it.
FocusScope {
    id: intro
    property var onFinished: null
    readonly property alias model: timeline

    // The animated values; the timeline says when and how each one moves.
    property real pan: 0          // 0 below the window, 1 in place
    property real feed: 0
    property real printerLift: 0  // 1 when the printer has flown off
    property real fall: 0
    property real backdrop: 1
    property rect receiptFrame: Qt.rect(0, 0, 0, 0)

    ReceiptIntroModel {
        id: timeline
        reduceMotion: Motion.reduceMotion
        // A function held in a property, called when it is set.
        onFinished: if (typeof intro.onFinished === "function") intro.onFinished() // qmllint disable type
        onChangeRequested: (property, value, duration, curve, delay) => {
            const target = property === "panned" ? "pan" : property === "printerGone" ? "printerLift" : property
            if (["pan", "feed", "printerLift", "fall", "backdrop"].indexOf(target) < 0)
                return
            const to = typeof value === "boolean" ? (value ? 1 : 0) : value
            if (duration <= 0) {
                intro[target] = to
                return
            }
            const easing = curve === "pan" ? { type: Easing.BezierSpline, bezierCurve: Motion.inOutCurve }
                         : curve === "linear" ? { type: Easing.Linear }
                         : curve === "easeOut" ? { type: Easing.OutQuad } : { type: Easing.InOutQuad }
            mover.createObject(intro, { property: target, to: to, duration: duration * 1000,
                                        delay: delay * 1000, easingType: easing.type,
                                        curve: easing.bezierCurve || [] }).run()
        }
    }
    Component {
        id: mover
        SequentialAnimation {
            id: seq
            property alias property: anim.property
            property alias to: anim.to
            property alias duration: anim.duration
            property int delay: 0
            property int easingType: Easing.Linear
            property var curve: []
            function run() {
                anim.easing.type = easingType
                if (curve.length > 0)
                    anim.easing.bezierCurve = curve
                start()
            }
            PauseAnimation { duration: seq.delay }
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            NumberAnimation { id: anim; target: intro } // qmllint disable unqualified
            onFinished: destroy()
        }
    }

    focus: true
    Component.onCompleted: { forceActiveFocus(); timeline.play() }
    Component.onDestruction: timeline.cancel()
    Keys.onPressed: (event) => { event.accepted = true; timeline.skip() }
    TapHandler { onTapped: timeline.skip() }
    Accessible.role: Accessible.Button
    Accessible.name: "You're signed in. Your Sarvel receipt: total zero dollars. Sarvel is free."
    Accessible.description: "Activate to skip"
    Accessible.onPressAction: timeline.skip()

    clip: true

    // The backdrop.
    Rectangle {
        anchors.fill: parent
        opacity: intro.backdrop
        gradient: Gradient {
            GradientStop { position: 0; color: SquircleTokens.bgTop("focus") }
            GradientStop { position: 1; color: "#08080B" }
        }
    }

    // The printer scene.
    Item {
        id: scene
        width: intro.width
        height: intro.height
        y: (1 - intro.pan) * intro.height
        opacity: timeline.falling ? intro.backdrop : 1
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: SquircleTokens.bgTop("focus") }
                GradientStop { position: 1; color: "#08080B" }
            }
        }
        GE.RadialGradient {
            anchors.fill: parent
            horizontalRadius: 429
            verticalRadius: 429
            gradient: Gradient {
                GradientStop { position: 0.0; color: SquircleTokens.withOpacity(SquircleTokens.logoViolet, 0.22) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
        Column {
            id: stack
            anchors.horizontalCenter: parent.horizontalCenter
            // Lifted above the centre by 35 % of the paper's height; the paper tucks 4 points
            // under the printer.
            y: (scene.height - 115.5 - height) / 2
            spacing: -4
            Item {
                id: printer
                z: 2
                width: 320
                height: printerColumn.height + 12
                anchors.horizontalCenter: parent.horizontalCenter
                transform: Translate { y: -intro.height * intro.printerLift }
                // The body with its violet glow; the item spills past the body for the glow.
                ReceiptPrinterBodyItem {
                    id: printerBody
                    objectName: "printerBody"
                    x: -spill
                    y: -spill
                    width: 320 + 2 * spill
                    height: printerColumn.height + 12 + 2 * spill
                }
                Column {
                    id: printerColumn
                    width: 320
                    spacing: 10
                    Row {
                        x: 16
                        topPadding: 14
                        spacing: 8
                        LogoTraceLoader {
                            anchors.verticalCenter: parent.verticalCenter
                            loading: timeline.isPrinting
                            size: 16
                            strokeWidth: 9
                            loopDurationSeconds: 1.4
                            fillFadeSeconds: 0.35
                            ariaLabel: "Loading"
                            color: timeline.isPrinting ? Ink.textSecondary : SquircleTokens.royalPlum
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: timeline.status
                            color: Ink.textLabel
                            font: AppFont.appFont(12, AppFont.Medium)
                        }
                    }
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 272
                        height: 8
                        ReceiptSlotItem {
                            objectName: "printerSlot"
                            x: -spill
                            y: -spill
                            width: parent.width + 2 * spill
                            height: parent.height + 2 * spill
                        }
                    }
                }
            }
            Item {
                id: paperFrame
                z: 1
                width: 250
                height: 330
                anchors.horizontalCenter: parent.horizontalCenter
                clip: true
                opacity: timeline.falling ? 0 : 1
                ReceiptPaperItem {
                    objectName: "receiptPaper"
                    width: 250
                    height: 330
                    y: (1 - intro.feed) * -330
                }
                function report() {
                    const p = paperFrame.mapToItem(intro, 0, 0)
                    intro.receiptFrame = Qt.rect(p.x, p.y, 250, 330)
                }
                Connections {
                    target: timeline
                    function onStateChanged() { if (timeline.fallLayerReady && intro.receiptFrame.width === 0) paperFrame.report() }
                }
            }
        }
    }

    // The falling copy, laid out once printing has ended.
    Loader {
        active: timeline.fallLayerReady
        width: intro.width
        height: intro.height
        enabled: false
        sourceComponent: Item {
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            opacity: timeline.falling ? 1 : 0 // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            readonly property var f: timeline.fallAt(intro.fall, intro.width, intro.height, intro.receiptFrame) // qmllint disable unqualified
            // The 250 x 410 drawing area sits `margin` inside the item, room for its shadow.
            FallingReceiptItem {
                objectName: "fallingReceipt"
                width: 250 + 2 * margin
                height: 410 + 2 * margin
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                x: (intro.width - width) / 2 + parent.f.x // qmllint disable unqualified
                y: parent.f.y - margin
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                progress: intro.fall // qmllint disable unqualified
                rotation: parent.f.rotation
            }
        }
    }
}
