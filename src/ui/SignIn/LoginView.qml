import QtQuick
import QtQuick.Controls
import Sarvel

// The sign-in screen for every account phase short of signed in: the name and tagline over one
// card that follows the phase, on the focus tab's background with the fibres behind.
Item {
    id: screen
    objectName: "loginView"
    readonly property color accent: SquircleTokens.accentColor("focus")
    property alias model: login
    // Tighter where the window is low, so the tallest card fits it without scrolling.
    readonly property var spacing: login.spacing(screen.height)

    LoginViewModel { id: login }

    function followLink(link) {
        const external = login.followLink(link)
        // The linter of Qt 6.4 does not know url.toString().
        if (external.toString().length > 0) // qmllint disable type
            Qt.openUrlExternally(external)
    }

    // The corner-to-corner gradient and the accent's light round the top edge's centre. The
    // fibres above it draw many frames: it is drawn opaque, with no layer to copy or blend.
    SignInBackdropItem {
        objectName: "signInBackdrop"
        anchors.fill: parent
        topColor: SquircleTokens.bgTop("focus")
        bottomColor: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
        accent: Qt.rgba(screen.accent.r, screen.accent.g, screen.accent.b, 1)
    }
    GhostFibersBackgroundView {
        anchors.fill: parent
        lineColor: "white"
        glowColor: screen.accent
        layers: 5
    }

    Flickable {
        id: scroller
        objectName: "signInScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * screen.spacing.padding)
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
            y: Math.round(Math.max(screen.spacing.padding, (scroller.contentHeight - column.implicitHeight) / 2)) - spill
            width: column.width + 2 * spill
            height: column.height + 2 * spill
            layer.enabled: true

            Column {
                id: column
                x: cardLayer.spill
                y: cardLayer.spill
                width: Math.min(400, scroller.width - 64)
                spacing: screen.spacing.headerGap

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
                        sourceComponent: login.card === LoginViewModel.Code ? codeCard : login.card === LoginViewModel.Reset ? resetCard : signInCard
                    }
                }
            }
        }
    }

    Component {
        id: signInCard
        SignInCard {
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            model: login // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            accent: screen.accent // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            rowGap: screen.spacing.rowGap // qmllint disable unqualified
            onLinkActivated: (link) => screen.followLink(link)
        }
    }
    Component {
        id: codeCard
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        CodeCard { model: login } // qmllint disable unqualified
    }
    Component {
        id: resetCard
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        ResetCard { model: login; accent: screen.accent } // qmllint disable unqualified
    }

    ConfirmDialog {
        id: googleInfo
        objectName: "googleConfirmation"
        title: "Continue with Google?"
        message: SignInTexts.googleMessage
        confirmTitle: "Continue"
        returnConfirms: true
        onConfirmed: login.continueWithGoogle()
        onClosed: login.showingGoogleInfo = false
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
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            document: login.openDocument // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            onDone: login.openDocument = "" // qmllint disable unqualified
        }
    }
}
