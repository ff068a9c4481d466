import QtQuick
import Sarvel

// The short animation that plays before a session's timer starts: the "papers" page, with a
// watchdog that ends the intro even when the page never says it has finished.
Item {
    id: intro
    objectName: "sessionIntro"
    Accessible.ignored: true
    SessionIntroModel { id: watchdog }

    Component.onCompleted: watchdog.shown()
    Component.onDestruction: watchdog.hidden()

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 24
        color: "transparent"
        clip: true
        ReactBitsWebView {
            anchors.fill: parent
            page: "papers"
            props: ({})
            pointerMode: "off"
            onMessage: (text) => watchdog.handle(text)
        }
    }
}
