import QtQuick
import Sarvel

// The root of the main window: the loader, the sign-in screen, the consent gate or the main
// content, as the gate model chooses. Each window is a new gate: it opens on the loader until
// the signed-in account has been activated for it.
Item {
    id: gate
    readonly property string screen: AuthGateModel.screen

    Component.onCompleted: AuthGateModel.gateOpened()

    Loader {
        anchors.fill: parent
        sourceComponent: gate.screen === "signIn" ? signIn
                       : gate.screen === "consent" ? consent
                       : gate.screen === "main" ? mainContent
                       : loader
    }

    Component {
        id: loader
        Rectangle {
            objectName: "gateLoader"
            color: "#08080B"
            implicitWidth: 1140
            implicitHeight: 740
            LogoTraceLoader {
                anchors.centerIn: parent
                loading: true
                size: 44
                strokeWidth: 7
                loopDurationSeconds: 1.4
                fillFadeSeconds: 0.35
                ariaLabel: "Opening Sarvel"
            }
        }
    }

    Component {
        id: signIn
        Item {
            objectName: "gateSignIn"
            RevealWhenLoaded {
                anchors.fill: parent
                LoginView { anchors.fill: parent }
            }
            TurnstileOverlay {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
    }

    Component {
        id: consent
        ConsentGateView { objectName: "gateConsent" }
    }

    Component {
        id: mainContent
        RevealWhenLoaded {
            objectName: "gateMain"
            MainContentView { anchors.fill: parent }
            // The pause-reason prompt and the celebration, and above them the commitment gate.
            SessionMomentsOverlay { anchors.fill: parent }
            CommitmentGateOverlay { anchors.fill: parent }
            // The update banner, then the release-notes and feedback sheets.
            SettingsOverlays {}
        }
    }
}
