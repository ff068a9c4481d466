import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Sarvel

// The sign-in screen for every account phase short of signed in: the name and tagline over one
// card that follows the phase, on the focus tab's background with the fibres behind.
Item {
    id: screen
    objectName: "loginView"
    readonly property color accent: SquircleTokens.accentColor("focus")
    property alias model: login

    LoginViewModel { id: login }

    function followLink(link) {
        const external = login.followLink(link)
        if (external.toString().length > 0)
            Qt.openUrlExternally(external)
    }

    // The fibres redraw the whole window 20 times a second. The backdrop under them is still, so
    // it is drawn once into a layer and only copied on a frame.
    Item {
        anchors.fill: parent
        layer.enabled: true

        // Corner to corner: drawn on a unit square stretched to the screen, so the colour runs
        // from the top-left to the bottom-right corner whatever the window's shape.
        Shape {
            width: 1; height: 1
            transform: Scale { xScale: screen.width; yScale: screen.height }
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 1; y2: 1
                    GradientStop { position: 0; color: SquircleTokens.bgTop("focus") }
                    GradientStop { position: 1; color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1) }
                }
                startX: 0; startY: 0
                PathLine { x: 1; y: 0 }
                PathLine { x: 1; y: 1 }
                PathLine { x: 0; y: 1 }
                PathLine { x: 0; y: 0 }
            }
        }
        // The light is clear beyond its radius: the shape covers only the circle's box.
        Shape {
            id: light
            anchors.fill: parent
            readonly property real x0: Math.max(0, screen.width / 2 - 520)
            readonly property real x1: Math.min(screen.width, screen.width / 2 + 520)
            readonly property real y1: Math.min(screen.height, 520)
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: screen.width / 2; centerY: 0; centerRadius: 520
                    focalX: screen.width / 2; focalY: 0; focalRadius: 40
                    GradientStop { position: 0; color: Qt.rgba(screen.accent.r, screen.accent.g, screen.accent.b, 0.16) }
                    GradientStop { position: 1; color: "transparent" }
                }
                startX: light.x0; startY: 0
                PathLine { x: light.x1; y: 0 }
                PathLine { x: light.x1; y: light.y1 }
                PathLine { x: light.x0; y: light.y1 }
                PathLine { x: light.x0; y: 0 }
            }
        }
    }
    GhostFibersBackgroundView {
        anchors.fill: parent
        lineColor: "white"
        glowColor: screen.accent
        layers: 5
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        // The card and its title are drawn once into a layer, redrawn only when they change: a
        // fibre frame then copies them instead of drawing every text and shape again. The layer
        // reaches past the column, so a flourish of the title is never cut.
        Item {
            id: cardLayer
            objectName: "signInCardLayer"
            readonly property int spill: 32
            x: Math.round((scroller.width - column.width) / 2) - spill
            y: Math.round(Math.max(32, (scroller.contentHeight - column.implicitHeight) / 2)) - spill
            width: column.width + 2 * spill
            height: column.height + 2 * spill
            layer.enabled: true

            Column {
                id: column
                x: cardLayer.spill
                y: cardLayer.spill
                width: Math.min(400, scroller.width - 64)
                spacing: 32

                Column {
                    width: column.width
                    spacing: 6
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Sarvel"
                        font: AppFont.scriptAccent(64)
                        color: "white"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Deep work, on your terms."
                        font: AppFont.appFont(14, AppFont.Medium)
                        color: Qt.rgba(1, 1, 1, 0.6)
                    }
                }

                LuxuryObsidianCard {
                    objectName: "phaseCard"
                    width: column.width
                    height: cardContent.implicitHeight + 48
                    cornerRadius: 24
                    Loader {
                        id: cardContent
                        x: 24
                        y: 24
                        width: column.width - 48
                        sourceComponent: login.card === "code" ? codeCard : login.card === "reset" ? resetCard : signInCard
                    }
                }
            }
        }
    }

    Component {
        id: signInCard
        SignInCard {
            model: login
            accent: screen.accent
            onLinkActivated: (link) => screen.followLink(link)
        }
    }
    Component {
        id: codeCard
        CodeCard { model: login }
    }
    Component {
        id: resetCard
        ResetCard { model: login; accent: screen.accent }
    }

    Dialog {
        id: googleInfo
        objectName: "googleConfirmation"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Continue with Google?"
        onClosed: login.showingGoogleInfo = false
        contentItem: Item {
            implicitWidth: 360
            implicitHeight: googleText.implicitHeight
            Text {
                id: googleText
                width: 360
                text: SignInTexts.googleMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: "white"
                font: AppFont.appFont(13)
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                text: "Continue"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: login.continueWithGoogle()
    }
    Connections {
        target: login
        function onShowingGoogleInfoChanged() {
            if (login.showingGoogleInfo)
                googleInfo.open()
            else
                googleInfo.close()
        }
    }

    Loader {
        active: login.openDocument.length > 0
        sourceComponent: LegalReaderView {
            document: login.openDocument
            onDone: login.openDocument = ""
        }
    }
}
