import QtQuick
import QtQuick.Controls.Basic as Basic
import Sarvel

// The check-in card: a black shape on the notch while closed that unfolds into the question,
// the slider and "Check In" while open. The texts and steps come from SessionGuards.
Item {
    id: prompt
    objectName: "checkInPrompt"

    property bool open: false
    property real notchWidth: 180
    property real notchHeight: 24
    property bool reduceMotion: Motion.reduceMotion
    property real progress: 0
    // The prompt is the top layer: its Return is enabled (a gate or the pause prompt may stand
    // over it).
    property bool takesKeys: true
    // The panel's window takes the card's outline as its shape (where the desktop cannot blend a
    // see-through window).
    property bool shapesWindow: false
    readonly property real earRadius: 14
    readonly property color accent: SquircleTokens.accentColor("focus")
    signal submitted(int progress)

    // What the card shows: the session as it is while the card asks, and as it was when the
    // student answered while the card closes (the answer may end the session at once).
    property var answered: null
    readonly property bool showsTimeLeft: answered ? answered.showsTimeLeft : SessionGuards.showsCheckInTimeLeft
    readonly property string timeLeft: answered ? answered.timeLeft : SessionGuards.checkInTimeLeft
    readonly property string goalLine: answered ? answered.goalLine : SessionGuards.checkInGoalLine
    readonly property bool showsAdaptive: answered ? answered.showsAdaptive : SessionGuards.showsAdaptivePreview
    readonly property string adaptiveLine: answered ? answered.adaptiveLine : SessionGuards.adaptivePreview(progress)

    // A fresh presentation: the slider starts at the last answer and the controls take the keys.
    function start(initialProgress) {
        answered = null
        progress = initialProgress
        Qt.callLater(function () { controls.forceActiveFocus() })
    }
    function submit() {
        answered = {
            showsTimeLeft: showsTimeLeft, timeLeft: timeLeft, goalLine: goalLine,
            showsAdaptive: showsAdaptive, adaptiveLine: adaptiveLine
        }
        prompt.submitted(Math.floor(prompt.progress))
    }

    // The card: 0 closed on the notch, 1 open over the whole panel.
    property real openness: open ? 1 : 0
    Behavior on openness {
        NumberAnimation {
            duration: Motion.durationWhen(prompt.reduceMotion, 420, 150)
            easing.type: prompt.reduceMotion ? Easing.OutQuad : Easing.OutBack
            easing.overshoot: 0.8
        }
    }

    // The card's shadow, which comes and goes with its opening.
    NotchShadow {
        objectName: "checkInShadow"
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        topCornerRadius: card.topCornerRadius
        bottomCornerRadius: card.bottomCornerRadius
        opacity: fullOpacity * Math.min(1, prompt.openness)
        visible: opacity > 0
    }

    NotchShape {
        id: card
        objectName: "checkInCard"
        color: "black"
        shapesWindow: prompt.shapesWindow
        readonly property real closedWidth: prompt.notchWidth + 12
        width: closedWidth + (prompt.width - closedWidth) * prompt.openness
        height: prompt.notchHeight + (prompt.height - prompt.notchHeight) * prompt.openness
        x: (prompt.width - width) / 2
        topCornerRadius: 6 + (prompt.earRadius - 6) * prompt.openness
        bottomCornerRadius: 10 + (26 - 10) * prompt.openness
    }

    FocusScope {
        id: controls
        objectName: "checkInControls"
        anchors.fill: parent
        anchors.topMargin: prompt.notchHeight + 12
        anchors.leftMargin: prompt.earRadius + 20
        anchors.rightMargin: prompt.earRadius + 20
        anchors.bottomMargin: 20
        focus: true
        opacity: prompt.open ? 1 : 0
        transform: Translate { y: prompt.open || prompt.reduceMotion ? 0 : -8
            Behavior on y { NumberAnimation { duration: prompt.open ? 220 : 120; easing.type: Easing.OutQuad } } }
        Behavior on opacity {
            SequentialAnimation {
                PauseAnimation { duration: prompt.open && !prompt.reduceMotion ? 120 : 0 }
                NumberAnimation { duration: prompt.open ? 220 : 120; easing.type: Easing.OutQuad }
            }
        }

        Keys.onLeftPressed: (e) => { prompt.progress = SessionGuards.checkInStep(prompt.progress, -1); e.accepted = true }
        Keys.onRightPressed: (e) => { prompt.progress = SessionGuards.checkInStep(prompt.progress, 1); e.accepted = true }
        Keys.onReturnPressed: if (prompt.takesKeys) prompt.submit()
        Keys.onEnterPressed: if (prompt.takesKeys) prompt.submit()
        // Escape leaves the prompt as it is.
        Keys.onEscapePressed: (e) => { e.accepted = true }

        Column {
            width: parent.width
            spacing: 12

            Row {
                width: parent.width
                spacing: 8
                Item {
                    id: logoBox
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    CardShape { objectName: "checkInLogoTile"; anchors.fill: parent; radius: 5; color: "#1c1c1e" }
                    MenuBarLogo { anchors.fill: parent; anchors.margins: 2; open: false; color: "white" }
                    Accessible.ignored: true
                }
                Text {
                    id: titleLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Check-in"
                    font: AppFont.appFont(12, AppFont.Semibold)
                    color: Ink.textTertiary
                }
                Item { width: Math.max(0, parent.width - logoBox.width - titleLabel.width - timeRow.width - 24); height: 1 }
                Row {
                    id: timeRow
                    objectName: "checkInTimeLeft"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    visible: prompt.showsTimeLeft
                    width: visible ? implicitWidth : 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: prompt.timeLeft
                    Rectangle { width: 6; height: 6; radius: 3; color: prompt.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: prompt.timeLeft
                        font: AppFont.monospacedDigit(12, AppFont.Medium)
                        color: Ink.textTertiary
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Text {
                    text: "How far into your goal are you?"
                    font: AppFont.appFont(16, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    objectName: "checkInGoal"
                    width: parent.width
                    visible: text.length > 0
                    text: prompt.goalLine
                    font: AppFont.appFont(12, AppFont.Regular)
                    color: Ink.textCaption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Row {
                width: parent.width
                spacing: 12
                Basic.Slider {
                    id: slider
                    objectName: "checkInSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 48 - button.width - 24
                    from: 0; to: 100; stepSize: 5
                    snapMode: Basic.Slider.SnapAlways
                    focusPolicy: Qt.NoFocus
                    value: prompt.progress
                    onMoved: prompt.progress = value
                    Accessible.name: "How far into your goal"
                    Accessible.description: Math.floor(prompt.progress) + " percent"
                    background: Item {
                        x: slider.leftPadding
                        y: slider.topPadding + slider.availableHeight / 2 - 2
                        width: slider.availableWidth
                        height: 4
                        CardShape { anchors.fill: parent; radius: 2; color: Ink.white(0.18) }
                        CardShape { width: slider.visualPosition * parent.width; height: 4; radius: 2; color: prompt.accent }
                    }
                    handle: Rectangle {
                        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: 18; height: 18; radius: 9
                        color: "white"
                    }
                }
                Text {
                    objectName: "checkInPercent"
                    width: 48
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: SessionGuards.checkInPercent(prompt.progress)
                    font: AppFont.appFont(15, AppFont.Bold)
                    color: "white"
                    Accessible.ignored: true
                }
                CardShape {
                    id: button
                    objectName: "checkInButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: buttonLabel.implicitWidth + 32
                    height: buttonLabel.implicitHeight + 18
                    radius: height / 2
                    borderInside: true
                    color: prompt.accent
                    borderWidth: activeFocus ? 2 : 0
                    borderColor: "white"
                    activeFocusOnTab: true
                    Keys.onSpacePressed: (event) => { event.accepted = true; prompt.submit() }
                    Keys.onReturnPressed: (event) => { event.accepted = true; if (prompt.takesKeys) prompt.submit() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; if (prompt.takesKeys) prompt.submit() }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Check In"
                    Accessible.focusable: true
                    Accessible.focused: activeFocus
                    Accessible.onPressAction: prompt.submit()
                    Text {
                        id: buttonLabel
                        anchors.centerIn: parent
                        text: "Check In"
                        font: AppFont.appFont(13, AppFont.Semibold)
                        color: "white"
                    }
                    MouseArea { anchors.fill: parent; onClicked: prompt.submit() }
                }
            }

            Text {
                objectName: "checkInAdaptive"
                width: parent.width
                visible: prompt.showsAdaptive
                text: visible ? prompt.adaptiveLine : ""
                font: AppFont.appFont(11, AppFont.Regular)
                color: Ink.textTertiary
                elide: Text.ElideRight
            }
        }
    }
}
