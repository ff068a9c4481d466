import QtQuick
import QtQuick.Controls
import Sarvel

// What the main content carries for this part of the app, in order: the update banner at the
// top edge, the What's New sheet while the updater presents it, then the feedback prompt while
// the schedule presents it. The root gate places it over the main content once an account is
// signed in and its consent is settled.
Item {
    id: overlays
    anchors.fill: parent

    // The banner stands above the session's moments and the commitment gate, which are popups
    // over the whole window, while one of them is up; otherwise level with the sheets, so a sheet
    // opened over it (What's New among them) stands on top. It never takes the keyboard.
    Popup {
        id: bannerLayer
        objectName: "updateBannerLayer"
        parent: Overlay.overlay
        x: Math.round(((parent ? parent.width : 0) - width) / 2)
        y: 14
        // The guards' popups stand at 100 and 101; a sheet at 0. Never below 0: the overlay
        // itself would then take the clicks meant for the banner.
        z: SessionGuards.topLayer >= SessionGuards.Celebration ? 102 : 0
        padding: 0
        modal: false
        dim: false
        focus: false
        closePolicy: Popup.NoAutoClose
        background: null
        visible: banner.opacity > 0
        UpdateBanner { id: banner }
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
