import QtQuick

// The full-window intro after a sign-in. Calls onFinished when its sequence ends.
Item {
    id: intro
    property var onFinished: null
    Timer {
        interval: 0
        running: true
        onTriggered: if (intro.onFinished) intro.onFinished()
    }
}
