import QtQuick
import Sarvel

// What the main content carries for this part of the app, in order: the update banner at the
// top edge, the What's New sheet while the updater presents it, then the feedback prompt while
// the schedule presents it. The root gate places it over the main content once an account is
// signed in and its consent is settled.
Item {
    id: overlays
    anchors.fill: parent

    UpdateBanner {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        z: 2
    }

    SheetPopup {
        id: whatsNew
        visible: AppUpdater.isWhatsNewPresented
        onClosed: AppUpdater.isWhatsNewPresented = false
        WhatsNewSheet { accent: SquircleTokens.accentColor("focus") }
    }

    SheetPopup {
        id: feedback
        visible: FeedbackManager.isPresented && !AppUpdater.isWhatsNewPresented
        onClosed: FeedbackManager.isPresented = false
        // A fresh form for each prompt.
        Loader {
            active: feedback.visible
            sourceComponent: FeedbackSheet {}
        }
    }
}
