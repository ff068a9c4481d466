import QtQuick
import Sarvel

// The launch reveal: the name written by hand on a dark glass card, then the tagline, then a
// fade. A click or any key ends it at once; the model keeps the timeline, and its fade waits for
// the name to be on screen whole.
Item {
    id: reveal
    objectName: "launchReveal"
    required property IntroHostModel model
    focus: true
    Accessible.ignored: true
    opacity: model.isLeaving ? 0 : 1
    Behavior on opacity { NumberAnimation { duration: reveal.model.fadeOutMs; easing.type: Easing.OutCubic } }

    // Once it is leaving, clicks and keys reach the window beneath it.
    Keys.onPressed: (event) => {
        event.accepted = !reveal.model.isLeaving
        reveal.model.finish()
    }
    MouseArea {
        anchors.fill: parent
        enabled: !reveal.model.isLeaving
        onClicked: reveal.model.finish()
    }

    LiquidGlassCard {
        anchors.fill: parent
        anchors.margins: 12
        cornerRadius: 24
        CardShape {
            anchors.fill: parent
            radius: 24
            color: Qt.rgba(0.055, 0.045, 0.055, 0.82)
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 14
        opacity: reveal.model.isLeaving ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: reveal.model.fadeOutMs; easing.type: Easing.OutCubic } }
        SignatureText {
            objectName: "launchRevealName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sarvel"
            size: 60
            duration: 1.5
            delay: 0.15
            playKey: "launch"
            waitsForIntro: false
            color: "white"
            onWrittenChanged: if (written) reveal.model.writingFinished()
        }
        Text {
            id: tagline
            anchors.horizontalCenter: parent.horizontalCenter
            text: reveal.model.tagline
            textFormat: Text.PlainText
            color: Ink.textCaption
            opacity: reveal.model.taglineShown ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: reveal.model.taglineFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.standardCurve }
            }
            Component.onCompleted: {
                const f = AppFont.appFont(12, AppFont.Medium)
                f.letterSpacing = 2.4
                font = f
            }
        }
    }
}
