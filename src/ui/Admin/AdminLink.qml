import QtQuick
import Sarvel

// An amber text link with a chevron that leads to another page.
PlainButton {
    id: link
    property string title
    accessibleName: title
    focusRadius: 4
    Row {
        spacing: 3
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: link.title
            textFormat: Text.PlainText
            font: AppFont.appFont(11, AppFont.Semibold)
            color: AdminTheme.amber
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 9; height: 9
            pointSize: 9
            name: "chevron.right"
            color: AdminTheme.amber
        }
    }
}
