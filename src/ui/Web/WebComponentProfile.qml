pragma Singleton
import QtQuick

// One in-memory profile for every web component (SharedWebProfile.qml). Every file that imports
// this module compiles its singletons, so this one names the web engine's profile only by file:
// the engine's library loads with the first web view, not with the first window or the tray panel.
QtObject {
    readonly property QtObject profile: Qt.createComponent("SharedWebProfile.qml").createObject(this)
}
