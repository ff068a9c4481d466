import QtQuick
import Sarvel

// The small upper-case title heading each column and section of the notes page, with a count
// when there is one above zero.
Row {
    property string title
    property int count: 0

    spacing: 8
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.title
        textFormat: Text.PlainText
        font.family: AppFont.appFont(11, AppFont.Bold).family
        font.weight: Font.Bold
        font.pixelSize: 11
        font.letterSpacing: 1
        color: Ink.textCaption
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: parent.count > 0
        text: String(parent.count)
        font: AppFont.appFont(11, AppFont.Semibold)
        color: Ink.textCaption
    }
}
