import QtQuick
import Sarvel

// The gate's signed-in content: the shell, the session moments and the commitment gate over it,
// then the update banner and its sheets, and the notice of changes that could not be saved. The
// moments and the gate stand over every sheet of the shell, the gate over the moments.
RevealWhenLoaded {
    id: reveal
    objectName: "gateMain"
    // Shown whole: its pages have loaded and its fade-in is over.
    readonly property bool isShown: reveal.opacity >= 1
    MainContentView { anchors.fill: parent }
    // The pause-reason prompt and the celebration, and above them the commitment gate.
    GuardPopup {
        objectName: "momentsLayer"
        z: 100
        layer: SessionGuards.moment
        shown: moments.showing
        live: SessionGuards.moment !== SessionGuards.Empty
        SessionMomentsOverlay { id: moments; objectName: "sessionMoments"; anchors.fill: parent }
    }
    GuardPopup {
        objectName: "gateLayer"
        z: 101
        layer: SessionGuards.Gate
        shown: gate.opacity > 0
        live: SessionGuards.gate.isShown
        CommitmentGateOverlay { id: gate; objectName: "commitmentGate"; anchors.fill: parent }
    }
    // The update banner, then the release-notes and feedback sheets.
    SettingsOverlays {}
    SaveNoticeBanner {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        z: 3
    }
}
