import QtQuick
import Sarvel

// A page still to be built: its sidebar title, centred.
Item {
    property string title
    Text {
        anchors.centerIn: parent
        text: parent.title
        textFormat: Text.PlainText
        color: Ink.textCaption
        font: AppFont.appFont(22, AppFont.Semibold)
    }
}
