pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Sarvel

// Everything known about one assignment, over the whole page: start a session on it, open its
// page, or mark it done here.
Item {
    id: overlay
    // A sheet in the window's layers: Tab stays inside it, and the keyboard goes back to its
    // opener when it closes.
    KeyLayer { open: overlay.visible; scope: overlay; fence: true }
    required property QtObject detail
    property bool reduceMotion: Motion.reduceMotion
    property bool shown: false
    readonly property color accent: SquircleTokens.accentColor("calendar")

    focus: true
    // The model hands this object over as a QObject, so the linter cannot see what it has.
    Keys.onEscapePressed: overlay.detail.close() // qmllint disable type
    // The model hands this object over as a QObject, so the linter cannot see what it has.
    Keys.onReturnPressed: overlay.detail.start() // qmllint disable type
    // The model hands this object over as a QObject, so the linter cannot see what it has.
    Keys.onEnterPressed: overlay.detail.start() // qmllint disable type
    Component.onCompleted: { forceActiveFocus(); shown = true }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.65)
        Accessible.ignored: true
        // The model hands this object over as a QObject, so the linter cannot see what it has.
        MouseArea { anchors.fill: parent; onClicked: overlay.detail.close() } // qmllint disable type
    }

    Item {
        id: card
        objectName: "detailCard"
        readonly property real radius: 22
        anchors.centerIn: parent
        width: 520
        height: content.implicitHeight + 56
        opacity: overlay.shown ? 1 : 0
        scale: overlay.shown || overlay.reduceMotion ? 1 : 0.97
        Behavior on opacity {
            // The model hands this object over as a QObject, so the linter cannot see what it has.
            SpringAnimation { spring: overlay.detail.appearSpring; damping: overlay.detail.appearSpringDamping; epsilon: 0.002 } // qmllint disable type
        }
        Behavior on scale {
            // The model hands this object over as a QObject, so the linter cannot see what it has.
            SpringAnimation { spring: overlay.detail.appearSpring; damping: overlay.detail.appearSpringDamping; epsilon: 0.0002 } // qmllint disable type
        }
        Accessible.role: Accessible.Dialog
        MouseArea { anchors.fill: parent } // clicks on the card stay on the card

        // Black at 50 %, radius 40, 20 points down.
        SoftShadow {
            objectName: "detailShadow"
            x: -margin; y: -margin
            width: card.width + 2 * margin
            height: card.height + 2 * margin
            margin: 100
            cornerRadius: card.radius
            layers: [ { opacity: 0.5, blur: 40, y: 20 } ]
        }
        CardShape {
            anchors.fill: parent
            radius: card.radius
            color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
        }
        Shape {
            // The calendar accent glowing from the top-leading corner, inside the card's shape.
            anchors.fill: parent
            // Drawn with several samples a pixel: its rounded corners are smooth.
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 0; centerY: 0; centerRadius: 480
                    focalX: 0; focalY: 0; focalRadius: 0
                    GradientStop { position: 0; color: Qt.rgba(overlay.accent.r, overlay.accent.g, overlay.accent.b, 0.14) }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathSvg { path: DesignRules.cardOutline(card.width, card.height, card.radius) }
            }
        }
        // The 1-point line inside the edge.
        CardShape {
            anchors.fill: parent
            anchors.margins: 0.5
            radius: card.radius - 0.5
            borderWidth: 1
            borderColor: Ink.hairline
        }

        Column {
            id: content
            x: 28; y: 28
            width: card.width - 56
            spacing: 18

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, closeAction.implicitHeight)
                Column {
                    id: heading
                    width: parent.width - closeAction.width - 16
                    spacing: 5
                    Text {
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        visible: overlay.detail.courseLine.length > 0 // qmllint disable type
                        width: parent.width
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        text: overlay.detail.courseLine // qmllint disable type
                        textFormat: Text.PlainText
                        font.family: AppFont.appFont(10, AppFont.Bold).family
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        font.letterSpacing: 1
                        color: Ink.textCaption
                    }
                    Text {
                        width: parent.width
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        text: overlay.detail.title // qmllint disable type
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: AppFont.appFont(20, AppFont.Bold)
                        color: "white"
                    }
                }
                QuietAction {
                    id: closeAction
                    objectName: "closeDetail"
                    anchors.right: parent.right
                    text: "Close"
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    onClicked: overlay.detail.close() // qmllint disable type
                }
            }

            Column {
                width: parent.width
                spacing: 8
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                Fact { label: "Due"; value: overlay.detail.dueText } // qmllint disable type
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                Fact { label: "Time left"; value: overlay.detail.timeLeft; visible: value.length > 0 } // qmllint disable type
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                Fact { label: "Points"; value: overlay.detail.pointsText; visible: value.length > 0 } // qmllint disable type
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                Fact { label: "Videos"; value: overlay.detail.videosText; visible: value.length > 0 } // qmllint disable type
            }

            Rectangle { width: parent.width; height: 1; color: Ink.divider }

            Flickable {
                width: parent.width
                height: Math.min(220, detailsText.implicitHeight)
                contentHeight: detailsText.implicitHeight
                clip: true
                TextEdit {
                    id: detailsText
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    text: overlay.detail.detailsText // qmllint disable type
                    font: AppFont.appFont(13, AppFont.Regular)
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    color: overlay.detail.hasDetails ? Ink.textBody : Ink.textCaption // qmllint disable type
                }
            }

            Row {
                spacing: 18
                BorderGlowButton {
                    objectName: "startFromDetail"
                    accent: overlay.accent
                    isProminent: true
                    accessibleName: "Start a focus session"
                    SarvelToolTip { shown: startHover.containsMouse; text: "Starts a 25-minute session on this assignment" }
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    onClicked: overlay.detail.start() // qmllint disable type
                    Text {
                        leftPadding: 22; rightPadding: 22; topPadding: 10; bottomPadding: 10
                        text: "Start a focus session"
                        font: AppFont.appFont(14, AppFont.Bold)
                        color: "white"
                        MouseArea { id: startHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                    }
                }
                QuietAction {
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    visible: overlay.detail.showsOpenInCanvas // qmllint disable type
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Open in Canvas"
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    onClicked: Qt.openUrlExternally(overlay.detail.url) // qmllint disable type
                }
                QuietAction {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Mark done"
                    SarvelToolTip { shown: doneHover.containsMouse; text: "Marks it done in Sarvel only. Nothing is sent to Canvas." }
                    MouseArea { id: doneHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    onClicked: overlay.detail.markDone() // qmllint disable type
                }
            }
        }
    }

    component Fact: Row {
        property string label
        property string value
        spacing: 10
        Text {
            // On the value's first line, whatever face the value is drawn in.
            anchors.baseline: factValue.baseline
            width: 64
            text: parent.label
            font: AppFont.appFont(11, AppFont.Regular)
            color: Ink.textCaption
        }
        Text {
            id: factValue
            width: content.width - 74
            text: parent.value
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(13, AppFont.Semibold)
            color: "white"
        }
    }
}
