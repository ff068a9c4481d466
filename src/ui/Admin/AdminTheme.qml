pragma Singleton
import QtQuick

// The console's one fixed dark palette.
QtObject {
    readonly property color bg: Qt.rgba(0.05, 0.055, 0.065, 1)
    readonly property color sidebar: Qt.rgba(0.06, 0.065, 0.078, 1)
    readonly property color panel: Qt.rgba(0.085, 0.09, 0.11, 1)
    readonly property color amber: Qt.rgba(0.95, 0.71, 0.27, 1)
    readonly property color teal: Qt.rgba(0.24, 0.84, 0.77, 1)
    readonly property color red: Qt.rgba(0.95, 0.45, 0.45, 1)
    readonly property color green: Qt.rgba(0.42, 0.85, 0.52, 1)
    readonly property color line: Qt.rgba(1, 1, 1, 0.12)
    readonly property color faint: Qt.rgba(1, 1, 1, 0.07)
    readonly property color muted: Qt.rgba(1, 1, 1, 0.58)
    readonly property color text: Qt.rgba(1, 1, 1, 0.90)
}
