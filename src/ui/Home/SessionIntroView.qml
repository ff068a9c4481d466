import QtQuick
import Qt5Compat.GraphicalEffects as GE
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

    // A clip of an item is square whatever its radius: the page is masked to the rounded shape.
    CardShape {
        id: roundedShape
        anchors.fill: parent
        radius: 24
        color: "white"
        visible: false
    }
    Item {
        id: mask
        objectName: "sessionIntroMask"
        anchors.fill: parent
        layer.enabled: true
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        layer.effect: GE.OpacityMask { maskSource: roundedShape } // qmllint disable unqualified
        ReactBitsWebView {
            anchors.fill: parent
            page: "papers"
            props: ({})
            pointerMode: "off"
            onMessage: (text) => watchdog.handle(text)
        }
    }
}
