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
        active: intro.overlay === IntroHostModel.Reveal
        sourceComponent: LaunchRevealView { model: intro }
    }
    // The receipt follows a fresh sign-in only, so the window does not compile it up front.
    Loader {
        id: receipt
        anchors.fill: parent
        active: intro.overlay === IntroHostModel.Receipt
        source: active ? "../Home/ReceiptIntroView.qml" : ""
        // The receipt intro reports its end through `finished` or its `onFinished` action.
        onLoaded: {
            if (typeof item.finished === "function" && item.finished.connect)
                item.finished.connect(intro.receiptFinished)
            else
                item.onFinished = () => intro.receiptFinished()
        }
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
