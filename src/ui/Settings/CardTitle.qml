import QtQuick
import Sarvel

// A card's title over its explanation; a long explanation wraps, an empty one shows nothing.
Column {
    property string title
    property string subtitle
    property real subtitleOpacity: 0.55
    spacing: 2
    Text {
        text: parent.title
        font: AppFont.appFont(14, AppFont.Semibold)
        color: "white"
        textFormat: Text.PlainText
    }
    Text {
        visible: text.length > 0
        width: parent.width
        text: parent.subtitle
        font: AppFont.appFont(11)
        color: Ink.white(parent.subtitleOpacity)
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
}
