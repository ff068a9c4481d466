pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// Celebrates a finished session: the padlock unlocks, then the figures rise and the buttons
// fade in. Plays no sound; assistive technologies hear the result.
Item {
    id: view
    objectName: "sessionCelebrationView"
    readonly property color accent: SquircleTokens.logoViolet
    readonly property bool reduceMotion: Motion.reduceMotion
    property bool isUnlocked: false
    property bool bodyPulse: false
    property bool detailsShown: false

    MomentBackdrop { anchors.fill: parent; accent: view.accent }

    readonly property bool takesKeys: SessionGuards.topLayer === SessionGuards.Celebration
    Shortcut { sequence: "Escape"; enabled: view.takesKeys; onActivated: SessionGuards.closeCelebration(false) }
    Shortcut { sequences: ["Return", "Enter"]; enabled: view.takesKeys; onActivated: SessionGuards.closeCelebration(false) }

    Announcer { id: announcer }

    Component.onCompleted: {
        announcer.announce(SessionGuards.celebrationAnnouncement)
        if (reduceMotion) {
            isUnlocked = true
            detailsShown = true
        } else {
            sequence.start()
        }
    }

    SequentialAnimation {
        id: sequence
        PauseAnimation { duration: 250 }
        // ScriptAction's script is a script; the linter of Qt 6.4 reads it as a binding.
        ScriptAction { script: view.isUnlocked = true } // qmllint disable type
        PauseAnimation { duration: 300 }
        // ScriptAction's script is a script; the linter of Qt 6.4 reads it as a binding.
        ScriptAction { script: view.bodyPulse = true } // qmllint disable type
        PauseAnimation { duration: 160 }
        // ScriptAction's script is a script; the linter of Qt 6.4 reads it as a binding.
        ScriptAction { script: { view.bodyPulse = false; view.detailsShown = true } } // qmllint disable type
    }

    Column {
        anchors.centerIn: parent
        spacing: 24
        width: Math.min(parent.width - 64, 640)

        // The padlock.
        Item {
            id: padlock
            width: 150; height: 160
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.ignored: true

            // The glow: a circle of the accent, 150 across, blurred with radius 44 (its edge
            // fades over about two deviations each way), drawn as the soft disc itself.
            Shape {
                id: glow
                readonly property real reach: 75 + 88
                width: 2 * reach; height: 2 * reach
                x: padlock.width / 2 - reach
                y: 50 + 75 - reach
                opacity: view.isUnlocked ? 0.45 : 0.15
                Behavior on opacity { enabled: !view.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.Bezier; easing.bezierCurve: Motion.inOutCurve } }
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: glow.reach; centerY: glow.reach
                        focalX: glow.reach; focalY: glow.reach
                        centerRadius: glow.reach; focalRadius: 0
                        GradientStop { position: 0.19; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.98) }
                        GradientStop { position: 0.325; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.84) }
                        GradientStop { position: 0.46; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.5) }
                        GradientStop { position: 0.595; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.16) }
                        GradientStop { position: 0.73; color: Qt.rgba(view.accent.r, view.accent.g, view.accent.b, 0.02) }
                        GradientStop { position: 0.865; color: "transparent" }
                    }
                    startX: 0; startY: 0
                    PathLine { x: glow.width; y: 0 }
                    PathLine { x: glow.width; y: glow.height }
                    PathLine { x: 0; y: glow.height }
                    PathLine { x: 0; y: 0 }
                }
            }

            Item {
                id: shackle
                width: 70; height: 66
                x: (padlock.width - width) / 2
                y: view.isUnlocked ? -14 : 8
                transform: Rotation {
                    origin.x: shackle.width; origin.y: shackle.height
                    angle: view.isUnlocked ? -22 : 0
                    Behavior on angle { enabled: !view.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.Bezier; easing.bezierCurve: Motion.inOutCurve } }
                }
                Behavior on y { enabled: !view.reduceMotion; NumberAnimation { duration: 400; easing.type: Easing.Bezier; easing.bezierCurve: Motion.inOutCurve } }
                // Its legs on the frame's edges, the stroke half outside them.
                ShackleShape {
                    objectName: "padlockShackle"
                    x: -overhang; y: -overhang
                    width: shackle.width + 2 * overhang
                    height: shackle.height + 2 * overhang
                    lineWidth: 13
                    topColor: SquircleTokens.lightened(view.accent, 0.35)
                    bottomColor: view.accent
                }
            }

            Item {
                id: body
                objectName: "padlockBody"
                width: 116; height: 92
                x: (padlock.width - width) / 2
                y: 58
                transformOrigin: Item.Bottom
                scale: view.bodyPulse ? 1.04 : 1.0
                Behavior on scale {
                    enabled: !view.reduceMotion
                    SpringAnimation {
                        spring: SessionGuards.celebrationPulseSpring
                        damping: SessionGuards.celebrationPulseDamping
                        epsilon: 0.0005
                    }
                }
                // The card shape, filled corner to corner through the three colours.
                CardShape {
                    id: bodyShape
                    objectName: "padlockBodyShape"
                    anchors.fill: parent
                    radius: 22
                    color: "white"
                    visible: false
                }
                GE.LinearGradient {
                    anchors.fill: parent
                    source: bodyShape
                    start: Qt.point(0, 0)
                    end: Qt.point(width, height)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: SquircleTokens.lightened(view.accent, 0.15) }
                        GradientStop { position: 0.5; color: SquircleTokens.withOpacity(SquircleTokens.royalPlum, 0.95) }
                        GradientStop { position: 1.0; color: view.accent }
                    }
                }
                CardShape {
                    anchors.fill: parent
                    radius: 22
                    borderWidth: 1
                    borderInside: true
                    borderColor: Ink.white(0.18)
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "checkmark"
                    pointSize: 34
                    width: 34; height: 34
                    color: "white"
                    opacity: view.isUnlocked ? 1 : 0
                    scale: view.isUnlocked || view.reduceMotion ? 1.0 : 0.9
                    Behavior on opacity { enabled: !view.reduceMotion; NumberAnimation { duration: 400 } }
                    Behavior on scale { enabled: !view.reduceMotion; NumberAnimation { duration: 400 } }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            TextGenerateEffect {
                objectName: "celebrationTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: SessionGuards.celebrationTitle
                font: AppFont.scriptAccent(44)
                color: "white"
            }
            Text {
                objectName: "celebrationGoal"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text.length > 0
                width: Math.min(parent.width, 460)
                horizontalAlignment: Text.AlignHCenter
                text: SessionGuards.celebrationGoal
                font: AppFont.appFont(14, AppFont.Medium)
                color: Ink.textLabel
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Repeater {
                model: SessionGuards.celebrationStats
                delegate: Item {
                    id: chip
                    objectName: "celebrationChip"
                    required property string modelData
                    required property int index
                    width: chipText.implicitWidth + 28
                    height: chipText.implicitHeight + 16
                    opacity: view.detailsShown ? 1 : 0
                    property real lift: view.detailsShown || view.reduceMotion ? 0 : 8
                    transform: Translate { y: chip.lift }
                    Behavior on opacity {
                        SequentialAnimation {
                            PauseAnimation { duration: Motion.durationWhen(view.reduceMotion, 60 * chip.index) }
                            NumberAnimation { duration: Motion.durationWhen(view.reduceMotion, 450, 200); easing.type: Easing.Bezier; easing.bezierCurve: Motion.standardCurve }
                        }
                    }
                    Behavior on lift {
                        SequentialAnimation {
                            PauseAnimation { duration: 60 * chip.index }
                            NumberAnimation { duration: 450; easing.type: Easing.Bezier; easing.bezierCurve: Motion.standardCurve }
                        }
                    }
                    InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        font: AppFont.appFont(13, AppFont.Semibold)
                        color: "white"
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            opacity: view.detailsShown ? 1 : 0
            Behavior on opacity {
                SequentialAnimation {
                    PauseAnimation { duration: Motion.durationWhen(view.reduceMotion, 200) }
                    NumberAnimation { duration: Motion.durationWhen(view.reduceMotion, 400, 200); easing.type: Easing.Bezier; easing.bezierCurve: Motion.standardCurve }
                }
            }
            QuietAction {
                objectName: "startAnother"
                text: "Start Another"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: SessionGuards.closeCelebration(true)
            }
            BorderGlowButton {
                objectName: "celebrationDone"
                accent: SquircleTokens.accentColor("focus")
                isProminent: true
                onClicked: SessionGuards.closeCelebration(false)
                Text {
                    leftPadding: 32; rightPadding: 32; topPadding: 10; bottomPadding: 10
                    text: "Done"
                    font: AppFont.appFont(15, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }
}
