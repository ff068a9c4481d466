import QtQuick
import QtQuick.Controls
import Sarvel

// A one-line field of the dark surfaces and sheets: white text on a faint rounded ground with a
// thin rim, the accent rim while typing.
TextField {
    id: field
    property color accent: SquircleTokens.accentColor("focus")

    font: AppFont.appFont(13, AppFont.Regular)
    color: "white"
    placeholderTextColor: Ink.placeholder
    selectionColor: Qt.rgba(field.accent.r, field.accent.g, field.accent.b, 0.45)
    selectedTextColor: "white"
    leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
    background: CardShape {
        implicitWidth: 200
        implicitHeight: 34
        radius: 8
        borderInside: true
        color: Ink.fillControl
        borderWidth: 1
        borderColor: field.activeFocus ? Qt.rgba(field.accent.r, field.accent.g, field.accent.b, 0.75) : Ink.edge
    }
}
