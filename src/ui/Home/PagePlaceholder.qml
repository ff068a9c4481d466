import QtQuick
import Sarvel

// A page still to be built: its sidebar title, centred.
Item {
    property string title
    Text {
        anchors.centerIn: parent
        text: parent.title
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.55)
        font: AppFont.appFont(22, AppFont.Semibold)
    }
}
