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
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        sourceComponent: LaunchRevealView { model: intro } // qmllint disable unqualified
    }
    // The receipt follows a fresh sign-in only, so the window does not compile it up front.
    Loader {
        id: receipt
        anchors.fill: parent
        active: intro.overlay === IntroHostModel.Receipt
        source: active ? "../Home/ReceiptIntroView.qml" : ""
        // The receipt intro reports its end through `finished` or its `onFinished` action.
        onLoaded: {
            // A loader's item is a plain object to the linter; the view it loads has this.
            if (typeof item.finished === "function" && item.finished.connect) // qmllint disable type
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
                // A loader's item is a plain object to the linter; the view it loads has this.
                overlay.item.forceActiveFocus() // qmllint disable type
        }
    }
    // A function held in a property, called when it is set.
    Component.onCompleted: Qt.callLater(startIfShown) // qmllint disable type
}
