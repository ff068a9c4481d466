import QtQuick
import Sarvel

// Lays the launch reveal and, after a fresh sign-in, the receipt intro over the window's
// content. The reveal starts playing when the window is first shown, so a launch at login
// keeps it waiting unseen.
Item {
    id: host
    default property alias content: holder.data
    property alias model: intro

    IntroHostModel { id: intro }

    Item { id: holder; anchors.fill: parent }

    Loader {
        id: overlay
        anchors.fill: parent
        sourceComponent: intro.overlay === "reveal" ? revealComponent
                       : intro.overlay === "receipt" ? receiptComponent : null
        onLoaded: {
            if (intro.overlay !== "receipt")
                return
            // The receipt intro reports its end through `finished` or its `onFinished` action.
            if (typeof item.finished === "function" && item.finished.connect)
                item.finished.connect(intro.receiptFinished)
            else
                item.onFinished = () => intro.receiptFinished()
        }
    }
    Component {
        id: revealComponent
        LaunchRevealView { model: intro }
    }
    Component {
        id: receiptComponent
        ReceiptIntroView {}
    }

    // The first exposure of the window starts the reveal.
    Connections {
        target: host.Window.window
        ignoreUnknownSignals: true
        function onVisibleChanged() { host.startIfShown() }
    }
    function startIfShown() {
        if (host.Window.window && host.Window.window.visible) {
            intro.start()
            if (overlay.item)
                overlay.item.forceActiveFocus()
        }
    }
    Component.onCompleted: Qt.callLater(startIfShown)
}
