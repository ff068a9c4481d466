import QtQuick
import Sarvel

// A small bold caption with 1 point of letter tracking ("EMAIL", "DATE OF BIRTH").
Text {
    property real pointSize: 10
    textFormat: Text.PlainText
    color: Ink.textCaption
    Component.onCompleted: {
        const f = AppFont.appFont(pointSize, AppFont.Bold)
        f.letterSpacing = 1
        font = f
    }
}
