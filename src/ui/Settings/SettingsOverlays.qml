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
    // over the whole window, while one of them is up; otherwise beneath the sheets while one is
    // open, as part of the window. It never takes the keyboard.
    Popup {
        id: bannerLayer
        objectName: "updateBannerLayer"
        parent: Overlay.overlay
        x: Math.round(((parent ? parent.width : 0) - width) / 2)
        y: 14
        // The guards' popups stand at 100 and 101; a sheet at 0. With no sheet open it stands above
        // the closed ones, never beneath the overlay: a popup that comes into Qt 6.4's overlay at a
        // negative z gets no click until its z changes.
        z: SessionGuards.topLayer >= SessionGuards.Celebration ? 102 : SessionGuards.sheetOpen ? -1 : 1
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
